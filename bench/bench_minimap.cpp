// What the minimap costs a frame of the gameplay scene: level 1 at 1280 x 720 offscreen on
// whatever GL this machine has (llvmpipe here), its driving screen up, drawn with and without
// the minimap in alternating blocks of frames within one run, at each drawing tier.
// Counters: the mean frame with and without the map (ms) and the map's share (percent).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "engine/core/engine.h"
#include "engine/platform/window.h"
#include "engine/render/quality.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "game/world/minimap.h"
#include "tests/game/gameplay_scene.h"

namespace furrow {
namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kBlock = 6;  // frames per block, alternating with and without the map

struct Rig {
  Engine engine;
  Window window;
  std::unique_ptr<Renderer> renderer;
  std::unique_ptr<test::GameplayScene> scene;

  bool Open(QualityTier tier) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (!window.Open("bench", kWidth, kHeight, kWindowHidden)) return false;
    RendererOptions o;
    o.vsync = false;
    renderer = Renderer::CreateGL(window, o);
    if (!renderer) return false;
    renderer->SetFrameSize(kWidth, kHeight);
    renderer->autoPresent = false;
    renderer->Attach();
    renderer->SetQuality(QualityOf(tier));
    Canvas::SetScreenSize(kWidth, kHeight);
    return true;
  }
  // Level 1 with its briefing closed: the driving screen and its minimap show.
  bool LoadLevel() {
    scene = std::make_unique<test::GameplayScene>(1);
    EventSystem* ev = &scene->events;
    renderer->SetUiCallback([ev]() -> const DrawList2D* { return &ev->BuildDrawList(); });
    GameManager* gm = scene->gm();
    if (!gm) return false;
    gm->OnClickOK();
    for (int i = 0; i < 30; ++i) Frame();
    return MiniMap::instance.Get() != nullptr;
  }
  // One frame, waiting for the GPU so the time is the whole frame's (nothing is presented).
  double Frame() {
    auto t0 = std::chrono::steady_clock::now();
    engine.Frame(1.0f / 60.0f);
    renderer->Finish();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  }
};

// range(0): the drawing tier (0 low, the software renderer's start; 1 medium; 2 high).
void BM_GameplayFrameWithAndWithoutMiniMap(benchmark::State& state) {
  Rig rig;
  if (!rig.Open(static_cast<QualityTier>(state.range(0)))) {
    state.SkipWithError("no GL context");
    return;
  }
  if (!rig.LoadLevel()) {
    state.SkipWithError("the gameplay scene has no minimap");
    return;
  }
  GameObject* map = MiniMap::instance->gameObject();
  double with = 0, without = 0;
  long frames = 0;
  for (auto _ : state) {
    map->SetActive(true);
    for (int i = 0; i < kBlock; ++i) with += rig.Frame();
    map->SetActive(false);
    for (int i = 0; i < kBlock; ++i) without += rig.Frame();
    frames += kBlock;
  }
  map->SetActive(true);
  if (frames == 0 || without <= 0) return;
  state.counters["withMs"] = with / frames;
  state.counters["withoutMs"] = without / frames;
  state.counters["mapPct"] = 100.0 * (with / without - 1.0);
}
BENCHMARK(BM_GameplayFrameWithAndWithoutMiniMap)->ArgName("tier")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
}  // namespace furrow

BENCHMARK_MAIN();
