#pragma once
// Assertions on points and rectangles, shared by the tests of geometry,
// shapes and placed parts.

#include <gtest/gtest.h>

#include "host/geometry/Geometry.h"

namespace tests {

inline void ExpectNear(const host::TPoint2D& P, double AX, double AY, double ATol = 1e-9) {
  EXPECT_NEAR(P.X, AX, ATol);
  EXPECT_NEAR(P.Y, AY, ATol);
}

inline void ExpectRect(const host::TRect2D& R, double AMinX, double AMinY, double AMaxX, double AMaxY,
                       double ATol = 1e-9) {
  ASSERT_FALSE(R.Empty);
  ExpectNear(R.Min, AMinX, AMinY, ATol);
  ExpectNear(R.Max, AMaxX, AMaxY, ATol);
}

}  // namespace tests
