// A two-bone limb solver (shoulder - elbow - wrist, hip - knee - ankle): it finds where the
// middle joint and the end go so that the end reaches a target, keeping both bone lengths,
// with the limb bending toward a hint point (the elbow's or knee's "pole"). Out of reach, the
// limb stretches straight toward the target. Bad input (a zero-length bone, a NaN anywhere)
// leaves the pose as it was.
#pragma once

#include "engine/core/math.h"

namespace furrow {

class Transform;

struct TwoBonePose {
  Vector3 mid;   // where the middle joint goes
  Vector3 end;   // where the end goes (the target, or as near as the limb reaches)
  bool solved = false;   // false: the input was degenerate and mid/end are the input pose
  bool reached = false;  // the end is on the target
};

// Solves in world space. `root`, `mid` and `end` are the joints of the current pose, which
// give the bone lengths; `hint` is a point the middle joint bends toward (when it lies on the
// root-target line, the current bend is kept).
TwoBonePose SolveTwoBone(const Vector3& root, const Vector3& mid, const Vector3& end, const Vector3& target,
                         const Vector3& hint);

// Turns the `upper` and `lower` bone transforms (lower a descendant of upper, `end` of lower)
// so that `end` moves toward `target` by `weight` (0 keeps the pose, 1 reaches it). Each bone
// turns by the smallest rotation that swings it onto its new direction. Returns false and
// changes nothing on degenerate input.
bool ApplyTwoBone(Transform* upper, Transform* lower, const Transform* end, const Vector3& target,
                  const Vector3& hint, float weight = 1.0f);

}  // namespace furrow
