// The game's view of the player's hands: touches, keys, mouse, gamepads and named virtual
// axes, gathered once a frame. Platform events come in through HandleSdlEvent; tests and
// the headless playing bot use the injection calls instead.
//
// A frame: BeginFrame(), then every platform event, then Update(realDeltaTime), then the
// game reads. Down and up edges last exactly that one frame.
//
// Mouse as touch: while the left mouse button is held and no real finger is down, the mouse
// is a touch (fingerId 0 unless a touch already has it); fingers take the lowest free
// fingerId from 0 up. Mouse events that SDL makes up from touches are ignored, so a finger
// is never counted twice and never moves "Mouse X"/"Mouse Y".
#pragma once

#include <string>

#include "engine/core/math.h"
#include "engine/input/gamepad.h"
#include "engine/input/key_code.h"
#include "engine/input/touch.h"
#include "engine/input/virtual_axis.h"

namespace furrow {

class Input {
 public:
  Input() = delete;

  // --- Frame ---
  // Ends the previous frame: clears edges, mouse movement and scroll, drops touches that
  // ended, and makes every other touch Stationary until it moves again. A touch that began
  // and ended within one frame reports Began, then Ended in the next frame.
  static void BeginFrame();
  // Feeds one SDL_Event (passed as a pointer so this header stays free of SDL). Returns
  // true when the event was input.
  static bool HandleSdlEvent(const void* sdlEvent);
  // Moves the smoothed keyboard axes on by the frame's real time.
  static void Update(float realDeltaTime);
  // Forgets everything but the screen size: keys, touches, pads, overrides; axes back to
  // the defaults.
  static void Reset();

  // The drawing surface in pixels, for touch and mouse positions; the window size in SDL's
  // window units when it differs (high-density screens). Default 1280 x 720.
  static void SetScreenSize(int pixelWidth, int pixelHeight, int windowWidth = 0, int windowHeight = 0);
  static int ScreenWidth();
  static int ScreenHeight();

  // Opens the gamepads already connected (SDL's game-controller subsystem must be up, or
  // this brings it up); later ones open and close as they are plugged in and out.
  static void InitGamepads();
  static void ShutdownGamepads();
  static int GamepadCount();

  // --- Touches ---
  static int TouchCount();
  // Touches in the order they began; an index out of range logs a warning and gives a
  // default touch.
  static Touch GetTouch(int index);

  // --- Keys ---
  static bool GetKey(KeyCode key);
  static bool GetKeyDown(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  static bool AnyKey();
  static bool AnyKeyDown();

  // --- Mouse (0 left, 1 right, 2 middle) ---
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  // Pixels, origin bottom-left.
  static Vector2 MousePosition();
  // Wheel movement this frame; y > 0 is away from the player.
  static Vector2 MouseScrollDelta();

  // --- Virtual axes and buttons ---
  // The smoothed value; an unknown name logs one warning and reads 0.
  static float GetAxis(const std::string& name);
  // Keys give -1, 0 or 1 at once; pad axes their dead-zoned value; the larger wins.
  static float GetAxisRaw(const std::string& name);
  // Any of the axis's keys (positive or negative) held, pressed this frame, released this frame.
  static bool GetButton(const std::string& name);
  static bool GetButtonDown(const std::string& name);
  static bool GetButtonUp(const std::string& name);
  // Adds an axis or replaces the one of the same name.
  static void DefineAxis(const VirtualAxis& axis);

  // --- Injection (tests, the headless bot) ---
  // Began starts a touch with exactly this fingerId, Moved moves it (starting it if new),
  // Stationary changes nothing, Ended and Canceled lift it.
  static void InjectTouch(int fingerId, TouchPhase phase, Vector2 position);
  static void SetKey(KeyCode key, bool down);
  static void SetMousePosition(Vector2 position);
  static void SetMouseButton(int button, bool down);
  // A virtual pad alongside any real ones; ClearGamepadState unplugs it.
  static void SetGamepadState(const GamepadState& state);
  static void ClearGamepadState();
  // Pins an axis (raw and smoothed) to a value until cleared.
  static void SetAxisOverride(const std::string& name, float value);
  static void ClearAxisOverride(const std::string& name);
  static void ClearAxisOverrides();
};

}  // namespace furrow
