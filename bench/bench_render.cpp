// Frame cost of the renderer offscreen at 1280 x 720 on whatever GL this machine has
// (llvmpipe here): the game's farm (the gameplay scene) alone, with 5,000 small instanced
// boxes added, and with 5,000 small plant sprites added (what fields of tiles and crops look
// like to the renderer).
// Counters: draw calls and instances of the frame (shadow pass included), vertices shaded,
// and the CPU milliseconds spent gathering and batching.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/settings_store.h"
#include "engine/platform/window.h"
#include "engine/reflect/scene_loader.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_gen.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture_gen.h"
#include "game/register.h"
#include "game/world/farm_art.h"

namespace furrow {
namespace {

// The gameplay scene as the game opens it, its briefing showing.
struct Farm {
  SettingsStore settings;
  SettingsStore* previous = nullptr;
  std::unique_ptr<PhysicsWorld> world;
  Farm() {
    previous = InstallSettings(&settings);
    RegisterAll();
    Physics::queriesHitTriggers = false;
    world = std::make_unique<PhysicsWorld>();
    Content::SetRoot(std::string(FURROW_SOURCE_DIR) + "/content");
    Content::LoadProjectSettings();
    Templates::Clear();
    Engine::Get().ActivateSceneNow(BuildSceneFromFile("GamePlay"));
  }
  ~Farm() { InstallSettings(previous); }
};

struct Rig {
  Engine engine;
  Window window;
  std::unique_ptr<Renderer> renderer;
  bool Open() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (!window.Open("bench", 1280, 720, kWindowHidden)) return false;
    RendererOptions o;
    o.vsync = false;
    renderer = Renderer::CreateGL(window, o);
    if (!renderer) return false;
    renderer->SetFrameSize(1280, 720);
    renderer->autoPresent = false;
    renderer->Attach();
    return true;
  }
  // One frame, waiting for the GPU so the time is the whole frame's (nothing is presented).
  void Frame() {
    engine.Frame(1.0f / 60.0f);
    renderer->Finish();
  }
};

// A 71 x 71 carpet of things 25 cm apart on the field in front of the camera.
Vector3 Spot(int i) { return {-1.0f + (i % 71) * 0.25f, 0, -4.0f + (i / 71) * 0.25f}; }

void AddBoxes(int count, bool castShadows = true) {
  auto box = MeshGen::Box({0.12f, 0.12f, 0.12f});
  auto mat = FarmArt::MatteMaterial();
  auto* parent = new GameObject("Boxes");
  for (int i = 0; i < count; ++i) {
    auto* go = new GameObject("Box");
    go->transform()->SetParent(parent->transform(), false);
    go->transform()->set_localPosition(Spot(i) + Vector3{0, 0.06f, 0});
    go->AddComponent<MeshFilter>()->sharedMesh = box;
    auto* r = go->AddComponent<MeshRenderer>();
    r->materials = {mat};
    r->castShadows = castShadows;
  }
}

void AddSprites(int count) {
  auto sprite = std::make_shared<Sprite>();
  sprite->texture = FarmArt::CropPlant(32, 64, 3);
  sprite->pivot = {0.5f, 0};
  auto* parent = new GameObject("Plants");
  for (int i = 0; i < count; ++i) {
    auto* go = new GameObject("Plant");
    go->transform()->SetParent(parent->transform(), false);
    go->transform()->set_localPosition(Spot(i));
    auto* s = go->AddComponent<SpriteRenderer>();
    s->sprite = sprite;
    s->pixelsPerUnit = 160;
    s->billboard = SpriteBillboard::Vertical;
    s->color = {0.9f, 0.85f, 0.4f};
  }
}

// range(0): 0 the farm, 1 + 5,000 boxes, 2 + 5,000 plant sprites, 3 an empty sky,
// 4 + 5,000 boxes that cast no shadow (half the vertices).
void BM_Frame1280x720(benchmark::State& state) {
  Rig rig;
  if (!rig.Open()) {
    state.SkipWithError("no GL context");
    return;
  }
  int what = static_cast<int>(state.range(0));
  std::unique_ptr<Farm> farm;
  if (what == 3) {
    auto* c = new GameObject("Camera");
    c->tag = "MainCamera";
    c->AddComponent<Camera>();
  } else {
    farm = std::make_unique<Farm>();
  }
  if (what == 1) AddBoxes(5000);
  if (what == 2) AddSprites(5000);
  if (what == 4) AddBoxes(5000, false);
  for (int i = 0; i < 5; ++i) rig.Frame();
  for (auto _ : state) rig.Frame();
  const RenderStats& s = rig.renderer->Stats();
  state.counters["drawCalls"] = s.drawCalls;
  state.counters["instances"] = s.instances;
  state.counters["vertices"] = static_cast<double>(s.vertices);
  state.counters["gatherMs"] = s.gatherMs;
}
BENCHMARK(BM_Frame1280x720)->ArgName("scene")->Arg(3)->Arg(0)->Arg(1)->Arg(4)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The CPU side alone (no GL): gathering and batching what the main camera sees.
void BM_GatherFarmWith5000Boxes(benchmark::State& state) {
  Engine engine;
  Farm farm;
  AddBoxes(5000);
  DrawQueue q;
  Camera* cam = Camera::main();
  for (auto _ : state) {
    Renderer::Gather(*cam, q);
    benchmark::DoNotOptimize(q.batches.size());
  }
  state.counters["batches"] = static_cast<double>(q.batches.size());
}
BENCHMARK(BM_GatherFarmWith5000Boxes)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace furrow

BENCHMARK_MAIN();
