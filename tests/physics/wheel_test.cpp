/*
 * Puts a four-wheeled box on flat ground or high in the air, runs a fixed number of physics steps
 * and compares what its wheels report with figures worked out from mass, spring, radius and
 * torque. The tests share one car builder and differ in what they change before stepping. Changes
 * to steering, torque or speed are followed by at least one step before the wheels are read. The
 * settling tests wait much longer, so that the springs have come to rest.
 */
#include <cmath>

#include "physics_fixture.h"
#include "physics_rig.h"

using namespace furrow;
using namespace furrow::test;

namespace {

class Wheels : public PhysicsTest {
 protected:
  // A 2 x 0.5 x 3 m box on four wheels with mounts 0.2 m below its origin.
  GameObject* Car(float mass, float spring, float damper, const Vector3& at = {0, 1.5f, 0}) {
    auto* car = new GameObject("Car");
    car->transform()->set_position(at);
    car->AddComponent<BoxCollider>()->set_size({2, 0.5f, 3});
    car->AddComponent<Rigidbody>()->set_mass(mass);
    const Vector3 mounts[4] = {{-0.9f, -0.2f, 1.2f}, {0.9f, -0.2f, 1.2f}, {-0.9f, -0.2f, -1.2f}, {0.9f, -0.2f, -1.2f}};
    for (const Vector3& m : mounts) {
      WheelCollider* w = AddWheel(car, "Wheel", m);
      w->set_radius(0.4f);
      w->set_suspensionDistance(0.4f);
      w->set_suspensionSpring({spring, damper, 0.5f});
    }
    return car;
  }
};

TEST_F(Wheels, BodySettlesWhereSpringsCarryItsWeight) {
  Ground();
  struct Case {
    float mass, spring, damper;
  } cases[] = {
      {1000, 35000, 4500},
      {2000, 35000, 6000},
      {500, 20000, 2500},
      {1500, 60000, 6000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mass << " kg on springs of " << c.spring);
    auto* car = Car(c.mass, c.spring, c.damper);
    Step(250);
    // Each wheel carries a quarter of the weight. In the first case that is 1000 x 9.81 / 4 =
    // 2452.5 N, which presses a 35000 N/m spring in by 0.070 m.
    float load = c.mass * 9.81f / 4.0f;
    float compression = load / c.spring;
    for (WheelCollider* w : car->GetComponentsInChildren<WheelCollider>()) {
      EXPECT_TRUE(w->isGrounded());
      EXPECT_NEAR(w->compression(), compression, 2e-3f);
      EXPECT_NEAR(w->sprungMass(), c.mass / 4.0f, 1e-3f);
      WheelHit hit;
      ASSERT_TRUE(w->GetGroundHit(hit));
      EXPECT_NEAR(hit.force, load, load * 0.01f);
      EXPECT_EQ(hit.collider->gameObject()->name, "Ground");
      ExpectNear(hit.normal, {0, 1, 0}, 2e-3f);
      // The mount stands radius + travel - compression above the ground.
      EXPECT_NEAR(w->transform()->position().y, 0.8f - compression, 2e-3f);
      Vector3 pos;
      Quaternion rot;
      // The centre hangs below the mount by the travel left over: (0.8 - c) - (0.4 - c) = 0.4,
      // whatever the compression c.
      w->GetWorldPose(pos, rot);
      EXPECT_NEAR(pos.y, 0.4f, 2e-3f) << "the wheel centre sits one radius above the ground";
    }
    // The next car is built at the same place, so this one has to be gone at once.
    Object::DestroyImmediate(car);
  }
}

TEST_F(Wheels, FieldTilesDoNotBreakTheWheelsRay) {
  Ground();
  Physics::queriesHitTriggers = true;  // the engine default; the wheel ignores triggers anyway
  // The 49 tiles reach up to 0.4 m, between the mounts at about 0.73 m and the ground at 0. A ray
  // that stopped at a trigger would report "Tile" and a shorter spring.
  for (int x = -3; x <= 3; ++x)
    for (int z = -3; z <= 3; ++z) Trigger("Tile", {x * 1.0f, 0.2f, z * 1.0f}, {0.95f, 0.4f, 0.95f});
  auto* car = Car(1000, 35000, 4500);
  Step(250);
  for (WheelCollider* w : car->GetComponentsInChildren<WheelCollider>()) {
    WheelHit hit;
    ASSERT_TRUE(w->GetGroundHit(hit));
    EXPECT_EQ(hit.collider->gameObject()->name, "Ground");
    EXPECT_NEAR(w->compression(), 1000 * 9.81f / 4 / 35000, 2e-3f);
  }
}

TEST_F(Wheels, SteerTurnsTheGroundFrameAndThePose) {
  Ground();
  auto* car = Car(1000, 35000, 4500);
  Step(100);
  WheelCollider* w = car->GetComponentsInChildren<WheelCollider>()[0];
  w->set_steerAngle(30.0f);
  Step();
  WheelHit hit;
  ASSERT_TRUE(w->GetGroundHit(hit));
  // A positive angle turns towards +x: at 30 degrees forward is (0.5, 0, 0.866) and sideways is
  // (0.866, 0, -0.5).
  ExpectNear(hit.forwardDir, {std::sin(30 * Mathf::Deg2Rad), 0, std::cos(30 * Mathf::Deg2Rad)}, 1e-3f);
  ExpectNear(hit.sidewaysDir, {std::cos(30 * Mathf::Deg2Rad), 0, -std::sin(30 * Mathf::Deg2Rad)}, 1e-3f);
  Vector3 pos;
  Quaternion rot;
  w->GetWorldPose(pos, rot);
  ExpectNear(rot * Vector3::right(), hit.sidewaysDir, 1e-3f);
}

TEST_F(Wheels, AirborneWheelSpinsFromTorqueAndBrakesToAStop) {
  auto* car = Car(1000, 35000, 4500, {0, 50, 0});
  car->GetComponent<Rigidbody>()->set_useGravity(false);
  WheelCollider* w = car->GetComponentsInChildren<WheelCollider>()[0];
  w->set_motorTorque(100.0f);
  Step(10);
  EXPECT_FALSE(w->isGrounded());
  EXPECT_EQ(w->compression(), 0.0f);
  // Inertia 0.5 * 20 kg * 0.4^2 = 1.6: 100 N m for 0.2 s gives 12.5 rad/s.
  EXPECT_NEAR(w->rpm(), 12.5f * 60.0f / (2 * Mathf::PI), 0.5f);
  w->set_motorTorque(0.0f);
  w->set_brakeTorque(1000.0f);
  // The brake can take off 1000 / 1.6 x 0.02 = 12.5 rad/s in a step. Two steps are enough to stop
  // the wheel, and the exact zero below shows that braking does not drive it backwards.
  Step(2);
  EXPECT_EQ(w->rpm(), 0.0f);
  WheelHit hit;
  EXPECT_FALSE(w->GetGroundHit(hit));
  EXPECT_EQ(hit.collider.Get(), nullptr);
  Vector3 pos;
  Quaternion rot;
  w->GetWorldPose(pos, rot);
  EXPECT_NEAR(pos.y, 50 - 0.2f - 0.4f, 1e-3f) << "hanging at full travel";
}

TEST_F(Wheels, RollingWheelReportsItsSpeed) {
  Ground();
  auto* car = Car(1000, 35000, 4500);
  Step(100);
  car->GetComponent<Rigidbody>()->set_velocity({0, 0, 2});
  Step();
  WheelCollider* w = car->GetComponentsInChildren<WheelCollider>()[0];
  // 2 m/s over a 0.4 m radius is 5 rad/s, about 47.7 rpm.
  EXPECT_NEAR(w->rpm(), 2.0f / 0.4f * 60.0f / (2 * Mathf::PI), 1.0f);
}

}  // namespace
