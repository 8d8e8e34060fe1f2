// The stuck help: where a reset puts the vehicle (never nearer the checkpoint than the nearest
// road point), what comes along with it, and when the RESET button shows and what it costs.
#include <gtest/gtest.h>

#include <random>

#include "engine/physics/collider.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_gen.h"
#include "engine/render/mesh_renderer.h"
#include "flow_fixture.h"
#include "game/flow/stuck_help.h"

using namespace furrow;
using test::Child;

namespace {
// Distance over the ground only; a difference in height does not count.
float Flat(const Vector3& a, const Vector3& b) { return Vector3::Distance({a.x, 0, a.z}, {b.x, 0, b.z}); }

// A road of `width` x `length` metres centred at `at`, turned `yaw` degrees.
GameObject* Road(const Vector3& at, float yaw, float length, float width = 7) {
  auto* r = new GameObject("Road");
  // Roads are found by this tag. The width runs along the object's own x and the length along its
  // z, so a yaw of 90 lays the road east-west.
  r->tag = "Road";
  r->transform()->SetPositionAndRotation(at, Quaternion::Euler(0, yaw, 0));
  r->AddComponent<MeshFilter>()->set_mesh(MeshGen::Plane(width, length, 2, 2));
  return r;
}

// Points on a line along x at z = 0, 10 m apart: x = 0, 10, .., 90.
std::vector<RoadPoint> LinePoints() {
  std::vector<RoadPoint> p;
  for (int i = 0; i < 10; ++i) p.push_back({{i * 10.0f, 0, 0}, {1, 0, 0}});
  return p;
}
}  // namespace

TEST(StuckHelpPoints, RoadPointsRunDownTheMiddleOfEachRoad) {
  Engine engine;
  Road({0, 0.03f, 60}, 90, 200);  // east-west, 200 m
  Road({0, 0.03f, 0}, 0, 20, 36);  // a wide yard: its longer side is x
  auto* other = Road({500, 0, 500}, 0, 50);
  other->tag = "Untagged";
  std::vector<RoadPoint> points = FindRoadPoints("Road", 4);
  // Points are 4 m apart with both ends included: 200 m gives 50 steps and 51 points, 36 m gives 9
  // steps and 10 points. The untagged road adds none.
  ASSERT_EQ(points.size(), 51u + 10u);
  // The first road's points come first, in one run. Signs are dropped in these checks because
  // either end may be the start and the direction may point either way.
  for (size_t i = 0; i < 51; ++i) {
    EXPECT_NEAR(points[i].position.z, 60, 1e-3f);
    EXPECT_NEAR(std::fabs(points[i].along.x), 1, 1e-4f) << "along the road";
    EXPECT_NEAR(points[i].position.y, 0.03f, 1e-4f) << "on its surface";
  }
  EXPECT_NEAR(std::fabs(points[0].position.x), 100, 1e-3f) << "from one end ...";
  EXPECT_NEAR(std::fabs(points[50].position.x), 100, 1e-3f) << "... to the other";
  EXPECT_NEAR(points[51].position.z, 0, 1e-3f);
  EXPECT_NEAR(std::fabs(points[51].position.x), 18, 1e-3f);
}

TEST(StuckHelpPoints, TheChoiceIsTheNearestFreePointNeverNearerTheTarget) {
  const std::vector<RoadPoint> pts = LinePoints();
  const Vector3 targetEast{100, 0, 0};
  // Builds the "is this spot free" test from a list of taken indices. Index t stands for x = t *
  // 10, and the small tolerance avoids comparing floats for equality.
  auto blocked = [](std::vector<int> taken) {
    return [taken](const RoadPoint& p) {
      for (int t : taken)
        if (std::fabs(p.position.x - t * 10.0f) < 0.1f) return false;
      return true;
    };
  };
  struct Case {
    const char* what;
    Vector3 from;
    // Null means there is no target, and then only the distance to the vehicle and the free spots
    // count.
    const Vector3* target;
    std::vector<int> taken;
    // An index into the line of points. From x = 32 with point 3 taken, point 4 is the closest
    // free one, but it is 60 m from the target where point 3 is 70 m, so point 2 is chosen.
    int expected;
  } cases[] = {
      {"the nearest point", {32, 0, 6}, &targetEast, {}, 3},
      {"nearest taken: the next one away from the target", {32, 0, 6}, &targetEast, {3}, 2},
      {"nearest taken: one nearer the target is refused although it is nearer", {38, 0, 6}, &targetEast, {4}, 3},
      {"no target: simply the next nearest", {38, 0, 6}, nullptr, {4}, 3},
      {"everything away from the target taken: the nearest anyway", {12, 0, 6}, &targetEast, {0, 1}, 1},
      {"the target is behind: points past it are fine", {52, 0, 6}, nullptr, {5}, 6},
  };
  for (const Case& c : cases) EXPECT_EQ(ChooseResetPoint(pts, c.from, c.target, blocked(c.taken)), c.expected) << c.what;
  // With no points there is nothing to test for room, so the missing predicate does no harm and -1
  // is the answer.
  EXPECT_EQ(ChooseResetPoint({}, {0, 0, 0}, &targetEast, nullptr), -1) << "no roads";
}

