#include "engine/physics/geometry.h"

#include <algorithm>
#include <cmath>

namespace furrow::physics_detail {

namespace {

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Squared distance from a point to a box (zero inside).
float SqDistPointBox(const WorldShape& box, const Vector3& p) {
  Vector3 d = p - box.center;
  float sq = 0.0f;
  for (int i = 0; i < 3; ++i) {
    float v = Vector3::Dot(d, box.axis[i]);
    float h = box.half[i];
    if (v > h) sq += (v - h) * (v - h);
    else if (v < -h) sq += (v + h) * (v + h);
  }
  return sq;
}

Vector3 ClosestPointSegment(const Vector3& p, const Vector3& a, const Vector3& b) {
  Vector3 ab = b - a;
  float len2 = ab.SqrMagnitude();
  if (len2 < 1e-12f) return a;
  float t = Clamp(Vector3::Dot(p - a, ab) / len2, 0.0f, 1.0f);
  return a + ab * t;
}

// Squared distance between two segments (Ericson, Real-Time Collision Detection 5.1.9).
float SqDistSegmentSegment(const Vector3& p1, const Vector3& q1, const Vector3& p2, const Vector3& q2) {
  Vector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  float a = d1.SqrMagnitude(), e = d2.SqrMagnitude(), f = Vector3::Dot(d2, r);
  float s = 0.0f, t = 0.0f;
  const float eps = 1e-12f;
  if (a <= eps && e <= eps) return r.SqrMagnitude();
  if (a <= eps) {
    t = Clamp(f / e, 0.0f, 1.0f);
  } else {
    float c = Vector3::Dot(d1, r);
    if (e <= eps) {
      s = Clamp(-c / a, 0.0f, 1.0f);
    } else {
      float b = Vector3::Dot(d1, d2);
      float denom = a * e - b * b;
      s = denom > eps ? Clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
      t = (b * s + f) / e;
      if (t < 0.0f) {
        t = 0.0f;
        s = Clamp(-c / a, 0.0f, 1.0f);
      } else if (t > 1.0f) {
        t = 1.0f;
        s = Clamp((b - c) / a, 0.0f, 1.0f);
      }
    }
  }
  Vector3 c1 = p1 + d1 * s, c2 = p2 + d2 * t;
  return (c1 - c2).SqrMagnitude();
}

// Squared distance from a segment to a box: convex along the segment, so a golden-section
// search converges on the minimum.
float SqDistSegmentBox(const WorldShape& box, const Vector3& a, const Vector3& b) {
  float lo = 0.0f, hi = 1.0f;
  const float g = 0.6180339887f;
  float x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo);
  Vector3 ab = b - a;
  float f1 = SqDistPointBox(box, a + ab * x1), f2 = SqDistPointBox(box, a + ab * x2);
  for (int i = 0; i < 40 && hi - lo > 1e-5f; ++i) {
    if (f1 <= 0.0f || f2 <= 0.0f) return 0.0f;
    if (f1 < f2) {
      hi = x2;
      x2 = x1;
      f2 = f1;
      x1 = hi - g * (hi - lo);
      f1 = SqDistPointBox(box, a + ab * x1);
    } else {
      lo = x1;
      x1 = x2;
      f1 = f2;
      x2 = lo + g * (hi - lo);
      f2 = SqDistPointBox(box, a + ab * x2);
    }
  }
  float best = std::min(f1, f2);
  best = std::min(best, SqDistPointBox(box, a));
  best = std::min(best, SqDistPointBox(box, b));
  return best;
}

// Separating-axis test of two oriented boxes (the 15 axes). `boxesOverlap`: the caller has
// seen the world-aligned boxes overlap, which settles A's axes when A is aligned. When they
// part, `parting` (if given) gets how far apart they are along the axis that parts them (never
// more than their distance: the edge axes are not normalised, and |a x b| <= 1) and which axis
// it is; `swapped` says the caller's first box is B.
bool BoxBox(const WorldShape& A, const WorldShape& B, bool boxesOverlap = false, Parting* parting = nullptr,
            bool swapped = false) {
  auto apart = [parting, swapped](float lhs, float rhs, int box, int axis) {
    if (lhs <= rhs) return false;
    if (parting) *parting = {lhs - rhs, box < 0 ? -1 : (swapped ? 1 - box : box), axis};
    return true;
  };
  if (A.aligned) {
    // A box along the world's axes (a field tile) usually parts from a body above it along
    // the world's up: test A's three axes first, up first, before setting up the rest.
    Vector3 d = B.center - A.center;
    const float eps = 1e-6f * (A.half.x + A.half.y + A.half.z + B.half.x + B.half.y + B.half.z);
    const int order[3] = {1, 0, 2};
    Vector3 amin = A.center - A.half, amax = A.center + A.half;
    auto inB = [&B](const Vector3& p) {
      Vector3 q = p - B.center;
      return std::fabs(Vector3::Dot(q, B.axis[0])) <= B.half.x && std::fabs(Vector3::Dot(q, B.axis[1])) <= B.half.y &&
             std::fabs(Vector3::Dot(q, B.axis[2])) <= B.half.z;
    };
    // A point found in both settles it without testing axes (the usual case for a real
    // touch, once the bounds are known to overlap). Tried first: the point of A nearest B's
    // centre and the point of B nearest A's centre; after B's axes, the middle of where the
    // two boxes' bounds meet.
    if (boxesOverlap) {
      if (inB({Clamp(B.center.x, amin.x, amax.x), Clamp(B.center.y, amin.y, amax.y), Clamp(B.center.z, amin.z, amax.z)}))
        return true;
      Vector3 nearB = B.center;
      for (int j = 0; j < 3; ++j) nearB += B.axis[j] * Clamp(-Vector3::Dot(d, B.axis[j]), -B.half[j], B.half[j]);
      Vector3 off = nearB - A.center;
      if (std::fabs(off.x) <= A.half.x && std::fabs(off.y) <= A.half.y && std::fabs(off.z) <= A.half.z) return true;
    }
    if (!boxesOverlap)
      for (int i : order) {
        float rb = B.half.x * std::fabs(B.axis[0][i]) + B.half.y * std::fabs(B.axis[1][i]) +
                   B.half.z * std::fabs(B.axis[2][i]);
        if (apart(std::fabs(d[i]), A.half[i] + rb + eps, 0, i)) return false;
      }
    // Then B's own axes (a tilted body's underside parts from the tile along B's up).
    for (int j : order) {
      const Vector3& u = B.axis[j];
      float ra = A.half.x * std::fabs(u.x) + A.half.y * std::fabs(u.y) + A.half.z * std::fabs(u.z);
      if (apart(std::fabs(Vector3::Dot(d, u)), ra + B.half[j] + eps, 1, j)) return false;
    }
    if (boxesOverlap) {
      Vector3 e;
      for (int k = 0; k < 3; ++k)
        e[k] = std::fabs(B.axis[0][k]) * B.half.x + std::fabs(B.axis[1][k]) * B.half.y + std::fabs(B.axis[2][k]) * B.half.z;
      Vector3 mid;
      for (int k = 0; k < 3; ++k)
        mid[k] = (std::max(amin[k], B.center[k] - e[k]) + std::min(amax[k], B.center[k] + e[k])) * 0.5f;
      if (inB(mid)) return true;
    }
  }
  float R[3][3], absR[3][3];
  const float eps = 1e-6f;
  Vector3 d = B.center - A.center;
  float t[3];
  if (A.aligned) {
    // A box along the world's axes (a field tile): the rotation between them is B's own.
    for (int i = 0; i < 3; ++i) {
      t[i] = d[i];
      for (int j = 0; j < 3; ++j) {
        R[i][j] = B.axis[j][i];
        absR[i][j] = std::fabs(R[i][j]) + eps;
      }
    }
  } else {
    for (int i = 0; i < 3; ++i) {
      t[i] = Vector3::Dot(d, A.axis[i]);
      for (int j = 0; j < 3; ++j) {
        R[i][j] = Vector3::Dot(A.axis[i], B.axis[j]);
        absR[i][j] = std::fabs(R[i][j]) + eps;
      }
    }
  }
  const Vector3& a = A.half;
  const Vector3& b = B.half;
  for (int i = 0; i < 3; ++i) {
    float ra = a[i];
    float rb = b[0] * absR[i][0] + b[1] * absR[i][1] + b[2] * absR[i][2];
    if (apart(std::fabs(t[i]), ra + rb, 0, i)) return false;
  }
  for (int j = 0; j < 3; ++j) {
    float ra = a[0] * absR[0][j] + a[1] * absR[1][j] + a[2] * absR[2][j];
    float rb = b[j];
    if (apart(std::fabs(t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j]), ra + rb, 1, j)) return false;
  }
  for (int i = 0; i < 3; ++i) {
    int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      float ra = a[i1] * absR[i2][j] + a[i2] * absR[i1][j];
      float rb = b[j1] * absR[i][j2] + b[j2] * absR[i][j1];
      float dist = std::fabs(t[i2] * R[i1][j] - t[i1] * R[i2][j]);
      if (apart(dist, ra + rb, -1, 0)) return false;
    }
  }
  return true;
}

}  // namespace

