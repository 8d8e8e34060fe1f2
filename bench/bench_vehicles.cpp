// Cost of the tractor's drive controller: one step of its four-wheel tyre model on its own,
// and a whole frame (fixed step with the physics world, visuals) while it drives a circle.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_mesh.h"
#include "engine/physics/physics_world.h"
#include "engine/reflect/scene_loader.h"
#include "game/controls/vehicle_standard_input.h"
#include "game/register.h"
#include "game/vehicles/vehicle_controller.h"

using namespace furrow;

namespace {
struct Rig {
  Engine engine;
  PhysicsWorld world;
  VehicleController* vc = nullptr;
  Rig() {
    RegisterAll();
    Content::SetRoot(std::string(FURROW_SOURCE_DIR) + "/content");
    auto* ground = new GameObject("Ground");
    auto plane = std::make_shared<PhysicsMesh>();
    const float L = 500;
    plane->positions = {{-L, 0, -L}, {-L, 0, L}, {L, 0, L}, {L, 0, -L}};
    plane->indices = {0, 1, 2, 0, 2, 3};
    ground->AddComponent<MeshCollider>()->set_sharedMesh(plane);
    GameObject* t = Instantiate(Templates::Get("Tractor"), {0, 0.05f, 0}, Quaternion::identity());
    t->GetComponent<VehicleStandardInput>()->set_enabled(false);
    vc = t->GetComponent<VehicleController>();
    vc->set_throttleInput(0.6f);
    vc->set_steerInput(0.5f);
    for (int i = 0; i < 250; ++i) engine.Frame(0.02f);  // rolling on a circle
  }
};
}  // namespace

// The controller's physics step alone: four wheels through suspension, local frame, tyre
// forces and force application, plus aerodynamics.
static void BM_DriveControllerStep(benchmark::State& state) {
  Rig rig;
  for (auto _ : state) rig.vc->FixedUpdate();
}
BENCHMARK(BM_DriveControllerStep);

// A whole frame with the driving tractor (one fixed step, the wheel visuals, the physics world).
static void BM_TractorFrame(benchmark::State& state) {
  Rig rig;
  for (auto _ : state) rig.engine.Frame(0.02f);
}
BENCHMARK(BM_TractorFrame);

BENCHMARK_MAIN();
