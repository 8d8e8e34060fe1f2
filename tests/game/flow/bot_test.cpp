// A player made of code drives level 1 of the real gameplay scene through the same axes the
// on-screen controls feed, and must reach the checkpoint before the countdown ends.
#include <gtest/gtest.h>

#include "engine/render/renderer.h"
#include "game/controls/input_controller.h"
#include "game/controls/touch_controls.h"
#include "gameplay_scene.h"

using namespace furrow;

namespace {
// Steers toward each waypoint in turn, holding the on-screen wheel as a finger would; eases
// off near the last one.
struct Bot {
  std::vector<Vector3> route;
  size_t next = 0;
  InputSteer* wheel = nullptr;
  void Drive(Transform* vehicle) {
    Vector3 at = vehicle->position();
    while (next + 1 < route.size() && Vector3::Distance({at.x, 0, at.z}, route[next]) < 6.0f) ++next;
    Vector3 to = route[next] - Vector3{at.x, 0, at.z};
    Vector3 fwd = vehicle->forward();
    float angle = Vector3::SignedAngle({fwd.x, 0, fwd.z}, to, Vector3::up());
    // A finger resting on the wheel's centre holds it where it was turned.
    if (!wheel->steeringWheelPressed) wheel->PressAt(wheel->steeringWheelCenter);
    wheel->steeringWheelAngle = Mathf::Clamp(angle / 30.0f, -1.0f, 1.0f) * wheel->steeringWheelMaximumsteerAngle;
    bool last = next + 1 == route.size();
    float throttle = last && to.Magnitude() < 8.0f ? 0.0f : (std::fabs(angle) > 60 ? 0.4f : 1.0f);
    InputController::SetValue("Vertical", throttle == 0.0f ? -1.0f : throttle);
  }
};
}  // namespace

TEST(PlayingBot, DrivesLevelOneToItsCheckpointInTime) {
  Engine engine;
  auto renderer = Renderer::CreateNull();
  renderer->Attach();
  test::GameplayScene scene(1);
  GameManager* gm = scene.gm();
  ASSERT_NE(gm, nullptr);
  gm->OnClickOK();
  GameObject* tractor = gm->PlayerObject();
  ASSERT_NE(tractor, nullptr);
  Transform* marker = gm->finishPoint->transform();
  Bot bot;
  bot.wheel = FindObjectOfType<InputSteer>();
  ASSERT_NE(bot.wheel, nullptr);
  // Up the farm road first: the shed and the bales stand between the yard and the field.
  bot.route = {{1, 0, 30}, {18, 0, 60}, {marker->position().x, 0, marker->position().z}};
  float closest = 1e9f;
  double reachedAt = -1;
  for (int frame = 0; frame < 60 * 180 && !gm->levelFailedPanel->activeSelf(); ++frame) {
    bot.Drive(tractor->transform());
    engine.Frame(1.0f / 60);
    Vector3 d = tractor->transform()->position() - marker->position();
    float flat = std::sqrt(d.x * d.x + d.z * d.z);
    closest = std::min(closest, flat);
    if (flat < 4.0f && reachedAt < 0) reachedAt = engine.time().time;
    if (reachedAt >= 0 && engine.time().time > reachedAt + 2) break;
    ASSERT_TRUE(tractor->transform()->position().IsFinite());
  }
  RecordProperty("reached_at_seconds", std::to_string(reachedAt));
  std::printf("reached the checkpoint after %.1f s of game time\n", reachedAt);
  EXPECT_GE(reachedAt, 0) << "closest approach " << closest << " m";
  EXPECT_LT(reachedAt, 180.0) << "inside the countdown";
  EXPECT_GT(tractor->transform()->up().y, 0.9f) << "still on its wheels";
  EXPECT_FALSE(gm->levelFailedPanel->activeSelf());
  renderer->Detach();
}
