// The tractor on test ground: brakes, cornering grip, hill climbing and parking, the
// standstill, the empty tank and a moving platform. The tractor is the game's own template.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_mesh.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/scene_loader.h"
#include "engine/render/camera.h"
#include "game/controls/vehicle_standard_input.h"
#include "game/vehicles/fuel_system.h"
#include "game/register.h"
#include "game/vehicles/tractor_controller.h"
#include "game/vehicles/vehicle_controller.h"
#include "game/world/vehicle_camera.h"

using namespace furrow;

namespace {
// Drives the game's tractor template through whole physics frames and compares its motion with
// simple mechanics, such as the stopping distance v^2 / (2 * mu * g). A test builds the ground,
// spawns the tractor, sets demands and then runs frames; the demands hold until the next Demand
// call. Spawn fills in the tractor, controller and body pointers that the other helpers use, so it
// has to come before them. Tests that try several cases in one body open a new scene and build
// ground and tractor again, because the old pointers belong to the scene before.
constexpr float kG = 9.81f;
// Used both as the frame length and as the divisor when the circle test turns velocity changes
// into accelerations, so the two must stay equal.
constexpr float kDt = 0.02f;

class Drive : public testing::Test {
 protected:
  Engine engine;
  PhysicsWorld world;
  GameObject* tractor = nullptr;
  VehicleController* vc = nullptr;
  Rigidbody* body = nullptr;

  // Runs once before the first test of the suite. Spawn takes the tractor from the templates, so
  // the types and the content root have to be in place by then.
  static void SetUpTestSuite() {
    RegisterAll();
    Content::SetRoot(std::string(FURROW_SOURCE_DIR) + "/content");
  }
  // Flat ground, or a slope of `grade` rising toward +Z: two triangles a kilometre across.
  void Ground(float grade = 0) {
    auto* g = new GameObject("Ground");
    // The minus sign lifts the +Z side, since a positive turn about X would lower it. A grade of
    // 0.15 gives about -8.5 degrees; Spawn uses the same formula to lie flush with the ground.
    g->transform()->set_rotation(Quaternion::Euler(-std::atan(grade) * Mathf::Rad2Deg, 0, 0));
    auto plane = std::make_shared<PhysicsMesh>();
    const float L = 500;
    plane->positions = {{-L, 0, -L}, {-L, 0, L}, {L, 0, L}, {L, 0, -L}};
    // Both triangles are wound the same way, with the cross product of their edges pointing up.
    // Reversing one would turn its face downward.
    plane->indices = {0, 1, 2, 0, 2, 3};
    g->AddComponent<MeshCollider>()->set_sharedMesh(plane);
  }
  // The tractor standing on the ground at `z` along the slope, heading `yaw` degrees.
  void Spawn(float grade = 0, float z = 0, float yaw = 0) {
    float pitch = -std::atan(grade) * Mathf::Rad2Deg;
    Quaternion slope = Quaternion::Euler(pitch, 0, 0);
    // The 5 cm are measured along the slope's normal, so the tractor starts just clear of the
    // surface at any grade and drops onto its wheels.
    Vector3 at = slope * Vector3{0, 0.05f, z};
    // The yaw is applied inside the slope's frame, so the tractor stays flush with the surface at
    // any heading. With the factors swapped, a tractor turned by 180 degrees would pitch against
    // the hill.
    tractor = Instantiate(Templates::Get("Tractor"), at, slope * Quaternion::Euler(0, yaw, 0));
    vc = tractor->GetComponent<VehicleController>();
    body = tractor->GetComponent<Rigidbody>();
    // The test drives the demands itself.
    tractor->GetComponent<VehicleStandardInput>()->set_enabled(false);
    // ASSERT macros need a function returning void, which is why Spawn hands its results over
    // through the fixture's fields. They leave Spawn itself, not the calling test.
    ASSERT_NE(vc, nullptr);
    ASSERT_NE(body, nullptr);
  }
  // Sets all four demands together, so an omitted argument releases that control: Demand(1) also
  // lets go of both brakes and straightens the steering.
  void Demand(float throttle, float brake = 0, float steer = 0, float handbrake = 0) {
    vc->set_throttleInput(throttle);
    vc->set_brakeInput(brake);
    vc->set_steerInput(steer);
    vc->set_handbrakeInput(handbrake);
  }
  void Run(float seconds) {
    // Rounding protects the frame count from a quotient just under a whole number: 0.1 s has to
    // give 5 frames, not 4.
    for (int i = 0, n = static_cast<int>(std::lround(seconds / kDt)); i < n; ++i) engine.Frame(kDt);
  }
  // The friction on ground without a material of its own. The mud test scales this by the
  // material's grip.
  float Mu() const { return vc->tireFriction * vc->defaultGroundGrip; }
  // Looks at the controller's wheel state as well as the body, because a NaN can sit in a wheel
  // before it reaches the motion. An ordinary comparison with NaN is false, so limits alone could
  // miss it.
  bool AllFinite() const {
    if (!body->velocity().IsFinite() || !body->angularVelocity().IsFinite()) return false;
    if (!tractor->transform()->position().IsFinite() || !std::isfinite(vc->speed()) || !std::isfinite(vc->speedAngle()))
      return false;
    for (const WheelData& w : vc->wheelData()) {
      float values[] = {w.tireForce.x, w.tireForce.y, w.tireSlip.x, w.tireSlip.y, w.angularVelocity,
                        w.angularPosition, w.localRigForce.x, w.localRigForce.y, w.downforce, w.forceDistance};
      for (float v : values)
        if (!std::isfinite(v)) return false;
    }
    return true;
  }
  // Drives straight until the speed reaches `v` (at most 20 s).
  void ReachSpeed(float v) {
    Demand(1);
    // Running out of time is not a failure here; the braking test checks the speed it actually
    // reached.
    for (int i = 0; i < 1000 && vc->speed() < v; ++i) engine.Frame(kDt);
  }
};
}  // namespace