WorldShape WorldShape::MakeBox(const Pose& pose, const Vector3& half) {
  WorldShape s;
  s.kind = Box;
  s.center = pose.p;
  s.half = half;
  const Quaternion& q = pose.q;
  s.aligned = q.x == 0.0f && q.y == 0.0f && q.z == 0.0f;
  if (s.aligned) return s;
  // The rotation's matrix columns, straight from the quaternion.
  float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  s.axis[0] = {1 - 2 * (yy + zz), 2 * (xy + wz), 2 * (xz - wy)};
  s.axis[1] = {2 * (xy - wz), 1 - 2 * (xx + zz), 2 * (yz + wx)};
  s.axis[2] = {2 * (xz + wy), 2 * (yz - wx), 1 - 2 * (xx + yy)};
  return s;
}

WorldShape WorldShape::MakeSphere(const Vector3& center, float radius) {
  WorldShape s;
  s.kind = Sphere;
  s.center = center;
  s.radius = radius;
  return s;
}

WorldShape WorldShape::MakeCapsule(const Vector3& a, const Vector3& b, float radius) {
  WorldShape s;
  s.kind = Capsule;
  s.center = (a + b) * 0.5f;
  s.a = a;
  s.b = b;
  s.radius = radius;
  return s;
}

Aabb AabbOf(const WorldShape& s) {
  switch (s.kind) {
    case WorldShape::Box: {
      Vector3 e;
      for (int k = 0; k < 3; ++k)
        e[k] = std::fabs(s.axis[0][k]) * s.half.x + std::fabs(s.axis[1][k]) * s.half.y +
               std::fabs(s.axis[2][k]) * s.half.z;
      return {s.center - e, s.center + e};
    }
    case WorldShape::Sphere: {
      Vector3 r{s.radius, s.radius, s.radius};
      return {s.center - r, s.center + r};
    }
    case WorldShape::Capsule: {
      Vector3 r{s.radius, s.radius, s.radius};
      return {Vector3::Min(s.a, s.b) - r, Vector3::Max(s.a, s.b) + r};
    }
  }
  return {};
}

