// The driver in the cab (the steering wheel turns with the demand, the limbs are pinned to
// their targets) and the tyre tracks (laid on field ground only, every fifth physics step).
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/skid_marks.h"
#include "flow_fixture.h"
#include "game/register.h"
#include "game/vehicles/driver_controller.h"
#include "game/vehicles/skid_creator.h"
#include "game/controls/vehicle_standard_input.h"
#include "engine/reflect/scene_loader.h"

using namespace furrow;
using test::Child;
using test::StandInVehicle;

namespace {
// Maps an angle from 0 to 360 onto the signed range the tests compare with: 270 becomes -90 and
// 300 becomes -60, while 180 stays 180.
float Signed(float degrees) { return degrees > 180 ? degrees - 360 : degrees; }

// A vehicle with a cab: the driver (animator and controller) and a steering wheel tilted
// toward the driver, with a grip on its rim.
class DriverTest : public testing::Test {
 protected:
  // Members are initialised in the order they are declared, so the engine has to stay first: the
  // lines below already create game objects while the fixture is being constructed.
  Engine engine;
  GameObject* vehicleObject = new GameObject("vehicle");
  StandInVehicle* vehicle = vehicleObject->AddComponent<StandInVehicle>();
  GameObject* cab = Child(vehicleObject, "cab");
  GameObject* wheel = Child(cab, "steeringWheel");
  GameObject* grip = Child(wheel, "gripR");
  GameObject* driverObject = Child(cab, "driver");
  Animator* animator = nullptr;
  DriverController* driver = nullptr;

  void SetUp() override {
    RegisterAll();
    wheel->transform()->set_localPosition({0, 1.2f, 0.5f});
    // A tilt about x only, so a change in x or z after steering shows that the controller
    // disturbed the authored pose.
    wheel->transform()->set_localEulerAngles({-60, 0, 0});
    // The grip sits 0.2 to the side of the hub, off the turning axis, so turning the wheel moves
    // it.
    grip->transform()->set_localPosition({0.2f, 0, 0});
    animator = driverObject->AddComponent<Animator>();
    animator->ikPass = true;
    driver = driverObject->AddComponent<DriverController>();
    driver->steer = Ref<GameObject>(wheel);
    // The angle at full demand: a steer of 0.5 gives 45 degrees.
    driver->steerAngle = 90;
    // Only the right hand gets a target. The other three limbs stay without one, which the pinning
    // test relies on.
    driver->IKPoints.rightHand = Ref<Transform>(grip->transform());
  }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine.Frame(0.02f);
  }
};
}  // namespace

TEST_F(DriverTest, TheWheelTurnsWithTheSteeringDemandKeepingItsTilt) {
  struct Case {
    float steer;
    float expectedY;
  } cases[] = {{-1, -90}, {1, 90}, {0.5f, 45}, {0, 0}};
  // The cases share one wheel and run in sequence, so they also show that the angle is set and not
  // added up: going from -1 to 1 must end at 90, where adding would end at 0.
  for (const Case& c : cases) {
    vehicle->set_steerInput(c.steer);
    Step();
    Vector3 e = wheel->transform()->localEulerAngles();
    EXPECT_NEAR(Signed(e.y), c.expectedY, 1e-3f) << "steer " << c.steer;
    EXPECT_NEAR(Signed(e.x), -60, 1e-3f) << "the authored tilt stays, steer " << c.steer;
    EXPECT_NEAR(Signed(e.z), 0, 1e-3f) << "steer " << c.steer;
  }
  // The last case left the wheel at 0, so 0 is the angle it must keep. A NaN that reached the
  // transform would fail the check too, because NaN is near nothing.
  vehicle->set_steerInput(std::nanf(""));
  Step();
  EXPECT_NEAR(Signed(wheel->transform()->localEulerAngles().y), 0, 1e-3f) << "a NaN demand leaves the wheel";
}

