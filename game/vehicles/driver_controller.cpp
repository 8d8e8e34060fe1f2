/*
 * Turns the steering-wheel model in the physics step and sets the driver figure's limb goals in
 * the animator's callback. Start must run first: it finds the animator and the vehicle and reads
 * the wheel's resting angles. The other two methods work from those references and do nothing when
 * the one they need is missing.
 */
#include "game/vehicles/driver_controller.h"

#include "engine/reflect/registry.h"

namespace furrow {

namespace {
// Climbs from the given transform to the root and returns the nearest vehicle input, the starting
// object included, or null if there is none.
IVehicleInput* FindVehicle(const Transform* from) {
  for (const Transform* t = from; t; t = t->parent())
    if (auto* v = t->gameObject()->GetComponent<IVehicleInput>()) return v;
  return nullptr;
}
}  // namespace

void DriverController::Start() {
  animator = Ref<Animator>(GetComponent<Animator>());
  controller = Ref<Component>(dynamic_cast<Component*>(FindVehicle(transform())));
  if (GameObject* s = steer.Get()) localEulerAngles = s->transform()->localEulerAngles();
}

void DriverController::FixedUpdate() {
  IVehicleInput* v = vehicle();
  if (!v) return;
  // A demand of -0.5 with a steerAngle of 90 turns the wheel to -45 degrees. The angle is set
  // outright, not added, so no error builds up over steps.
  float turn = v->steerInput() * steerAngle;
  if (!Mathf::IsFinite(turn)) return;  // a broken demand leaves the wheel where it is
  localEulerAngles.y = turn;
  if (GameObject* s = steer.Get()) s->transform()->set_localEulerAngles(localEulerAngles);
}

void DriverController::OnAnimatorIK(int) {
  Animator* a = animator.Get();
  if (!a || !a->isActiveAndEnabled()) return;
  if (!ikActive) {
    a->SetIKPositionWeight(AvatarIKGoal::RightHand, 0);
    a->SetIKRotationWeight(AvatarIKGoal::RightHand, 0);
    return;
  }
  const AvatarIKGoal all[] = {AvatarIKGoal::RightHand, AvatarIKGoal::LeftHand, AvatarIKGoal::RightFoot,
                              AvatarIKGoal::LeftFoot};
  for (AvatarIKGoal g : all) {
    a->SetIKPositionWeight(g, 1);
    a->SetIKRotationWeight(g, 1);
  }
  // Reads the target afresh on each call, so a target that moves, such as a grip on the turning
  // wheel, is followed.
  auto pin = [a](AvatarIKGoal goal, const Ref<Transform>& target) {
    if (const Transform* t = target.Get()) {
      a->SetIKPosition(goal, t->position());
      a->SetIKRotation(goal, t->rotation());
    }
  };
  pin(AvatarIKGoal::LeftHand, IKPoints.leftHand);
  pin(AvatarIKGoal::RightHand, IKPoints.rightHand);
  pin(AvatarIKGoal::RightFoot, IKPoints.rightFoot);
  pin(AvatarIKGoal::LeftFoot, IKPoints.leftFoot);
}

void RegisterDriverControllerTypes() {
  Reflect::Record<DriverController::IKPointsClass>("IKPointsClass", [](auto& f) {
    f.Field("rightHand", &DriverController::IKPointsClass::rightHand);
    f.Field("leftHand", &DriverController::IKPointsClass::leftHand);
    f.Field("rightFoot", &DriverController::IKPointsClass::rightFoot);
    f.Field("leftFoot", &DriverController::IKPointsClass::leftFoot);
  });
  // The animator, controller and localEulerAngles members are not registered; Start fills them.
  Reflect::Component<DriverController>("DriverController", [](auto& f) {
    f.Field("IKPoints", &DriverController::IKPoints);
    f.Field("steer", &DriverController::steer);
    f.Field("steerAngle", &DriverController::steerAngle);
    f.Field("ikActive", &DriverController::ikActive);
    f.Field("speed", &DriverController::speed);
  });
}

}  // namespace furrow
