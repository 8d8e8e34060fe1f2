// The game's own wheel: the friction curve's values, the airborne and first grounded steps,
// the spin under motor, brake and ground, and the wheeled body's brakes, drive, speed limit,
// sides and anti-roll bars.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "flow_fixture.h"
#include "game/vehicles/vx_trailler.h"
#include "game/vehicles/vx_wheel_collider.h"

using namespace furrow;

namespace {

// Tests the wheel in growing assemblies: friction curve and spring as plain values, then one wheel
// on a kinematic carrier, then a trailer resting on several wheels. The Wheels fixture lays ground
// with its top at y = 0 and steps frames of 0.02 s. Towed builds on it, and its Make has to run
// before its pointers are used. Some trailer tests call TraillerFixedUpdate directly, so that the
// result of one update can be read before physics changes it.
TEST(WheelFriction, TheDefaultCurve) {
  WheelFriction f;
  struct Row {
    const char* what;
    float slip, force, tolerance;
  } rows[] = {
      {"no slip, no force", 0.0f, 0.0f, 1e-3f},
      {"rising", 1.0f, 2558.0f, 2.0f},
      {"near the peak", 2.0f, 4733.0f, 2.0f},
      {"past the last rising point: extrapolated above the peak", 2.99f, 6009.0f, 3.0f},
      {"the peak: first point of the falling table", 3.0f, 6000.0f, 1e-2f},
      {"falling", 3.5f, 5750.0f, 1.0f},
      {"flat from the asymptote", 4.0f, 5500.0f, 1e-3f},
      {"flat far beyond", 40.0f, 5500.0f, 1e-3f},
      {"symmetric", -1.0f, 2558.0f, 2.0f},
  };
  // Between the peak and the asymptote the curve is nearly straight: slip 3.5 lies halfway from
  // 6000 to 5500, which gives 5750. The rows at 2.99 and 3.0 sit on either side of the change from
  // the rising to the falling table.
  for (const Row& r : rows) EXPECT_NEAR(f.Evaluate(r.slip), r.force, r.tolerance) << r.what;
  f.set_Stiffness(2);
  EXPECT_NEAR(f.Evaluate(1.0f), 2 * 2558.0f, 4.0f) << "stiffness scales every result";
  // Stiffness multiplies every result, so it goes back to 1 before the peak is read in plain
  // numbers.
  f.set_Stiffness(1);
  f.set_ExtremumValue(3000);
  EXPECT_NEAR(f.Evaluate(3.0f), 3000.0f, 1e-2f) << "a new peak rebuilds the tables";
}

TEST(WheelSpring, SettersKeepValuesInRange) {
  WheelSpring s;
  s.set_Spring(-5);
  s.set_Damper(-1);
  // The target position has an upper end at 1, while spring and damper above are held at a lower
  // end of 0.
  s.set_TargetPosition(1.5f);
  EXPECT_EQ(s.Spring(), 0.0f);
  EXPECT_EQ(s.Damper(), 0.0f);
  EXPECT_EQ(s.TargetPosition(), 1.0f);
}

// Moves a kinematic body along +Z at a steady speed.
class Mover : public Behaviour {
 public:
  float speed = 0;
  void FixedUpdate() override {
    auto* rb = GetComponent<Rigidbody>();
    // A speed of 1 m/s moves the body 2 cm per fixed step.
    rb->MovePosition(rb->position() + Vector3(0, 0, speed * Time::fixedDeltaTime()));
  }
};

class Wheels : public testing::Test {
 protected:
  Engine engine;
  PhysicsWorld world;
  void SetUp() override {
    RegisterAll();
    // Keeps trigger volumes out of physics queries, so they cannot pass for ground.
    Physics::queriesHitTriggers = false;
    auto* g = new GameObject("Ground");
    auto* box = g->AddComponent<BoxCollider>();
    box->set_size({400, 1, 400});
    g->transform()->set_position({0, -0.5f, 0});
  }
  // A kinematic carrier with one wheel whose mount stands `height` above the ground.
  vx_WheelCollider* Wheel(float height, Mover** mover = nullptr) {
    auto* body = new GameObject("Body");
    body->transform()->set_position({0, height, 0});
    auto* rb = body->AddComponent<Rigidbody>();
    // A kinematic carrier does not give way to the wheel's push, so the mount keeps its height and
    // compression can be worked out exactly.
    rb->set_isKinematic(true);
    auto* m = body->AddComponent<Mover>();
    if (mover) *mover = m;
    auto* w = new GameObject("Wheel");
    // Keeps the local placement, so the wheel mounts at the body's origin and therefore at the
    // requested height.
    w->transform()->SetParent(body->transform(), false);
    return w->AddComponent<vx_WheelCollider>();
  }
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) engine.Frame(0.02f);
  }
};

