// Inside the input layer: the state behind the static Input calls. Not for game code.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/input/gamepad.h"
#include "engine/input/key_code.h"
#include "engine/input/touch.h"
#include "engine/input/virtual_axis.h"

namespace furrow {

enum class TouchOrigin : int { Finger = 0, Mouse = 1, Injected = 2 };

// Who is touching: an SDL finger of a touch device, the mouse, or an injected id.
struct TouchSource {
  TouchOrigin origin = TouchOrigin::Finger;
  std::int64_t device = 0;
  std::int64_t finger = 0;
  bool operator==(const TouchSource& o) const = default;
};

class InputState {
 public:
  static constexpr int kMouseButtons = 3;
  static constexpr int kVirtualPad = -1;

  InputState();
  void Reset();
  void BeginFrame();
  void Update(float deltaTime);

  // Screen.
  void SetScreenSize(int pixelWidth, int pixelHeight, int windowWidth, int windowHeight);
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  // SDL's normalised finger position (0..1, y down) to pixels (y up).
  Vector2 FingerToPixels(float x, float y) const;
  // SDL window units (y down) to pixels (y up).
  Vector2 WindowToPixels(float x, float y) const;
  Vector2 WindowDeltaToPixels(float dx, float dy) const;

  // Keys. Escape and Back each hold both Escape and Back.
  void SetPhysicalKey(KeyCode key, bool down);
  bool Key(KeyCode key) const;
  bool KeyDown(KeyCode key) const;
  bool KeyUp(KeyCode key) const;
  bool AnyKey() const;
  bool AnyKeyDown() const;

  // Mouse.
  void MouseMotion(Vector2 position, Vector2 delta);
  void MouseButton(int button, bool down);
  void Scroll(Vector2 amount);
  bool MouseHeld(int button) const;
  bool MouseDown(int button) const;
  bool MouseUp(int button) const;
  Vector2 MousePosition() const { return m_mousePosition; }
  Vector2 ScrollDelta() const { return m_scroll; }

  // Touches.
  void TouchDown(const TouchSource& source, Vector2 position, int fixedId = -1);
  // False when the source has no active touch.
  bool TouchMove(const TouchSource& source, Vector2 position);
  void TouchUp(const TouchSource& source, Vector2 position, bool canceled);
  int TouchCount() const { return static_cast<int>(m_touches.size()); }
  const Touch& TouchAt(int index) const { return m_touches[static_cast<size_t>(index)].touch; }

  // Pads, by SDL instance id (kVirtualPad for the injected one).
  void SetPad(int id, const GamepadState& state);
  void RemovePad(int id);
  GamepadState Pad(int id) const;
  int PadCount() const { return static_cast<int>(m_pads.size()); }

  // Virtual axes.
  void DefineAxis(const VirtualAxis& axis);
  float Axis(const std::string& name, bool raw);
  bool Button(const std::string& name);
  bool ButtonDown(const std::string& name);
  bool ButtonUp(const std::string& name);
  void SetOverride(const std::string& name, float value);
  void ClearOverride(const std::string& name);
  void ClearOverrides() { m_overrides.clear(); }

  // Window lost focus or the app went to the background: let go of everything held.
  void ReleaseAll();

 private:
  struct TouchSlot {
    Touch touch;
    TouchSource source;
    bool endPending = false;  // lifted in the frame it began; reported next frame
    TouchPhase pendingPhase = TouchPhase::Ended;
  };
  struct AxisEntry {
    VirtualAxis def;
    float value = 0.0f;
  };

  void AddHold(KeyCode key, int delta);
  int FindActiveTouch(const TouchSource& source) const;
  bool AnyFingerDown() const;
  int LowestFreeFingerId() const;
  AxisEntry* FindAxis(const std::string& name);
  float KeysRaw(const VirtualAxis& axis) const;
  float PadValue(GamepadAxis axis) const;

  int m_width = 1280, m_height = 720;
  float m_windowScaleX = 1.0f, m_windowScaleY = 1.0f;

  std::array<bool, kKeyCodeCount> m_keyboard{};
  std::array<std::uint8_t, kKeyCodeCount> m_holds{};
  std::array<bool, kKeyCodeCount> m_downEdge{};
  std::array<bool, kKeyCodeCount> m_upEdge{};

  std::array<bool, kMouseButtons> m_mouseHeld{};
  std::array<bool, kMouseButtons> m_mouseDownEdge{};
  std::array<bool, kMouseButtons> m_mouseUpEdge{};
  Vector2 m_mousePosition;
  Vector2 m_mouseDelta;
  Vector2 m_scroll;

  std::vector<TouchSlot> m_touches;
  std::vector<std::pair<int, GamepadState>> m_pads;
  std::vector<AxisEntry> m_axes;
  std::unordered_map<std::string, float> m_overrides;
  std::unordered_set<std::string> m_warnedAxes;
};

// The one state the static Input calls work on.
InputState& TheInputState();

}  // namespace furrow
