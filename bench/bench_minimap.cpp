// What the minimap costs a frame of the gameplay scene: level 1 at 1280 x 720 offscreen on
// whatever GL this machine has (llvmpipe here), its driving screen up and the tractor
// driving, drawn with and without the minimap in alternating blocks of frames within one run,
// at each drawing tier.
// Counters: the median frame with and without the map (ms), the map's share (percent), and
// the draw calls and vertices it adds to a frame on average.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/input.h"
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
    Input::BeginFrame();
    Input::Update(1.0f / 60.0f);
    engine.Frame(1.0f / 60.0f);
    renderer->Finish();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  }
};

// range(0): the drawing tier (0 low, the software renderer's start; 1 medium; 2 high);
// range(1): the map's picture drawn every this many frames (0: as the HUD sets it; a huge
// number: the map's interface alone).
// The frames of one side (with or without the map): their times and what they drew.
struct Tally {
  std::vector<double> ms;
  double draws = 0, vertices = 0;
  void Add(Rig& rig) {
    ms.push_back(rig.Frame());
    draws += rig.renderer->Stats().drawCalls;
    vertices += static_cast<double>(rig.renderer->Stats().vertices);
  }
  // The median frame: a frame slowed by another program on the machine does not count.
  double Median() {
    std::sort(ms.begin(), ms.end());
    return ms.empty() ? 0 : ms[ms.size() / 2];
  }
};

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
  if (state.range(1) > 0) MiniMap::instance->drawEvery = static_cast<int>(state.range(1));
  // The tractor drives round in a circle, so the map's picture changes as when playing.
  Input::SetKey(KeyCode::UpArrow, true);
  Input::SetKey(KeyCode::LeftArrow, true);
  Tally with, without;
  for (auto _ : state) {
    map->SetActive(true);
    for (int i = 0; i < kBlock; ++i) with.Add(rig);
    map->SetActive(false);
    for (int i = 0; i < kBlock; ++i) without.Add(rig);
  }
  Input::SetKey(KeyCode::UpArrow, false);
  Input::SetKey(KeyCode::LeftArrow, false);
  map->SetActive(true);
  const double frames = static_cast<double>(with.ms.size()), w = with.Median(), wo = without.Median();
  if (frames == 0 || wo <= 0) return;
  state.counters["withMs"] = w;
  state.counters["withoutMs"] = wo;
  state.counters["mapPct"] = 100.0 * (w / wo - 1.0);
  // What the map adds to a frame on average.
  state.counters["mapDraws"] = (with.draws - without.draws) / frames;
  state.counters["mapVertices"] = (with.vertices - without.vertices) / frames;
}
BENCHMARK(BM_GameplayFrameWithAndWithoutMiniMap)
    ->ArgNames({"tier", "drawEvery"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({0, 1})
    ->Args({0, 1000000})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);

}  // namespace
}  // namespace furrow

BENCHMARK_MAIN();