TEST_F(Wheels, AnAirborneWheelPushesNothingButItsMotorAndBrakeStillWork) {
  vx_WheelCollider* w = Wheel(5.0f);
  w->set_MotorTorque(100);
  Step();
  EXPECT_FALSE(w->IsGrounded());
  EXPECT_EQ(w->Compression(), 0.0f);
  // Torque over radius over mass, for one step: 100 / 0.5 / 20 * 0.02 = 0.2.
  EXPECT_NEAR(w->RPM(), 100.0f / 0.5f / 20.0f * 0.02f, 1e-5f);
  EXPECT_NEAR(w->transform()->localPosition().y, -0.3f, 1e-5f) << "hangs the full travel below its mount";
  // The motor is switched off first so that the brake acts alone on the spin left from the step
  // before.
  w->set_MotorTorque(0);
  w->set_BrakeTorque(1e6f);
  Step();
  EXPECT_EQ(w->RPM(), 0.0f) << "a strong brake stops the spin and never reverses it";
}

TEST_F(Wheels, TheFirstGroundedStepSeesNoMotionAndTheWholeCompression) {
  // Ray reach 0.8 m from a mount 0.6 m up: 0.2 m of compression at once.
  vx_WheelCollider* w = Wheel(0.6f);
  Step();
  ASSERT_TRUE(w->IsGrounded());
  EXPECT_NEAR(w->Compression(), 0.2f, 1e-4f);
  EXPECT_EQ(w->ForwardSlip(), 0.0f);
  EXPECT_EQ(w->SidewaysSlip(), 0.0f);
  // The compression before landing counts as 0, so the damper sees 0.2 m in 0.02 s, or 10 m/s.
  // That adds 35000 N to the spring's 9000 N.
  EXPECT_NEAR(w->TotalForce().y, 0.2f * 45000 + 0.2f / 0.02f * 3500, 5.0f) << "spring plus the damper on one step";
  WheelGroundHit hit;
  EXPECT_TRUE(w->GetGroundHit(hit));
  EXPECT_NEAR(hit.Point.y, 0.0f, 1e-4f);
}

TEST_F(Wheels, ARollingWheelSpinsUpToTheGroundSpeedInDegreesPerSecond) {
  Mover* mover = nullptr;
  vx_WheelCollider* w = Wheel(0.6f, &mover);
  // A light wheel takes up the ground speed sooner, within the 3 s run below.
  w->set_Mass(1);
  mover->speed = 1.0f;
  Step(150);
  // 1 m/s over 0.5 m is 2 rad/s, or 114.6 degrees per second, which is the unit RPM holds despite
  // its name.
  EXPECT_NEAR(w->RPM(), 114.6f, 2.0f) << "1 m/s on a 0.5 m wheel";
  // Any motor torque, however small, switches the ground's pull on the spin off.
  w->set_RPM(0);
  // This torque adds next to nothing in 50 steps, and the body still moves at 1 m/s. A spin that
  // stays near zero therefore shows that the ground no longer turns the wheel.
  w->set_MotorTorque(1e-6f);
  Step(50);
  EXPECT_LT(w->RPM(), 1.0f);
}

