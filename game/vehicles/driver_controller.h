// The driver in the cab: turns the cab's steering-wheel model with the vehicle's steering
// demand and pins the figure's hands to the wheel's grips and its feet to the pedals through
// the animator's inverse-kinematics goals (the animator's limbs do the reaching).
#pragma once

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "game/controls/interfaces.h"

namespace furrow {

class DriverController : public Behaviour {
 public:
  // The four limb targets; each may be left empty.
  struct IKPointsClass {
    static constexpr bool kIsRecord = true;
    Ref<Transform> rightHand;
    Ref<Transform> leftHand;
    Ref<Transform> rightFoot;
    Ref<Transform> leftFoot;
  };

  IKPointsClass IKPoints;
  Ref<GameObject> steer;   // the steering-wheel model; its local y axis is the column
  float steerAngle = 0;    // wheel turn at full steering demand, degrees
  bool ikActive = false;
  Ref<Animator> animator;  // found at start
  float speed = 0;
  Ref<Component> controller;  // the IVehicleInput among the driver's parents, found at start
  Vector3 localEulerAngles;   // the steering-wheel model's; x and z keep their start values

  IVehicleInput* vehicle() const { return ComponentAs<IVehicleInput>(controller.Get()); }

  void Start() override;
  void FixedUpdate() override;
  void OnAnimatorIK(int layerIndex) override;
};

// Registers DriverController and its record with reflection.
void RegisterDriverControllerTypes();

}  // namespace furrow
