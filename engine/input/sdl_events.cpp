// SDL's events to the input state, and the gamepads SDL opens and closes.
#include <SDL.h>

#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/input_state.h"

namespace furrow {
namespace {

InputState& S() { return TheInputState(); }

// SDL instance ids with the handles opened for them. An entry owns one open reference, given back
// in ClosePad.
std::vector<std::pair<SDL_JoystickID, SDL_GameController*>> g_pads;
bool g_ownsControllerSubsystem = false;

KeyCode MapKey(SDL_Keycode sym, SDL_Scancode scancode) {
  // SDL's codes and KeyCode both run in order within the letters, the digits and F1 to F12, so the
  // offset carries over: SDLK_c is SDLK_a + 2, giving A + 2 = C. Reordering those parts of KeyCode
  // would break this.
  if (sym >= SDLK_a && sym <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (sym - SDLK_a));
  if (sym >= SDLK_0 && sym <= SDLK_9)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (sym - SDLK_0));
  if (sym >= SDLK_F1 && sym <= SDLK_F12)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (sym - SDLK_F1));
  switch (sym) {
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_RETURN: return KeyCode::Return;
    case SDLK_KP_ENTER: return KeyCode::KeypadEnter;
    case SDLK_ESCAPE: return KeyCode::Escape;
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_DELETE: return KeyCode::Delete;
    case SDLK_INSERT: return KeyCode::Insert;
    case SDLK_HOME: return KeyCode::Home;
    case SDLK_END: return KeyCode::End;
    case SDLK_PAGEUP: return KeyCode::PageUp;
    case SDLK_PAGEDOWN: return KeyCode::PageDown;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_RSHIFT: return KeyCode::RightShift;
    case SDLK_LCTRL: return KeyCode::LeftControl;
    case SDLK_RCTRL: return KeyCode::RightControl;
    case SDLK_LALT: return KeyCode::LeftAlt;
    case SDLK_RALT: return KeyCode::RightAlt;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_MINUS: return KeyCode::Minus;
    case SDLK_EQUALS: return KeyCode::Equals;
    case SDLK_COMMA: return KeyCode::Comma;
    case SDLK_PERIOD: return KeyCode::Period;
    case SDLK_SLASH: return KeyCode::Slash;
    case SDLK_AC_BACK: return KeyCode::Back;
    default: break;
  }
  // Catches a back key whose keycode is something else. Other unknown keys become None, which
  // SetPhysicalKey drops.
  return scancode == SDL_SCANCODE_AC_BACK ? KeyCode::Back : KeyCode::None;
}

// SDL counts middle before right and the game right before middle, so the numbers can't be passed
// through. MouseButton drops -1.
int MouseButtonIndex(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
  }
}

// These indexes must follow the order of KeyCode's gamepad entries, as GamepadButtonKey adds them
// to GamepadA: index 11 becomes GamepadDpadUp.
int PadButtonIndex(Uint8 button) {
  switch (static_cast<SDL_GameControllerButton>(button)) {
    case SDL_CONTROLLER_BUTTON_A: return 0;
    case SDL_CONTROLLER_BUTTON_B: return 1;
    case SDL_CONTROLLER_BUTTON_X: return 2;
    case SDL_CONTROLLER_BUTTON_Y: return 3;
    case SDL_CONTROLLER_BUTTON_BACK: return 4;
    case SDL_CONTROLLER_BUTTON_GUIDE: return 5;
    case SDL_CONTROLLER_BUTTON_START: return 6;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return 7;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return 8;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return 9;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return 10;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return 11;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return 12;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return 13;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return 14;
    default: return -1;
  }
}

void OpenPad(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
  if (pad == nullptr) {
    Log::Warning(std::string("Input: could not open gamepad: ") + SDL_GetError());
    return;
  }
  // The device index can change as pads come and go; the instance id stays with this connection
  // and is what later events carry.
  const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
  // InitGamepads and SDL's own added event can both ask for the same pad, and one entry per id
  // must remain.
  for (const auto& p : g_pads) {
    if (p.first == id) {
      SDL_GameControllerClose(pad);  // already open: drop the extra reference
      return;
    }
  }
  g_pads.emplace_back(id, pad);
  // An idle state registers the pad at once, so PadCount includes it before its first event.
  S().SetPad(id, GamepadState{});
  const char* name = SDL_GameControllerName(pad);
  Log::Info(std::string("Input: gamepad connected: ") + (name ? name : "unnamed"));
}

void ClosePad(SDL_JoystickID id) {
  for (auto it = g_pads.begin(); it != g_pads.end(); ++it) {
    if (it->first == id) {
      SDL_GameControllerClose(it->second);
      g_pads.erase(it);
      Log::Info("Input: gamepad disconnected");
      break;
    }
  }
  // Lets go of the pad's held buttons, which would otherwise stay down after unplugging. An
  // unknown id is ignored.
  S().RemovePad(id);
}

