// A tractor from the game's template with the disk cultivator hitched behind it, on flat
// ground, optionally over a field of tile triggers: the rig of the field soak and the bench.
#pragma once

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_mesh.h"
#include "engine/physics/physics_world.h"
#include "engine/reflect/scene_loader.h"
#include "game/controls/vehicle_standard_input.h"
#include "game/fieldwork/implements.h"
#include "game/register.h"
#include "game/vehicles/vehicle_controller.h"

namespace furrow::test {

struct DiskRig {
  Engine engine;
  PhysicsWorld world;
  GameObject* tractor = nullptr;
  VehicleController* vc = nullptr;
  DiskCultivator* disk = nullptr;

  // `columns` x `rows` tiles of 2 m centred on the start (none for bare ground).
  explicit DiskRig(int columns = 0, int rows = 0) {
    RegisterAll();
    Physics::queriesHitTriggers = false;
    Content::SetRoot(std::string(FURROW_SOURCE_DIR) + "/content");
    auto* ground = new GameObject("Ground");
    auto plane = std::make_shared<PhysicsMesh>();
    const float L = 600;
    plane->positions = {{-L, 0, -L}, {-L, 0, L}, {L, 0, L}, {L, 0, -L}};
    plane->indices = {0, 1, 2, 0, 2, 3};
    ground->AddComponent<MeshCollider>()->set_sharedMesh(plane);
    for (int c = 0; c < columns; ++c)
      for (int r = 0; r < rows; ++r) {
        auto* t = new GameObject("Tile");
        t->tag = "FieldPatch";
        t->transform()->set_position({(c - columns / 2) * 2.0f + 1, 0, (r - rows / 2) * 2.0f + 1});
        auto* box = t->AddComponent<BoxCollider>();
        box->set_isTrigger(true);
        box->set_size({2, 0.6f, 2});
        box->set_center({0, 0.3f, 0});
      }
    tractor = Instantiate(Templates::Get("Tractor"), {0, 0.05f, 0}, Quaternion::identity());
    tractor->GetComponent<VehicleStandardInput>()->set_enabled(false);
    vc = tractor->GetComponent<VehicleController>();
    GameObject* d = Instantiate(Templates::Get("DiskCultivator"), {0, 0, -5.4f}, Quaternion::identity());
    disk = d->GetComponent<DiskCultivator>();
    Run(2.5f);  // parked and armed
    for (Collider* c : tractor->GetComponentsInChildren<Collider>())
      if (c->gameObject()->CompareTag("Huk")) disk->Receiver(c);
    disk->Task();  // working: its painters and its tile trigger busy too
    Run(1.0f);
  }
  void Run(float seconds) {
    for (int i = 0; i < static_cast<int>(std::lround(seconds * 50)); ++i) engine.Frame(0.02f);
  }
};

}  // namespace furrow::test
