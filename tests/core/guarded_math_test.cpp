/*
 * Checks the guarded versions of exp, pow, log, atan2 and reciprocal from two sides: inside their
 * limits they must agree with the standard library, and beyond them they must give fixed finite
 * substitutes. The tests share no data. The one state they touch is the thread's floating-point
 * exception flags, which one test clears before and after use.
 */
#include "core/guarded_math.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>

namespace qv {
namespace {

TEST(GuardedMath, ExponentialsClampTheirExponent) {
  EXPECT_EQ(SafeExp(1000), SafeExp(350));
  EXPECT_EQ(SafeExp(-1000), SafeExp(-350));
  EXPECT_GT(SafeExp(-1000), 0.0);
  EXPECT_NEAR(SafeExp(-350) / 1e-152, 1.0, 0.1);
  EXPECT_NEAR(SafeExp(350) / 1.0e152, 1.0, 0.1);
  // 200 * ln 10 is about 460.5, beyond the exponent limit of 350, so the result is exp(350), about
  // 1e152, and not 1e200.
  EXPECT_DOUBLE_EQ(SafePow10(200), std::exp(350.0));
  EXPECT_DOUBLE_EQ(SafePow10(-200), std::exp(-350.0));
  EXPECT_TRUE(std::isfinite(SafeExp(std::numeric_limits<double>::max())));
}

TEST(GuardedMath, MatchesTheLibraryInsideTheClamps) {
  for (double x = -340; x <= 340; x += 0.37) {
    EXPECT_DOUBLE_EQ(SafeExp(x), std::exp(x)) << x;
  }
  // 150 * ln 10 is about 345.4, so this range stays just inside the exponent limit of 350.
  for (double x = -150; x <= 150; x += 0.173) {
    EXPECT_NEAR(SafePow10(x) / std::pow(10.0, x), 1.0, 1e-12) << x;
  }
  for (double x = 1e-49; x < 1e50; x *= 3.7) {
    EXPECT_DOUBLE_EQ(SafeLog10(x), std::log10(x)) << x;
    EXPECT_DOUBLE_EQ(SafeLog(1, x), std::log(x)) << x;
    EXPECT_DOUBLE_EQ(SafeLog(0, x), std::log10(x)) << x;
    EXPECT_DOUBLE_EQ(SafeReciprocal(x), 1 / x) << x;
    EXPECT_DOUBLE_EQ(SafeReciprocal(-x), -1 / x) << x;
  }
  for (double base = 0.05; base < 40; base *= 1.9) {
    for (double exponent = -4; exponent <= 4; exponent += 0.25) {
      EXPECT_DOUBLE_EQ(SafePow(base, exponent), std::pow(base, exponent));
      EXPECT_DOUBLE_EQ(SafePow(-base, 3), std::pow(-base, 3.0));
    }
  }
  for (double y = -3; y <= 3; y += 0.5) {
    for (double x = -3; x <= 3; x += 0.5) {
      // The origin is left out because SafeAtan2 has its own answer there. Steps of 0.5 are exact
      // in binary, so the loops do reach 0.
      if (x != 0 || y != 0) {
        EXPECT_DOUBLE_EQ(SafeAtan2(y, x), std::atan2(y, x));
      }
    }
  }
}

TEST(GuardedMath, LogarithmsFloorTheirArgument) {
  EXPECT_DOUBLE_EQ(SafeLog10(0), -50);
  EXPECT_DOUBLE_EQ(SafeLog10(-5), -50);
  EXPECT_DOUBLE_EQ(SafeLog10(1e-60), -50);
  // The floor is 1e-50 whatever the base: a first argument of 1 gives the natural logarithm, about
  // -115.13, and 0 gives -50.
  EXPECT_DOUBLE_EQ(SafeLog(1, 0), -50 * std::log(10.0));
  EXPECT_DOUBLE_EQ(SafeLog(0, 0), -50);
}

struct PowCase {
  double base, exponent, result;
};

// With whole exponents, extreme bases act as if held to 1e-100..1e100: 1e200 squared gives
// (1e100)^2 = 1e200, and the sign survives an odd power. The fractional exponent 1.5 uses the base
// 1e-200 as it is.
TEST(GuardedMath, PowerGuards) {
  const PowCase cases[] = {
      {0, 0, 1},           {0, -1, 1e50},        {0, -2.5, 1e50},    {0, 3, 0},
      {1e-200, 3, 1e-300}, {1e200, 2, 1e200},    {-1e200, 3, -1e300}, {-1e-200, 3, -1e-300},
      {2, 10, 1024},       {1e-200, 1.5, std::pow(1e-200, 1.5)},
  };
  for (const PowCase& c : cases) {
    EXPECT_DOUBLE_EQ(SafePow(c.base, c.exponent), c.result) << c.base << "^" << c.exponent;
  }
}

TEST(GuardedMath, NegativeBaseWithFractionalExponentRaisesTheInvalidFlag) {
  // Exception flags stay set until cleared, so one left by earlier arithmetic would satisfy the
  // FE_INVALID check below.
  std::feclearexcept(FE_ALL_EXCEPT);
  EXPECT_TRUE(std::isnan(SafePow(-2, 0.5)));
  EXPECT_TRUE(std::fetestexcept(FE_INVALID));
  ResetFloatingPoint();
  EXPECT_FALSE(std::fetestexcept(FE_ALL_EXCEPT));
}

TEST(GuardedMath, ReciprocalSubstitutes) {
  EXPECT_EQ(SafeReciprocal(0), 1e50);
  EXPECT_EQ(SafeReciprocal(-1e-60), -1e50);
  EXPECT_EQ(SafeReciprocal(1e-60), 1e50);
  EXPECT_EQ(SafeReciprocal(1e60), 1e-50);
  EXPECT_EQ(SafeReciprocal(-1e60), -1e-50);
  EXPECT_EQ(SafeReciprocal(4), 0.25);
}

TEST(GuardedMath, DecadeOf) {
  // The sign is ignored, 0 falls to the 1e-50 floor, and a value a hair under a power of ten, 1 -
  // 1e-7, counts as having reached it.
  const std::pair<double, double> cases[] = {{0, 1e-50},   {1 - 1e-7, 1}, {0.5, 0.1},
                                             {250, 100},   {-3, 1},       {1, 1},
                                             {999.9, 100}, {1e-60, 1e-50}, {12345, 1e4}};
  for (const auto& [x, decade] : cases) EXPECT_DOUBLE_EQ(DecadeOf(x), decade) << x;
}

TEST(GuardedMath, Atan2AndRounding) {
  EXPECT_EQ(SafeAtan2(0, 0), 0);
  // std::atan2(0, -0.0) would be pi, so the guard must treat both zeros alike.
  EXPECT_EQ(SafeAtan2(0, -0.0), 0);
  // Halves round away from zero, and values too large for 64 bits stop at the nearest limit.
  const std::pair<double, std::int64_t> rounds[] = {
      {2.5, 3}, {-2.5, -3}, {-2.4, -2}, {2.4, 2}, {0, 0}, {1e30, INT64_MAX}, {-1e30, INT64_MIN}};
  for (const auto& [x, r] : rounds) EXPECT_EQ(RoundToNearest(x), r) << x;
}

}  // namespace
}  // namespace qv
