/*
 * Static front for one shared InputState: queries read from it, and the injecting calls write
 * simulated touches, keys, mouse and pad readings into that same state. Almost every call is a
 * plain forward. The exceptions check their arguments first, so that a bad touch index or a
 * non-finite position is logged and goes no further.
 */
#include "engine/input/input.h"

#include "engine/core/log.h"
#include "engine/input/input_state.h"

namespace furrow {
namespace {
InputState& S() { return TheInputState(); }
}  // namespace

void Input::BeginFrame() { S().BeginFrame(); }
void Input::Update(float realDeltaTime) { S().Update(realDeltaTime); }
void Input::Reset() { S().Reset(); }

void Input::SetScreenSize(int pixelWidth, int pixelHeight, int windowWidth, int windowHeight) {
  S().SetScreenSize(pixelWidth, pixelHeight, windowWidth, windowHeight);
}
int Input::ScreenWidth() { return S().Width(); }
int Input::ScreenHeight() { return S().Height(); }

int Input::GamepadCount() { return S().PadCount(); }

int Input::TouchCount() { return S().TouchCount(); }

// An index outside the current touches gives a warning and a default Touch, so callers should loop
// up to TouchCount.
Touch Input::GetTouch(int index) {
  if (index < 0 || index >= S().TouchCount()) {
    Log::Warning("Input: GetTouch(" + std::to_string(index) + ") with " +
                 std::to_string(S().TouchCount()) + " touches");
    return {};
  }
  return S().TouchAt(index);
}

bool Input::GetKey(KeyCode key) { return S().Key(key); }
bool Input::GetKeyDown(KeyCode key) { return S().KeyDown(key); }
bool Input::GetKeyUp(KeyCode key) { return S().KeyUp(key); }
bool Input::AnyKey() { return S().AnyKey(); }
bool Input::AnyKeyDown() { return S().AnyKeyDown(); }

bool Input::GetMouseButton(int button) { return S().MouseHeld(button); }
bool Input::GetMouseButtonDown(int button) { return S().MouseDown(button); }
bool Input::GetMouseButtonUp(int button) { return S().MouseUp(button); }
Vector2 Input::MousePosition() { return S().MousePosition(); }
Vector2 Input::MouseScrollDelta() { return S().ScrollDelta(); }

// The flag passed to Axis is the only difference between this and GetAxisRaw.
float Input::GetAxis(const std::string& name) { return S().Axis(name, false); }
float Input::GetAxisRaw(const std::string& name) { return S().Axis(name, true); }
bool Input::GetButton(const std::string& name) { return S().Button(name); }
bool Input::GetButtonDown(const std::string& name) { return S().ButtonDown(name); }
bool Input::GetButtonUp(const std::string& name) { return S().ButtonUp(name); }
void Input::DefineAxis(const VirtualAxis& axis) { S().DefineAxis(axis); }

void Input::InjectTouch(int fingerId, TouchPhase phase, Vector2 position) {
  // Checked before the phase is looked at, so even an Ended or Canceled touch needs a finite
  // position to take effect.
  if (!Mathf::IsFinite(position.x) || !Mathf::IsFinite(position.y)) {
    Log::Warning("Input: ignoring a touch at a non-finite position");
    return;
  }
  // Built from the finger id in the same way on each call, so later phases name the same source as
  // the Began that started the touch.
  const TouchSource source{TouchOrigin::Injected, 0, fingerId};
  switch (phase) {
    // Any negative id is passed on as -1, while the source still carries the number as given.
    case TouchPhase::Began: S().TouchDown(source, position, fingerId < 0 ? -1 : fingerId); break;
    case TouchPhase::Moved:
      // When TouchMove reports failure the touch is started here instead, so a Moved without an
      // earlier Began still puts a finger down.
      if (!S().TouchMove(source, position)) S().TouchDown(source, position, fingerId < 0 ? -1 : fingerId);
      break;
    // Nothing is sent to the state for a finger that stays in place.
    case TouchPhase::Stationary: break;
    // The last argument tells a cancelled touch from one that was lifted normally.
    case TouchPhase::Ended: S().TouchUp(source, position, false); break;
    case TouchPhase::Canceled: S().TouchUp(source, position, true); break;
  }
}

void Input::SetKey(KeyCode key, bool down) { S().SetPhysicalKey(key, down); }

void Input::SetMousePosition(Vector2 position) {
  if (!Mathf::IsFinite(position.x) || !Mathf::IsFinite(position.y)) {
    Log::Warning("Input: ignoring a non-finite mouse position");
    return;
  }
  // The movement is worked out from the position held before this call: going from (100, 50) to
  // (110, 45) passes a delta of (10, -5).
  S().MouseMotion(position, position - S().MousePosition());
}

void Input::SetMouseButton(int button, bool down) { S().MouseButton(button, down); }

// Setting and clearing both use the fixed kVirtualPad id, so there is one simulated pad and
// ClearGamepadState removes the one set here.
void Input::SetGamepadState(const GamepadState& state) { S().SetPad(InputState::kVirtualPad, state); }
void Input::ClearGamepadState() { S().RemovePad(InputState::kVirtualPad); }

void Input::SetAxisOverride(const std::string& name, float value) { S().SetOverride(name, value); }
void Input::ClearAxisOverride(const std::string& name) { S().ClearOverride(name); }
void Input::ClearAxisOverrides() { S().ClearOverrides(); }

}  // namespace furrow
