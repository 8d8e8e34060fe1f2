// Frame cost of idle and busy components, and the cost of loading a big scene.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "engine/core/engine.h"
#include "engine/reflect/scene_loader.h"

using namespace furrow;

namespace {
class Idle : public Behaviour {
 public:
  float value = 0;
};
class Ticker : public Behaviour {
 public:
  float value = 0;
  void Update() override { value += Time::deltaTime(); }
};

void Populate(int n, bool busy) {
  for (int i = 0; i < n; ++i) {
    auto* go = new GameObject("o");
    if (busy) go->AddComponent<Ticker>();
    else go->AddComponent<Idle>();
  }
}
}  // namespace

// Baseline: a frame of an empty scene.
static void BM_FrameEmpty(benchmark::State& state) {
  Engine engine;
  for (auto _ : state) engine.Frame(1.0f / 60.0f);
}
BENCHMARK(BM_FrameEmpty);

// 10,000 objects whose components override no hook: should cost the same as empty.
static void BM_FrameIdleObjects(benchmark::State& state) {
  Engine engine;
  Populate(static_cast<int>(state.range(0)), false);
  for (auto _ : state) engine.Frame(1.0f / 60.0f);
}
BENCHMARK(BM_FrameIdleObjects)->Arg(10000);

// 10,000 components with a frame hook. Goal: under 100 us a frame.
static void BM_FrameUpdateHooks(benchmark::State& state) {
  Engine engine;
  Populate(static_cast<int>(state.range(0)), true);
  for (auto _ : state) engine.Frame(1.0f / 60.0f);
}
BENCHMARK(BM_FrameUpdateHooks)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A scene of 5,000 objects (two components each) built from its file. Goal: under 200 ms.
static void BM_SceneLoad(benchmark::State& state) {
  static const bool registered = [] {
    Reflect::Component<Idle>("BenchIdle", [](auto& f) { f.Field("value", &Idle::value); });
    Reflect::Component<Ticker>("BenchTicker", [](auto& f) { f.Field("value", &Ticker::value); });
    return true;
  }();
  (void)registered;
  std::string dir = (std::filesystem::temp_directory_path() / "furrow_bench_content").string();
  std::filesystem::create_directories(dir + "/scenes");
  {
    Json objs = Json::array();
    for (int i = 0; i < state.range(0); ++i)
      objs.push_back({{"id", "o" + std::to_string(i)},
                      {"position", {i % 100, 0, i / 100}},
                      {"rotation", {0, i % 360, 0}},
                      {"components", {{{"type", "BenchIdle"}, {"value", i}}, {{"type", "BenchTicker"}}}}});
    std::ofstream(dir + "/scenes/Big.json") << Json{{"objects", objs}}.dump();
  }
  Content::SetRoot(dir);
  Engine engine;
  for (auto _ : state) {
    auto scene = BuildSceneFromFile("Big");
    benchmark::DoNotOptimize(scene.get());
    state.PauseTiming();
    scene.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SceneLoad)->Arg(5000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
