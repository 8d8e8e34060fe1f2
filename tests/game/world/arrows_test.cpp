// The world arrow over the checkpoint hides where it would be in the way: over a vehicle that
// has found the target, and in front of the camera.
#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "game/register.h"
#include "game/world/arrows.h"

using namespace furrow;

namespace {

// Stands in for the arrow's bobbing.
class Bob : public Behaviour {};

TEST(WorldArrow, HidesNearTheFoundTargetAndNearTheCamera) {
  Engine engine;
  RegisterAll();
  auto* arrowObj = new GameObject("WorldArrow");
  auto* arrow = arrowObj->AddComponent<DirectionalArrow>();
  auto* model = new GameObject("Model");
  model->transform()->SetParent(arrowObj->transform(), false);
  arrow->animator = Ref<Behaviour>(model->AddComponent<Bob>());
  auto* target = new GameObject("Checkpoint");
  target->transform()->set_position({0, 0, 100});
  auto* vehicle = new GameObject("Tractor");
  vehicle->tag = "Vehicle";
  auto* cam = new GameObject("Camera");
  cam->tag = "MainCamera";
  cam->AddComponent<Camera>();
  engine.Frame(0.02f);
  DirectionalArrow::SetTarget(target->transform(), true);

  struct Case {
    Vector3 vehicle, camera;
    bool shown;
    const char* what;
  } cases[] = {
      {{0, 0, 0}, {0, 3, -8}, true, "far from both: it guides"},
      {{3, 0, 96}, {0, 3, 80}, false, "the vehicle stands on the target"},
      {{0, 0, 80}, {2, 3, 92}, false, "the camera is under the arrow"},
      {{0, 0, 80}, {0, 3, 70}, true, "the camera is 30 m off"},
  };
  for (const Case& c : cases) {
    vehicle->transform()->set_position(c.vehicle);
    cam->transform()->set_position(c.camera);
    engine.Frame(0.02f);
    EXPECT_EQ(model->activeSelf(), c.shown) << c.what;
  }
}

}  // namespace
