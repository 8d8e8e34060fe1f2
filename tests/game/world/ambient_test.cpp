// The farm's ambient movers: the train's station stop, direction and end of track, the
// timetable that sends trains both ways, the animals' decisions and walks, the curve movers
// at chosen game times, the angle follower and the activator.
#include <gtest/gtest.h>

#include <deque>

#include "engine/anim/animator.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/templates.h"
#include "game/register.h"
#include "game/world/ambient_movers.h"

using namespace furrow;

namespace {

// Tests the movers in a fresh scene for each test, either by running 0.02 s frames until something
// happens or by calling an update or position function directly at a chosen time. Trains run on a
// straight track of eight waypoints, which lets distances and times be worked out from the speed.
// For the animals, the random choice is replaced by a queue of planned picks behind a static hook.
// Components record their starting state or gather their waypoints on the first frame, so most
// tests run one before they read results.
class Ambient : public ::testing::Test {
 protected:
  Engine engine;
  PhysicsWorld world;
  static void SetUpTestSuite() { RegisterAll(); }
  void SetUp() override { engine.NewScene("Ambient"); }
  // The hook is static while the function the animal tests put in it captures the fixture, so it
  // has to be cleared before the fixture goes.
  void TearDown() override { AnimalController::RandomRange = nullptr; }

