// Cost of the farm's ambient movers headless: ten cows deciding, walking and animating on
// kinematic bodies with their meeting triggers, a train of four carriages running its track
// (a new one sent as soon as the last has gone), and the wind pump, its flag and three ducks.
// Compare BM_AmbientFrame with BM_EmptyFrame: the difference is what the movers cost a frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/reflect/scene_loader.h"
#include "game/register.h"
#include "game/world/ambient_movers.h"

using namespace furrow;

namespace {
struct Rig {
  Engine engine;
  PhysicsWorld world;
  explicit Rig(bool movers) {
    RegisterAll();
    Content::SetRoot(std::string(FURROW_SOURCE_DIR) + "/content");
    Content::LoadProjectSettings();
    auto* ground = (new GameObject("Ground"))->AddComponent<BoxCollider>();  // as the farm's
    ground->set_size({1000, 10, 1000});
    ground->set_center({0, -5, 0});
    if (movers) AddMovers();
    for (int i = 0; i < 300; ++i) engine.Frame(0.02f);  // cows walking, the train under way
  }
  void AddMovers() {
    auto* spots = new GameObject("CowSpots");
    for (int i = 0; i < 9; ++i) {
      auto* s = new GameObject("Spot");
      s->transform()->SetParent(spots->transform(), false);
      s->transform()->set_localPosition({(i % 3) * 9.0f - 9, 0, (i / 3) * 9.0f - 9});
    }
    for (int i = 0; i < 10; ++i) {
      GameObject* cow = Instantiate(Templates::Get("Cow"), {(i % 5) * 4.0f - 8, 0, (i / 5) * 6.0f - 3},
                                    Quaternion::Euler(0, i * 37.0f, 0));
      auto* ac = cow->GetComponent<AnimalController>();
      ac->WayPointMananger = Ref<Transform>(spots->transform());
      ac->Delaytime = 0.3f * i;
    }
    auto* railway = new GameObject("Railway");
    railway->transform()->set_position({0, 0, 60});
    auto* timetable = railway->AddComponent<TrainTimetable>();
    for (int i = 0; i < 8; ++i) {
      auto* p = new GameObject("TrackPoint");
      p->transform()->SetParent(railway->transform(), false);
      p->transform()->set_localPosition({i * 40.0f - 140, 0, 0});
      timetable->waypoints.emplace_back(p->transform());
    }
    timetable->train = Ref<GameObject>(Templates::Get("Train"));
    timetable->firstTrain = 0;
    timetable->interval = 0;
    timetable->stationStop = 1;
    GameObject* windmill = Instantiate(Templates::Get("Windmill"), {30, 0, 0}, Quaternion::identity());
    auto* flag = (new GameObject("Flag"))->AddComponent<FollowAngle>();
    flag->Target = Ref<Transform>(windmill->transform()->Find("Head"));
    flag->Y = true;
    for (int i = 0; i < 3; ++i) {
      auto* duck = new GameObject("Duck");
      duck->transform()->set_position({-30.0f + i, 0, 0});
      auto* m = duck->AddComponent<PingPongMovement>();
      m->distance = {1.8f, 0.03f, 0.6f};
      m->frequency = {0.2f, 2.2f, 0.14f};
    }
  }
};
}  // namespace

// A headless frame with one physics step and nothing on the farm but the ground.
static void BM_EmptyFrame(benchmark::State& state) {
  Rig rig(false);
  for (auto _ : state) rig.engine.Frame(0.02f);
}
BENCHMARK(BM_EmptyFrame);

// The same frame with the ten cows, the train, the wind pump, the flag and the ducks.
static void BM_AmbientFrame(benchmark::State& state) {
  Rig rig(true);
  for (auto _ : state) rig.engine.Frame(0.02f);
}
BENCHMARK(BM_AmbientFrame);

BENCHMARK_MAIN();
