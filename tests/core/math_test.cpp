/*
 * Checks rotations, scalar and vector helpers and matrices against results that can be worked out
 * by hand, with no engine running. Rotations are judged by where they send the axes, by the angles
 * read back or by the angle between two of them, not by quaternion components, because q and -q
 * are the same rotation. The tables add their input to the failure message, so a failing row can
 * be told apart.
 */
#include <gtest/gtest.h>

#include "engine/core/math.h"
#include "expect_near.h"

using namespace furrow;

using furrow::test::ExpectNear;

// Euler angles turn about Z, then X, then Y; forward, right and up follow from that.
TEST(Rotation, EulerTable) {
  // Forward and up together pin down a rotation. For {90, 90, 0} the pitch sends up to +Z and the
  // yaw carries it on to +X; yaw before pitch would leave it at +Z.
  struct Case {
    Vector3 euler;
    Vector3 forward;
    Vector3 up;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {{0, 90, 0}, {1, 0, 0}, {0, 1, 0}},     // yaw right: forward turns to +X
      {{0, -90, 0}, {-1, 0, 0}, {0, 1, 0}},
      {{90, 0, 0}, {0, -1, 0}, {0, 0, 1}},    // pitch down: forward points at the ground
      {{0, 0, 90}, {0, 0, 1}, {-1, 0, 0}},    // roll: up leans to -X
      {{90, 90, 0}, {0, -1, 0}, {1, 0, 0}},   // Y applies last, about the fixed axis
      {{0, 90, 90}, {1, 0, 0}, {0, 0, 1}},    // roll then yaw
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.euler.x << "," << c.euler.y << "," << c.euler.z);
    Quaternion q = Quaternion::Euler(c.euler);
    ExpectNear(q * Vector3::forward(), c.forward);
    ExpectNear(q * Vector3::up(), c.up);
  }
}

TEST(Rotation, EulerReadsBackInZeroTo360) {
  struct Case {
    Vector3 in, out;
  } cases[] = {
      {{10, 20, 30}, {10, 20, 30}},
      {{-10, -20, -30}, {350, 340, 330}},
      {{0, 370, 0}, {0, 10, 0}},
      {{45, 180, 0}, {45, 180, 0}},
      {{0, 0, 0}, {0, 0, 0}},
      {{89, 45, 10}, {89, 45, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in.x << "," << c.in.y << "," << c.in.z);
    Vector3 e = Quaternion::Euler(c.in).EulerAngles();
    ExpectNear(e, c.out, 2e-3f);
    for (int i = 0; i < 3; ++i) {
      // The tolerance above would accept -0.001 for 0, so the half-open range is checked on its
      // own.
      EXPECT_GE(e[i], 0.0f);
      EXPECT_LT(e[i], 360.0f);
    }
  }
  // Straight down is a gimbal pole: the rotation still round-trips.
  Quaternion pole = Quaternion::Euler(90, 30, 0);
  // At 90 degrees of pitch, yaw and roll turn about the same line, so many triples name one
  // rotation. Compare the rotations, not the angles.
  Quaternion back = Quaternion::Euler(pole.EulerAngles());
  EXPECT_LT(Quaternion::Angle(pole, back), 0.05f);
}

TEST(Rotation, LookRotationAndFromTo) {
  Quaternion q = Quaternion::LookRotation({1, 0, 1});
  ExpectNear(q * Vector3::forward(), Vector3{1, 0, 1}.Normalized());
  EXPECT_NEAR(q.EulerAngles().y, 45.0f, 1e-3f);
  // Opposite vectors have a zero cross product and so no unique turning axis; only the place where
  // forward lands is checked.
  Quaternion f = Quaternion::FromToRotation({0, 0, 1}, {0, 0, -1});
  ExpectNear(f * Vector3::forward(), {0, 0, -1});
  EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), Quaternion::Euler(0, 270, 0)), 90.0f, 1e-3f);
}

TEST(Maths, RoundingHalvesToEven) {
  // Plain half-up rounding would give 3 for 2.5 and 1 for 0.5. The -0.5 row accepts either zero,
  // since -0.0f == 0.0f.
  struct Case {
    float in, out;
  } cases[] = {{2.5f, 2}, {3.5f, 4}, {-2.5f, -2}, {0.5f, 0}, {1.5f, 2}, {2.4f, 2}, {2.6f, 3}, {-0.5f, -0}};
  for (const Case& c : cases) EXPECT_EQ(Mathf::Round(c.in), c.out) << c.in;
  EXPECT_EQ(Mathf::RoundToInt(7.5f), 8);
}

TEST(Maths, AngleAndInterpolationHelpers) {
  EXPECT_FLOAT_EQ(Mathf::Sign(0.0f), 1.0f);
  EXPECT_FLOAT_EQ(Mathf::Sign(-0.1f), -1.0f);
  EXPECT_FLOAT_EQ(Mathf::Lerp(0, 10, 1.5f), 10);
  EXPECT_FLOAT_EQ(Mathf::Lerp(0, 10, -1), 0);
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(0, 10, 20), 1);
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(0, 10, -5), 0);
  // Equal ends leave a zero-length range, which would divide 0 by 0; the answer must be 0.
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(3, 3, 3), 0);
  EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, 1, 5), 1);
  EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, -1, 0.25f), -0.25f);
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350, 10), 20);
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(10, 350), -20);
  EXPECT_FLOAT_EQ(Mathf::LerpAngle(350, 10, 0.5f), 360);  // shorter arc through 0
  EXPECT_FLOAT_EQ(Mathf::Repeat(-30, 360), 330);
  EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
  EXPECT_FALSE(Mathf::Approximately(1.0f, 1.001f));
  // A purely relative tolerance would fail next to zero, so this needs an absolute part.
  EXPECT_TRUE(Mathf::Approximately(0.0f, 1e-7f));
  EXPECT_FLOAT_EQ(Vector3::Angle({1, 0, 0}, {-1, 0, 0}), 180);
  EXPECT_FLOAT_EQ(Vector3::Angle({1, 0, 0}, {0, 0, 0}), 0);
  EXPECT_NEAR(Vector3::SignedAngle({0, 0, 1}, {1, 0, 0}, {0, 1, 0}), 90, 1e-4);
  EXPECT_NEAR(Vector3::SignedAngle({0, 0, 1}, {-1, 0, 0}, {0, 1, 0}), -90, 1e-4);
  ExpectNear(Vector3::MoveTowards({0, 0, 0}, {10, 0, 0}, 3), {3, 0, 0});
  ExpectNear(Vector3::MoveTowards({0, 0, 0}, {1, 0, 0}, 3), {1, 0, 0});
}

TEST(Maths, MatrixInverseAndProjection) {
  Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30), {2, 3, 4});
  Vector3 p{0.5f, -1, 2};
  ExpectNear(m.Inverse().MultiplyPoint3x4(m.MultiplyPoint3x4(p)), p);
  // The perspective maps a point straight ahead to the centre of the screen.
  Matrix4x4 proj = Matrix4x4::Perspective(60, 16.0f / 9.0f, 0.3f, 1000);
  // Depth 10 lies between the near plane 0.3 and the far plane 1000, so z must end strictly inside
  // -1 to 1.
  Vector3 c = proj.MultiplyPoint({0, 0, 10});
  EXPECT_NEAR(c.x, 0, 1e-6);
  EXPECT_NEAR(c.y, 0, 1e-6);
  EXPECT_GT(c.z, -1);
  EXPECT_LT(c.z, 1);
}