TEST_F(Drive, TemplateIsADrivableTractor) {
  GameObject* t = Templates::Get("Tractor");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->tag, "Vehicle");
  Ground();
  Spawn();
  EXPECT_EQ(vc->wheels.size(), 4u);
  EXPECT_NE(tractor->GetComponent<IVehicleInput>(), nullptr);
  EXPECT_NE(tractor->GetComponent<IMachineActions>(), nullptr);
  EXPECT_NE(tractor->GetComponent<FuelSystem>(), nullptr);
  EXPECT_NE(tractor->GetComponent<Animator>(), nullptr);
  ASSERT_NE(tractor->GetComponent<CameraViews>(), nullptr);
  EXPECT_GE(tractor->GetComponent<CameraViews>()->CamViews.size(), 2u);
  Transform* huk = tractor->transform()->Find("ThreePointHitch/Huk");
  ASSERT_NE(huk, nullptr);
  EXPECT_EQ(huk->gameObject()->tag, "Huk");
  ASSERT_NE(huk->GetComponent<Collider>(), nullptr);
  // The hitch collider has to belong to the tractor's own body, so that contacts on it act on the
  // tractor.
  EXPECT_EQ(huk->GetComponent<Collider>()->attachedRigidbody(), body);
  EXPECT_NE(tractor->transform()->Find("ThreePointHitch/Huk/HookPoint"), nullptr);
  Transform* mount = tractor->transform()->Find("ThreePointHitch/MountPoint");
  ASSERT_NE(mount, nullptr);
  EXPECT_NE(tractor->transform()->Find("VehicleArrow"), nullptr);
  auto* horn = tractor->GetComponent<TractorController>()->Horn.Get();
  EXPECT_NE(horn, nullptr);
  // Big wheels at the back, small ones in front.
  float front = vc->wheels[0].wheelCollider->radius(), rear = vc->wheels[2].wheelCollider->radius();
  EXPECT_GT(rear, 1.5f * front);
  // Lifting raises the mount point.
  Run(1);
  // Read after a second of settling, so that the drop onto the wheels is not mistaken for hitch
  // travel.
  float low = mount->position().y;
  tractor->GetComponent<TractorController>()->LiftingCultivator();
  Run(1.5f);
  EXPECT_GT(mount->position().y, low + 0.15f) << "the hitch goes up";
  // It settles on its wheels, level, with the body clear of the ground.
  EXPECT_EQ(vc->groundedWheelCount(), 4);
  // 0.999 allows a tilt of about 2.5 degrees.
  EXPECT_GT(tractor->transform()->up().y, 0.999f);
  EXPECT_LT(body->velocity().Magnitude(), 0.05f);
}

TEST_F(Drive, TopSpeedIsThatOfASmallTractor) {
  Ground();
  Spawn();
  Demand(1);
  Run(25);
  EXPECT_GT(vc->speed(), 10.5f);
  EXPECT_LT(vc->speed(), 11.5f);
  Demand(-1);
  // The reverse demand first has to use up some 11 m/s of forward speed, so the reverse speed is
  // judged after 13 s in all.
  Run(3);
  Demand(-1);
  Run(10);
  EXPECT_LT(vc->speed(), -3.5f) << "reverse";
  EXPECT_GT(vc->speed(), -vc->maxSpeedReverse - 0.2f);
}