  static GameObject* At(const std::string& name, const Vector3& p, Transform* parent = nullptr) {
    auto* g = new GameObject(name);
    // The local placement is kept when parented, so the position is relative to the parent, and to
    // the world without one.
    if (parent) g->transform()->SetParent(parent, false);
    g->transform()->set_localPosition(p);
    return g;
  }
  // Eight waypoints 10 m apart along +x.
  static std::vector<Ref<Transform>> Track() {
    std::vector<Ref<Transform>> w;
    for (int i = 0; i < 8; ++i) w.emplace_back(At("wp" + std::to_string(i), {i * 10.0f, 0, 0})->transform());
    return w;
  }
  // Runs whole physics steps of 0.02 s until `done` or `seconds` have passed; false on time out.
  template <class F>
  bool RunUntil(F done, float seconds) {
    // The condition is tested after a frame, so at least one frame runs even if it already holds.
    for (float t = 0; t < seconds; t += 0.02f) {
      engine.Frame(0.02f);
      if (done()) return true;
    }
    return false;
  }
};

// Plain pointers into a train that destroys itself at the end of its track, so they must not be
// read after that. Tests that run so far watch the object through a Ref.
struct Train {
  TrainMovement* movement;
  std::vector<Transform*> cars;
};

// A train of `count` carriages 3 m apart behind `head`, all heading for `heading`.
Train MakeTrain(const std::vector<Ref<Transform>>& track, Vector3 head, Vector3 back, int heading, int count = 2) {
  auto* root = new GameObject("Train");
  Train t{root->AddComponent<TrainMovement>(), {}};
  t.movement->waypoints = track;
  t.movement->Speed = 10;
  for (int i = 0; i < count; ++i) {
    auto* car = new GameObject("Car" + std::to_string(i));
    car->transform()->SetParent(root->transform(), false);
    // The first carriage stands at the head and the others follow in the direction given: -x for a
    // train running toward +x, and +x for one coming back.
    car->transform()->set_position(head + back * (3.0f * i));
    t.movement->TrainParts.push_back({Ref<Transform>(car->transform()), heading});
    t.cars.push_back(car->transform());
  }
  return t;
}

TEST_F(Ambient, ForwardTrainStopsHeadingForFiveWaitsAndEndsHeadingForTheLast) {
  auto track = Track();
  Train t = MakeTrain(track, {0, 0, 0}, {-1, 0, 0}, 0);
  // A Ref reads as null once its object is destroyed, which is how the end of the run is noticed
  // below.
  Ref<GameObject> alive(t.movement->gameObject());
  t.movement->TrainComes(1, 4);

  ASSERT_TRUE(RunUntil([&] { return !t.movement->isTrainMove; }, 10));
  EXPECT_TRUE(t.movement->isStopedTrain);
  // The index names the waypoint ahead, not the one reached: heading for 5 means standing at
  // waypoint 4, at x = 40.
  EXPECT_EQ(t.movement->TrainParts[0].CurruntPoint, 5);
  EXPECT_EQ(t.movement->Stationindex, 5);
  EXPECT_NEAR(t.cars[0]->position().x, 40, 1.01f) << "the first carriage stands at the station";
  EXPECT_NEAR(t.cars[0]->forward().x, 1, 1e-3f) << "facing the way it runs";
  const float stoppedAt = t.cars[0]->position().x;

  // Still waiting just before the 4 seconds are up, running just after.
  for (int i = 0; i < 195; ++i) engine.Frame(0.02f);
  EXPECT_FALSE(t.movement->isTrainMove);
  EXPECT_FLOAT_EQ(t.cars[0]->position().x, stoppedAt);
  for (int i = 0; i < 10; ++i) engine.Frame(0.02f);
  EXPECT_TRUE(t.movement->isTrainMove);
  EXPECT_GT(t.cars[0]->position().x, stoppedAt);

  // It stops only once, and vanishes once the first carriage reaches waypoint 6.
  ASSERT_TRUE(RunUntil([&] { return !alive.Get(); }, 10));
  // Waypoint 6 lies at x = 60, so the drive takes 6 s and the stop 4 s.
  EXPECT_NEAR(engine.time().time, 4.0 + 6.0, 0.3) << "60 m at 10 m/s plus the stop";
}

TEST_F(Ambient, BackwardTrainStopsHeadingForThreeAndEndsHeadingForTheFirst) {
  auto track = Track();
  Train t = MakeTrain(track, {70, 0, 0}, {1, 0, 0}, 7);
  t.movement->TrainComes(-1, 1);

  ASSERT_TRUE(RunUntil([&] { return !t.movement->isTrainMove; }, 10));
  // Coming the other way, heading for 3 again means standing at waypoint 4, so both directions
  // share one station.
  EXPECT_EQ(t.movement->TrainParts[0].CurruntPoint, 3);
  EXPECT_EQ(t.movement->Stationindex, 3);
  EXPECT_NEAR(t.cars[0]->position().x, 40, 1.01f);
  EXPECT_NEAR(t.cars[0]->forward().x, -1, 1e-3f);
  EXPECT_GT(t.cars[1]->position().x, t.cars[0]->position().x) << "the second carriage runs behind";

  // The end of the track, stepped by hand so the carriages can be read before the train goes.
  t.movement->StartTrain();
  // Calling FixedUpdate without an engine frame leaves the destruction pending, so the carriages
  // can still be read. The bound ends the loop if the train never arrives.
  for (int i = 0; i < 1000 && t.movement->isTrainMove; ++i) t.movement->FixedUpdate();
  EXPECT_FALSE(t.movement->isTrainMove);
  EXPECT_TRUE(t.movement->gameObject()->IsDestroying());
  EXPECT_NEAR(t.cars[0]->position().x, 10, 1.01f) << "it ends on reaching waypoint 1";
  for (auto& p : t.movement->TrainParts) EXPECT_EQ(p.CurruntPoint, 0) << "every carriage is set to the end";
}

TEST_F(Ambient, ForwardCarriageHeadingForTheLastWaypointStartsOverFromTheFirst) {
  auto track = Track();
  // Half a metre short of waypoint 7 and already heading for it, so the very next frame has to
  // deal with the end of the track.
  Train t = MakeTrain(track, {69.5f, 0, 0}, {-1, 0, 0}, 7, 1);
  // Without this the train would halt at the station on its new lap and not pass the check for
  // movement at the end.
  t.movement->isStopedTrain = true;  // past its station stop
  t.movement->isTrainMove = true;
  engine.Frame(0.02f);
  EXPECT_EQ(t.movement->TrainParts[0].CurruntPoint, 0);
  EXPECT_FLOAT_EQ(t.cars[0]->position().x, 0) << "placed on waypoint 0";
  ASSERT_TRUE(RunUntil([&] { return t.movement->TrainParts[0].CurruntPoint == 3; }, 5));
  EXPECT_TRUE(t.movement->isTrainMove) << "it runs the track again";
}

TEST_F(Ambient, TimetableSendsTrainsInFromBothEndsInTurn) {
  auto track = Track();
  // The template: two carriages lined up along -Z of the train's root.
  auto* proto = new GameObject("TrainTemplate");
  auto* tm = proto->AddComponent<TrainMovement>();
  tm->Speed = 20;
  for (int i = 0; i < 2; ++i) {
    // The carriages are lined up along the template's own Z axis, so the timetable has to turn the
    // train to bring them into line along the track's X axis.
    GameObject* car = At("Car", {0, 0, -4.0f * i}, proto->transform());
    tm->TrainParts.push_back({Ref<Transform>(car->transform()), 0});
  }
  auto* timetable = At("Railway", {})->AddComponent<TrainTimetable>();
  timetable->train = Ref<GameObject>(proto);
  timetable->waypoints = track;
  timetable->firstTrain = 1;
  timetable->interval = 2;
  timetable->stationStop = 0.5f;

  ASSERT_TRUE(RunUntil([&] { return timetable->current() != nullptr; }, 2));
  TrainMovement* first = timetable->current();
  // The train that runs is a copy; the template itself stays out of service.
  ASSERT_NE(first, tm);
  EXPECT_EQ(first->Direction, 1);
  EXPECT_EQ(first->waypoints.size(), 8u);
  Transform* lead = first->TrainParts[0].Part.Get();
  Transform* second = first->TrainParts[1].Part.Get();
  EXPECT_LT(lead->position().x, 10);
  // The template's 4 m gap along -Z has become 4 m along -x, so the train was turned to face along
  // the track.
  EXPECT_NEAR(second->position().x, lead->position().x - 4, 1e-3f) << "lined up behind, between the end and waypoint 1";
  ASSERT_TRUE(RunUntil([&] { return first->isStopedTrain; }, 5));
  EXPECT_NEAR(lead->position().x, 40, 1.01f);

  // Follows the train through its destruction; the raw pointers taken above lose their meaning
  // then.
  Ref<TrainMovement> firstAlive(first);
  ASSERT_TRUE(RunUntil([&] { return !firstAlive.Get(); }, 5)) << "the first train leaves at the far end";
  EXPECT_EQ(timetable->current(), nullptr);
  ASSERT_TRUE(RunUntil([&] { return timetable->current() != nullptr; }, 3));
  TrainMovement* back = timetable->current();
  EXPECT_EQ(back->Direction, -1);
  // Taken anew from the second train, since the earlier pointers belonged to the one that has
  // left.
  lead = back->TrainParts[0].Part.Get();
  EXPECT_GT(lead->position().x, 60);
  // On the way back the second carriage trails on the +x side.
  EXPECT_NEAR(back->TrainParts[1].Part.Get()->position().x, lead->position().x + 4, 1e-3f);
  ASSERT_TRUE(RunUntil([&] { return back->isStopedTrain; }, 5));
  EXPECT_NEAR(lead->position().x, 40, 1.01f) << "both ways stop at the same platform";
}

// ---------------------------------------------------------------- animals

class Animals : public Ambient {
 protected:
  // The decisions to come, taken from the front. A test lists as many as it expects, so one
  // decision too many fails at the hook.
  std::deque<int> picks;
  AnimalController* cow = nullptr;
  Animator* anim = nullptr;
  void SetUp() override {
    // The scene has to be opened first, or the objects built below would belong to the one being
    // replaced.
    Ambient::SetUp();
    // Both ends of the range count as valid here. With the queue empty it reports a failure and
    // returns the low end, so the test can still run on.
    AnimalController::RandomRange = [this](int lo, int hi) {
      EXPECT_FALSE(picks.empty()) << "an unplanned decision";
      int v = picks.empty() ? lo : picks.front();
      if (!picks.empty()) picks.pop_front();
      EXPECT_GE(v, lo);
      EXPECT_LE(v, hi);
      return v;
    };
    GameObject* points = At("Waypoints", {});
    // Children are gathered in order, which makes A waypoint 0 and B waypoint 1; the picks refer
    // to them by that index.
    At("A", {10, 0, 0}, points->transform());
    At("B", {0, 0, 6}, points->transform());
    GameObject* body = At("Cow", {});
    anim = body->AddComponent<Animator>();
    anim->parameters.push_back({"Speed", AnimatorParameterType::Float, 0});
    cow = body->AddComponent<AnimalController>();
    cow->WayPointMananger = Ref<Transform>(points->transform());
    cow->anim = Ref<Animator>(anim);
  }
  void Seconds(float s) {
    // The added half rounds to the nearest frame, so 3.1 s gives 155 frames even if the product
    // falls just below.
    for (int i = 0; i < static_cast<int>(s * 50 + 0.5f); ++i) engine.Frame(0.02f);
  }
};

TEST_F(Animals, IdleDecisionHoldsThreeSecondsThenItDecidesAgain) {
  picks = {1};
  Seconds(2.9f);
  EXPECT_EQ(cow->WayPoints.size(), 2u) << "the waypoint manager's children, gathered on the first frame";
  EXPECT_FLOAT_EQ(cow->AnimSpeed, 0) << "no decision before the first 3 seconds";
  Seconds(0.2f);
  EXPECT_FLOAT_EQ(cow->AnimSpeed, 1);
  EXPECT_FALSE(cow->isMove);
  // Planned now for the decision due near 6 s. The frames so far end at 5.9 s after the next run
  // and at 6.1 s after the last, on either side of that moment.
  picks = {2};
  Seconds(2.8f);
  EXPECT_FLOAT_EQ(cow->AnimSpeed, 1) << "idles for 3 seconds";
  EXPECT_EQ(cow->transform()->position(), Vector3::zero());
  Seconds(0.2f);
  EXPECT_FLOAT_EQ(cow->AnimSpeed, 2);
  EXPECT_FLOAT_EQ(anim->GetFloat("Speed"), 2) << "the animator follows";
}

TEST_F(Animals, WalkDecisionWalksAtTwoMetresASecondAndStopsAtTheWaypoint) {
  picks = {3, 0};  // walk, to waypoint A (10 m away)
  Seconds(3.1f);
  ASSERT_TRUE(cow->isMove);
  EXPECT_EQ(cow->currentwaypoint, 0);
  // Measured from where the cow is now, because it may already have walked a few frames.
  const float x0 = cow->transform()->position().x;
  Seconds(1.0f);
  EXPECT_NEAR(cow->transform()->position().x - x0, 2.0f, 0.05f);
  EXPECT_NEAR(cow->transform()->forward().x, 1, 0.01f) << "it has turned to face the waypoint";
  // No decisions while walking: the planned picks are used up.
  ASSERT_TRUE(RunUntil([&] { return !cow->isMove; }, 6));
  EXPECT_FLOAT_EQ(cow->AnimSpeed, 0);
  const float left = Vector3::Distance(cow->transform()->position(), {10, 0, 0});
  EXPECT_LE(left, 0.5f);
  // One step covers 2 * 0.02 = 0.04 m, so a cow that stops on the first step inside half a metre
  // still has more than 0.4 m to go.
  EXPECT_GT(left, 0.4f) << "it stops on entering half a metre";
}

TEST_F(Animals, MeetingAnotherCowStopsTheWalkAndDecidesAtOnce) {
  picks = {3, 1};
  Seconds(3.1f);
  ASSERT_TRUE(cow->isMove);
  auto* fence = At("Fence", {})->AddComponent<BoxCollider>();
  fence->gameObject()->tag = "Untagged";
  // The handler is called directly, with no physics contact involved, so the tag alone makes the
  // difference between the two colliders.
  cow->OnTriggerEnter(fence);
  EXPECT_TRUE(cow->isMove) << "only animals tagged Cow stop it";
  auto* other = At("Other", {})->AddComponent<BoxCollider>();
  other->gameObject()->tag = "Cow";
  // Supplied just before the meeting, so an empty queue afterwards proves that the decision was
  // made inside the handler and not on a later frame.
  picks = {2};
  cow->OnTriggerEnter(other);
  EXPECT_FALSE(cow->isMove);
  EXPECT_FLOAT_EQ(cow->AnimSpeed, 2);
  EXPECT_TRUE(picks.empty());
}

TEST_F(Animals, GaitSetsOneStateBoolPerSpeedValue) {
  auto* gait = cow->gameObject()->AddComponent<AnimalGait>();
  gait->anim = Ref<Animator>(anim);
  // The speed value is the index into this list. The empty name at 0 stands for no state, so a
  // speed of 0 leaves all three bools off.
  gait->states = {"", "Graze", "Look", "Walk"};
  for (const char* s : {"Graze", "Look", "Walk"}) anim->parameters.push_back({s, AnimatorParameterType::Bool, 0});
  struct Row {
    float speed;
    bool graze, look, walk;
  } rows[] = {{1, true, false, false}, {3, false, false, true}, {0, false, false, false}, {2, false, true, false}};
  // The rows share one animator and change from state to state, so a bool left on from the row
  // before would show.
  for (const Row& r : rows) {
    anim->SetFloat("Speed", r.speed);
    gait->Update();
    EXPECT_EQ(anim->GetBool("Graze"), r.graze) << r.speed;
    EXPECT_EQ(anim->GetBool("Look"), r.look) << r.speed;
    EXPECT_EQ(anim->GetBool("Walk"), r.walk) << r.speed;
  }
}

// ---------------------------------------------------------------- curve movers

void ExpectNear(const Vector3& a, const Vector3& b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

TEST_F(Ambient, SwingingPropFollowsACosineAboutItsStart) {
  auto* prop = At("Prop", {3, 1, -2})->AddComponent<PingPongMovement>();
  prop->distance = {0, 2, 0};
  prop->frequency = {0, 1, 0};
  // PositionAt measures from this recorded start, so it gives no useful answer before the first
  // frame.
  engine.Frame(0.02f);  // records the start
  const float pi = Mathf::PI;
  struct Row {
    float t;
    Vector3 at;
    const char* what;
  } rows[] = {{0, {3, 3, -2}, "2 m above at t = 0"},
              {pi / 2, {3, 1, -2}, "at the start height at t = pi/2"},
              {pi, {3, -1, -2}, "2 m below at t = pi"}};
  // The height is 1 + 2 * cos(t): 3 at t = 0, 1 at a quarter period and -1 at half a period. The
  // axes with no distance stay at their start.
  for (const Row& r : rows) ExpectNear(prop->PositionAt(r.t), r.at, r.what);
  ExpectNear(prop->transform()->position(), prop->PositionAt(Time::time()), "written each frame");
}

TEST_F(Ambient, SwingingPropInLocalSpaceMovesAboutItsLocalStart) {
  GameObject* parent = At("Parent", {100, 0, 0});
  // The parent is moved and turned so that local and world positions differ clearly, and mixing
  // them up cannot pass.
  parent->transform()->set_eulerAngles({0, 90, 0});
  auto* prop = At("Prop", {1, 0, 0}, parent->transform())->AddComponent<PingPongMovement>();
  prop->space = PingPongMovement::MoveSpace::Local;
  prop->distance = {2, 0, 0};
  prop->frequency = {3, 0, 0};
  engine.Frame(0.02f);
  // 1 + 2 * cos(0) = 3, whatever the frequency.
  ExpectNear(prop->PositionAt(0), {3, 0, 0}, "local start + distance");
  ExpectNear(prop->transform()->localPosition(), prop->PositionAt(Time::time()), "written as the local position");
}

TEST_F(Ambient, CurveMoverUsesSineWhereFlaggedAndCosineElsewhere) {
  GameObject* g = At("Vane", {5, 2, 1});
  g->transform()->set_eulerAngles({0, 30, 0});
  auto* m = g->AddComponent<TrignometricMovement>();
  m->CheckForSin_Y_Move = true;
  m->MovementDistance = {1, 2, 3};
  m->MovementFrequency = {1, 1, 1};
  m->CheckForSin_Y_Rotate = true;
  m->RoationAngle = {10, 20, 0};
  m->RotationFrequency = {1, 1, 1};
  engine.Frame(0.02f);  // starts: records the placement
  ExpectNear(m->StartingPosition, {5, 2, 1}, "start position");
  // Offsets are added to the start: x is 5 + 1, z is 1 + 3, and y stays at 2 because its sine is
  // 0.
  ExpectNear(m->PositionAt(0), {6, 2, 4}, "cos axes at their full distance, the sine axis at the start");
  ExpectNear(m->EulerAt(0), {10, 30, 0}, "x by cos (10), y by sin (0)");
  // The waves have swapped by now: cos(pi/2) takes x back to 0, while y is its starting 30 plus
  // the full 20.
  ExpectNear(m->EulerAt(Mathf::PI / 2), {0, 50, 0}, "a quarter turn on");
  ExpectNear(g->transform()->position(), m->PositionAt(Time::time()), "written in world space");
}

TEST_F(Ambient, FollowAngleCopiesOnlyTheFirstFlaggedAngle) {
  GameObject* target = At("Target", {});
  target->transform()->set_localEulerAngles({10, 20, 30});
  struct Row {
    bool x, y, z;
    Vector3 want;
  } rows[] = {{false, true, true, {5, 20, 7}}, {true, true, false, {10, 6, 7}}, {false, false, true, {5, 6, 30}},
              {false, false, false, {5, 6, 7}}};
  for (const Row& r : rows) {
    // A new follower for each row, so an angle copied in one row cannot appear in the next.
    auto* f = At("Follower", {})->AddComponent<FollowAngle>();
    f->transform()->set_localEulerAngles({5, 6, 7});
    f->Target = Ref<Transform>(target->transform());
    f->X = r.x;
    f->Y = r.y;
    f->Z = r.z;
    f->Update();
    // The flags are tried in the order X, Y, Z: with X and Y both set, only the 10 is copied and Y
    // keeps its 6.
    ExpectNear(f->transform()->localEulerAngles(), r.want, "copied angles");
  }
}

TEST_F(Ambient, ActivatorSwitchesItsTargetOnWhenCreated) {
  GameObject* target = At("Hidden", {});
  target->SetActive(false);
  GameObject* holder = At("Holder", {});
  // The holder is inactive before the component is added, so the activator does not act until its
  // target has been assigned. Activating the holder below is what sets it off.
  holder->SetActive(false);
  holder->AddComponent<Activator>()->Target = Ref<GameObject>(target);
  EXPECT_FALSE(target->activeSelf());
  holder->SetActive(true);
  EXPECT_TRUE(target->activeSelf());
}

}  // namespace

namespace {

// An animal with a trigger sphere on a kinematic body walks into another one and stops.
TEST_F(Animals, AnimalsWalkingIntoEachOtherStop) {
  picks = {3, 0, 1};  // walk to waypoint A, where the other one stands; on meeting it, idle
  GameObject* points = cow->WayPointMananger.Get()->gameObject();
  // Waypoint A and the other animal share this spot, so the walk leads straight into the meeting.
  points->transform()->GetChild(0)->set_position({10, 0, 0});
  auto kit = [](GameObject* g) {
    g->tag = "Cow";
    g->AddComponent<Rigidbody>()->set_isKinematic(true);
    auto* s = g->AddComponent<SphereCollider>();
    s->set_isTrigger(true);
    // Two spheres of radius 1 touch when their centres are 2 m apart. With the other animal at x =
    // 10, the walk ends near x = 8.
    s->set_radius(1);
  };
  kit(cow->gameObject());
  GameObject* other = At("OtherCow", {10, 0, 0});
  // The other animal has a tag and a collider but no AnimalController, so it draws nothing from
  // the planned picks.
  kit(other);
  Seconds(3.1f);
  ASSERT_TRUE(cow->isMove);
  ASSERT_TRUE(RunUntil([&] { return !cow->isMove; }, 8));
  EXPECT_LT(cow->transform()->position().x, 8.1f) << "stopped on meeting the other animal, short of the waypoint";
  EXPECT_FLOAT_EQ(cow->AnimSpeed, 1);
}

}  // namespace
