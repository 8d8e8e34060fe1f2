/*
 * Pulls the towing rig through steps of 0.02 s, and a plain pair of bodies too, to check that a
 * joint with locked linear axes stays closed and that its angular limits hold. Each test builds
 * its objects and steps the world so that the joint gets made, then drives, pushes or releases a
 * body. The slalom and forcing tests sample the gap and angles after every step and keep the
 * largest, so a lapse of a single step still shows.
 */
#include <algorithm>
#include <cmath>

#include "physics_fixture.h"
#include "physics_rig.h"

using namespace furrow;
using namespace furrow::test;

namespace {

TEST_F(PhysicsTest, HitchedTrailerKeepsItsGapAndLimitsThroughASlalom) {
  Rig rig = BuildRig();
  // Two seconds for the suspension to settle, so that the gap below is the one at rest.
  Step(100);
  ASSERT_TRUE(rig.joint->IsJoined());
  EXPECT_LT(rig.HitchGap(), 0.005f) << "at rest";
  float maxGap = 0.0f, maxYaw = 0.0f, maxPitch = 0.0f, maxRoll = 0.0f;
  rig.tractorTyres->targetSpeed = 5.0f;
  for (int i = 0; i < 2000; ++i) {
    float t = static_cast<float>(i) * 0.02f;
    // One swing takes 5 s, or 250 steps, so the 2000 steps give eight full swings of 30 degrees to
    // either side.
    rig.tractorTyres->steerAngle = 30.0f * std::sin(2.0f * Mathf::PI * t / 5.0f);
    Step();
    maxGap = std::max(maxGap, rig.HitchGap());
    HitchAngles a = RelativeAngles(rig);
    maxYaw = std::max(maxYaw, std::fabs(a.yaw));
    maxPitch = std::max(maxPitch, std::fabs(a.pitch));
    maxRoll = std::max(maxRoll, std::fabs(a.roll));
  }
  EXPECT_LT(maxGap, 0.02f);
  // Without a lower bound the limits below would also pass for a trailer that never turned.
  EXPECT_GT(maxYaw, 5.0f) << "the slalom really swung the trailer";
  EXPECT_LT(maxYaw, 90.0f + 1.0f);
  EXPECT_LT(maxPitch, 30.0f + 1.0f);
  EXPECT_LT(maxRoll, 10.0f + 1.0f);
  EXPECT_GT(rig.tractor->transform()->position().Magnitude(), 40.0f) << "it went somewhere";
  RecordProperty("max_gap_mm", std::to_string(maxGap * 1000.0f));
}

TEST_F(PhysicsTest, JointLimitsHoldWhenForcedPastThem) {
  struct Case {
    const char* name;
    Vector3 force;  // in the trailer's axes
    Vector3 at;     // trailer-local point
    int angle;      // 0 yaw, 1 pitch, 2 roll
    float limit;
  } cases[] = {
      {"tail pushed sideways", {12000, 0, 0}, {0, 0.3f, -3.5f}, 0, 90.0f},
      {"tail lifted", {0, 30000, 0}, {0, 0.3f, -3.5f}, 1, 30.0f},
      {"one side lifted", {0, 25000, 0}, {-1, 0.3f, -2.0f}, 2, 10.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig = BuildRig();
    rig.tractorBody->set_isKinematic(true);  // a fixed post to push against
    // Tyre grip would resist the push, so the trailer's own tyre forces are switched off.
    rig.trailerTyres->set_enabled(false);
    rig.joint->enableCollision = false;      // past 56 degrees the trailer's bed meets the tractor
    Step(20);
    float reached = 0.0f, maxGap = 0.0f;
    for (int i = 0; i < 150; ++i) {
      Transform* t = rig.trailer->transform();
      // Force and point are converted anew each step, so the push turns with the trailer and keeps
      // its lever up to the 90 degree yaw limit.
      rig.trailerBody->AddForceAtPosition(t->TransformDirection(c.force), t->TransformPoint(c.at));
      Step();
      HitchAngles a = RelativeAngles(rig);
      float v = std::fabs(c.angle == 0 ? a.yaw : (c.angle == 1 ? a.pitch : a.roll));
      reached = std::max(reached, v);
      maxGap = std::max(maxGap, rig.HitchGap());
    }
    // For the yaw case the largest angle must lie between 87 and 91.5 degrees.
    EXPECT_GT(reached, c.limit - 3.0f) << "pushed up to the limit";
    EXPECT_LT(reached, c.limit + 1.5f) << "and held there";
    EXPECT_LT(maxGap, 0.02f);
    // The next case builds its rig in the same place and world, so this one has to be gone first.
    Object::DestroyImmediate(rig.trailer);
    Object::DestroyImmediate(rig.tractor);
    Object::DestroyImmediate(rig.ground);
  }
}

TEST_F(PhysicsTest, JointMadeAtRunTimeTakesTheConnectedAnchorFromThePlacement) {
  AddGround();
  auto* post = Solid("Post", {0, 2, 0}, 10.0f);
  post->GetComponent<Rigidbody>()->set_isKinematic(true);
  auto* weight = Solid("Weight", {0, 2, -3}, 5.0f);
  auto* joint = weight->AddComponent<ConfigurableJoint>();
  // Fields set after adding count: the joint is made at the next step.
  joint->connectedBody = post->GetComponent<Rigidbody>();
  joint->xMotion = joint->yMotion = joint->zMotion = ConfigurableJointMotion::Locked;
  Step();
  EXPECT_TRUE(joint->IsJoined());
  // The weight stands 3 m behind the post, which in the post's axes is (0, 0, -3).
  ExpectNear(joint->connectedAnchor, {0, 0, -3}, 1e-4f);
  Step(100);
  ExpectNear(weight->transform()->position(), {0, 2, -3}, 0.01f);  // held up by the joint
  // Destroying the joint lets the weight fall.
  Object::Destroy(joint);
  Step(100);
  // At rest on the ground the unit box has its centre at half its height.
  EXPECT_NEAR(weight->transform()->position().y, 0.5f, 0.05f);
  EXPECT_EQ(world.GetStats().joints, 0u);
}

TEST_F(PhysicsTest, JointToAKinematicBodyThatTurnsDynamic) {
  // A parked implement is kinematic while the joint is made, then turns dynamic.
  Rig rig = BuildRig();
  rig.trailerBody->set_isKinematic(true);
  Step(30);
  EXPECT_TRUE(rig.joint->IsJoined());
  rig.trailerBody->set_isKinematic(false);
  rig.tractorTyres->targetSpeed = 3.0f;
  // Four seconds at up to 3 m/s is 12 m at most; the trailer starts at z = -2.5, so passing 5
  // leaves time to gather speed.
  Step(200);
  EXPECT_LT(rig.HitchGap(), 0.02f);
  EXPECT_GT(rig.trailer->transform()->position().z, 5.0f) << "pulled along";
}

}  // namespace