TEST_F(Drive, FullBrakeFromTenStopsWithinTheFrictionDistance) {
  Ground();
  Spawn();
  ReachSpeed(10);
  // The real speed at the moment of braking goes into the formula, since ReachSpeed ends slightly
  // above its target and the distance grows with the square.
  float v0 = body->velocity().Magnitude();
  ASSERT_GE(v0, 10.0f);
  Vector3 start = tractor->transform()->position();
  Demand(0, 1);
  int steps = 0;
  // The step cap turns a tractor that never stops into a failed distance check instead of an
  // endless loop.
  while (body->velocity().Magnitude() > 0.05f && steps < 1000) {
    engine.Frame(kDt);
    ++steps;
  }
  float distance = (tractor->transform()->position() - start).Magnitude();
  // Kinetic energy divided by friction force: with mu = 1, 10 m/s needs 100 / 19.62, or about 5.1
  // m. A shorter stop would mean more force than the tyres can pass on.
  float ideal = v0 * v0 / (2 * Mu() * kG);
  EXPECT_GE(distance, 1.0f * ideal) << "no better than the tyres allow";
  EXPECT_LE(distance, 1.3f * ideal) << "real brakes";
  EXPECT_LT(std::fabs(tractor->transform()->position().x - start.x), 0.3f) << "straight";
}

TEST_F(Drive, AGroundMaterialSetsTheGrip) {
  Ground();
  auto mud = PhysicMaterial::GetOrCreate("Mud");
  GameObject::Find("Ground")->GetComponent<Collider>()->set_sharedMaterial(mud);
  auto* table = (new GameObject("Grounds"))->AddComponent<GroundMaterialManager>();
  GroundMaterial m;
  m.physicMaterial = mud;
  m.grip = 0.5f;
  // No drag, so the stopping distance depends on the grip alone.
  m.drag = 0.0f;
  // The wheel data points straight at this element, as the check below shows. Adding to the vector
  // later could move its storage and leave that pointer dangling.
  table->groundMaterials.push_back(m);
  Spawn();
  ReachSpeed(7);
  float v0 = body->velocity().Magnitude();
  Vector3 start = tractor->transform()->position();
  Demand(0, 1);
  for (int i = 0; i < 1000 && body->velocity().Magnitude() > 0.05f; ++i) engine.Frame(kDt);
  float distance = (tractor->transform()->position() - start).Magnitude();
  float ideal = v0 * v0 / (2 * 0.5f * Mu() * kG);
  EXPECT_EQ(vc->wheelData()[0].groundMaterial, &table->groundMaterials[0]);
  EXPECT_GE(distance, 1.0f * ideal) << "half the grip, twice the distance";
  EXPECT_LE(distance, 1.3f * ideal);
}

TEST_F(Drive, SteadyCircleNeverCorneringHarderThanTheGrip) {
  struct Case {
    float steer, throttle;
  } cases[] = {{1, 1}, {-0.4f, 1}, {0.7f, 0.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "steer " << c.steer << " throttle " << c.throttle);
    engine.NewScene("circle");
    Ground();
    Spawn();
    Demand(c.throttle, 0, c.steer);
    // Lets the speed and the turning radius settle before the 6 s of measurement begin.
    Run(12);
    float peak = 0, sum = 0;
    int n = 0;
    Vector3 prev = body->velocity();
    for (int i = 0; i < 300; ++i) {
      engine.Frame(kDt);
      Vector3 v = body->velocity();
      // The change in velocity over one frame measures what the body really did, independent of
      // the forces the controller reports.
      Vector3 a = (v - prev) / kDt;
      prev = v;
      Vector3 flat{v.x, 0, v.z};
      // Below 0.5 m/s the direction of travel is too uncertain to split off a sideways part. The
      // previous velocity is already updated, so the next difference still spans one frame.
      if (flat.Magnitude() < 0.5f) continue;
      Vector3 side = Vector3::Cross(Vector3::up(), flat.Normalized());
      float lateral = std::fabs(Vector3::Dot(a, side));
      peak = std::max(peak, lateral);
      sum += lateral;
      ++n;
    }
    // Without a single sample the peak would stay 0 and pass, and the mean would divide by zero.
    ASSERT_GT(n, 0);
    EXPECT_LE(peak, 1.05f * Mu() * kG);
    EXPECT_GT(sum / n, 0.5f) << "it does turn";
    EXPECT_GT(tractor->transform()->up().y, 0.8f) << "still on its wheels";
    EXPECT_TRUE(AllFinite());
  }
}