TEST_F(DriverTest, TheLimbsArePinnedToTheirTargetsAndReleasedWhenIKIsOff) {
  driver->ikActive = true;
  vehicle->set_steerInput(-1);
  Step();
  EXPECT_FLOAT_EQ(animator->GetIKPositionWeight(AvatarIKGoal::RightHand), 1);
  // The left foot has no target here, yet its weight is 1: the weights are raised whether or not a
  // limb has a target.
  EXPECT_FLOAT_EQ(animator->GetIKRotationWeight(AvatarIKGoal::LeftFoot), 1);
  // A copy taken at full left lock. It is the expected goal now and the old place to measure from
  // once the wheel has turned.
  const Vector3 g = grip->transform()->position();
  EXPECT_LT(Vector3::Distance(animator->GetIKPosition(AvatarIKGoal::RightHand), g), 1e-5f);
  EXPECT_LT(Quaternion::Angle(animator->GetIKRotation(AvatarIKGoal::RightHand), grip->transform()->rotation()), 0.01f);
  EXPECT_EQ(animator->GetIKPosition(AvatarIKGoal::LeftHand), Vector3::zero()) << "a limb without a target gets no goal";

  vehicle->set_steerInput(1);
  Step();
  // From -90 to 90 degrees the grip swings to the opposite side of the hub, about 0.4 away, well
  // beyond the 0.1 asked for.
  EXPECT_GT(Vector3::Distance(animator->GetIKPosition(AvatarIKGoal::RightHand), g), 0.1f)
      << "the goal follows the grip round with the wheel";

  driver->ikActive = false;
  Step();
  EXPECT_FLOAT_EQ(animator->GetIKPositionWeight(AvatarIKGoal::RightHand), 0);
  EXPECT_FLOAT_EQ(animator->GetIKRotationWeight(AvatarIKGoal::RightHand), 0);
  // Switching IK off clears the weights of the right hand alone, so code that expects all limbs to
  // be released would be wrong.
  EXPECT_FLOAT_EQ(animator->GetIKPositionWeight(AvatarIKGoal::LeftHand), 1) << "the other limbs keep their weights";
}

TEST_F(DriverTest, WithoutAVehicleOrAnimatorNothingMoves) {
  // This driver has no parent, so there is no vehicle above it to read a demand from, although it
  // refers to the same steering wheel as the fixture's driver.
  GameObject* loose = new GameObject("loose driver");
  auto* d = loose->AddComponent<DriverController>();
  d->steer = Ref<GameObject>(wheel);
  d->steerAngle = 90;
  d->ikActive = true;
  vehicle->set_steerInput(0);
  Step();
  // Called by hand because the object has no animator that could make the call.
  d->OnAnimatorIK(0);  // no animator: nothing to do, no crash
  EXPECT_EQ(d->vehicle(), nullptr);
  EXPECT_NEAR(Signed(wheel->transform()->localEulerAngles().y), 0, 1e-3f);
}

namespace {
// Three strips of ground side by side along x: a field, a road and grass, and a wheel that
// lays tracks into one renderer.
class TracksTest : public testing::Test {
 protected:
  // The engine and the physics world are declared before the objects below, so both exist when
  // those are constructed.
  Engine engine;
  PhysicsWorld world;
  SkidMarks* marks = (new GameObject("Tracks"))->AddComponent<SkidMarks>();
  GameObject* wheel = new GameObject("wheel");
  SkidCreator* creator = nullptr;

  void SetUp() override {
    RegisterAll();
    Strip("Fields", 0);
    Strip("Road", 20);
    Strip("Grass", 40);
    creator = wheel->AddComponent<SkidCreator>();
    creator->skit = Ref<SkidMarks>(marks);
    creator->isCreate = true;
    // Marks fall about 1 m apart (five steps of 0.2 m), far over this distance, so the spacing
    // rule cannot swallow a mark and the counts depend on steps and ground alone.
    marks->minDistance = 0.01f;
  }
  // Each strip is 20 wide and its top lies at y = 0, since a box 1 high is centred at -0.5. With
  // centres at 0, 20 and 40 the strips meet at x = 10 and x = 30 and end at x = 50, so x = 80 has
  // no ground at all.
  void Strip(const std::string& name, float x) {
    auto* g = new GameObject(name);
    g->transform()->set_position({x, -0.5f, 0});
    g->AddComponent<BoxCollider>()->set_size({20, 1, 200});
  }
  // Physics steps with the wheel moving 0.2 m forward each step at height 0.5 m over `x`.
  void Drive(float x, int steps) {
    for (int i = 0; i < steps; ++i) {
      m_z += 0.2f;
      // The wheel is placed before the frame runs, so the step in that frame sees the new
      // position.
      wheel->transform()->set_position({x, 0.5f, m_z});
      engine.Frame(0.02f);
    }
  }
  // Kept between calls to Drive, so a later call carries on where the last one stopped. The strips
  // reach from z = -100 to 100, and the drives here stay well inside that.
  float m_z = -50;
};
}  // namespace

