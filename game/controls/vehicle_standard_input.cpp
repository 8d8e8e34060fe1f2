/*
 * Reads the steering, pedal and handbrake axes each physics step, maps them to demands that depend
 * on the vehicle's speed, and hands them to the vehicle. The mapping is a static function without
 * state, so its result depends only on its arguments. The target is settled when the component is
 * enabled, and a step without a usable one does nothing.
 */
#include "game/controls/vehicle_standard_input.h"

#include "engine/input/input.h"
#include "engine/reflect/registry.h"
#include "game/controls/input_controller.h"

namespace furrow {

void VehicleStandardInput::OnEnable() {
  // A target that already implements the interface is kept. If neither it nor this object offers
  // one, the target stays unchanged.
  if (!ComponentAs<IVehicleInput>(target.Get()))
    if (auto* v = gameObject()->GetComponent<IVehicleInput>()) target = Ref<Component>(dynamic_cast<Component*>(v));
}

VehicleStandardInput::Demand VehicleStandardInput::Map(float horizontal, float vertical, float jump, float v) {
  Demand d{};
  d.handbrake = Mathf::Clamp01(jump);
  float forward = Mathf::Clamp01(vertical);
  float reverse = Mathf::Clamp01(-vertical);
  // Speed is signed. At speed 5 a vertical of -0.6 brakes with 0.6; once speed falls to 0.1 or
  // less, the same input becomes throttle -0.6 and the vehicle backs up.
  if (v > 0.1f) {
    d.throttle = forward;
    d.brake = reverse;
  } else if (reverse > 0.1f) {
    d.throttle = -reverse;
    d.brake = 0;
  } else if (forward > 0.1f) {
    // Pressing forward while rolling backwards brakes first, and drives only once the speed is
    // back to -0.1 or above.
    if (v < -0.1f) {
      d.throttle = 0;
      d.brake = forward;
    } else {
      d.throttle = forward;
      d.brake = 0;
    }
  } else {
    d.throttle = 0;
    d.brake = 0;
  }
  d.steer = Mathf::Clamp(horizontal, -1.0f, 1.0f);
  return d;
}

void VehicleStandardInput::FixedUpdate() {
  auto* vehicle = ComponentAs<IVehicleInput>(target.Get());
  // While the autopilot drives, the pedals and the wheel leave the vehicle to it.
  if (!vehicle || vehicle->IsAIActive()) return;
  Demand d = Map(InputController::AxisInput(steerAxis), InputController::AxisInput(throttleAndBrakeAxis),
                 Input::GetAxis(handbrakeAxis), vehicle->speed());
  vehicle->set_steerInput(d.steer);
  vehicle->set_throttleInput(d.throttle);
  vehicle->set_brakeInput(d.brake);
  vehicle->set_handbrakeInput(d.handbrake);
}

void RegisterVehicleStandardInputTypes() {
  Reflect::Component<VehicleStandardInput>("VehicleStandardInput", [](auto& f) {
    f.Field("target", &VehicleStandardInput::target);
    f.Field("steerAxis", &VehicleStandardInput::steerAxis);
    f.Field("throttleAndBrakeAxis", &VehicleStandardInput::throttleAndBrakeAxis);
    f.Field("handbrakeAxis", &VehicleStandardInput::handbrakeAxis);
  });
}

}  // namespace furrow