TEST_F(Drive, ClimbsAFifteenPercentSlopeAndParksOnIt) {
  const float grade = 0.15f;
  Ground(grade);
  Spawn(grade);
  Run(1);
  Demand(1);
  Run(8);
  // Despite its name this is the unit vector pointing uphill along the slope, not the world's up.
  Vector3 up = Quaternion::Euler(-std::atan(grade) * Mathf::Rad2Deg, 0, 0) * Vector3::forward();
  // The tractor spawned at the origin, so the projection of its position is the distance climbed.
  float climbed = Vector3::Dot(tractor->transform()->position(), up);
  EXPECT_GT(climbed, 20.0f);
  EXPECT_GT(vc->speed(), 3.0f) << "still climbing";
  // Stop and park with the handbrake, facing up and facing down the hill.
  struct Case {
    float yaw;
  } cases[] = {{0}, {180}, {90}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "heading " << c.yaw);
    engine.NewScene("slope");
    Ground(grade);
    Spawn(grade, 0, c.yaw);
    Demand(0, 0, 0, 1);
    // Two seconds let the suspension settle, so only creep counts afterwards: 5 cm in 10 s. The
    // heading of 90 degrees stands across the hill and is held by side grip.
    Run(2);
    Vector3 parked = tractor->transform()->position();
    Run(10);
    EXPECT_LT((tractor->transform()->position() - parked).Magnitude(), 0.05f) << "it stays where it was parked";
    EXPECT_TRUE(AllFinite());
  }
}

TEST_F(Drive, NothingGoesNaNWhenTheSpeedReachesZero) {
  Ground();
  Spawn();
  ReachSpeed(6);
  struct Phase {
    float throttle, brake, steer, handbrake, seconds;
  } phases[] = {
      {0, 1, 0, 0, 4},    // brake to a stop
      {0, 0, 0, 0, 3},    // stand
      {0, 0, 1, 0, 2},    // full lock, standing
      {0.02f, 0, -1, 0, 2},  // a breath of throttle
      {-1, 0, 0, 0, 1},   // reverse a little
      {0, 1, 0, 1, 3},    // both brakes
  };
  for (const Phase& p : phases) {
    Demand(p.throttle, p.brake, p.steer, p.handbrake);
    // The phases follow each other without a respawn, so each begins with the wheel state the last
    // one left. Checking after every frame names the step at which a value first goes bad.
    for (int i = 0; i < static_cast<int>(p.seconds / kDt); ++i) {
      engine.Frame(kDt);
      ASSERT_TRUE(AllFinite()) << "throttle " << p.throttle << " brake " << p.brake << " step " << i;
    }
  }
  EXPECT_LT(body->velocity().Magnitude(), 0.05f);
  // Bad demands are refused, not spread.
  vc->set_throttleInput(std::nanf(""));
  vc->set_steerInput(INFINITY);
  Run(1);
  EXPECT_TRUE(AllFinite());
}

TEST_F(Drive, WithoutFuelTheControllerAppliesNoForce) {
  Ground();
  Spawn();
  ReachSpeed(6);
  vc->set_isFuelEnded(true);
  // Full throttle and full steering are both demanded, so a tyre force along or across the tractor
  // would show in the velocity.
  Demand(1, 0, 1);
  Vector3 v0 = body->velocity();
  Run(1);
  Vector3 v1 = body->velocity();
  EXPECT_NEAR(v1.x, v0.x, 0.05f) << "no tyre force: it glides straight on";
  EXPECT_NEAR(v1.z, v0.z, 0.05f);
}