TEST_F(TracksTest, TracksAreLaidOnFieldGroundOnly) {
  struct Case {
    const char* ground;
    float x;
    int marks;
  } cases[] = {{"Fields", 0, 4}, {"Road", 20, 0}, {"Grass", 40, 0}, {"nothing", 80, 0}};
  for (const Case& c : cases) {
    // Marks, the link to the last mark and the step counter are all reset, so every ground starts
    // a full count: 20 steps give 20 / 5 = 4 marks on the field.
    marks->Clear();
    creator->lastSkidmark = -1;
    creator->delay = 0;
    Drive(c.x, 20);
    EXPECT_EQ(marks->segmentCount(), c.marks) << "over " << c.ground;
  }
}

TEST_F(TracksTest, AMarkEveryFifthStepEachJoinedToThePreviousOne) {
  int previous = -1;
  for (int mark = 0; mark < 3; ++mark) {
    // Four steps must add nothing and the fifth exactly one, which pins down the step on which the
    // mark falls and not just the average rate.
    Drive(0, 4);
    EXPECT_EQ(marks->segmentCount(), mark) << "nothing between the fifth steps";
    Drive(0, 1);
    ASSERT_EQ(marks->segmentCount(), mark + 1);
    const SkidMarks::Segment* s = marks->GetSegment(creator->lastSkidmark);
    ASSERT_NE(s, nullptr);
    // The first mark has no predecessor and holds -1; each later one holds the index of the mark
    // before it.
    EXPECT_EQ(s->lastIndex, previous);
    EXPECT_NEAR(s->position.y, marks->groundOffset, 1e-4f) << "on the ground below the wheel";
    previous = creator->lastSkidmark;
  }
}

TEST_F(TracksTest, SwitchedOffItCastsNothingAndTheCounterHolds) {
  creator->isCreate = false;
  // Twelve steps would have laid two marks had the creator been on.
  Drive(0, 12);
  EXPECT_EQ(creator->delay, 0);
  EXPECT_EQ(marks->segmentCount(), 0);
}

TEST_F(TracksTest, CrossingARoadOrJumpingBreaksTheStrip) {
  Drive(0, 10);
  ASSERT_EQ(marks->segmentCount(), 2);
  // Five steps bring the counter round once, so there is exactly one look at the road, and that
  // look drops the link to the last mark.
  Drive(20, 5);  // onto the road
  EXPECT_EQ(creator->lastSkidmark, -1);
  Drive(0, 5);  // back on the field: a new strip
  EXPECT_EQ(marks->GetSegment(creator->lastSkidmark)->lastIndex, -1);
  // The next mark lands about 11 m from the previous one instead of the usual 1 m, and that gap
  // must start a new strip even though both ends are on the field.
  m_z += 10;  // set down elsewhere on the field
  Drive(0, 5);
  EXPECT_EQ(marks->GetSegment(creator->lastSkidmark)->lastIndex, -1) << "no strip drawn across the jump";
  // Ordinary driving after the jump joins marks again, so the break lasts for one mark only.
  Drive(0, 5);
  EXPECT_NE(marks->GetSegment(creator->lastSkidmark)->lastIndex, -1);
}

