// Gamepad sticks and triggers to the game's control axes: pure arithmetic, no device.
#pragma once

#include <array>

#include "engine/input/key_code.h"

namespace furrow {

inline constexpr float kStickDeadZone = 0.2f;
inline constexpr float kTriggerDeadZone = 0.1f;

// One pad's readings: sticks -1..1 with y up, triggers 0..1, buttons by GamepadButtonKey order.
struct GamepadState {
  float leftX = 0, leftY = 0;
  float rightX = 0, rightY = 0;
  float leftTrigger = 0, rightTrigger = 0;
  std::array<bool, kGamepadButtonCount> buttons{};
};

struct GamepadAxes {
  float horizontal = 0;   // left stick x
  float vertical = 0;     // right trigger - left trigger, or the left stick's y if larger
  float horizontal1 = 0;  // right stick x
  float vertical1 = 0;    // right stick y
};

// Zero inside the dead zone, then rescaled so the output still runs smoothly from 0 to
// +-1 (no jump at the edge of the zone). NaN reads as 0.
float ApplyDeadZone(float value, float deadZone);

GamepadAxes MapGamepad(const GamepadState& pad, float stickDeadZone = kStickDeadZone,
                       float triggerDeadZone = kTriggerDeadZone);

// The one of a and b further from zero (a on a tie).
float LargerMagnitude(float a, float b);

// SDL reports sticks as -32768..32767 and triggers as 0..32767.
float StickFromRaw(int raw);
float TriggerFromRaw(int raw);

}  // namespace furrow
