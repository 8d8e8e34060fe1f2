// Private: rigid placements, boxes and exact overlap tests of simple world-space shapes, used
// for triggers kept outside the simulation.
#pragma once

#include <cstdint>

#include "engine/core/math.h"

namespace furrow::physics_detail {

// A placement without scale.
struct Pose {
  Vector3 p;
  Quaternion q;
  Vector3 Apply(const Vector3& v) const { return p + q * v; }
  // Unit rotations stay unit within rounding, so no normalisation on this hot path.
  Pose operator*(const Pose& o) const { return {p + q * o.p, q * o.q}; }
  Pose Inverse() const {
    Quaternion iq = q.Inverse();
    return {iq * (p * -1.0f), iq};
  }
};

struct Aabb {
  Vector3 min, max;
  bool Overlaps(const Aabb& o) const {
    return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y && min.z <= o.max.z &&
           max.z >= o.min.z;
  }
  Bounds ToBounds() const { return {(min + max) * 0.5f, (max - min) * 0.5f}; }
};

struct WorldShape {
  enum Kind : uint8_t { Box, Sphere, Capsule };
  Kind kind = Box;
  Vector3 center;
  Vector3 axis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};  // box axes (unit)
  Vector3 half;                                         // box half extents
  bool aligned = true;                                  // box axes are the world's
  float radius = 0.0f;                                  // sphere and capsule
  Vector3 a, b;                                         // capsule segment ends

  static WorldShape MakeBox(const Pose& pose, const Vector3& half);
  static WorldShape MakeSphere(const Vector3& center, float radius);
  static WorldShape MakeCapsule(const Vector3& a, const Vector3& b, float radius);
};

Aabb AabbOf(const WorldShape& s);
// True when the shapes touch or overlap.
bool Overlap(const WorldShape& s, const WorldShape& t);
// Where two shapes found apart part: how far apart they are at least along the axis that
// parts them, and which axis that is: a face axis of the first or the second box (`box` 0 or
// 1, `axis` 0-2), or another (`box` -1). A gap of 0 says nothing is known.
struct Parting {
  float gap = 0.0f;
  int box = -1;
  int axis = 0;
};

// The same as Overlap, for callers that already know the two shapes' boxes overlap (that test
// is one of the separating axes of a box along the world's axes, so it is not repeated).
bool OverlapKnowingBoxes(const WorldShape& s, const WorldShape& t, Parting* parting = nullptr);

// How far a shape can have moved from one placement to another, as bounds: any point of it
// along each of the world's axes (`axis`) and in all (`any`); and for a box, by how much its
// distance from another shape along each of its own axes (`local`) can have changed, where
// `lever` bounds the other shape's centre distance plus its half diagonal. Unbounded when the
// shapes differ in kind or size, or a placement is not finite.
struct Motion {
  float axis[3] = {0.0f, 0.0f, 0.0f};
  float any = 0.0f;
  float local[3] = {0.0f, 0.0f, 0.0f};
  static Motion Unbounded() { return {{1e30f, 1e30f, 1e30f}, 1e30f, {1e30f, 1e30f, 1e30f}}; }
};
Motion MotionBetween(const WorldShape& from, const WorldShape& to, float lever);

Vector3 ClosestPointOn(const WorldShape& s, const Vector3& p);

}  // namespace furrow::physics_detail