namespace {
// One of the game's vehicle templates standing on a broad flat ground of a given name.
class VehicleOnGround : public testing::TestWithParam<const char*> {
 protected:
  Engine engine;
  PhysicsWorld world;
  // Runs once per test suite, before the first fixture and its engine are constructed, so it can
  // only do set-up that needs no live engine.
  static void SetUpTestSuite() {
    RegisterAll();
    Content::SetRoot(std::string(FURROW_SOURCE_DIR) + "/content");
  }
  // The vehicle, its own input off so the test sets the demands.
  GameObject* Spawn(const std::string& templ, const std::string& ground) {
    // The name is what matters here: the tracks test tells field from road by it.
    auto* g = new GameObject(ground);
    g->transform()->set_position({0, -0.5f, 0});
    g->AddComponent<BoxCollider>()->set_size({100, 1, 400});
    // Placed slightly above the ground's top at y = 0, so the vehicle settles onto it and does not
    // start inside it.
    GameObject* v = Instantiate(Templates::Get(templ), {0, 0.05f, 0}, Quaternion::identity());
    v->GetComponent<VehicleStandardInput>()->set_enabled(false);
    return v;
  }
  // Searches inactive children too and returns the first match, or null if no child has the name,
  // so callers must check the result.
  static Transform* Find(GameObject* root, const std::string& name) {
    for (Transform* t : root->GetComponentsInChildren<Transform>(true))
      if (t->gameObject()->name == name) return t;
    return nullptr;
  }
};
// The tractor driving straight over ground of each name.
class TractorTracksTest : public VehicleOnGround {};
// The vehicles with a cab, by template name.
class CabDriverTest : public VehicleOnGround {};
}  // namespace

TEST_P(TractorTracksTest, TheTractorLeavesTracksOnAFieldOnly) {
  GameObject* tractor = Spawn("Tractor", GetParam());
  auto* vehicle = tractor->GetComponent<IVehicleInput>();
  ASSERT_NE(vehicle, nullptr);
  vehicle->set_throttleInput(1);
  // 250 frames of 0.02 s are five seconds. With a mark every fifth step a wheel can lay at most
  // about 50, so more than 40 over all wheels leaves ample room for getting under way.
  for (int i = 0; i < 250; ++i) engine.Frame(0.02f);
  // Without this check a tractor that never moved would pass on the road and on grass, where no
  // marks are expected.
  ASSERT_GT(tractor->transform()->position().z, 10) << "the tractor drove";
  int segments = 0;
  for (SkidMarks* m : tractor->GetComponentsInChildren<SkidMarks>()) segments += m->segmentCount();
  if (std::string(GetParam()) == SkidCreator::kFieldGround) EXPECT_GT(segments, 40) << "four wheels, five seconds";
  else EXPECT_EQ(segments, 0);
}

INSTANTIATE_TEST_SUITE_P(Grounds, TractorTracksTest, testing::Values("Fields", "Road", "Grass"));

TEST_P(CabDriverTest, TheDriversHandsStayOnTheTurningWheelAndHisFeetOnThePedals) {
  GameObject* cabVehicle = Spawn(GetParam(), "Ground");
  auto* vehicle = cabVehicle->GetComponent<IVehicleInput>();
  ASSERT_NE(vehicle, nullptr);
  struct Pair {
    const char* limb;
    const char* target;
  } pairs[] = {{"handR", "gripR"}, {"handL", "gripL"}, {"footR", "pedalTargetR"}, {"footL", "pedalTargetL"}};
  Vector3 gripAtRest;
  // Zero has to come first: that pass stores the resting grip position which the later passes
  // measure against.
  for (float steer : {0.0f, -1.0f, 1.0f, 0.4f}) {
    vehicle->set_steerInput(steer);
    // The pose is checked after several frames, so the wheel and the limbs have time to follow the
    // new demand.
    for (int i = 0; i < 5; ++i) engine.Frame(0.02f);
    for (const Pair& p : pairs) {
      Transform* limb = Find(cabVehicle, p.limb);
      Transform* target = Find(cabVehicle, p.target);
      ASSERT_TRUE(limb && target) << p.limb;
      EXPECT_LT(Vector3::Distance(limb->position(), target->position()), 0.01f) << p.limb << " at steer " << steer;
    }
    // Taken in the vehicle's own space, so any movement of the vehicle itself does not count as
    // the grip turning.
    const Vector3 grip = cabVehicle->transform()->InverseTransformPoint(Find(cabVehicle, "gripR")->position());
    if (steer == 0) gripAtRest = grip;
    else EXPECT_GT(Vector3::Distance(grip, gripAtRest), 0.1f) << "the grip turns with the wheel, steer " << steer;
  }
}

INSTANTIATE_TEST_SUITE_P(Cabs, CabDriverTest, testing::Values("Tractor", "Harvester"));
