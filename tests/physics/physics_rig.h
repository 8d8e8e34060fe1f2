// A test rig: a four-wheel vehicle on ray-cast wheels towing a jointed two-wheel trailer,
// with a small tyre model of its own (the engine's wheel gives suspension only), on a ground
// box. Shared by the physics tests, the soak and the benchmark.
#pragma once

#include <cmath>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"

namespace furrow::test {

// Grip across the wheel up to mu times the load, and along the driven wheels a force that
// holds a target speed. Forces act at the contact points.
class SimpleTyres : public Behaviour {
 public:
  Rigidbody* body = nullptr;
  std::vector<WheelCollider*> wheels;
  std::vector<bool> driven;
  std::vector<bool> steered;
  float targetSpeed = 0.0f;  // m/s along the body's forward axis
  float steerAngle = 0.0f;   // degrees, on the steered wheels
  float mu = 0.9f;
  float driveGain = 3000.0f;  // N per m/s of speed error, per driven wheel

  void FixedUpdate() override {
    if (!body) return;
    float dt = Time::fixedDeltaTime();
    float share = body->mass() / static_cast<float>(wheels.empty() ? 1 : wheels.size());
    float speed = Vector3::Dot(body->velocity(), body->transform()->forward());
    for (size_t i = 0; i < wheels.size(); ++i) {
      WheelCollider* w = wheels[i];
      w->set_steerAngle(steered[i] ? steerAngle : 0.0f);
      WheelHit hit;
      if (!w->GetGroundHit(hit)) continue;
      Vector3 v = body->GetPointVelocity(hit.point);
      float grip = mu * hit.force;
      float side = Mathf::Clamp(-Vector3::Dot(v, hit.sidewaysDir) * share / dt * 0.5f, -grip, grip);
      float along = 0.0f;
      if (driven[i]) along = Mathf::Clamp((targetSpeed - speed) * driveGain, -grip, grip);
      else along = Mathf::Clamp(-Vector3::Dot(v, hit.forwardDir) * 20.0f, -0.02f * hit.force, 0.02f * hit.force);
      body->AddForceAtPosition(hit.sidewaysDir * side + hit.forwardDir * along, hit.point);
    }
  }
};

struct Rig {
  GameObject* ground = nullptr;
  GameObject* tractor = nullptr;
  Rigidbody* tractorBody = nullptr;
  SimpleTyres* tractorTyres = nullptr;
  GameObject* trailer = nullptr;
  Rigidbody* trailerBody = nullptr;
  SimpleTyres* trailerTyres = nullptr;
  ConfigurableJoint* joint = nullptr;
  GameObject* workTrigger = nullptr;  // a trigger box under the trailer, as an implement has

