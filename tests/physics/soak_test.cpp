// One hour of simulated driving (180,000 physics steps) of the rig in circles: every value
// stays finite, the hitch stays tight and the rig stays on its wheels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/physics_world.h"
#include "physics_rig.h"

using namespace furrow;
using namespace furrow::test;

namespace {

// Of the rotation only w is tested. The check is needed beside the running extremes because
// std::max(maxGap, x) keeps maxGap when x is NaN, so a NaN would slip through them.
bool Finite(const Rigidbody* b) {
  return b->transform()->position().IsFinite() && b->velocity().IsFinite() && b->angularVelocity().IsFinite() &&
         std::isfinite(b->transform()->rotation().w);
}

TEST(PhysicsSoak, OneHourRig) {
  // Gravity, the trigger rule and the layer matrix are static state shared by the whole process,
  // so the test sets them itself and does not inherit an earlier test's values.
  Physics::gravity = {0.0f, -9.81f, 0.0f};
  Physics::queriesHitTriggers = false;
  Physics::ResetLayerCollisionMatrix();
  Engine engine;
  PhysicsWorld world;
  Rig rig = BuildRig();
  // One second (50 x 0.02 s) to settle before driving, left out of the measurements.
  for (int i = 0; i < 50; ++i) engine.Frame(0.02f);
  rig.tractorTyres->targetSpeed = 5.0f;
  rig.tractorTyres->steerAngle = 15.0f;
  const int kSteps = 180000;
  float maxGap = 0.0f, minHeight = 1e9f, maxHeight = -1e9f, maxSpeed = 0.0f;
  for (int i = 0; i < kSteps; ++i) {
    // Now and then the driver lets go and takes up the wheel again.
    if (i % 6000 == 3000) rig.tractorTyres->targetSpeed = 0.0f;
    // A round is 6000 steps or 120 s: the target speed is zero from step 3000 to 4000, 20 s, and
    // there are 30 rounds.
    if (i % 6000 == 4000) rig.tractorTyres->targetSpeed = 5.0f;
    engine.Frame(0.02f);
    maxGap = std::max(maxGap, rig.HitchGap());
    // The gap is measured on each step, the rest twice a simulated second.
    if (i % 25 != 0) continue;
    ASSERT_TRUE(Finite(rig.tractorBody) && Finite(rig.trailerBody)) << "step " << i;
    float y = rig.tractor->transform()->position().y;
    minHeight = std::min(minHeight, y);
    maxHeight = std::max(maxHeight, y);
    maxSpeed = std::max(maxSpeed, rig.tractorBody->velocity().Magnitude());
    ASSERT_GT(rig.tractor->transform()->up().y, 0.9f) << "tractor tipped at step " << i;
    ASSERT_GT(rig.trailer->transform()->up().y, 0.9f) << "trailer tipped at step " << i;
    int grounded = 0;
    for (WheelCollider* w : rig.tractorTyres->wheels) grounded += w->isGrounded() ? 1 : 0;
    for (WheelCollider* w : rig.trailerTyres->wheels) grounded += w->isGrounded() ? 1 : 0;
    ASSERT_EQ(grounded, 6) << "a wheel left the ground at step " << i;
    ASSERT_LT(maxGap, 0.02f) << "hitch gap at step " << i;
  }
  // Covers the last 24 steps, which follow the final check inside the loop at step 179975.
  EXPECT_LT(maxGap, 0.02f);
  EXPECT_GT(minHeight, 0.6f);
  EXPECT_LT(maxHeight, 1.1f);
  EXPECT_LT(maxSpeed, 6.0f);
  EXPECT_LT(rig.tractor->transform()->position().Magnitude(), 100.0f) << "circling, not wandering off";
  RecordProperty("max_gap_mm", std::to_string(maxGap * 1000.0f));
  std::printf("soak: max hitch gap %.2f mm, tractor height %.3f..%.3f m, top speed %.2f m/s\n", maxGap * 1000.0f,
              minHeight, maxHeight, maxSpeed);
}

}  // namespace