bool Overlap(const WorldShape& s, const WorldShape& t) {
  using K = WorldShape::Kind;
  if (s.kind > t.kind) return Overlap(t, s);
  if (s.kind == K::Box && t.kind == K::Box) return t.aligned && !s.aligned ? BoxBox(t, s) : BoxBox(s, t);
  if (s.kind == K::Box && t.kind == K::Sphere) return SqDistPointBox(s, t.center) <= t.radius * t.radius;
  if (s.kind == K::Box && t.kind == K::Capsule) return SqDistSegmentBox(s, t.a, t.b) <= t.radius * t.radius;
  if (s.kind == K::Sphere && t.kind == K::Sphere) {
    float r = s.radius + t.radius;
    return (s.center - t.center).SqrMagnitude() <= r * r;
  }
  if (s.kind == K::Sphere && t.kind == K::Capsule) {
    float r = s.radius + t.radius;
    return (ClosestPointSegment(s.center, t.a, t.b) - s.center).SqrMagnitude() <= r * r;
  }
  float r = s.radius + t.radius;
  return SqDistSegmentSegment(s.a, s.b, t.a, t.b) <= r * r;
}

bool OverlapKnowingBoxes(const WorldShape& s, const WorldShape& t, Parting* parting) {
  if (parting) *parting = Parting{};
  if (s.kind == WorldShape::Box && t.kind == WorldShape::Box) {
    if (s.aligned && t.aligned) return true;  // two world-aligned boxes are their own boxes
    return t.aligned ? BoxBox(t, s, true, parting, true) : BoxBox(s, t, s.aligned, parting, false);
  }
  return Overlap(s, t);
}

