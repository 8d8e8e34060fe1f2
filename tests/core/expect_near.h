// Vectors compared a component at a time within a tolerance.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/math.h"

namespace furrow::test {

inline void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

}  // namespace furrow::test