  float HitchGap() const { return Vector3::Distance(joint->WorldAnchor(), joint->WorldConnectedAnchor()); }
};

inline WheelCollider* AddWheel(GameObject* body, const char* name, const Vector3& local) {
  auto* go = new GameObject(name);
  go->transform()->SetParent(body->transform(), false);
  go->transform()->set_localPosition(local);
  auto* w = go->AddComponent<WheelCollider>();
  w->set_radius(0.5f);
  w->set_suspensionDistance(0.3f);
  w->set_suspensionSpring({35000.0f, 4500.0f, 0.5f});
  return w;
}

inline GameObject* AddGround(float size = 600.0f) {
  auto* g = new GameObject("Ground");
  auto* box = g->AddComponent<BoxCollider>();
  box->set_size({size, 1.0f, size});
  g->transform()->set_position({0.0f, -0.5f, 0.0f});
  return g;
}

// The tractor stands with its origin at `start` (about 0.86 m above the ground at rest); the
// trailer's origin is its drawbar eye, hitched 2.5 m behind and 0.3 m below the tractor's.
inline Rig BuildRig(const Vector3& start = {0.0f, 0.86f, 0.0f}, bool withGround = true) {
  Rig rig;
  if (withGround) rig.ground = AddGround();

  rig.tractor = new GameObject("Tractor");
  rig.tractor->transform()->set_position(start);
  auto* chassis = rig.tractor->AddComponent<BoxCollider>();
  chassis->set_size({2.0f, 1.0f, 4.0f});
  rig.tractorBody = rig.tractor->AddComponent<Rigidbody>();
  rig.tractorBody->set_mass(2000.0f);
  rig.tractorTyres = rig.tractor->AddComponent<SimpleTyres>();
  rig.tractorTyres->body = rig.tractorBody;
  const Vector3 tractorWheels[4] = {{-0.9f, -0.2f, 1.4f}, {0.9f, -0.2f, 1.4f}, {-0.9f, -0.2f, -1.4f}, {0.9f, -0.2f, -1.4f}};
  const char* names[4] = {"Wheel FL", "Wheel FR", "Wheel RL", "Wheel RR"};
  for (int i = 0; i < 4; ++i) {
    rig.tractorTyres->wheels.push_back(AddWheel(rig.tractor, names[i], tractorWheels[i]));
    rig.tractorTyres->driven.push_back(i >= 2);
    rig.tractorTyres->steered.push_back(i < 2);
  }

  rig.trailer = new GameObject("Trailer");
  rig.trailer->transform()->set_position(start + Vector3{0.0f, -0.3f, -2.5f});
  auto* bed = rig.trailer->AddComponent<BoxCollider>();
  bed->set_center({0.0f, 0.3f, -2.0f});
  bed->set_size({2.0f, 1.0f, 3.0f});
  rig.trailerBody = rig.trailer->AddComponent<Rigidbody>();
  rig.trailerBody->set_mass(1000.0f);
  rig.trailerTyres = rig.trailer->AddComponent<SimpleTyres>();
  rig.trailerTyres->body = rig.trailerBody;
  rig.trailerTyres->wheels.push_back(AddWheel(rig.trailer, "Wheel L", {-0.9f, 0.12f, -2.5f}));
  rig.trailerTyres->wheels.push_back(AddWheel(rig.trailer, "Wheel R", {0.9f, 0.12f, -2.5f}));
  rig.trailerTyres->driven = {false, false};
  rig.trailerTyres->steered = {false, false};

  rig.workTrigger = new GameObject("Work area");
  rig.workTrigger->transform()->SetParent(rig.trailer->transform(), false);
  rig.workTrigger->transform()->set_localPosition({0.0f, -0.3f, -4.0f});
  auto* work = rig.workTrigger->AddComponent<BoxCollider>();
  work->set_size({2.0f, 0.4f, 1.0f});
  work->set_isTrigger(true);

  // The hitch as a towed implement has it: linear motion locked, turns limited.
  rig.joint = rig.trailer->AddComponent<ConfigurableJoint>();
  rig.joint->connectedBody = rig.tractorBody;
  rig.joint->xMotion = rig.joint->yMotion = rig.joint->zMotion = ConfigurableJointMotion::Locked;
  rig.joint->angularXMotion = rig.joint->angularYMotion = rig.joint->angularZMotion = ConfigurableJointMotion::Limited;
  rig.joint->lowAngularXLimit.limit = -30.0f;
  rig.joint->highAngularXLimit.limit = 30.0f;
  rig.joint->angularYLimit.limit = 90.0f;
  rig.joint->angularZLimit.limit = 10.0f;
  rig.joint->enableCollision = true;
  return rig;
}

// The trailer's turn relative to the tractor, in degrees: yaw about up, pitch about right,
// roll about forward.
struct HitchAngles {
  float yaw, pitch, roll;
};
inline HitchAngles RelativeAngles(const Rig& rig) {
  Quaternion rel = rig.tractor->transform()->rotation().Inverse() * rig.trailer->transform()->rotation();
  Vector3 f = rel * Vector3::forward();
  Vector3 r = rel * Vector3::right();
  HitchAngles a;
  a.yaw = std::atan2(f.x, f.z) * Mathf::Rad2Deg;
  a.pitch = std::asin(Mathf::Clamp(-f.y, -1.0f, 1.0f)) * Mathf::Rad2Deg;
  a.roll = std::asin(Mathf::Clamp(r.y, -1.0f, 1.0f)) * Mathf::Rad2Deg;
  return a;
}

}  // namespace furrow::test