TEST_F(Wheels, AWheelWithoutABodySaysSoAndPushesNothing) {
  int errors = 0;
  int sink = Log::AddSink([&](LogLevel l, const std::string&) { errors += l == LogLevel::Error; });
  auto* w = (new GameObject("Loose"))->AddComponent<vx_WheelCollider>();
  w->transform()->set_position({0, 0.6f, 0});
  Step(3);
  // The sink holds a reference to the local counter, so it has to go before the test returns.
  Log::RemoveSink(sink);
  // One message for three steps: the error is not repeated every frame.
  EXPECT_EQ(errors, 1);
  EXPECT_TRUE(w->IsGrounded()) << "it still computes its state";
  EXPECT_EQ(w->attachedRigidbody(), nullptr);
}

// ---------------------------------------------------------------- the wheeled body

class TestTrailer : public vx_Trailler {
 public:
  using vx_Trailler::set_Attacher;
};

class Towed : public Wheels {
 protected:
  test::StandInVehicle* tower = nullptr;
  TestTrailer* trailer = nullptr;
  Rigidbody* rb = nullptr;
  std::vector<vx_WheelCollider*> wheels;

  // A 200 kg body on wheels at (x, z); `comX` moves the centre of mass sideways.
  void Make(std::vector<std::pair<float, float>> at, float comX = 0, float antiRoll = 50000) {
    tower = (new GameObject("Tractor"))->AddComponent<test::StandInVehicle>();
    auto* body = new GameObject("Trailer");
    body->transform()->set_position({0, 0.55f, 0});
    rb = body->AddComponent<Rigidbody>();
    rb->set_mass(200);
    auto* box = body->AddComponent<BoxCollider>();
    box->set_size({1.6f, 0.2f, 2.6f});
    // The box's underside starts 0.75 m above the ground, so the wheels carry the load and not the
    // box.
    box->set_center({0, 0.3f, 0});
    GameObject* com = test::Child(body, "COM");
    com->transform()->set_localPosition({comX, 0, 0});
    trailer = body->AddComponent<TestTrailer>();
    trailer->COM = Ref<Transform>(com->transform());
    trailer->antiRoll = antiRoll;
    for (auto [x, z] : at) {
      GameObject* w = test::Child(body, "Wheel");
      w->transform()->set_localPosition({x, 0, z});
      auto* wc = w->AddComponent<vx_WheelCollider>();
      wc->set_Mass(1);
      // Softer than the wheel's default, to suit 200 kg: on four wheels each carries about 490 N
      // and sinks some 8 cm.
      wc->set_springValue(6000);
      wc->set_damperValue(800);
      wheels.push_back(wc);
      trailer->wheels.push_back({Ref<vx_WheelCollider>(wc), Ref<Transform>(test::Child(body, "Model")->transform()), {}});
    }
    // The first frame sorts the wheels into sides, so the list, the centre of mass and the bar
    // strength are all set before it.
    Step();
  }
};

TEST_F(Towed, WheelsGoToTheirSidesAndPairInOrder) {
  Make({{-1, 1}, {0, 1}, {-1, -1}, {1, -1}});
  // Order within a side follows the wheel list, so entries at the same index form an axle pair.
  EXPECT_EQ(trailer->leftWheels(), (std::vector<vx_WheelCollider*>{wheels[0], wheels[2]}));
  EXPECT_EQ(trailer->rightWheels(), (std::vector<vx_WheelCollider*>{wheels[1], wheels[3]})) << "the centre line is right";
}

TEST_F(Towed, UnhitchedItIsHeldStill) {
  Make({{-0.8f, 1}, {0.8f, 1}, {-0.8f, -1}, {0.8f, -1}});
  for (int i = 0; i < 50; ++i) {
    // One push adds 20000 / 200 * 0.02 = 2 m/s. Fifty of them on a free body would add up to 100
    // m/s.
    rb->AddForce({20000, 0, 0});
    Step();
  }
  // Each step starts from rest: at most one step's push, never fifty steps' worth.
  EXPECT_LT(rb->velocity().Magnitude(), 20000.0f / 200 * 0.02f + 0.5f);
}

