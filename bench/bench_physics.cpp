// Physics step costs.
//
// BM_RigStep/0: one frame of exactly one physics step for the rig the game runs all the time:
// a four-wheel vehicle on ray-cast wheels towing a jointed trailer (whose work area is a
// trigger, as an implement's is) over a ground box, driving in circles. BM_RigStep/20000: the
// same among 20,000 static trigger tiles of 1 m laid under its circle, as a big farm has,
// 0.3 m tall so that the tractor's and trailer's bodies brush them too as they lean in the
// turn; BM_RigStepWorkAreaOnly/20000 with 0.2 m tiles that only the work area touches.
// Goal: the tiles add at most a fifth (1.2 times BM_RigStep/0).
// BM_WheelStep: one ray-cast wheel's step (ray, suspension force, ground frame). Goal: under 5 us.
// BM_EnableWheelsOnOneBody/N: N wheel colliders on one body (a typo in a template) taking their
// place in the world at the first step. Goal: linear in N (8,000 once took 11 s).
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

  // Tiles `tileHeight` tall: 0.3 m reaches up to where the rig's bodies brush it as they lean,
  // 0.2 m is touched by the trailer's work area only.
  Scene(int tiles, float tileHeight) {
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
      t->transform()->set_position({10.0f + static_cast<float>(i % side - side / 2), tileHeight * 0.5f,
                                    static_cast<float>(i / side - side / 2)});
      auto* box = t->AddComponent<BoxCollider>();
      box->set_size({0.96f, tileHeight, 0.96f});
      box->set_isTrigger(true);
      t->AddComponent<Tile>();
    }
    for (int i = 0; i < 50; ++i) engine.Frame(0.02f);
    rig.tractorTyres->targetSpeed = 5.0f;
    rig.tractorTyres->steerAngle = 15.0f;
    for (int i = 0; i < 250; ++i) engine.Frame(0.02f);
  }
};

void RigStep(benchmark::State& state, float tileHeight) {
  Scene scene(static_cast<int>(state.range(0)), tileHeight);
  long before = scene.counter->entered;
  for (auto _ : state) scene.engine.Frame(0.02f);
  state.counters["tiles_entered_per_s"] =
      benchmark::Counter(static_cast<double>(scene.counter->entered - before), benchmark::Counter::kIsRate);
  state.counters["pairs"] = static_cast<double>(scene.world->GetStats().touchingPairs);
  state.counters["gap_mm"] = scene.rig.HitchGap() * 1000.0;
}
void BM_RigStep(benchmark::State& state) { RigStep(state, 0.3f); }
BENCHMARK(BM_RigStep)->Arg(0)->Arg(20000)->Unit(benchmark::kMicrosecond);

// The same with lower tiles, which only the trailer's work area reaches.
void BM_RigStepWorkAreaOnly(benchmark::State& state) { RigStep(state, 0.2f); }
BENCHMARK(BM_RigStepWorkAreaOnly)->Arg(20000)->Unit(benchmark::kMicrosecond);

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

void BM_EnableWheelsOnOneBody(benchmark::State& state) {
  Log::SetStderrLevel(LogLevel::Error);
  for (auto _ : state) {
    Engine engine;
    PhysicsWorld world;
    auto* body = new GameObject("Body");
    body->AddComponent<Rigidbody>()->set_mass(1000);
    auto* axle = new GameObject("Axle");
    axle->transform()->SetParent(body->transform(), false);
    for (int i = 0; i < state.range(0); ++i) axle->AddComponent<WheelCollider>();
    engine.Frame(0.02f);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_EnableWheelsOnOneBody)->RangeMultiplier(4)->Range(500, 8000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
