/*
 * Builds the default table of virtual axes and advances one axis value by one frame. DefaultAxes
 * only fills in settings and StepAxis works on plain numbers, so neither keeps state between
 * calls: the caller has to hold each axis value and pass it back in.
 */
#include "engine/input/virtual_axis.h"

#include "engine/core/math.h"

namespace furrow {

float StepAxis(float value, float raw, float deltaTime, float sensitivity, float gravity, bool snap) {
  if (raw != 0.0f) {
    // Going from 0.5 toward raw -1 at sensitivity 3 over 0.02 s gives -0.06 with snap, since the
    // value restarts from 0, and 0.44 without.
    if (snap && value != 0.0f && (value > 0.0f) != (raw > 0.0f)) value = 0.0f;
    return Mathf::MoveTowards(value, raw, sensitivity * deltaTime);
  }
  return Mathf::MoveTowards(value, 0.0f, gravity * deltaTime);
}

std::vector<VirtualAxis> DefaultAxes() {
  using K = KeyCode;
  std::vector<VirtualAxis> axes;
  auto keys = [&axes](const char* name, std::vector<KeyCode> pos, std::vector<KeyCode> neg,
                      GamepadAxis pad, float sensitivity, float gravity) {
    VirtualAxis a;
    a.name = name;
    a.positive = std::move(pos);
    a.negative = std::move(neg);
    a.gamepad = pad;
    a.sensitivity = sensitivity;
    a.gravity = gravity;
    axes.push_back(std::move(a));
  };
  // Key lists, pad axis and scale stay at the VirtualAxis defaults, so a mouse axis has no keys
  // and scales by 0.1.
  auto mouse = [&axes](const char* name, AxisSource source) {
    VirtualAxis a;
    a.name = name;
    a.source = source;
    axes.push_back(std::move(a));
  };
  keys("Horizontal", {K::D, K::RightArrow, K::GamepadDpadRight}, {K::A, K::LeftArrow, K::GamepadDpadLeft},
       GamepadAxis::Horizontal, 3.0f, 3.0f);
  keys("Vertical", {K::W, K::UpArrow, K::GamepadDpadUp}, {K::S, K::DownArrow, K::GamepadDpadDown},
       GamepadAxis::Vertical, 3.0f, 3.0f);
  keys("Horizontal1", {K::L}, {K::J}, GamepadAxis::Horizontal1, 3.0f, 3.0f);
  keys("Vertical1", {K::I}, {K::K}, GamepadAxis::Vertical1, 3.0f, 3.0f);
  // Buttons read as axes reach full value within a frame.
  keys("Jump", {K::Space, K::GamepadA}, {}, GamepadAxis::None, 1000.0f, 1000.0f);
  keys("Submit", {K::Return, K::KeypadEnter, K::GamepadA}, {}, GamepadAxis::None, 1000.0f, 1000.0f);
  keys("Cancel", {K::Escape, K::GamepadB}, {}, GamepadAxis::None, 1000.0f, 1000.0f);
  mouse("Mouse X", AxisSource::MouseX);
  mouse("Mouse Y", AxisSource::MouseY);
  mouse("Mouse ScrollWheel", AxisSource::MouseScroll);
  return axes;
}

}  // namespace furrow
