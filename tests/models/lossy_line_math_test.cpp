// The lossy line's special functions against the C++ standard library, its integrals of
// straight pieces against direct sums, and its interpolation and straight-line tests.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "models/laplace_sources.h"
#include "models/lossy_line_math.h"

namespace qv {
namespace {

// The rational and polynomial approximations hold to their published accuracy: erfc
// within 1.5e-7 absolute, I1 within about 2e-7 relative.
TEST(LossyLineMath, SpecialFunctionsAgreeWithTheStandardLibrary) {
  for (double x = -3.0; x <= 6.0; x += 0.125)
    EXPECT_NEAR(ComplementaryErrorFunction(x), std::erfc(x), 1.5e-7) << x;
  for (double x = 0.0; x <= 40.0; x += 0.25) {
    EXPECT_NEAR(BesselI1(x), std::cyl_bessel_i(1.0, x), 2e-7 * std::max(1.0, std::cyl_bessel_i(1.0, x))) << x;
    if (x > 0.0) {
      EXPECT_NEAR(BesselI1OverX(x), std::cyl_bessel_i(1.0, x) / x, 2e-7 * std::max(0.5, std::cyl_bessel_i(1.0, x) / x))
          << x;
    }
  }
  EXPECT_DOUBLE_EQ(BesselI1OverX(0.0), 0.5);
  EXPECT_NEAR(BesselI1(-2.0), -BesselI1(2.0), 1e-15);
}

// The integrals of a straight line once, twice and three times, against midpoint sums.
TEST(LossyLineMath, IntegralsOfAStraightLineAgreeWithSums) {
  const double y1 = 2.0, y2 = -1.0, t1 = 0.5, t2 = 3.0;
  auto line = [&](double x) { return y1 + (y2 - y1) * (x - t1) / (t2 - t1); };
  const double low = 1.0, high = 2.5, inner1 = 0.25, inner2 = 0.75;
  const int n = 600;
  auto integral = [&](auto f, double a, double b) {
    double sum = 0.0;
    for (int i = 0; i < n; ++i) sum += f(a + (i + 0.5) * (b - a) / n);
    return sum * (b - a) / n;
  };
  auto once = [&](double x) { return integral(line, inner2, x); };
  auto twice = [&](double x) { return integral(once, inner1, x); };
  EXPECT_NEAR(IntegrateLinear(low, high, y1, y2, t1, t2), integral(line, low, high), 1e-9);
  EXPECT_NEAR(IntegrateLinearTwice(low, high, inner2, y1, y2, t1, t2), integral(once, low, high), 1e-6);
  EXPECT_NEAR(IntegrateLinearThrice(low, high, inner1, inner2, y1, y2, t1, t2), integral(twice, low, high), 1e-4);
  EXPECT_EQ(IntegrateLinear(low, high, y1, y2, 1.0, 1.0), 0.0);
}

TEST(LossyLineMath, InterpolationAndStraightLineTests) {
  double c1, c2, c3;
  ASSERT_EQ(QuadraticInterpolationCoefficients(&c1, &c2, &c3, 2.0, 1.0, 2.0, 4.0), 0);
  EXPECT_EQ(c1, 0.0);
  EXPECT_EQ(c2, 1.0);
  EXPECT_EQ(c3, 0.0);
  ASSERT_EQ(QuadraticInterpolationCoefficients(&c1, &c2, &c3, 3.0, 1.0, 2.0, 4.0), 0);
  // A parabola is reproduced exactly.
  auto p = [](double t) { return 1.0 + 2.0 * t - 0.5 * t * t; };
  EXPECT_NEAR(c1 * p(1.0) + c2 * p(2.0) + c3 * p(4.0), p(3.0), 1e-12);
  EXPECT_NE(QuadraticInterpolationCoefficients(&c1, &c2, &c3, 3.0, 1.0, 1.0, 4.0), 0);
  EXPECT_NE(LinearInterpolationCoefficients(&c1, &c2, 3.0, 1.0, 1.0), 0);
  EXPECT_EQ(StraightLineCheck(0, 1, 1, 2, 2, 3, 1e-9, 1e-12), 1);
  EXPECT_EQ(StraightLineCheck(0, 1, 1, 2, 2, 3, 0.0, 0.0), 0);
  EXPECT_EQ(StraightLineCheck(0, 1, 1, 5, 2, 3, 1e-3, 1e-12), 0);
}

// The RLC responses: h2 is 0 before the delay and positive from it on; the integral of
// h3 is 0 up to the delay.
TEST(LossyLineMath, RlcResponsesStartAtTheDelay) {
  const double T = 5e-9, a = 2e7;
  EXPECT_EQ(RlcH2(4e-9, T, a, a), 0.0);
  EXPECT_GT(RlcH2(T, T, a, a), 0.0);
  EXPECT_GT(RlcH2(2 * T, T, a, a), 0.0);
  EXPECT_EQ(RlcH3dashIntegral(T, T, a), 0.0);
  EXPECT_NE(RlcH3dashIntegral(2 * T, T, a), 0.0);
}

// The convolution coefficients take h2 and the integral of h3 together at every history
// point: the pair equals the two response functions to the bit, from the delay (Bessel
// argument 0) past the argument 3.75 where the approximations change, to far past it,
// and for a line whose alpha and beta differ.
TEST(LossyLineMath, RlcResponsePairEqualsTheSeparateResponses) {
  const double T = 1e-7;
  for (const auto& [alpha, beta] : {std::pair{2e7, 2e7}, std::pair{3e5, 3e5}, std::pair{2e7, 1e7}}) {
    const double decayAtDelay = std::exp(-beta * T);
    for (double t : {0.5 * T, T, T * (1 + 1e-12), 1.01 * T, 1.5 * T, 2.1 * T, 3 * T, 10 * T, 1e3 * T, 1e5 * T}) {
      double h2 = -1.0, h3 = -1.0;
      RlcH2AndH3(t, T, alpha, beta, decayAtDelay, h2, h3);
      EXPECT_EQ(h2, RlcH2(t, T, alpha, beta)) << t;
      EXPECT_EQ(h3, RlcH3dashIntegral(t, T, beta)) << t;
    }
  }
}

// The twice-integrated h1 response, x (e^(-bx) (I0(bx) + I1(bx)) - 1), against the
// standard library's Bessel functions on both sides of the approximations' seam.
TEST(LossyLineMath, RlcTwiceIntegratedResponseAgreesWithTheStandardLibrary) {
  const double beta = 2e7;
  for (double y : {0.01, 0.5, 2.0, 3.75, 3.8, 10.0, 100.0, 600.0}) {
    const double x = y / beta;
    const double expected = x * (std::exp(-y) * (std::cyl_bessel_i(0.0, y) + std::cyl_bessel_i(1.0, y)) - 1.0);
    EXPECT_NEAR(RlcH1dashTwiceIntegral(x, beta), expected, 1e-6 * x) << y;
  }
  EXPECT_EQ(RlcH1dashTwiceIntegral(0.0, beta), 0.0);
  EXPECT_EQ(RlcH1dashTwiceIntegral(3e-9, 0.0), 3e-9);
}

// The impulse responses of Laplace sources have 2^(log10(1/RELTOL) + 6) points, rounded up
// to a power of two, at least 4096 and at most 2^20.
TEST(LossyLineMath, ConvolutionPointsFollowTheRelativeTolerance) {
  EXPECT_EQ(ConvolutionPoints(1e-3), 4096);
  EXPECT_EQ(ConvolutionPoints(1e-9), 32768);
  EXPECT_EQ(ConvolutionPoints(1e-30), 1 << 20);
}

}  // namespace
}  // namespace qv
