// The field autopilot: the route its planner lays over a field, the way it drives the route,
// its two turns, its hold for an obstacle and how it starts and stops.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/layers.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "flow_fixture.h"
#include "game/register.h"
#include "game/vehicles/harvester_controller.h"
#include "game/world/autopilot.h"

using namespace furrow;

namespace {

class Autopilot : public testing::Test {
 protected:
  Engine engine;
  PhysicsWorld world;
  WPManager* planner = nullptr;
  GameObject* waypointTemplate = nullptr;
  GameObject* field = nullptr;
  GameObject* car = nullptr;
  test::StandInVehicle* stand = nullptr;
  vx_VehichleAI* ai = nullptr;
  int workToggles = 0;
  bool working = false;

  void SetUp() override {
    RegisterAll();
    test::RegisterStandInVehicle();
    Content::SetRoot(std::string(FURROW_SOURCE_DIR) + "/content");
    Content::LoadProjectSettings();
    auto* host = new GameObject("Route");
    planner = host->AddComponent<WPManager>();
    waypointTemplate = new GameObject("WayPoint");
    waypointTemplate->AddComponent<WPoint>();
    waypointTemplate->SetActive(false);
    planner->waypointTemplate = Ref<GameObject>(waypointTemplate);
  }

  // A field of 10 x 10 units scaled by `scale` around `at`.
  Transform* Field(Vector3 at, Vector3 scale) {
    field = new GameObject("FieldArea");
    field->transform()->set_position(at);
    field->transform()->set_localScale(scale);
    return field->transform();
  }
  // The stand-in vehicle with an autopilot, at a place facing `yaw` degrees.
  void Vehicle(Vector3 at, float yaw, AITurns turn = AITurns::One) {
    car = new GameObject("Car");
    car->transform()->SetPositionAndRotation(at, Quaternion::Euler(0, yaw, 0));
    stand = car->AddComponent<test::StandInVehicle>();
    stand->task = boolReturnDelatage::Fn([this] {
      ++workToggles;
      working = !working;
      return working;
    });
    ai = car->AddComponent<vx_VehichleAI>();
    ai->aITurn = turn;
    ai->coverWholeField = false;
    ai->isTractor = false;
    ai->MeshTransfrom = Ref<Transform>(field ? field->transform() : nullptr);
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(0.02f);
  }
  Vector3 At(const std::vector<Ref<Transform>>& route, size_t i) const { return route.at(i)->position(); }
  // Puts the vehicle on waypoint i of its route.
  void MoveTo(size_t i) {
    Vector3 p = ai->wayPoints.at(i)->position();
    if (auto* rb = car->GetComponent<Rigidbody>()) rb->set_position(p);
    car->transform()->set_position(p);
  }
};

// The corners and the edge points are read from the field's place and scale alone.
TEST_F(Autopilot, CornersAndEdgePointsOfAField) {
  planner->meshTrasfrom = Ref<Transform>(Field({10, 1, 20}, {3, 1, 2}));
  field->transform()->set_rotation(Quaternion::Euler(0, 30, 0));  // ignored
  auto B = planner->MeshBoundary();
  EXPECT_EQ(B[0], Vector3(-5, 1, 10));
  EXPECT_EQ(B[1], Vector3(25, 1, 10));
  EXPECT_EQ(B[2], Vector3(25, 1, 30));
  EXPECT_EQ(B[3], Vector3(-5, 1, 30));
  planner->_meshBoundary = B;
  auto I = planner->Intercepts({4, 0, 17});
  EXPECT_EQ(I[0], Vector3(-5, 1, 17));
  EXPECT_EQ(I[1], Vector3(4, 1, 10));
  EXPECT_EQ(I[2], Vector3(25, 1, 17));
  EXPECT_EQ(I[3], Vector3(4, 1, 30));
}

TEST_F(Autopilot, TheEntryEdgeIsTheOneMostNearlyAhead) {
  std::array<Vector3, 4> I = {Vector3(-5, 0, 17), Vector3(4, 0, 10), Vector3(25, 0, 17), Vector3(4, 0, 30)};
  const Vector3 v(4, 0, 17);
  struct Case {
    const char* what;
    float yaw;
    int edge;
  } cases[] = {
      {"facing +z: the far edge", 0, 3},   {"facing +x: the right edge", 90, 2},
      {"facing -z: the near edge", 180, 1}, {"facing -x: the left edge", 270, 0},
      {"half way between +x and +z: the lower index of a tie", 45, 2},
      {"a little left of -z", 200, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WPManager::EntryEdge(I, v, Quaternion::Euler(0, c.yaw, 0) * Vector3::forward()), c.edge) << c.what;
}

// Facing the left edge with the entry point 30 units from B0 and 10 from B3, gap 4: seven rows
// (30 / 4), each as long as the field is wide in x, stepping toward B0.
TEST_F(Autopilot, SevenRowsTowardTheFarCorner) {
  Transform* f = Field({0, 0, 0}, {2.2f, 1, 4});  // 22 by 40; B0 = (-11, 0, -20)
  Vehicle({3, 0, 10}, 270);
  auto route = planner->GenerateWaypoints(4, f, car->transform());
  ASSERT_EQ(route.size(), 2u + 2 * 7);
  EXPECT_EQ(planner->entryEdge, 0);
  EXPECT_EQ(At(route, 0), Vector3(3, 0, 10));
  EXPECT_EQ(At(route, 1), Vector3(-11, 0, 10));
  float z = 10;
  for (size_t row = 0; row < 7; ++row) {
    z -= 4;
    Vector3 start = At(route, 2 + 2 * row), end = At(route, 3 + 2 * row);
    EXPECT_FLOAT_EQ(start.z, z) << row;
    EXPECT_FLOAT_EQ(end.z, z) << row;
    // Rows alternate, the first running into the field from the left edge.
    EXPECT_FLOAT_EQ(end.x - start.x, row % 2 == 0 ? 22.0f : -22.0f) << row;
  }
  // The route's objects: one container named after the vehicle, clones named by a counter
  // that keeps counting over later routes.
  Transform* container = route[0]->parent();
  ASSERT_NE(container, nullptr);
  EXPECT_EQ(container->gameObject()->name, "CarWaypoints");
  EXPECT_EQ(route[0]->gameObject()->name, "WayPoint1");
  EXPECT_EQ(route[15]->gameObject()->name, "WayPoint16");
  EXPECT_TRUE(route[3]->gameObject()->activeSelf());
  auto again = planner->GenerateWaypoints(4, f, car->transform());
  EXPECT_EQ(again[0]->gameObject()->name, "WayPoint17");
  EXPECT_EQ(planner->waypoints.size(), again.size());
}

TEST_F(Autopilot, RowsAlongZFromTheNearEdgeStepTowardTheFartherCorner) {
  Transform* f = Field({0, 0, 0}, {2, 1, 3});  // 20 by 30; B0 = (-10, 0, -15)
  Vehicle({-7, 0, -5}, 180);                   // facing the near edge, 3 from B0, 17 from B1
  auto route = planner->GenerateWaypoints(5, f, car->transform());
  ASSERT_EQ(route.size(), 2u + 2 * 3);  // 17 / 5
  EXPECT_EQ(At(route, 1), Vector3(-7, 0, -15));
  EXPECT_EQ(At(route, 2), Vector3(-2, 0, -15));
  EXPECT_EQ(At(route, 3), Vector3(-2, 0, 15));
  EXPECT_EQ(At(route, 4), Vector3(3, 0, 15));
  EXPECT_EQ(At(route, 5), Vector3(3, 0, -15));
}

// The whole-field route starts at the corner nearer the vehicle and its rows, one gap apart,
// leave no strip of the field more than half a gap from a row, whichever edge it enters by.
TEST_F(Autopilot, TheCoverRouteLeavesNoStripOfTheField) {
  Transform* f = Field({5, 0, -3}, {2, 1, 3});  // 20 by 30
  const float gap = 5, overrun = 3;
  for (float yaw : {0.0f, 90.0f, 180.0f, 270.0f, 200.0f}) {
    SCOPED_TRACE(yaw);
    Vehicle({8, 0, 1}, yaw);
    auto route = planner->GenerateCover(static_cast<int>(gap), f, car->transform(), overrun);
    ASSERT_GE(route.size(), 4u);
    EXPECT_EQ(At(route, 0), Vector3(8, 0, 1));
    for (float x = -4.9f; x < 15; x += 0.5f)
      for (float z = -17.9f; z < 12; z += 0.5f) {
        float nearest = 1e9f;
        for (size_t r = 2; r + 1 < route.size(); r += 2) {
          Vector3 a = At(route, r), b = At(route, r + 1);
          Vector3 ab = b - a;
          float t = Mathf::Clamp01(Vector3::Dot(Vector3(x, 0, z) - a, ab) / Vector3::Dot(ab, ab));
          nearest = std::min(nearest, Vector3::Distance(Vector3(x, 0, z), a + ab * t));
        }
        ASSERT_LE(nearest, gap / 2 + 1e-3f) << x << ", " << z;
      }
    // Every row runs the overrun past both edges.
    Vector3 a = At(route, 2), b = At(route, 3);
    float len = Vector3::Distance(a, b);
    EXPECT_TRUE(std::fabs(len - (20 + 2 * overrun)) < 1e-3f || std::fabs(len - (30 + 2 * overrun)) < 1e-3f) << len;
  }
}

// With the field narrower than one gap the route is the vehicle's place and the entry point:
// the autopilot drives there and hands the vehicle back.
TEST_F(Autopilot, ANarrowFieldIsDrivenToItsEntryPointAndThenLeft) {
  Field({0, 0, 0}, {0.3f, 1, 2});  // 3 units across the edge it faces
  Vehicle({0, 0, 0}, 180);
  Steps(1);
  ai->StartAI();
  ASSERT_EQ(ai->wayPoints.size(), 2u);
  EXPECT_EQ(ai->vehicleStats, AIStatus::AI);
  EXPECT_TRUE(stand->IsAIActive());
  EXPECT_TRUE(working) << "the work goes on when the autopilot starts";
  car->transform()->set_position({0, 0, -0.5f});
  Steps(1);
  EXPECT_FLOAT_EQ(stand->throttleInput(), 0.5f);
  MoveTo(1);
  Steps(2);
  EXPECT_EQ(ai->vehicleStats, AIStatus::Player);
  EXPECT_FALSE(stand->IsAIActive());
  EXPECT_FALSE(working) << "and off when it stops";
  EXPECT_EQ(ai->currentWayPoint, 0);
  EXPECT_FLOAT_EQ(stand->brakeInput(), 1.0f) << "held where it stopped";
  Steps(60);
  EXPECT_FLOAT_EQ(stand->brakeInput(), 0.0f) << "released a second later";
  EXPECT_FLOAT_EQ(stand->throttleInput(), 0.0f);
  // The slot now starts it again.
  ASSERT_FALSE(stand->aiDelegate.empty());
  stand->aiDelegate();
  EXPECT_EQ(ai->vehicleStats, AIStatus::AI);
}

// A harvester whose tank is full does not start; emptied, it does.
TEST_F(Autopilot, AFullHarvesterDoesNotStart) {
  Field({0, 0, 0}, {2, 1, 3});
  Vehicle({-7, 0, -5}, 180);
  auto* combine = car->AddComponent<HarvesterController>();
  combine->AmountStorage = combine->MaxUnitStorage;
  combine->isFilled = true;
  ai->StartAI();
  EXPECT_EQ(ai->vehicleStats, AIStatus::Player);
  EXPECT_FALSE(stand->IsAIActive());
  EXPECT_TRUE(ai->wayPoints.empty());
  EXPECT_FALSE(working);
  combine->AmountStorage = 0;
  combine->isFilled = false;
  static_cast<IAutopilot*>(ai)->StartAI();
  EXPECT_EQ(ai->vehicleStats, AIStatus::AI);
}

// The first run heads for the route's second waypoint; after a stop a new run heads for its
// first one (the vehicle's own place), which it has reached at once.
TEST_F(Autopilot, FirstRunHeadsForTheEntryPointLaterRunsForTheStart) {
  Field({0, 0, 0}, {2, 1, 3});
  Vehicle({-7, 0, -5}, 180);
  ai->StartAI();
  EXPECT_EQ(ai->currentWayPoint, 1);
  EXPECT_EQ(ai->target, Vector3(-7, 0, -15));
  EXPECT_FALSE(stand->aiDelegate.empty());
  stand->aiDelegate();  // the slot now stops it
  EXPECT_EQ(ai->vehicleStats, AIStatus::Player);
  Steps(1);
  EXPECT_EQ(planner->WapParent.Get(), nullptr) << "the route is gone with the stop";
  ai->StartAI();
  EXPECT_EQ(ai->currentWayPoint, 0);
  EXPECT_EQ(ai->target, Vector3(-7, 0, -5));
  Steps(1);
  EXPECT_EQ(ai->currentWayPoint, 1) << "the start is reached at once; no turn runs";
  EXPECT_FALSE(ai->isTurn);
}

// The route ends at its last waypoint: reaching the last row's start sets out along the row
// instead of ending there.
TEST_F(Autopilot, TheLastRowIsDrivenToItsEnd) {
  Field({0, 0, 0}, {0.6f, 1, 2});  // 6 across the near edge: one row of gap 4
  Vehicle({-2, 0, 0}, 180);
  ai->StartAI();
  ASSERT_EQ(ai->wayPoints.size(), 4u);
  MoveTo(1);
  Steps(1);
  ASSERT_TRUE(ai->isTurn);
  Steps(600);
  ASSERT_FALSE(ai->isTurn);
  MoveTo(2);
  Steps(2);
  EXPECT_EQ(ai->vehicleStats, AIStatus::AI) << "still driving";
  EXPECT_EQ(ai->currentWayPoint, 3);
  EXPECT_FLOAT_EQ(stand->throttleInput(), 0.5f);
  MoveTo(3);
  Steps(1);
  EXPECT_EQ(ai->vehicleStats, AIStatus::Player) << "the end of the row ends the route";
}

// Reaching a row's end starts the turn toward the next row: at least 10 seconds for the
// three-point turn (forward, back, forward) and 9 for the loop, with the work off throughout.
TEST_F(Autopilot, TurnsTakeTheirTimeWithTheWorkOff) {
  struct Case {
    AITurns turn;
    float atLeast;
    bool reverses;
  } cases[] = {{AITurns::One, 10, true}, {AITurns::Two, 9, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.turn));
    Field({0, 0, 0}, {2, 1, 3});
    Vehicle({-7, 0, -5}, 180, c.turn);
    ai->StartAI();
    MoveTo(1);
    Steps(1);
    ASSERT_TRUE(ai->isTurn);
    EXPECT_EQ(ai->currentWayPoint, 2);
    EXPECT_FALSE(working);
    bool reversed = false;
    int steps = 0;
    while (ai->isTurn && steps < 2000) {
      Steps(1);
      ++steps;
      reversed = reversed || stand->throttleInput() < 0;
      if (ai->isTurn) {
        EXPECT_FALSE(working) << steps;
      }
    }
    float seconds = 0.02f * static_cast<float>(steps);
    EXPECT_GE(seconds, c.atLeast - 0.021f);
    EXPECT_LT(seconds, c.atLeast + 0.1f);
    EXPECT_EQ(reversed, c.reverses);
    EXPECT_TRUE(working) << "back on for the next row";
    EXPECT_EQ(ai->target, ai->wayPoints[2]->position());
    Steps(1);
    EXPECT_FLOAT_EQ(stand->throttleInput(), 0.5f) << "then on to the row";
    ai->StopAI();
    Object::Destroy(car);
    Steps(1);
  }
}

// Something on the "Hurdles" layer in the sensor holds the vehicle still and freezes a turn;
// once it leaves, the turn goes on where it was. Other things in the sensor change nothing.
TEST_F(Autopilot, AnObstacleHoldsTheVehicleAndFreezesTheTurn) {
  Field({0, 0, 0}, {2, 1, 3});
  Vehicle({-7, 0, -5}, 180);
  auto* rb = car->AddComponent<Rigidbody>();
  rb->set_useGravity(false);
  ai->StartAI();
  auto* tree = new GameObject("Tree");
  tree->layer = Layers::NameToLayer("Hurdles");
  ASSERT_GE(tree->layer, 0);
  auto* trunk = new GameObject("Trunk");
  trunk->transform()->SetParent(tree->transform(), false);
  auto* trunkCollider = trunk->AddComponent<BoxCollider>();
  auto* cow = new GameObject("Patch");
  auto* patch = cow->AddComponent<BoxCollider>();

  ai->CollisionEnter(patch);
  EXPECT_FALSE(ai->isPaused) << "not an obstacle";
  ai->CollisionEnter(trunkCollider);  // the layer of the root counts
  EXPECT_TRUE(ai->isPaused);
  rb->set_velocity({3, 0, 0});
  Steps(1);
  EXPECT_FLOAT_EQ(stand->brakeInput(), 1.0f);
  EXPECT_FLOAT_EQ(stand->throttleInput(), 0.0f);
  EXPECT_LT(rb->velocity().Magnitude(), 1e-3f);
  ai->CollisionExit(trunkCollider);
  EXPECT_FALSE(ai->isPaused);

  // Into a turn, then held for 3 seconds two seconds in.
  MoveTo(1);
  Steps(1);
  ASSERT_TRUE(ai->isTurn);
  Steps(100);
  ai->CollisionEnter(trunkCollider);
  Steps(150);
  EXPECT_TRUE(ai->isTurn);
  EXPECT_FLOAT_EQ(stand->brakeInput(), 1.0f) << "held, not driving the turn";
  ai->CollisionExit(trunkCollider);
  int more = 0;
  while (ai->isTurn && more < 1000) {
    Steps(1);
    ++more;
  }
  EXPECT_NEAR(0.02f * static_cast<float>(100 + more), 10.0f, 0.1f) << "the turn's own ten seconds, less none";
  // An obstacle destroyed while inside the sensor no longer holds the vehicle.
  ai->CollisionEnter(trunkCollider);
  Object::Destroy(tree);
  Steps(2);
  EXPECT_FALSE(ai->isPaused);
}

// A hurdle that does not move off (a fence across the way) is waited for 15 seconds; then the
// player gets the vehicle back. A fence post counts by the layer of the row it stands in.
TEST_F(Autopilot, AHoldThatLastsHandsTheVehicleBack) {
  Field({0, 0, 0}, {2, 1, 3});
  Vehicle({-7, 0, -5}, 180);
  auto* fence = new GameObject("FenceRow");
  fence->layer = Layers::NameToLayer("Hurdles");
  auto* post = new GameObject("Post");
  post->transform()->SetParent(fence->transform(), false);
  auto* farm = new GameObject("Farm");
  fence->transform()->SetParent(farm->transform(), false);
  auto* postCollider = post->AddComponent<BoxCollider>();
  ai->StartAI();
  ai->CollisionEnter(postCollider);
  ASSERT_TRUE(ai->isPaused);
  Steps(50 * 14);
  EXPECT_EQ(ai->vehicleStats, AIStatus::AI) << "still waiting after 14 seconds";
  Steps(50 * 1 + 1);
  EXPECT_EQ(ai->vehicleStats, AIStatus::Player);
  EXPECT_TRUE(ai->blockedStop);
  EXPECT_FALSE(stand->IsAIActive());
  EXPECT_FALSE(ai->isPaused);
}

// Steering: full lock toward a target ten degrees or more to one side, the other way when
// reversing, none while SteerInverse is 0.
TEST_F(Autopilot, SteersTowardTheTarget) {
  Field({0, 0, 0}, {2, 1, 3});
  Vehicle({0, 0, 0}, 0);
  ai->StartAI();
  struct Case {
    const char* what;
    Vector3 target;
    float speed;
    float inverse;
    float steer;
  } cases[] = {
      {"5 degrees right: half", {std::tan(5 * Mathf::Deg2Rad) * 10, 0, 10}, 1, 1, 0.5f},
      {"30 degrees left: full lock", {-std::tan(30 * Mathf::Deg2Rad) * 10, 0, 10}, 1, 1, -1},
      {"behind to the right while reversing: the other way", {5, 0, -10}, -1, 1, -1},
      {"SteerInverse 0: straight", {5, 0, 10}, 1, 0, 0},
  };
  for (const auto& c : cases) {
    ai->target = c.target;
    stand->v = c.speed;
    ai->SteerInverse = c.inverse;
    Steps(1);
    EXPECT_NEAR(stand->steerInput(), c.steer, 1e-3f) << c.what;
  }
}

}  // namespace
