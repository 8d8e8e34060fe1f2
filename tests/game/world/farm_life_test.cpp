// The farm's living content as the gameplay scene loads it: the railway's track runs into its
// tunnels at both ends, the trains enter out of sight, the cows have their waypoints, and the
// stored landscape dresses the farm from the first frame.
#include <gtest/gtest.h>

#include "game/world/ambient_movers.h"
#include "game/world/environment.h"
#include "tests/game/gameplay_scene.h"

using namespace furrow;

namespace {

float X(const char* name) {
  GameObject* g = GameObject::Find(name);
  EXPECT_NE(g, nullptr) << name;
  return g ? g->transform()->position().x : 0;
}

TEST(FarmLife, TrainsEnterAndLeaveInsideTheTunnelsAndStopAtThePlatform) {
  Engine engine;
  test::GameplayScene scene(1);
  auto* timetable = FindObjectOfType<TrainTimetable>();
  ASSERT_NE(timetable, nullptr);
  ASSERT_EQ(timetable->waypoints.size(), 8u);
  std::vector<float> x;
  for (auto& w : timetable->waypoints) {
    ASSERT_NE(w.Get(), nullptr);
    x.push_back(w.Get()->position().x);
  }
  const float west = X("WestPortal"), east = X("EastPortal");
  // A train vanishes on reaching waypoint 1 (running west) or 6 (running east), 37 m long.
  EXPECT_LT(x[1] + 37, west) << "the last coach is inside the west tunnel when the train goes";
  EXPECT_GT(x[6] - 37, east);
  EXPECT_NEAR(x[4], X("Platform"), 0.01f) << "both directions stop at waypoint 4";
  for (int direction : {1, -1}) {
    TrainMovement* train = timetable->Dispatch(direction);
    ASSERT_NE(train, nullptr);
    for (auto& part : train->TrainParts) {
      const float px = part.Part.Get()->position().x;
      EXPECT_TRUE(direction == 1 ? px < west : px > east) << "carriages start inside the tunnel: " << px;
    }
    Object::Destroy(train->gameObject());
    engine.Frame(1.0f / 60);
  }
}

TEST(FarmLife, EveryCowHasItsWaypoints) {
  Engine engine;
  test::GameplayScene scene(1);
  auto cows = FindObjectsOfType<AnimalController>();
  EXPECT_GE(cows.size(), 5u);
  for (AnimalController* cow : cows) {
    ASSERT_NE(cow->WayPointMananger.Get(), nullptr) << cow->gameObject()->name;
    EXPECT_GE(cow->WayPoints.size(), 2u) << "gathered on the first frame";
    EXPECT_EQ(cow->gameObject()->tag, "Cow");
  }
}

TEST(FarmLife, StoredSnowDressesTheFarmFromTheFirstFrame) {
  Engine engine;
  test::GameplayScene scene(1);
  scene.settings.SetString("Landscape", "snowy");
  Engine::Get().ActivateSceneNow(BuildSceneFromFile("GamePlay"));  // the level again, chosen snowy
  engine.Frame(1.0f / 60);
  auto* env = FindObjectOfType<vx_EnvirementManager>();
  ASSERT_NE(env, nullptr);
  EXPECT_EQ(env->EnvirementName, vx_EnvirementManager::vx_EName::Snow);
  ASSERT_TRUE(env->Road && env->RoadSides && env->SnowTexture && env->SnowRoadTexture);
  for (auto& m : env->OtherRoads) ASSERT_NE(m, nullptr);
  EXPECT_EQ(env->RoadSides->mainTexture, env->SnowTexture);
  EXPECT_EQ(env->Road->mainTexture, env->SnowRoadTexture);
  EXPECT_TRUE(env->SnowFall.Get()->activeSelf());
  EXPECT_FALSE(env->ForestEnvirementElements.Get()->activeSelf());
  GameObject* snowOnATree = GameObject::Find("TreeSnow");
  ASSERT_NE(snowOnATree, nullptr) << "the trees' snow shows";
  EXPECT_TRUE(snowOnATree->activeInHierarchy());
}

}  // namespace