TEST_F(Drive, AnEmptyTankStopsTheTractorUntilFuelIsBought) {
  Ground();
  Spawn();
  auto* fuel = tractor->GetComponent<FuelSystem>();
  int notices = 0;
  fuel->onFuelEnded += [&] { ++notices; };
  ReachSpeed(8);
  // Leaves a trace of fuel so that the tank runs dry through normal burning, within the 5 frames
  // that follow.
  fuel->startFuel = 0.001f;
  Run(0.1f);
  EXPECT_TRUE(fuel->IsFuelEnded);
  EXPECT_EQ(notices, 1) << "the level can tell the player";
  Demand(1);  // the player keeps the pedal down; the stalled engine ignores it
  Run(4);
  // The tank reports empty first, and the controller's flag is checked after the stop. That flag
  // removes the tyre forces, as the test before this one shows, so a tractor still rolling would
  // glide on with it set.
  EXPECT_TRUE(vc->isFuelEnded()) << "stopped and marked out of fuel";
  Vector3 stopped = tractor->transform()->position();
  Demand(1);
  Run(3);
  EXPECT_LT((tractor->transform()->position() - stopped).Magnitude(), 0.01f);
  fuel->BuyFuel();
  // Buying fuel clears the controller's flag at once, before another frame runs.
  EXPECT_FALSE(vc->isFuelEnded());
  Demand(1);
  Run(3);
  EXPECT_GT(vc->speed(), 3.0f) << "it drives again";
  EXPECT_LT(fuel->startFuel, fuel->maxFuel) << "and burns fuel again";
}

namespace {
// A platform carried along at constant velocity.
class Conveyor : public Behaviour {
 public:
  Vector3 velocity{2, 0, 0};
  void FixedUpdate() override {
    auto* rb = GetComponent<Rigidbody>();
    // At 2 m/s and 0.02 s this is 4 cm a step, taken from the body's own position so the steps add
    // up.
    rb->MovePosition(rb->position() + velocity * Time::deltaTime());
  }
};
}  // namespace

TEST_F(Drive, OnAMovingPlatformSpeedIsMeasuredAgainstIt) {
  Ground();
  auto* deck = new GameObject("Deck");
  deck->transform()->set_position({0, 0.5f, 0});
  auto* box = deck->AddComponent<BoxCollider>();
  box->set_size({12, 1, 12});
  // Half a metre down, with a height of 1, puts the deck's top exactly at the object's own height
  // of 0.5. The tractor is placed 5 cm above that, which is why it is not spawned through Spawn.
  box->set_center({0, -0.5f, 0});
  auto* rb = deck->AddComponent<Rigidbody>();
  rb->set_isKinematic(true);
  deck->AddComponent<Conveyor>()->velocity = {0, 0, 2};  // along the tractor
  tractor = Instantiate(Templates::Get("Tractor"), {0, 0.55f, 0}, Quaternion::identity());
  vc = tractor->GetComponent<VehicleController>();
  body = tractor->GetComponent<Rigidbody>();
  tractor->GetComponent<VehicleStandardInput>()->set_enabled(false);
  // Both brakes hold the wheels to the deck, so the body can only reach 2 m/s by being carried. A
  // speed measured against the world would read 2 here instead of 0.
  Demand(0, 1, 0, 1);
  Run(3);
  EXPECT_EQ(vc->referenceBody(), rb);
  EXPECT_NEAR(body->velocity().z, 2.0f, 0.1f) << "carried along";
  EXPECT_NEAR(vc->speed(), 0.0f, 0.1f) << "but standing on the deck";
}

TEST_F(Drive, CameraRigFollowsTheTractorAndTurnsWhenItReverses) {
  Ground();
  Spawn();
  GameObject* rigObj = Instantiate(Templates::Get("VehicleCamera"));
  auto* rig = rigObj->GetComponent<vx_VehicleCamera>();
  ASSERT_NE(rig, nullptr);
  engine.Frame(kDt);
  rig->changeTarget(tractor->transform());
  EXPECT_EQ(Camera::main(), rigObj->GetComponentInChildren<Camera>());
  Demand(1);
  Run(4);
  Vector3 toRig = rigObj->transform()->position() - tractor->transform()->position();
  // The projection on the forward axis is negative behind the tractor; the factor 0.9 leaves room
  // for the rig to lag.
  EXPECT_LT(Vector3::Dot(toRig, tractor->transform()->forward()), -0.9f * rig->distance) << "behind it";
  EXPECT_FLOAT_EQ(rig->Rotation, 0);
  Demand(0, 1);
  Run(3);
  Demand(-1);
  Run(4);
  // The camera turn is meaningful only if the tractor really reverses, so this stops the test
  // before a misleading failure.
  ASSERT_LT(vc->speed(), -1.0f);
  EXPECT_FLOAT_EQ(rig->Rotation, 180) << "reversing: seen from the front";
  toRig = rigObj->transform()->position() - tractor->transform()->position();
  EXPECT_GT(Vector3::Dot(toRig, tractor->transform()->forward()), 0.9f * rig->distance);
}