TEST_F(Towed, TheTowingVehicleDrivesAndBrakesTheWheels) {
  Make({{-0.8f, 1}, {0.8f, 1}});
  trailer->set_Attacher(tower);
  struct Case {
    const char* what;
    float speed, throttle, brake, motor, brakeTorque;
  } cases[] = {
      {"crawling at 0.1 m/s locks the wheels", 0.1f, 1, 0, 0, 4000},
      {"0.2 m/s releases them", 0.2f, 0, 0, 0, 0},
      {"throttle 1 at 5 m/s: 800 x 1 x 5", 5, 1, 0, 4000, 0},
      {"no throttle, no drive", 5, 0, 0, 0, 0},
      {"the brake pedal brakes", 5, 1, 0.1f, 0, 4000},
      {"reversing drives too", -5, -1, 0, -4000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tower->v = c.speed;
    tower->set_throttleInput(c.throttle);
    tower->set_brakeInput(c.brake);
    // Given a spin beforehand, so that the zero checked under braking is the brake's doing.
    wheels[0]->set_RPM(50);
    trailer->TraillerFixedUpdate();
    // The drive uses the size of the speed: in reverse 800 * -1 * 5 gives -4000, whereas the
    // signed speed would push forward.
    EXPECT_FLOAT_EQ(wheels[0]->MotorTorque(), c.motor);
    // The brake does not scale with the pedal: an input of 0.1 already gives the full 4000.
    EXPECT_FLOAT_EQ(wheels[0]->BrakeTorque(), c.brakeTorque);
    if (c.brakeTorque > 0) {
      EXPECT_EQ(wheels[0]->RPM(), 0.0f);
    }
  }
}

TEST_F(Towed, ItKeepsItsSpeedLimit) {
  Make({{-0.8f, 1}, {0.8f, 1}});
  trailer->set_Attacher(tower);
  tower->v = 10;
  rb->set_velocity({0, 0, 10});
  trailer->TraillerFixedUpdate();
  // A single update cuts 10 m/s straight down to the limit of 4, with no gradual slowing.
  EXPECT_NEAR(rb->velocity().Magnitude(), 4.0f, 1e-4f);
}

TEST_F(Towed, AntiRollBarsHoldALopsidedBodyUpright) {
  std::vector<std::pair<float, float>> at{{-0.8f, 1}, {0.8f, 1}, {-0.8f, -1}, {0.8f, -1}};
  // `spin` keeps the wheels turning (degrees per second), as they do while the body rolls.
  auto lean = [&](float antiRoll, float spin) {
    // Make appends to this list, and the wheels of the previous run have been destroyed.
    wheels.clear();
    Make(at, 0.6f, antiRoll);
    trailer->set_Attacher(tower);
    // Well above crawling speed, so the wheels are not locked during the run.
    tower->v = 5;
    for (int i = 0; i < 150; ++i) {
      // Set again before each step, because ground contact would change the spin in between.
      for (vx_WheelCollider* w : wheels) w->set_RPM(spin);
      Step();
    }
    // The height of the right axis is the sine of the roll. The centre of mass sits 0.6 m to the
    // right, so a free body gives a negative value.
    float roll = trailer->transform()->right().y;
    // The next run builds its trailer in the same place, so this one has to be gone at once.
    Object::DestroyImmediate(trailer->gameObject());
    Object::DestroyImmediate(tower->gameObject());
    return roll;
  };
  float free = lean(0, 0);
  EXPECT_LT(free, -0.01f) << "the heavy side sinks";
  for (float spin : {0.0f, 450.0f}) {
    SCOPED_TRACE(spin);
    float held = lean(50000, spin);
    EXPECT_LT(std::fabs(held), std::fabs(free) * 0.5f) << "the bar pushes along the suspension, whatever the wheel's turn";
  }
}

}  // namespace