void PadAxis(SDL_JoystickID id, Uint8 axis, Sint16 value) {
  // SDL reports one axis at a time while SetPad takes the whole pad, so the rest is read back and
  // kept.
  GamepadState pad = S().Pad(id);
  switch (static_cast<SDL_GameControllerAxis>(axis)) {
    case SDL_CONTROLLER_AXIS_LEFTX: pad.leftX = StickFromRaw(value); break;
    case SDL_CONTROLLER_AXIS_LEFTY: pad.leftY = -StickFromRaw(value); break;  // SDL's y points down
    case SDL_CONTROLLER_AXIS_RIGHTX: pad.rightX = StickFromRaw(value); break;
    case SDL_CONTROLLER_AXIS_RIGHTY: pad.rightY = -StickFromRaw(value); break;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT: pad.leftTrigger = TriggerFromRaw(value); break;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: pad.rightTrigger = TriggerFromRaw(value); break;
    default: return;
  }
  S().SetPad(id, pad);
}

void PadButton(SDL_JoystickID id, Uint8 button, bool down) {
  const int index = PadButtonIndex(button);
  if (index < 0) return;
  GamepadState pad = S().Pad(id);
  pad.buttons[static_cast<size_t>(index)] = down;
  S().SetPad(id, pad);
}

}  // namespace

bool Input::HandleSdlEvent(const void* sdlEvent) {
  if (sdlEvent == nullptr) return false;
  const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
  InputState& s = S();
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // Auto-repeats are skipped. After ReleaseAll, a key still physically down would otherwise be
      // pressed again by its next repeat.
      if (e.key.repeat == 0) s.SetPhysicalKey(MapKey(e.key.keysym.sym, e.key.keysym.scancode), e.type == SDL_KEYDOWN);
      return true;

    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return true;  // made up from a finger
      s.MouseMotion(s.WindowToPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)),
                    s.WindowDeltaToPixels(static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel)));
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) return true;
      const Vector2 at = s.WindowToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      s.MouseMotion(at, {});  // a click moves the pointer, not the "Mouse X/Y" axes
      // Comes after the move because MouseButton starts and ends the mouse's touch at the stored
      // pointer position.
      s.MouseButton(MouseButtonIndex(e.button.button), e.type == SDL_MOUSEBUTTONDOWN);
      return true;
    }
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) return true;
      // With flipped scrolling SDL reports the opposite sign, so a preciseY of -1.5 becomes 1.5
      // and the direction reads the same on both settings.
      const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      s.Scroll({e.wheel.preciseX * flip, e.wheel.preciseY * flip});
      return true;
    }

    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return true;  // made up from the mouse
      // The device is part of the source, so equal finger ids on two touch devices stay two
      // touches.
      const TouchSource source{TouchOrigin::Finger, static_cast<std::int64_t>(e.tfinger.touchId),
                               static_cast<std::int64_t>(e.tfinger.fingerId)};
      const Vector2 at = s.FingerToPixels(e.tfinger.x, e.tfinger.y);
      // A motion or up for a finger with no active touch does nothing, as after ReleaseAll has
      // canceled it; the finger counts again from its next down.
      if (e.type == SDL_FINGERDOWN) s.TouchDown(source, at);
      else if (e.type == SDL_FINGERMOTION) s.TouchMove(source, at);
      else s.TouchUp(source, at, false);
      return true;
    }

    // Here which is a device index; in the removed event below it is an instance id, so the two
    // can't be swapped.
    case SDL_CONTROLLERDEVICEADDED: OpenPad(e.cdevice.which); return true;
    case SDL_CONTROLLERDEVICEREMOVED: ClosePad(e.cdevice.which); return true;
    case SDL_CONTROLLERAXISMOTION: PadAxis(e.caxis.which, e.caxis.axis, e.caxis.value); return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      PadButton(e.cbutton.which, e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
      return true;

    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        // Releases may go to another window once focus is gone, which would leave keys stuck down.
        s.ReleaseAll();
        return true;
      }
      return false;
    case SDL_APP_WILLENTERBACKGROUND:
      s.ReleaseAll();
      return true;
    default:
      return false;
  }
}

void Input::InitGamepads() {
  // If something else already started the subsystem, the flag is not set here and ShutdownGamepads
  // leaves it running.
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
      Log::Warning(std::string("Input: no gamepad support: ") + SDL_GetError());
      return;
    }
    g_ownsControllerSubsystem = true;
  }
  // A negative count, SDL's error result, runs the loop zero times.
  for (int i = 0, n = SDL_NumJoysticks(); i < n; ++i) OpenPad(i);
}

void Input::ShutdownGamepads() {
  while (!g_pads.empty()) ClosePad(g_pads.back().first);
  // Pads are closed before the subsystem stops, as their handles belong to it. Clearing the flag
  // keeps a second shutdown from quitting it twice.
  if (g_ownsControllerSubsystem) {
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    g_ownsControllerSubsystem = false;
  }
}

}  // namespace furrow