TEST(StuckHelpPoints, AResetNeverSkipsTowardTheCheckpoint) {
  // Two crossing roads and many random vehicles, targets and taken spots: the chosen point is
  // never nearer the target than the point nearest to the vehicle.
  std::vector<RoadPoint> pts;
  // Each road has 41 points from -80 to 80, and the crossing at the origin is in the list twice.
  for (int i = -20; i <= 20; ++i) {
    pts.push_back({{i * 4.0f, 0, 0}, {1, 0, 0}});
    pts.push_back({{0, 0, i * 4.0f}, {0, 0, 1}});
  }
  // The fixed seed repeats the same layouts on every run, so a failing run number can be looked at
  // again.
  std::mt19937 rng(7);
  // The range goes 10 m past the road ends, so vehicles and targets beyond the last point are
  // tried too.
  std::uniform_real_distribution<float> coord(-90, 90);
  std::bernoulli_distribution taken(0.4);
  for (int run = 0; run < 500; ++run) {
    const Vector3 from{coord(rng), 0, coord(rng)}, target{coord(rng), 0, coord(rng)};
    std::vector<bool> free(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) free[i] = !taken(rng);
    // The index comes from the point's address, so this works only while ChooseResetPoint() hands
    // over elements of pts itself and not copies of them.
    auto isFree = [&](const RoadPoint& p) { return free[static_cast<size_t>(&p - pts.data())]; };
    int nearest = 0;
    for (size_t i = 0; i < pts.size(); ++i)
      if (Flat(pts[i].position, from) < Flat(pts[static_cast<size_t>(nearest)].position, from)) nearest = static_cast<int>(i);
    int got = ChooseResetPoint(pts, from, &target, isFree);
    ASSERT_GE(got, 0);
    // When no free point qualifies, the nearest one is returned although it is taken, and the two
    // distances are then equal. The centimetre allows for rounding.
    EXPECT_GE(Flat(pts[got].position, target), Flat(pts[nearest].position, target) - 1e-2f) << "run " << run;
  }
}

namespace {
// A body on flat ground with a road beside it, and a two-wheeled cart hitched behind it that
// carries a loose crate.
class ResetTest : public testing::Test {
 protected:
  // Members are built in the order they are declared, so the engine and the physics world exist
  // before the objects below are created.
  Engine engine;
  PhysicsWorld world;
  GameObject* ground = new GameObject("Ground");
  GameObject* vehicle = new GameObject("Vehicle");
  GameObject* cart = new GameObject("Cart");
  GameObject* crate = new GameObject("Crate");
  StuckHelp* help = (new GameObject("Help"))->AddComponent<StuckHelp>();

  void SetUp() override {
    RegisterAll();
    ground->AddComponent<BoxCollider>()->set_size({400, 1, 400});
    // The box is 1 m thick, so lowering its centre by half a metre puts the top at y = 0, just
    // under the road's surface at 0.03.
    ground->transform()->set_position({0, -0.5f, 0});
    Road({0, 0.03f, 0}, 90, 100);  // along x at z = 0
    // The vehicle lies on its side in a field 20 m north of the road, turned across it.
    vehicle->transform()->SetPositionAndRotation({30, 1, 20}, Quaternion::Euler(0, 40, 85));
    vehicle->AddComponent<Rigidbody>()->set_mass(1800);
    vehicle->AddComponent<BoxCollider>()->set_size({1.6f, 1.4f, 3.4f});
    // The cart hangs 3 m behind, jackknifed 50 degrees.
    const Quaternion vr = vehicle->transform()->rotation();
    // The place is given in the vehicle's own frame, so the cart follows its tilt and heading. The
    // 50 degrees are added on top of the vehicle's rotation.
    cart->transform()->SetPositionAndRotation(vehicle->transform()->TransformPoint({0, 0, -3}),
                                              vr * Quaternion::Euler(0, 50, 0));
    cart->AddComponent<Rigidbody>()->set_mass(500);
    cart->AddComponent<BoxCollider>()->set_size({1.4f, 0.6f, 2.0f});
    // The joint is the only tie between cart and vehicle, as neither is the other's parent. The
    // crate is the cart's child but has its own body and no joint, so a reset has to carry along
    // both kinds of attachment.
    cart->AddComponent<ConfigurableJoint>()->connectedBody = Ref<Rigidbody>(vehicle->GetComponent<Rigidbody>());
    crate->transform()->SetParent(cart->transform(), false);
    // The cart's top is 0.3 m above its centre and the crate is 0.2 m from centre to bottom, so at
    // 0.6 the crate starts with a gap of 0.1 m.
    crate->transform()->set_localPosition({0.3f, 0.6f, -0.4f});
    crate->AddComponent<Rigidbody>()->set_mass(20);
    crate->AddComponent<BoxCollider>()->set_size({0.4f, 0.4f, 0.4f});
  }
};
}  // namespace

