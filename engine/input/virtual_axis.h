// Named virtual axes and buttons ("Horizontal", "Jump", ...): which keys, pad axis or mouse
// movement drive them, and how the keyboard value glides toward its target.
#pragma once

#include <string>
#include <vector>

#include "engine/input/key_code.h"

namespace furrow {

enum class AxisSource : int {
  Keys = 0,         // positive minus negative keys, smoothed
  MouseX = 1,       // mouse movement this frame x scale (not smoothed)
  MouseY = 2,
  MouseScroll = 3,  // wheel this frame x scale
};

enum class GamepadAxis : int { None = 0, Horizontal = 1, Vertical = 2, Horizontal1 = 3, Vertical1 = 4 };

struct VirtualAxis {
  std::string name;
  std::vector<KeyCode> positive;  // also the keys of the button of the same name
  std::vector<KeyCode> negative;
  AxisSource source = AxisSource::Keys;
  GamepadAxis gamepad = GamepadAxis::None;
  float sensitivity = 3.0f;  // units per second toward a held key's target
  float gravity = 3.0f;      // units per second back to 0 once released
  bool snap = true;          // pressing the opposite way starts from 0 at once
  float scale = 0.1f;        // for mouse sources: axis units per pixel
};

// One frame of keyboard smoothing: toward `raw` (-1, 0 or 1) at `sensitivity`, back to 0 at
// `gravity` when raw is 0; with snap a reversal first jumps to 0. Never overshoots.
float StepAxis(float value, float raw, float deltaTime, float sensitivity, float gravity, bool snap);

// The axes every game gets: Horizontal, Vertical (WASD, arrows, d-pad, pad sticks and
// triggers), Horizontal1 and Vertical1 (J/L, I/K, right stick), Jump (Space, pad A),
// Submit (Return, keypad Enter, pad A), Cancel (Escape / back, pad B), Mouse X, Mouse Y,
// Mouse ScrollWheel.
std::vector<VirtualAxis> DefaultAxes();

}  // namespace furrow
