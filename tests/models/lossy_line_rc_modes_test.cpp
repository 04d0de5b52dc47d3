// The RC line's responses as sums of exponentials against their closed forms, and the
// complex straight-piece recursion against a direct integral.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <vector>

#include "models/lossy_line_rc_modes.h"

namespace qv {
namespace {

double ModeSumOf(const std::vector<double>& w, const std::vector<double>& sigma, double s) {
  double sum = 0.0;
  for (std::size_t j = 0; j < w.size(); ++j) sum += w[j] * std::exp(-sigma[j] * s);
  return sum;
}

// Lines whose diffusion time k = LEN^2 R C is from a millionth of the run to ten times
// it: g1 = sqrt(c / (pi s)) within 1e-8 of itself from the smallest age on, h2 and h3
// within 1e-7 of their peaks at every age (the closed forms: h2 = a e^(-k/4s) /
// (2 sqrt(pi) s^1.5), h3 the derivative of sqrt(c) e^(-k/4s) / sqrt(pi s)).
TEST(LossyLineRcModes, SumsOfExponentialsFollowTheResponses) {
  struct Case {
    double c, k, horizon;
  } cases[] = {{1e-14, 1e-8, 40e-6}, {1e-14, 1e-8, 400e-6}, {1e-12, 1e-11, 1e-6}, {1e-10, 1e-4, 1e-5},
               {1e-13, 1e-6, 1e-3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "c " << c.c << " k " << c.k << " horizon " << c.horizon);
    const double smallest = c.horizon * 1e-7;
    RcModes m;
    ASSERT_TRUE(BuildRcModes(m, c.c, c.k, smallest, c.horizon, 1e-9));
    EXPECT_LE(m.errorEstimate, 1e-9);
    EXPECT_LE(m.sigma1.size(), 200u);
    EXPECT_LE(m.sigma.size(), 200u);
    const double a = std::sqrt(c.k), rootPi = std::sqrt(std::numbers::pi);
    auto h2 = [&](double s) { return a * std::exp(-c.k / (4 * s)) / (2 * rootPi * std::pow(s, 1.5)); };
    auto h3 = [&](double s) {
      const double decay = std::sqrt(c.c) / rootPi * std::exp(-c.k / (4 * s));
      return decay * (c.k / (4 * std::pow(s, 2.5)) - 0.5 / std::pow(s, 1.5));
    };
    const double h2Peak = h2(c.k / 6.0), h3Peak = std::fabs(h3(c.k / 2.0)) + std::fabs(h3(c.k / 15.0));
    for (double s = smallest; s <= c.horizon; s *= 1.1) {
      EXPECT_NEAR(ModeSumOf(m.w1, m.sigma1, s), std::sqrt(c.c / (std::numbers::pi * s)),
                  1e-8 * std::sqrt(c.c / (std::numbers::pi * s)))
          << s;
      EXPECT_NEAR(ComplexModeSum(m.w2, m.sigma, s), h2(s), 1e-7 * h2Peak) << s;
      EXPECT_NEAR(ComplexModeSum(m.w3, m.sigma, s), h3(s), 1e-7 * h3Peak) << s;
    }
    EXPECT_NEAR(ComplexModeSum(m.w2, m.sigma, 0.0), 0.0, 1e-7 * h2Peak);
  }
}

// Constants no rule serves are refused, so the line keeps its whole history.
TEST(LossyLineRcModes, UnservableConstantsKeepTheHistory) {
  RcModes m;
  EXPECT_FALSE(BuildRcModes(m, 0.0, 1e-8, 1e-12, 1e-5, 1e-9));
  EXPECT_FALSE(BuildRcModes(m, 1e-14, std::nan(""), 1e-12, 1e-5, 1e-9));
  EXPECT_FALSE(BuildRcModes(m, 1e-14, 1e-8, 1e-5, 1e-5, 1e-9));
  EXPECT_FALSE(BuildRcModes(m, 1e-14, 1e-8, 1e-12, std::numeric_limits<double>::infinity(), 1e-9));
}

// A complex mode carried over straight pieces equals the integral of
// e^(-sigma (t - u)) (x(u) - x0) summed directly, for wide and very narrow pieces.
TEST(LossyLineRcModes, StraightPiecesCarryTheConvolution) {
  using C = std::complex<double>;
  const std::vector<C> sigma{{1e-3, 2e-3}, {0.7, -0.4}, {5.0, 8.0}, {200.0, 300.0}};
  const double times[] = {0.0, 1e-9, 0.4, 1.0, 1.0 + 1e-7, 2.5};
  const double x[] = {0.3, 0.3, 1.0, -0.5, -0.4, 2.0};
  const double x0 = 0.3;
  std::vector<C> state(sigma.size(), 0.0);
  ComplexPieceFactors f;
  for (int i = 1; i < 6; ++i) {
    ComputeComplexPieceFactors(sigma, times[i] - times[i - 1], f);
    AdvanceModes(state.data(), f, x[i - 1], x[i], x0);
  }
  for (std::size_t j = 0; j < sigma.size(); ++j) {
    C direct = 0.0;  // midpoints of a fine grid on each piece
    for (int i = 1; i < 6; ++i) {
      const int steps = 200000;
      const double d = (times[i] - times[i - 1]) / steps;
      for (int q = 0; q < steps; ++q) {
        const double u = times[i - 1] + (q + 0.5) * d;
        const double xu = x[i - 1] + (x[i] - x[i - 1]) * (u - times[i - 1]) / (times[i] - times[i - 1]);
        direct += d * std::exp(-sigma[j] * (2.5 - u)) * (xu - x0);
      }
    }
    EXPECT_NEAR(state[j].real(), direct.real(), 2e-6 * (std::abs(direct) + 1e-6)) << j;
    EXPECT_NEAR(state[j].imag(), direct.imag(), 2e-6 * (std::abs(direct) + 1e-6)) << j;
  }
}

}  // namespace
}  // namespace qv