TEST_F(ResetTest, TheVehicleGoesUprightOnTheRoadWithItsCartStraightBehind) {
  const Vector3 target{-40, 0, 0};  // west along the road
  ASSERT_TRUE(help->ResetVehicle(vehicle, &target));
  Transform* v = vehicle->transform();
  EXPECT_NEAR(v->position().z, 0, 0.01f) << "on the road's middle";
  // The vehicle lay at x = 30. The tolerance accepts 29.9 to 34.1, so the check does not hang on
  // exactly where the road points fall.
  EXPECT_NEAR(v->position().x, 32, 2.1f) << "at the road point nearest to it";
  EXPECT_NEAR(v->position().y, 0.03f + help->liftAboveGround, 1e-3f);
  EXPECT_LT(Vector3::Angle(v->up(), Vector3::up()), 0.01f) << "upright";
  // A road can be driven either way; the target to the west decides which.
  EXPECT_NEAR(v->forward().x, -1, 1e-3f) << "heading along the road toward the target";
  EXPECT_EQ(vehicle->GetComponent<Rigidbody>()->velocity(), Vector3::zero());

  Transform* c = cart->transform();
  // Measured in the vehicle's frame, the offset is the one set up before the reset, so the cart
  // was moved together with the vehicle. Only its 50 degree angle is taken out.
  EXPECT_NEAR(Vector3::Distance(v->InverseTransformPoint(c->position()), {0, 0, -3}), 0, 1e-3f)
      << "the hitch point is kept";
  EXPECT_LT(Quaternion::Angle(c->rotation(), v->rotation()), 0.01f) << "straight behind";
  EXPECT_NEAR(Vector3::Distance(c->InverseTransformPoint(crate->transform()->position()), {0.3f, 0.6f, -0.4f}), 0,
              1e-3f)
      << "the crate stays where it lay on the cart";
  // One second of physics: a body set down inside the ground or pulled by a strained joint would
  // tip over in that time.
  for (int i = 0; i < 50; ++i) engine.Frame(0.02f);
  EXPECT_LT(Vector3::Angle(v->up(), Vector3::up()), 5.0f) << "and stays on its wheels";
}

TEST_F(ResetTest, ASpotTakenOnTheRoadIsPassedOverButNeverTowardTheTarget) {
  // Something parked on the nearest point; the target lies east, so the vehicle goes west.
  auto* parked = new GameObject("Parked");
  parked->transform()->set_position({32, 1, 0});
  // The box covers x from 31 to 33. A vehicle 3.4 m long standing along the road at x = 30 would
  // reach 31.7 and touch it, so that spot is taken as well.
  parked->AddComponent<BoxCollider>()->set_size({2, 2, 4});
  for (int i = 0; i < 2; ++i) engine.Frame(0.02f);
  const Vector3 target{45, 0, 0};
  ASSERT_TRUE(help->ResetVehicle(vehicle, &target));
  const float x = vehicle->transform()->position().x;
  EXPECT_LT(x, 30) << "not on the parked object, and not nearer the target";
  // Half the vehicle's length and half the box's width make 2.7 m, so more than 3 m apart means
  // they do not touch.
  EXPECT_GT(Vector3::Distance(vehicle->transform()->position(), parked->transform()->position()), 3);
}

TEST_F(ResetTest, WithoutRoadsTheVehicleStays) {
  for (GameObject* r : GameObject::FindGameObjectsWithTag("Road")) r->tag = "Untagged";
  const Vector3 before = vehicle->transform()->position();
  // A null target is accepted. False tells the caller that nothing was moved.
  EXPECT_FALSE(help->ResetVehicle(vehicle, nullptr));
  EXPECT_EQ(vehicle->transform()->position(), before);
}

namespace {
// The HUD's help in a running level: a stand-in vehicle whose throttle the test holds.
class StuckButtonTest : public test::FlowTest {
 protected:
  StuckHelp* help = nullptr;
  GameObject* button = nullptr;
  IVehicleInput* vehicle = nullptr;

