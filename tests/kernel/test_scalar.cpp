/*
 * Checks the scalar helpers: how the min, max and sign functions treat NaN and signed zero, and
 * the trigonometric helpers' results, how they reduce angles and how they set or clear the shared
 * error code that MathErr reads.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "uminmax.h"
#include "utrigo.h"
#include "utypes.h"

using namespace suite;

// The result depends on argument order: with a NaN on either side, the second argument comes back.
TEST(MinMax, NaNOrder) {
  const double nan = std::nan("");
  EXPECT_EQ(FMax(nan, 1), 1);
  EXPECT_TRUE(std::isnan(FMax(1, nan)));
  EXPECT_EQ(FMin(nan, 1), 1);
  EXPECT_TRUE(std::isnan(FMin(1, nan)));
  EXPECT_EQ(Sgn(-0.0), 1);
  EXPECT_EQ(Sgn(nan), -1);
  EXPECT_EQ(Sgn0(0.0), 0);
  EXPECT_EQ(Sgn0(nan), -1);
  EXPECT_EQ(DSgn(2, -0.0), 2);
  EXPECT_EQ(DSgn(-2, -1), -2);
  EXPECT_EQ(DSgn(-2, 1), 2);
  EXPECT_EQ(DSgn(-2, nan), 2);
  EXPECT_EQ(IMin(3, -1), -1);
}

TEST(Trigo, Values) {
  EXPECT_EQ(Pythag(3, 4), 5);
  EXPECT_EQ(Pythag(0, 0), 0);
  EXPECT_EQ(Pythag(-3, 0), 3);
  EXPECT_NEAR(Pythag(1e200, 1e200) / 1e200, std::sqrt(2.0), 1e-15);
  // A stale code is set first, so reading 0 afterwards shows that Pythag clears it.
  SetErrCode(-4);
  Pythag(1, 1);
  EXPECT_EQ(MathErr(), 0);
  EXPECT_NEAR(FixAngle(7), 7 - 2 * M_PI, 1e-15);
  EXPECT_NEAR(FixAngle(-4), -4 + 2 * M_PI, 1e-15);
  EXPECT_EQ(FixAngle(M_PI / 2), M_PI / 2);
  EXPECT_EQ(ArcSin(1.0000001), 0);
  EXPECT_EQ(MathErr(), FDomain);
  EXPECT_EQ(ArcCos(-1), M_PI);
  EXPECT_EQ(MathErr(), 0);
  EXPECT_NEAR(ArcTan2(-1, -1), -3 * M_PI / 4, 1e-15);
  EXPECT_NEAR(ArcTan2(0, -1), M_PI, 1e-15);
  EXPECT_EQ(ArcTan2(-0.0, 0), 0);
  EXPECT_NEAR(Tan(M_PI / 4), 1, 1e-15);
}

TEST(Trigo, FixAngleEndsOnHugeAndInfiniteAngles) {
  // An angle this large must still come back inside (−π, π], while infinity and NaN give NaN.
  const double r = FixAngle(1e300);
  EXPECT_GT(r, -M_PI);
  EXPECT_LE(r, M_PI);
  EXPECT_TRUE(std::isnan(FixAngle(INFINITY)));
  EXPECT_TRUE(std::isnan(FixAngle(NAN)));
  EXPECT_LE(FixAngle(M_PI), M_PI);
}
