#include "engine/anim/two_bone.h"

#include <cmath>

#include "engine/core/transform.h"

namespace furrow {

namespace {
constexpr float kMinBone = 1e-5f;

// Any unit vector square to `dir` (a unit vector).
Vector3 AnyPerpendicular(const Vector3& dir) {
  Vector3 p = Vector3::Cross(dir, Vector3::up());
  if (p.SqrMagnitude() < 1e-8f) p = Vector3::Cross(dir, Vector3::right());
  return p.Normalized();
}

// The part of `v` square to the unit vector `dir`, normalised; zero when there is none.
Vector3 Across(const Vector3& v, const Vector3& dir, float scale) {
  if (!v.IsFinite()) return Vector3::zero();
  Vector3 p = v - dir * Vector3::Dot(v, dir);
  return p.Magnitude() > 1e-4f * scale ? p.Normalized() : Vector3::zero();
}
}  // namespace

TwoBonePose SolveTwoBone(const Vector3& root, const Vector3& mid, const Vector3& end, const Vector3& target,
                         const Vector3& hint) {
  TwoBonePose pose{mid, end, false, false};
  if (!root.IsFinite() || !mid.IsFinite() || !end.IsFinite() || !target.IsFinite()) return pose;
  const float l1 = Vector3::Distance(root, mid), l2 = Vector3::Distance(mid, end);
  if (!(l1 > kMinBone) || !(l2 > kMinBone)) return pose;
  const float scale = l1 + l2;

  // The line from the root to the target; a target on the root keeps the limb's direction.
  Vector3 toTarget = target - root;
  float dist = toTarget.Magnitude();
  Vector3 dir;
  if (dist > 1e-6f * scale) {
    dir = toTarget / dist;
  } else {
    Vector3 now = end - root;
    if (now.Magnitude() <= 1e-6f * scale) now = mid - root;
    dir = now.Normalized();
  }

  // The bend: toward the hint, else the current bend, else any side.
  Vector3 bend = Across(hint - root, dir, scale);
  if (bend == Vector3::zero()) bend = Across(mid - root, dir, scale);
  if (bend == Vector3::zero()) bend = AnyPerpendicular(dir);

  const float shortest = std::fabs(l1 - l2), longest = l1 + l2;
  const float d = Mathf::Clamp(dist, shortest, longest);
  const float tolerance = 1e-4f * scale;
  pose.reached = dist >= shortest - tolerance && dist <= longest + tolerance;

  // The angle at the root between the target line and the upper bone (law of cosines).
  float cosA = d > 1e-6f * scale ? (l1 * l1 + d * d - l2 * l2) / (2 * l1 * d) : 0.0f;
  cosA = Mathf::Clamp(cosA, -1.0f, 1.0f);
  const float sinA = std::sqrt(Mathf::Max(0.0f, 1 - cosA * cosA));
  pose.mid = root + dir * (l1 * cosA) + bend * (l1 * sinA);
  pose.end = root + dir * d;
  pose.solved = true;
  return pose;
}

bool ApplyTwoBone(Transform* upper, Transform* lower, const Transform* end, const Vector3& target,
                  const Vector3& hint, float weight) {
  if (!upper || !lower || !end || !Mathf::IsFinite(weight)) return false;
  weight = Mathf::Clamp01(weight);
  const Vector3 a = upper->position(), b = lower->position(), c = end->position();
  TwoBonePose pose = SolveTwoBone(a, b, c, Vector3::Lerp(c, target, weight), hint);
  if (!pose.solved) return false;
  upper->set_rotation((Quaternion::FromToRotation(b - a, pose.mid - a) * upper->rotation()).Normalized());
  const Vector3 b2 = lower->position(), c2 = end->position();
  if (Vector3::Distance(b2, c2) > kMinBone && Vector3::Distance(b2, pose.end) > kMinBone)
    lower->set_rotation((Quaternion::FromToRotation(c2 - b2, pose.end - b2) * lower->rotation()).Normalized());
  return true;
}

}  // namespace furrow