  // Called by the tests themselves and not from SetUp(), because the countdown test builds a level
  // of its own. The first number given to Build() is the time limit in seconds.
  void Start() {
    Build({{120, 2}});
    engine.Frame(0.02f);
    gm->OnClickOK();
    auto* hud = Child(nullptr, "StuckHelp");
    button = Child(hud, "ResetButton");
    button->SetActive(false);
    help = hud->AddComponent<StuckHelp>();
    help->resetButton = Ref<GameObject>(button);
    Road({0, 0.03f, 0}, 0, 100);  // north-south through the start
    vehicle = gm->activePlayer();
    ASSERT_NE(vehicle, nullptr);
    // 12 m east of the road's middle, so a reset shows as x going back to 0.
    gm->PlayerObject()->transform()->set_position({12, 0, 2});
  }
  int TimerSeconds() const {
    // "01 : 50" gives 110. Text in another form leaves the zeros in place and reads as 0.
    int m = 0, s = 0;
    std::sscanf(timer->text.c_str(), "%d : %d", &m, &s);
    return m * 60 + s;
  }
};
}  // namespace

TEST_F(StuckButtonTest, HeldThrottleWithoutMovingShowsResetWhichCostsTime) {
  Start();
  vehicle->set_throttleInput(1);
  // The two runs bracket the delay: hidden at 3.5 s, shown by 4.5 s.
  Run(3.5f);
  EXPECT_FALSE(button->activeSelf()) << "not yet after 3.5 s";
  Run(1.0f);
  EXPECT_TRUE(button->activeSelf());
  const int before = TimerSeconds();
  help->OnClickReset();
  // No frame runs between the click and these checks, so the button, the place and the timer's
  // text must all change within the click itself.
  EXPECT_FALSE(button->activeSelf());
  EXPECT_NEAR(gm->PlayerObject()->transform()->position().x, 0, 1e-3f) << "on the road";
  EXPECT_EQ(TimerSeconds(), before - static_cast<int>(help->timeCost)) << "ten seconds gone at once";
  Run(1.0f);
  EXPECT_EQ(TimerSeconds(), before - 1 - static_cast<int>(help->timeCost)) << "and the countdown runs on";
}

TEST_F(StuckButtonTest, NoButtonWhileMovingCoastingOrOutOfFuel) {
  Start();
  Transform* t = gm->PlayerObject()->transform();
  struct Case {
    const char* what;
    float throttle;
    bool fuelEnded;
    float speed;  // metres per second the test moves the vehicle
  } cases[] = {
      {"driving along", 1, false, 2.0f},
      {"standing with the throttle off", 0, false, 0},
      {"out of fuel", 1, true, 0},
  };
  for (const Case& c : cases) {
    vehicle->set_throttleInput(c.throttle);
    vehicle->set_isFuelEnded(c.fuelEnded);
    // 300 frames of 0.02 s are 6 seconds, longer than the button needs to appear, so it stays
    // hidden because of the case and not for lack of time.
    for (int i = 0; i < 300; ++i) {
      t->set_position(t->position() + Vector3{0, 0, c.speed * 0.02f});
      engine.Frame(0.02f);
    }
    EXPECT_FALSE(button->activeSelf()) << c.what;
  }
  // Shown, then driving free takes the button away again.
  vehicle->set_isFuelEnded(false);
  vehicle->set_throttleInput(1);
  Run(4.5f);
  ASSERT_TRUE(button->activeSelf());
  // 0.05 m a frame is 2.5 m/s, kept up for 2 seconds. The throttle is still held, so it is the
  // movement that hides the button.
  for (int i = 0; i < 100; ++i) {
    t->set_position(t->position() + Vector3{0, 0, 0.05f});
    engine.Frame(0.02f);
  }
  EXPECT_FALSE(button->activeSelf()) << "it came free";
}

TEST_F(StuckButtonTest, TakenSecondsBringTheEndOfTheCountdownForward) {
  Build({{20, 1}});
  engine.Frame(0.02f);
  gm->OnClickOK();
  // Leaves 10 of the 20 seconds. A NaN let through would spoil the remaining time, since it
  // compares false with everything, and -5 would put the end off to 15 seconds.
  gm->TakeTime(10);
  gm->TakeTime(std::nanf(""));  // refused
  gm->TakeTime(-5);             // refused: no time given back
  // Half a second is left: the text already shows zero because it drops the fraction, but the
  // level fails only once the time has really run out.
  Run(9.5f);
  EXPECT_FALSE(gm->isLevelFailed);
  EXPECT_EQ(timer->text, "00 : 00");
  Run(1.0f);
  EXPECT_TRUE(gm->isLevelFailed) << "out of time ten seconds early";
}