Motion MotionBetween(const WorldShape& from, const WorldShape& to, float lever) {
  Motion m;
  auto along = [&m](const Vector3& d, float reach) {
    for (int k = 0; k < 3; ++k) m.axis[k] += std::fabs(d[k]) * reach;
    m.any += d.Magnitude() * reach;
  };
  if (from.kind != to.kind) return Motion::Unbounded();
  switch (to.kind) {
    case WorldShape::Box: {
      if (!(from.half == to.half)) return Motion::Unbounded();
      // A corner moves by the centre's move plus each axis's change times its half extent.
      Vector3 dc = to.center - from.center;
      along(dc, 1.0f);
      for (int j = 0; j < 3; ++j) {
        Vector3 du = to.axis[j] - from.axis[j];
        along(du, to.half[j]);
        // How far apart a box stays along this axis, |d.u| less the other box's reach along
        // it, changes by no more than the move along the axis plus the axis's turn times the
        // lever (distance of centres plus the other box's half diagonal).
        m.local[j] = std::fabs(Vector3::Dot(dc, to.axis[j])) + du.Magnitude() * lever;
      }
      break;
    }
    case WorldShape::Sphere:
      if (from.radius != to.radius) return Motion::Unbounded();
      along(to.center - from.center, 1.0f);
      m.local[0] = m.local[1] = m.local[2] = m.any;
      break;
    case WorldShape::Capsule: {
      if (from.radius != to.radius) return Motion::Unbounded();
      // Every point of the segment is a blend of its ends, so it moves no more than they do.
      Vector3 da = to.a - from.a, db = to.b - from.b;
      for (int k = 0; k < 3; ++k) m.axis[k] = std::max(std::fabs(da[k]), std::fabs(db[k]));
      m.any = std::max(da.Magnitude(), db.Magnitude());
      m.local[0] = m.local[1] = m.local[2] = m.any;
      break;
    }
  }
  if (!(m.any < 1e30f) || !(m.local[0] + m.local[1] + m.local[2] < 1e30f)) return Motion::Unbounded();  // NaN too
  return m;
}

Vector3 ClosestPointOn(const WorldShape& s, const Vector3& p) {
  switch (s.kind) {
    case WorldShape::Box: {
      Vector3 d = p - s.center, out = s.center;
      for (int i = 0; i < 3; ++i) out += s.axis[i] * Clamp(Vector3::Dot(d, s.axis[i]), -s.half[i], s.half[i]);
      return out;
    }
    case WorldShape::Sphere:
    case WorldShape::Capsule: {
      Vector3 c = s.kind == WorldShape::Sphere ? s.center : ClosestPointSegment(p, s.a, s.b);
      Vector3 d = p - c;
      float m = d.Magnitude();
      if (m <= s.radius) return p;
      return c + d * (s.radius / m);
    }
  }
  return p;
}

}  // namespace furrow::physics_detail
