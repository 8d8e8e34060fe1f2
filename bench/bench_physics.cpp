// Physics step costs.
//
// BM_RigStep/0: one frame of exactly one physics step for the rig the game runs all the time:
// a four-wheel vehicle on ray-cast wheels towing a jointed trailer (whose work area is a
// trigger, as an implement's is) over a ground box, driving in circles. BM_RigStep/20000: the
// same among 20,000 static trigger tiles of 1 m laid under its circle, as a big farm has.
// Goal: the second at most 1.2 times the first.
// BM_WheelStep: one ray-cast wheel's step (ray, suspension force, ground frame). Goal: under 5 us.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "tests/physics/physics_rig.h"

namespace {

using namespace furrow;
using namespace furrow::test;

// What a field tile carries besides its trigger: a behaviour with no contact hooks.
class Tile : public Behaviour {};

// What an implement carries: it counts the tiles its work area enters.
class TileCounter : public Behaviour {
 public:
  long entered = 0;
  void OnTriggerEnter(Collider* other) override { entered += other->GetComponent<Tile>() ? 1 : 0; }
};

struct Scene {
  Engine engine;
  std::unique_ptr<PhysicsWorld> world;
  Rig rig;
  TileCounter* counter = nullptr;

  explicit Scene(int tiles) {
    Log::SetStderrLevel(LogLevel::Warning);
    Physics::gravity = {0.0f, -9.81f, 0.0f};
    Physics::queriesHitTriggers = false;  // the game's setting
    world = std::make_unique<PhysicsWorld>();
    rig = BuildRig();
    counter = rig.workTrigger->AddComponent<TileCounter>();
    // The rig circles about (10.4, 0, 0) with the wheel at 15 degrees; centre the field there.
    int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(tiles))));
    for (int i = 0; i < tiles; ++i) {
      auto* t = new GameObject("Tile");
      t->transform()->set_position({10.0f + static_cast<float>(i % side - side / 2), 0.15f,
                                    static_cast<float>(i / side - side / 2)});
      auto* box = t->AddComponent<BoxCollider>();
      box->set_size({0.96f, 0.3f, 0.96f});
      box->set_isTrigger(true);
      t->AddComponent<Tile>();
    }
    for (int i = 0; i < 50; ++i) engine.Frame(0.02f);
    rig.tractorTyres->targetSpeed = 5.0f;
    rig.tractorTyres->steerAngle = 15.0f;
    for (int i = 0; i < 250; ++i) engine.Frame(0.02f);
  }
};

}
namespace furrow::physics_detail { extern long g_sat[8]; }
namespace {
void BM_RigStep(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  long before = scene.counter->entered;
  for (auto& x : furrow::physics_detail::g_sat) x = 0;
  long n = 0;
  for (auto _ : state) { scene.engine.Frame(0.02f); ++n; }
  printf("range %ld n %ld: ", (long)state.range(0), n); for (int i = 0; i < 7; ++i) printf("sat%d %.2f ", i, double(furrow::physics_detail::g_sat[i]) / n); printf("\n");
  state.counters["tiles_entered_per_s"] =
      benchmark::Counter(static_cast<double>(scene.counter->entered - before), benchmark::Counter::kIsRate);
  state.counters["pairs"] = static_cast<double>(scene.world->GetStats().touchingPairs);
  state.counters["gap_mm"] = scene.rig.HitchGap() * 1000.0;
}
BENCHMARK(BM_RigStep)->Arg(0)->Arg(20000)->Unit(benchmark::kMicrosecond);

void BM_WheelStep(benchmark::State& state) {
  Engine engine;
  Log::SetStderrLevel(LogLevel::Warning);
  PhysicsWorld world;
  AddGround();
  // A body held in place on one wheel, resting on its spring.
  auto* body = new GameObject("Body");
  body->transform()->set_position({0, 0.86f, 0});
  body->AddComponent<BoxCollider>()->set_size({1, 0.5f, 1});
  auto* rb = body->AddComponent<Rigidbody>();
  rb->set_mass(500.0f);
  rb->set_constraints(RigidbodyConstraints::FreezeAll);
  WheelCollider* wheel = AddWheel(body, "Wheel", {0, -0.2f, 0});
  for (int i = 0; i < 20; ++i) engine.Frame(0.02f);
  if (!wheel->isGrounded()) state.SkipWithError("the wheel does not touch the ground");
  for (auto _ : state) world.UpdateWheels(0.02f);
  state.counters["compression_mm"] = wheel->compression() * 1000.0;
}
BENCHMARK(BM_WheelStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
