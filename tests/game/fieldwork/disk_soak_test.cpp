// Ten minutes with the disk cultivator behind the tractor over a field of tile triggers: flat
// out on the straights and at full lock in the turns. Both bodies stay on their wheels, the
// hitch stays closed and nothing turns into NaN.
#include <gtest/gtest.h>

#include "disk_rig.h"
#include "engine/physics/rigidbody.h"
#include "game/vehicles/vx_wheel_collider.h"

using namespace furrow;

TEST(DiskCultivatorSoak, FullSpeedAndTightTurnsForTenMinutes) {
  test::DiskRig rig(50, 40);  // 2,000 tiles, 100 m by 80 m, where the rig does its turns
  Transform* t = rig.tractor->transform();
  Transform* d = rig.disk->transform();
  float worstGap = 0, lowestUp = 1;
  int airborneSteps = 0, diskWheelsUp = 0, fastSteps = 0;
  float topSpeed = 0;
  for (int step = 0; step < 10 * 60 * 50; ++step) {
    // A 24 s round: 18 s flat out ahead, 6 s at full lock; back toward the middle when far.
    float phase = std::fmod(step * 0.02f, 24.0f);
    Vector3 at = t->position();
    float steer = phase < 18 ? 0.0f : 1.0f;
    if (Vector3(at.x, 0, at.z).Magnitude() > 60 && phase < 18) {
      float a = Vector3::SignedAngle(Vector3(t->forward().x, 0, t->forward().z), Vector3(-at.x, 0, -at.z), Vector3::up());
      steer = Mathf::Clamp(a / 35.0f, -1.0f, 1.0f);
    }
    rig.vc->set_throttleInput(1);
    rig.vc->set_brakeInput(0);
    rig.vc->set_steerInput(steer);
    rig.engine.Frame(0.02f);
    ASSERT_TRUE(at.IsFinite() && d->position().IsFinite()) << "step " << step;
    worstGap = std::max(worstGap, rig.disk->HitchGap());
    lowestUp = std::min({lowestUp, t->up().y, d->up().y});
    bool diskDown = false;
    for (auto& w : rig.disk->wheels) diskDown |= w.wheelCollider->IsGrounded();
    diskWheelsUp += !diskDown;
    airborneSteps += t->position().y > 0.6f || d->position().y > 0.4f;
    fastSteps += rig.vc->speed() > 8.0f;
    topSpeed = std::max(topSpeed, rig.vc->speed());
  }
  RecordProperty("worst_hitch_gap_m", std::to_string(worstGap));
  EXPECT_TRUE(rig.disk->isAttached);
  EXPECT_LT(worstGap, 0.02f);
  EXPECT_GT(lowestUp, 0.9f) << "neither body tipped";
  EXPECT_EQ(airborneSteps, 0) << "neither body left the ground";
  EXPECT_EQ(diskWheelsUp, 0) << "the cultivator's wheels stayed on the ground over the tiles";
  EXPECT_GT(topSpeed, 0.8f * rig.vc->maxSpeedForward) << "flat out with the load behind";
  EXPECT_GT(fastSteps, 5000) << "much of the time";
}
