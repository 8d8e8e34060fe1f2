// Turns the control axes into the driven vehicle's steering, throttle and brake, every
// physics step.
#pragma once

#include <string>

#include "game/controls/interfaces.h"

namespace furrow {

class VehicleStandardInput : public Behaviour {
 public:
  static constexpr RunOrder kRunOrder = RunOrder::Input;  // before the vehicle it drives
  Ref<Component> target;  // the vehicle's IVehicleInput; found on this object when empty
  std::string steerAxis = "Horizontal";
  std::string throttleAndBrakeAxis = "Vertical";
  std::string handbrakeAxis = "Jump";

  void OnEnable() override;
  void FixedUpdate() override;

  // The mapping of one step, from the axes and the vehicle's speed.
  struct Demand {
    float steer, throttle, brake, handbrake;
  };
  static Demand Map(float horizontal, float vertical, float jump, float speed);
};

// Registers VehicleStandardInput with reflection.
void RegisterVehicleStandardInputTypes();

}  // namespace furrow
