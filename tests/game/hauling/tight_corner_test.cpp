// A loaded trailer towed flat out up the farm road and round the crossroads corner onto the
// field road, in the real gameplay scene with real physics: the load stays aboard within the
// level's tolerance and the hitch holds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "engine/input/gamepad.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/renderer.h"
#include "game/hauling/carriers.h"
#include "gameplay_scene.h"

using namespace furrow;

namespace {

Vector3 Flat(const Vector3& v) { return {v.x, 0, v.z}; }

// Full throttle all the way; steers for a point a few metres ahead on the line, as a player
// with the pedal to the floor would.
void Steer(Transform* tractor, const std::vector<Vector3>& line, size_t& next) {
  Vector3 at = Flat(tractor->position());
  while (next + 1 < line.size() && Vector3::Distance(at, line[next]) < 5.0f) ++next;
  float angle = Vector3::SignedAngle(Flat(tractor->forward()), line[next] - at, Vector3::up());
  float steer = Mathf::Clamp(angle / 35.0f, -1.0f, 1.0f);
  GamepadState pad;
  pad.leftX = std::fabs(steer) < 0.01f ? 0.0f : Mathf::Sign(steer) * (kStickDeadZone + (1 - kStickDeadZone) * std::fabs(steer));
  pad.rightTrigger = 1;
  Input::SetGamepadState(pad);
}

// The line through the corner: up the middle of the north road's right half, a quarter circle
// inside the crossroads, and on east along the field road.
std::vector<Vector3> CornerLine() {
  std::vector<Vector3> line;
  for (float z = -8; z < 54; z += 2) line.push_back({1.5f, 0, z});
  const float r = 6.5f;  // the widest arc that keeps the tractor on both roads
  for (int i = 0; i <= 12; ++i) {
    float th = Mathf::PI * 0.5f * static_cast<float>(i) / 12.0f;
    line.push_back({1.5f + r - r * std::cos(th), 0, 54 + r * std::sin(th)});
  }
  for (float x = 10; x < 60; x += 2) line.push_back({x, 0, 60.5f});
  return line;
}

}  // namespace

TEST(TightCorner, ALoadedTrailerRoundsTheCrossroadsFlatOutKeepingItsLoad) {
  // Trailer levels with their loads: crates, logs, sacks, milk cans and hay bales.
  for (int level : {17, 19, 13, 14, 16}) {
    SCOPED_TRACE(level);
    Engine engine;
    auto renderer = Renderer::CreateNull();
    renderer->Attach();
    test::GameplayScene scene(level);
    GameManager* gm = scene.gm();
    ASSERT_NE(gm, nullptr);
    gm->OnClickOK();
    GameObject* tractor = gm->PlayerObject();
    ASSERT_NE(tractor, nullptr);
    auto* kipper = gm->extraVehile ? gm->extraVehile->GetComponent<vx_Kipper>() : nullptr;
    ASSERT_NE(kipper, nullptr);
    // Hitched where it stands behind the tractor, then given time to settle.
    Collider* hook = nullptr;
    for (Collider* c : tractor->GetComponentsInChildren<Collider>(true))
      if (c->gameObject()->CompareTag("Huk")) hook = c;
    ASSERT_NE(hook, nullptr);
    for (int i = 0; i < 200; ++i) engine.Frame(1.0f / 60);
    kipper->Receiver(hook);
    ASSERT_TRUE(kipper->isAttached);
    for (int i = 0; i < 180; ++i) engine.Frame(1.0f / 60);
    int lostBefore = gm->matCounter;
    // The drive goes past the level's drop station: its marker would end the level there.
    gm->finishPoint->SetActive(false);

    std::vector<Vector3> line = CornerLine();
    size_t next = 0;
    // Fastest speed, fastest in the corner, widest hitch gap, most tilt (1 - up.y) and widest
    // angle between tractor and trailer over the drive.
    float top = 0, cornerSpeed = 0, gap = 0, roll = 0, jack = 0;
    auto* rb = tractor->GetComponent<Rigidbody>();
    for (int frame = 0; frame < 60 * 40 && tractor->transform()->position().x < 45; ++frame) {
      Steer(tractor->transform(), line, next);
      engine.Frame(1.0f / 60);
      float v = rb->velocity().Magnitude();
      top = std::max(top, v);
      Vector3 p = tractor->transform()->position();
      if (p.z > 52 && p.x < 10) cornerSpeed = std::max(cornerSpeed, v);
      gap = std::max(gap, kipper->HitchGap());
      roll = std::max(roll, 1.0f - kipper->transform()->up().y);
      jack = std::max(jack, std::fabs(Vector3::SignedAngle(Flat(tractor->transform()->forward()),
                                                           Flat(kipper->transform()->forward()), Vector3::up())));
    }
    Input::SetGamepadState(GamepadState{});
    std::printf("level %d: top %.1f m/s, %.1f m/s in the corner, hitch gap %.3f m, tilt %.3f, angle %.0f deg, lost %d of %d\n",
                level, top, cornerSpeed, gap, roll, jack, gm->matCounter - lostBefore, gm->leveldata.CountRequire);
    EXPECT_GT(tractor->transform()->position().x, 40.0f) << "round the corner and on along the field road";
    EXPECT_GT(cornerSpeed, 0.8f * top) << "taken at nearly the top speed";
    EXPECT_LE(gm->matCounter, gm->leveldata.CountRequire);
    EXPECT_LT(gap, 0.1f) << "the hitch eye stays on the hook";
    EXPECT_LT(jack, 75.0f) << "no jackknife";
    EXPECT_LT(roll, 0.03f) << "the trailer stays square on its wheels";
    renderer->Detach();
  }
}
