/*
 * Checks the two-bone solver in two steps: first SolveTwoBone alone on bare joint positions, then
 * the same kind of limb moved by an Animator in a scene. The solver takes root, middle, end,
 * target and a bend hint, and its result tells apart input it could use (solved) from a target the
 * end arrived at (reached). What holds throughout the solved cases is that both bones keep their
 * lengths. The scene tests add what the Animator brings: weights, a pole object, and the authored
 * pose to go back to.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/anim/animator.h"
#include "engine/anim/two_bone.h"
#include "game/register.h"

using namespace furrow;

namespace {
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// An arm along +x: shoulder at the origin, upper arm 0.3 m, forearm 0.25 m, slightly bent
// toward +z so the current bend is known.
const Vector3 kRoot{0, 0, 0}, kMid{0.3f, 0, 0.01f}, kEnd{0.55f, 0, 0};

float Dist(const Vector3& a, const Vector3& b) { return Vector3::Distance(a, b); }

// Measures against the fixed arm above, so it suits only poses solved from kRoot, kMid and kEnd.
void ExpectBonesKept(const TwoBonePose& p, const char* what) {
  EXPECT_NEAR(Dist(kRoot, p.mid), Dist(kRoot, kMid), 1e-4f) << what;
  EXPECT_NEAR(Dist(p.mid, p.end), Dist(kMid, kEnd), 1e-4f) << what;
}
}  // namespace

TEST(TwoBone, ReachesEveryTargetInsideItsRangeKeepingBoneLengths) {
  // Measured from the joints, not written as 0.3 and 0.25, because the small bend makes the bones
  // slightly longer. The arm reaches from l1 - l2 (about 0.05 m) to l1 + l2 (about 0.55 m), and
  // two cases lie right on these edges, which must count as reached.
  const float l1 = Dist(kRoot, kMid), l2 = Dist(kMid, kEnd);
  struct Case {
    const char* what;
    Vector3 target;
  } cases[] = {
      {"in front, half reach", {0, 0, 0.3f}},
      {"up and to the side", {0.2f, 0.3f, 0.1f}},
      {"straight out at full reach", {l1 + l2, 0, 0}},
      {"folded as far as it goes", {0, -(l1 - l2), 0}},
      {"behind", {-0.2f, -0.1f, -0.25f}},
  };
  for (const Case& c : cases) {
    TwoBonePose p = SolveTwoBone(kRoot, kMid, kEnd, c.target, {0, 0, 1});
    EXPECT_TRUE(p.solved) << c.what;
    EXPECT_TRUE(p.reached) << c.what;
    EXPECT_NEAR(Dist(p.end, c.target), 0.0f, 1e-4f) << c.what;
    ExpectBonesKept(p, c.what);
  }
}

TEST(TwoBone, OutOfReachStretchesStraightTowardTheTarget) {
  const float l1 = Dist(kRoot, kMid), l2 = Dist(kMid, kEnd);
  // 2 m away against a reach of about 0.55 m.
  const Vector3 far{0, 2, 0};
  TwoBonePose p = SolveTwoBone(kRoot, kMid, kEnd, far, {0, 0, 1});
  EXPECT_TRUE(p.solved);
  EXPECT_FALSE(p.reached);
  EXPECT_NEAR(p.end.y, l1 + l2, 1e-4f) << "as far as the limb goes, on the line to the target";
  EXPECT_NEAR(p.end.x, 0, 1e-4f);
  EXPECT_NEAR(p.mid.y, l1, 1e-4f) << "straight: the elbow lies on the line";
  ExpectBonesKept(p, "too far");

  // Nearer than the folded limb can be: it folds fully and points at the target.
  TwoBonePose q = SolveTwoBone(kRoot, kMid, kEnd, {0.01f, 0, 0}, {0, 0, 1});
  // The target at 0.01 m is inside the 0.05 m that the folded arm needs, so the end stops at 0.05
  // m, on the target's side of the root.
  EXPECT_FALSE(q.reached);
  EXPECT_NEAR(Dist(kRoot, q.end), l1 - l2, 1e-4f);
  EXPECT_GT(q.end.x, 0);
  ExpectBonesKept(q, "too near");
}

TEST(TwoBone, BendsTowardTheHintOrKeepsItsCurrentBend) {
  // At 0.4 m the arm has to bend: the elbow stands about 0.19 m off the x axis, well over the 0.05
  // checked below, so that check is about the side and not the amount.
  const Vector3 target{0.4f, 0, 0};
  struct Case {
    const char* what;
    Vector3 hint;
    Vector3 expectedSide;
  } cases[] = {
      {"hint up", {0.2f, 1, 0}, {0, 1, 0}},
      {"hint down", {0.2f, -1, 0}, {0, -1, 0}},
      {"hint behind", {0, 0, -1}, {0, 0, -1}},
      {"hint on the target line keeps the authored bend (+z)", {0.8f, 0, 0}, {0, 0, 1}},
      {"hint NaN keeps the authored bend (+z)", {kNaN, 0, 0}, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    TwoBonePose p = SolveTwoBone(kRoot, kMid, kEnd, target, c.hint);
    ASSERT_TRUE(p.solved) << c.what;
    // The expected sides are unit vectors across the target line, so the dot product is the
    // elbow's offset to that side.
    EXPECT_GT(Vector3::Dot(p.mid, c.expectedSide), 0.05f) << c.what;
    EXPECT_NEAR(Dist(p.end, target), 0, 1e-4f) << c.what;
  }
}

TEST(TwoBone, DegenerateInputLeavesThePoseAndNeverGivesNaN) {
  struct Case {
    const char* what;
    Vector3 root, mid, end, target;
    bool solved;
  } cases[] = {
      {"upper bone of zero length", kRoot, kRoot, kEnd, {0, 0.3f, 0}, false},
      {"lower bone of zero length", kRoot, kMid, kMid, {0, 0.3f, 0}, false},
      {"NaN target", kRoot, kMid, kEnd, {kNaN, 0, 0}, false},
      {"NaN joint", {kNaN, 0, 0}, kMid, kEnd, {0, 0.3f, 0}, false},
      {"infinite target", kRoot, kMid, kEnd, {std::numeric_limits<float>::infinity(), 0, 0}, false},
      {"target on the root", kRoot, kMid, kEnd, kRoot, true},
      {"straight limb, target on its line", kRoot, {0.3f, 0, 0}, {0.6f, 0, 0}, {0.4f, 0, 0}, true},
  };
  for (const Case& c : cases) {
    // The target is also the hint, so the hint never gives a side to bend to. The straight limb
    // has no bend of its own to keep either, and the solver still has to find one.
    TwoBonePose p = SolveTwoBone(c.root, c.mid, c.end, c.target, c.target);
    EXPECT_EQ(p.solved, c.solved) << c.what;
    // For refused input only the two flags are checked; the joints of the result are not looked
    // at.
    if (!c.solved) {
      EXPECT_FALSE(p.reached) << c.what;
      continue;
    }
    EXPECT_TRUE(p.mid.IsFinite() && p.end.IsFinite()) << c.what;
    // Compared with the case's own joints, since the straight limb has a lower bone of 0.3 m and
    // not that of the fixed arm.
    EXPECT_NEAR(Dist(c.root, p.mid), Dist(c.root, c.mid), 1e-4f) << c.what;
    EXPECT_NEAR(Dist(p.mid, p.end), Dist(c.mid, c.end), 1e-4f) << c.what;
  }
}

namespace {
// A shoulder-elbow-wrist chain of transforms under a turned and moved body, driven by an
// animator's limb.
class LimbTest : public testing::Test {
 protected:
  Engine engine;
  GameObject* body = new GameObject("body");
  GameObject* shoulder = new GameObject("shoulder");
  GameObject* elbow = new GameObject("elbow");
  GameObject* wrist = new GameObject("wrist");
  GameObject* pole = new GameObject("pole");
  Animator* anim = nullptr;

  void SetUp() override {
    RegisterAll();
    // Moved and turned so that mixing up local and world space would show in the results.
    body->transform()->SetPositionAndRotation({3, 1, -2}, Quaternion::Euler(0, 40, 0));
    shoulder->transform()->SetParent(body->transform(), false);
    elbow->transform()->SetParent(shoulder->transform(), false);
    wrist->transform()->SetParent(elbow->transform(), false);
    pole->transform()->SetParent(body->transform(), false);
    shoulder->transform()->set_localPosition({0, 1.4f, 0});
    // The arm hangs straight down, 0.3 + 0.28 = 0.58 m long. Having no bend of its own, it depends
    // on the pole for the side the elbow goes to.
    elbow->transform()->set_localPosition({0, -0.3f, 0});
    wrist->transform()->set_localPosition({0, -0.28f, 0});
    pole->transform()->set_localPosition({0, 1.1f, -1});  // elbows point backwards
    anim = body->AddComponent<Animator>();
    AnimLimb limb;
    limb.goal = AvatarIKGoal::RightHand;
    limb.upper = Ref<Transform>(shoulder->transform());
    limb.lower = Ref<Transform>(elbow->transform());
    limb.end = Ref<Transform>(wrist->transform());
    limb.hint = Ref<Transform>(pole->transform());
    anim->limbs.push_back(limb);
  }
};
}  // namespace

TEST_F(LimbTest, TheHandFollowsItsGoalByWeightAndTheElbowPointsAtThePole) {
  // Read before the first frame, so this is the authored pose that the weights blend from.
  const Vector3 rest = wrist->transform()->position();
  // In the body's space the goal is about 0.45 m from the shoulder, within the arm's 0.58 m. It is
  // handed over in world space, like the wrist position it is compared with.
  const Vector3 goal = body->transform()->TransformPoint({0, 1.2f, 0.4f});
  const Quaternion grip = Quaternion::Euler(10, 70, 30);
  anim->SetIKPosition(AvatarIKGoal::RightHand, goal);
  anim->SetIKRotation(AvatarIKGoal::RightHand, grip);
  anim->SetIKPositionWeight(AvatarIKGoal::RightHand, 1);
  anim->SetIKRotationWeight(AvatarIKGoal::RightHand, 1);
  // ikPass stays off: goals set from outside move the limb without the callback. Many frames are
  // run because an error carried from one solved pose into the next would add up.
  for (int i = 0; i < 30; ++i) engine.Frame(0.02f);
  EXPECT_NEAR(Dist(wrist->transform()->position(), goal), 0, 1e-3f) << "no drift after many frames";
  EXPECT_LT(Quaternion::Angle(wrist->transform()->rotation(), grip), 0.1f);
  // The elbow stands off the shoulder-hand line on the pole's side.
  const Vector3 s = shoulder->transform()->position(), line = (goal - s).Normalized();
  // Removes the part along the shoulder-hand line and leaves how far the elbow stands off it; the
  // pole is treated the same way. A dot product above 0.99 means the two directions are within
  // about 8 degrees.
  const Vector3 off = Vector3::ProjectOnPlane(elbow->transform()->position() - s, line);
  const Vector3 toPole = Vector3::ProjectOnPlane(pole->transform()->position() - s, line);
  EXPECT_GT(off.Magnitude(), 0.05f);
  EXPECT_GT(Vector3::Dot(off.Normalized(), toPole.Normalized()), 0.99f) << "the elbow bends toward the pole";

  anim->SetIKPositionWeight(AvatarIKGoal::RightHand, 0.5f);
  anim->SetIKRotationWeight(AvatarIKGoal::RightHand, 0);
  engine.Frame(0.02f);
  // Halfway from the authored pose to the goal. A blend from the last solved pose would fail here,
  // as the hand was already at the goal.
  EXPECT_NEAR(Dist(wrist->transform()->position(), Vector3::Lerp(rest, goal, 0.5f)), 0, 1e-3f);

  anim->SetIKPositionWeight(AvatarIKGoal::RightHand, 0);
  engine.Frame(0.02f);
  EXPECT_NEAR(Dist(wrist->transform()->position(), rest), 0, 1e-4f) << "weight 0: back to the authored pose";
}

TEST_F(LimbTest, AMissingBoneOrABadGoalLeavesTheLimbAlone) {
  const Vector3 rest = wrist->transform()->position();
  anim->SetIKPosition(AvatarIKGoal::RightHand, {kNaN, 0, 0});  // refused: the goal stays at the origin
  anim->SetIKPositionWeight(AvatarIKGoal::RightHand, kNaN);     // refused: weight 0
  engine.Frame(0.02f);
  EXPECT_NEAR(Dist(wrist->transform()->position(), rest), 0, 1e-5f);
  // With the middle bone gone, the limb must stay still even at full weight. The goal at the world
  // origin is far from the resting wrist, so a limb that was solved after all would visibly move.
  anim->limbs[0].lower = Ref<Transform>();
  anim->SetIKPositionWeight(AvatarIKGoal::RightHand, 1);
  engine.Frame(0.02f);
  EXPECT_NEAR(Dist(wrist->transform()->position(), rest), 0, 1e-5f);
}
