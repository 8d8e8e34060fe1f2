// Keys the game can ask about, independent of the platform's key numbers.
#pragma once

namespace furrow {

enum class KeyCode : int {
  None = 0,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  Space, Return, KeypadEnter, Escape, Backspace, Tab, Delete, Insert, Home, End, PageUp, PageDown,
  LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
  UpArrow, DownArrow, LeftArrow, RightArrow,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Minus, Equals, Comma, Period, Slash,
  // The platform back key: produced by Escape and by a phone's back button, each of which
  // also reads as Escape.
  Back,
  // Gamepad buttons (any connected pad), named by position on an Xbox-style pad.
  GamepadA, GamepadB, GamepadX, GamepadY, GamepadBack, GamepadGuide, GamepadStart,
  GamepadLeftStick, GamepadRightStick, GamepadLeftShoulder, GamepadRightShoulder,
  GamepadDpadUp, GamepadDpadDown, GamepadDpadLeft, GamepadDpadRight,
  Count
};

inline constexpr int kKeyCodeCount = static_cast<int>(KeyCode::Count);
inline constexpr int kGamepadButtonCount =
    static_cast<int>(KeyCode::GamepadDpadRight) - static_cast<int>(KeyCode::GamepadA) + 1;

// The key of gamepad button i (0 = A ... 14 = d-pad right).
inline constexpr KeyCode GamepadButtonKey(int i) {
  return static_cast<KeyCode>(static_cast<int>(KeyCode::GamepadA) + i);
}

}  // namespace furrow
