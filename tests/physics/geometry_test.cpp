// The exact overlap tests the trigger grid relies on (boxes of field tiles against bodies).
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/physics/geometry.h"

using namespace furrow;
using namespace furrow::physics_detail;

namespace {

// Plain separating-axis reference: every face axis and every edge cross product.
bool ReferenceBoxBox(const WorldShape& a, const WorldShape& b) {
  // Up to 15 candidate axes are gathered: three face normals from each box and nine edge crosses.
  // For two convex boxes these are enough, so if none of them parts the pair, the boxes overlap.
  std::vector<Vector3> axes;
  for (int i = 0; i < 3; ++i) {
    axes.push_back(a.axis[i]);
    axes.push_back(b.axis[i]);
    for (int j = 0; j < 3; ++j) {
      Vector3 c = Vector3::Cross(a.axis[i], b.axis[j]);
      // Nearly parallel edges give a cross product close to zero, which has no usable direction;
      // the face axes already cover that case. Normalizing keeps the distances below in world
      // units, so the tolerance means the same on every axis.
      if (c.SqrMagnitude() > 1e-8f) axes.push_back(c.Normalized());
    }
  }
  Vector3 d = b.center - a.center;
  for (const Vector3& l : axes) {
    float ra = 0, rb = 0;
    for (int i = 0; i < 3; ++i) {
      // Each half extent adds its projected length, so ra and rb are half the widths of the boxes'
      // shadows on l.
      ra += a.half[i] * std::fabs(Vector3::Dot(a.axis[i], l));
      rb += b.half[i] * std::fabs(Vector3::Dot(b.axis[i], l));
    }
    // One axis with a gap settles it. The slack makes exact contact count as overlap despite
    // rounding: faces at distance 1.0 with 0.5 + 0.5 still touch.
    if (std::fabs(Vector3::Dot(d, l)) > ra + rb + 1e-5f) return false;
  }
  return true;
}

// Angles are in degrees, and `half` holds half extents, not full sizes.
WorldShape Box(const Vector3& c, const Vector3& euler, const Vector3& half) {
  return WorldShape::MakeBox({c, Quaternion::Euler(euler)}, half);
}

// Expected results are worked out by hand. A unit box turned 45 degrees reaches 0.707 along x, so
// at 1.15 it meets its neighbour (0.5 + 0.707 = 1.207). At (1, 0, 1) the centres lie 1.414 apart
// on the diagonal, where the shadows cover only 0.707 + 0.5, so the shapes are apart although
// their bounds overlap.
TEST(Geometry, BoxPairs) {
  struct Case {
    const char* name;
    WorldShape a, b;
    bool overlap;
  } cases[] = {
      {"apart along x", Box({0, 0, 0}, {0, 0, 0}, {0.5f, 0.5f, 0.5f}), Box({1.1f, 0, 0}, {0, 0, 0}, {0.5f, 0.5f, 0.5f}), false},
      {"touching faces", Box({0, 0, 0}, {0, 0, 0}, {0.5f, 0.5f, 0.5f}), Box({1.0f, 0, 0}, {0, 0, 0}, {0.5f, 0.5f, 0.5f}), true},
      {"turned corner reaching in", Box({0, 0, 0}, {0, 0, 0}, {0.5f, 0.5f, 0.5f}), Box({1.15f, 0, 0}, {0, 45, 0}, {0.5f, 0.5f, 0.5f}), true},
      {"turned, boxes overlap but not the shapes", Box({0, 0, 0}, {0, 0, 0}, {0.5f, 0.5f, 0.5f}),
       Box({1.0f, 0, 1.0f}, {0, 45, 0}, {0.5f, 0.5f, 0.5f}), false},
      {"tilted body just above a tile", Box({0, 0.15f, 0}, {0, 0, 0}, {0.48f, 0.15f, 0.48f}),
       Box({1.2f, 0.85f, 0}, {0, 0, -3}, {1.0f, 0.5f, 2.0f}), false},
      {"tilted body dipping into a tile", Box({0, 0.15f, 0}, {0, 0, 0}, {0.48f, 0.15f, 0.48f}),
       Box({1.2f, 0.75f, 0}, {0, 20, 8}, {1.0f, 0.5f, 2.0f}), true},
      {"edges crossed, parted by an edge axis", Box({0, 0, 0}, {45, 0, 0}, {2.0f, 0.1f, 0.1f}),
       Box({0, 0.3f, 0.0f}, {0, 90, 45}, {2.0f, 0.1f, 0.1f}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReferenceBoxBox(c.a, c.b), c.overlap) << "the reference agrees with the table";
    EXPECT_EQ(Overlap(c.a, c.b), c.overlap);
    EXPECT_EQ(Overlap(c.b, c.a), c.overlap);
    // Matched by name, so renaming that table entry would silently drop this check. The body's
    // lowest corner is at about y 0.298, under the tile's top at 0.30, but near x 2.17, far past
    // the tile's edge at 0.48.
    if (std::string(c.name).find("tilted body just above") != std::string::npos) {
      EXPECT_TRUE(AabbOf(c.a).Overlaps(AabbOf(c.b))) << "a case the boxes alone would get wrong";
    }
    // OverlapKnowingBoxes is asked only about pairs whose bounds already overlap; its answer for
    // other pairs is not tested.
    if (AabbOf(c.a).Overlaps(AabbOf(c.b))) {
      EXPECT_EQ(OverlapKnowingBoxes(c.a, c.b), c.overlap);
      EXPECT_EQ(OverlapKnowingBoxes(c.b, c.a), c.overlap);
    }
  }
}

// The shortcuts for boxes along the world's axes agree with the plain test everywhere.
TEST(Geometry, BoxShortcutsAgreeWithThePlainTest) {
  // The fixed seed repeats the same sequence, so a reported case number can be found again.
  std::mt19937 rng(12345);
  std::uniform_real_distribution<float> pos(-2.0f, 2.0f), ang(-180.0f, 180.0f), size(0.05f, 1.5f);
  int overlaps = 0;
  for (int i = 0; i < 20000; ++i) {
    // Even cases leave `a` unrotated like a field tile, odd ones turn it freely.
    bool tileLike = i % 2 == 0;
    WorldShape a = Box({pos(rng), pos(rng), pos(rng)}, tileLike ? Vector3{} : Vector3{ang(rng), ang(rng), ang(rng)},
                       {size(rng), size(rng), size(rng)});
    // The second box may face any way but leans at most 18 degrees about x and z, like a body
    // moving over tiles.
    WorldShape b = Box({pos(rng), pos(rng), pos(rng)}, {ang(rng) * 0.1f, ang(rng), ang(rng) * 0.1f},
                       {size(rng), size(rng), size(rng)});
    bool ref = ReferenceBoxBox(a, b);
    overlaps += ref ? 1 : 0;
    ASSERT_EQ(Overlap(a, b), ref) << "case " << i;
    if (AabbOf(a).Overlaps(AabbOf(b))) {
      ASSERT_EQ(OverlapKnowingBoxes(b, a), ref) << "case " << i;
    }
  }
  // Both outcomes must be well represented, or a test that gave one constant answer could nearly
  // pass.
  EXPECT_GT(overlaps, 2000);
  EXPECT_LT(overlaps, 18000);
}

TEST(Geometry, RoundShapes) {
  // The tile's top is at y 0.2 and its sides at 1. A sphere of radius 0.5 centred at 0.7 just
  // touches; off the corner by 0.3 on each axis it is 0.52 away and misses.
  WorldShape tile = Box({0, 0, 0}, {0, 0, 0}, {1, 0.2f, 1});
  struct Case {
    const char* name;
    WorldShape shape;
    bool overlap;
  } cases[] = {
      {"sphere resting on the top", WorldShape::MakeSphere({0, 0.7f, 0}, 0.5f), true},
      {"sphere just above", WorldShape::MakeSphere({0, 0.71f, 0}, 0.5f), false},
      {"sphere off the corner", WorldShape::MakeSphere({1.3f, 0.5f, 1.3f}, 0.5f), false},
      {"sphere on the corner", WorldShape::MakeSphere({1.2f, 0.4f, 1.2f}, 0.5f), true},
      {"lying capsule above", WorldShape::MakeCapsule({-3, 0.5f, 0}, {3, 0.5f, 0}, 0.25f), false},
      {"lying capsule touching", WorldShape::MakeCapsule({-3, 0.45f, 0}, {3, 0.45f, 0}, 0.25f), true},
      {"slanted capsule whose end dips in", WorldShape::MakeCapsule({0.9f, 0.3f, 0.9f}, {3, 3, 3}, 0.15f), true},
      {"slanted capsule passing by", WorldShape::MakeCapsule({1.5f, 0.0f, -2}, {1.5f, 0.0f, 2}, 0.4f), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Overlap(tile, c.shape), c.overlap);
    EXPECT_EQ(Overlap(c.shape, tile), c.overlap);
  }
  // The capsules' axes cross at right angles, nearest at y 1, z 0: 0.9 is within the radii's sum
  // of 1.0, 1.1 is not.
  EXPECT_TRUE(Overlap(WorldShape::MakeCapsule({0, 0, 0}, {0, 2, 0}, 0.5f), WorldShape::MakeCapsule({0.9f, 1, -1}, {0.9f, 1, 1}, 0.5f)));
  EXPECT_FALSE(Overlap(WorldShape::MakeCapsule({0, 0, 0}, {0, 2, 0}, 0.5f), WorldShape::MakeCapsule({1.1f, 1, -1}, {1.1f, 1, 1}, 0.5f)));
  EXPECT_TRUE(Overlap(WorldShape::MakeSphere({0, 3, 0}, 1.0f), WorldShape::MakeCapsule({0, 0, 0}, {0, 2, 0}, 0.1f)));
}

TEST(Geometry, ClosestPoints) {
  WorldShape box = Box({0, 0, 0}, {0, 90, 0}, {2, 1, 1});  // turned: 1 along x, 2 along z
  // The point is beyond both sides, so the answer is the corner; ignoring the turn would swap the
  // 1 and the 2.
  Vector3 p = ClosestPointOn(box, {5, 0, 5});
  EXPECT_NEAR(p.x, 1, 1e-5f);
  EXPECT_NEAR(p.z, 2, 1e-5f);
  // The result lies on the surface, one radius out from the axis point (0, 1, 0), not on the axis
  // itself.
  Vector3 q = ClosestPointOn(WorldShape::MakeCapsule({0, 0, 0}, {0, 2, 0}, 0.5f), {3, 1, 0});
  EXPECT_NEAR(q.x, 0.5f, 1e-5f);
  EXPECT_NEAR(q.y, 1.0f, 1e-5f);
}

}  // namespace
