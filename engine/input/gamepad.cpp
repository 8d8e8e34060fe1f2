/*
 * Turns raw device numbers into stick and trigger values, and a pad's readings into control axes
 * with the dead zones removed.
 */
#include "engine/input/gamepad.h"

#include <cmath>

#include "engine/core/math.h"

namespace furrow {

float ApplyDeadZone(float value, float deadZone) {
  if (!std::isfinite(value)) return 0.0f;
  const float magnitude = std::fabs(value);
  if (magnitude <= deadZone) return 0.0f;
  // Keeps the division below from a zero or negative divisor.
  if (deadZone >= 1.0f) return 0.0f;
  // With a dead zone of 0.2, a reading of 0.6 becomes 0.5. The cap holds readings beyond 1 at full
  // deflection.
  const float scaled = Mathf::Min((magnitude - deadZone) / (1.0f - deadZone), 1.0f);
  return value < 0.0f ? -scaled : scaled;
}

float LargerMagnitude(float a, float b) { return std::fabs(b) > std::fabs(a) ? b : a; }

GamepadAxes MapGamepad(const GamepadState& pad, float stickDeadZone, float triggerDeadZone) {
  GamepadAxes out;
  out.horizontal = ApplyDeadZone(pad.leftX, stickDeadZone);
  const float triggers =
      ApplyDeadZone(pad.rightTrigger, triggerDeadZone) - ApplyDeadZone(pad.leftTrigger, triggerDeadZone);
  out.vertical = LargerMagnitude(triggers, ApplyDeadZone(pad.leftY, stickDeadZone));
  out.horizontal1 = ApplyDeadZone(pad.rightX, stickDeadZone);
  out.vertical1 = ApplyDeadZone(pad.rightY, stickDeadZone);
  return out;
}

// The clamp matters at the low end, where -32768 / 32767 falls just below -1.
float StickFromRaw(int raw) { return Mathf::Clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f); }

float TriggerFromRaw(int raw) { return Mathf::Clamp(static_cast<float>(raw) / 32767.0f, 0.0f, 1.0f); }

}  // namespace furrow
