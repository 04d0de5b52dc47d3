// The RLC line's responses as sums of exponentials against their closed forms (Bessel
// functions of the C++ standard library), and the straight-piece recursion against a
// direct integral.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "models/lossy_line_math.h"
#include "models/lossy_line_modes.h"

namespace qv {
namespace {

double ScaledBessel(double order, double x, double decay) {
  return x == 0.0 ? (order == 0.0 ? std::exp(-decay) : 0.0) : std::exp(std::log(std::cyl_bessel_i(order, x)) - decay);
}

// Lines from nearly lossless to very lossy (beta T from 0.01 to 20) over horizons from a
// few delays to ten thousand: h1 (per Y0), h2 and the integral of h3 at ages up to the
// horizon agree with the closed forms within 1e-7 of each response's scale.
TEST(LossyLineModes, SumsOfExponentialsFollowTheResponses) {
  struct Case {
    double T, beta, horizon;
  } cases[] = {{5e-9, 2e6, 1e-6}, {100e-9, 2e7, 10e-6}, {100e-9, 2e7, 100e-6}, {0.5e-9, 1e7, 0.5e-6},
               {1e-9, 2e10, 1e-6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "T " << c.T << " beta " << c.beta << " horizon " << c.horizon);
    RlcModes m;
    ASSERT_TRUE(BuildRlcModes(m, c.T, c.beta, c.horizon, 1e-9));
    EXPECT_LE(m.errorEstimate, 1e-9);
    EXPECT_LE(m.sigma.size(), 600u);
    const double b = c.beta, T = c.T;
    for (double s = 0.0; s <= c.horizon; s = s == 0.0 ? 1e-3 / b : s * 1.3) {
      if (b * (T + s) > 600.0) break;  // beyond what the standard library's I0 holds in a double
      const double h1 = -b * (ScaledBessel(0, b * s, b * s) - ScaledBessel(1, b * s, b * s));
      EXPECT_NEAR(ModeSum(m.w1, m.sigma, s), h1, 1e-7 * b) << s;
      const double t = T + s, y = b * std::sqrt(t * t - T * T);
      const double h2 = y == 0.0 ? b * b * T * std::exp(-b * t) / 2.0 : b * b * T * ScaledBessel(1, y, b * t) / y;
      EXPECT_NEAR(ModeSum(m.w2, m.sigma, s), h2, 1e-7 * b * std::max(1.0, b * T)) << s;
      // The integral of h3 from its start: sum of w (1 - e^(-sigma s)) / sigma.
      double h3 = 0.0;
      for (std::size_t j = 0; j < m.sigma.size(); ++j) h3 += m.w3[j] * -std::expm1(-m.sigma[j] * s) / m.sigma[j];
      EXPECT_NEAR(h3, ScaledBessel(0, y, b * t) - std::exp(-b * T), 1e-7) << s;
      // The twice-integrated h1 is the line's own closed form G1.
      double g1 = 0.0;
      for (std::size_t j = 0; j < m.sigma.size(); ++j)
        g1 += m.w1[j] * (s / m.sigma[j] + std::expm1(-m.sigma[j] * s) / (m.sigma[j] * m.sigma[j]));
      EXPECT_NEAR(g1, RlcH1dashTwiceIntegral(s, b), 1e-6 * (s + 1.0 / b)) << s;
    }
  }
}

// Constants no rule serves are refused quickly, so the line keeps its whole history:
// losses acting in far less than a trillionth of the run, and values that are not numbers.
TEST(LossyLineModes, ExtremeLinesKeepTheirHistory) {
  RlcModes m;
  EXPECT_FALSE(BuildRlcModes(m, 1e-9, 1e20, 1.0, 1e-9));
  EXPECT_FALSE(BuildRlcModes(m, 1e-9, 0.0, 1.0, 1e-9));
  EXPECT_FALSE(BuildRlcModes(m, 1e300, 1e10, 1e-6, 1e-9));
  EXPECT_FALSE(BuildRlcModes(m, std::nan(""), 1e7, 1e-6, 1e-9));
  EXPECT_FALSE(BuildRlcModes(m, 1e-9, 1e7, std::numeric_limits<double>::infinity(), 1e-9));
  EXPECT_TRUE(BuildRlcModes(m, 1e-9, 1e-300, 1e-6, 1e-9));  // all but lossless: one panel
  EXPECT_LE(m.sigma.size(), 48u);
}

// A mode carried over straight pieces equals the integral of e^(-sigma (t - u)) (x(u) - x0)
// summed directly, for wide and very narrow pieces (the series branch).
TEST(LossyLineModes, StraightPiecesCarryTheConvolution) {
  const std::vector<double> sigma{1e-3, 0.7, 5.0, 2e4};
  const double times[] = {0.0, 1e-9, 0.4, 1.0, 1.0 + 1e-7, 2.5};
  const double x[] = {0.3, 0.3, 1.0, -0.5, -0.4, 2.0};
  const double x0 = 0.3;
  std::vector<double> state(sigma.size(), 0.0);
  PieceFactors f;
  for (int i = 1; i < 6; ++i) {
    ComputePieceFactors(sigma, times[i] - times[i - 1], f);
    AdvanceModes(state.data(), f, x[i - 1], x[i], x0);
  }
  for (std::size_t j = 0; j < sigma.size(); ++j) {
    double direct = 0.0;
    for (int i = 1; i < 6; ++i) {
      const int n = std::max(20000, static_cast<int>(50.0 * sigma[j] * (times[i] - times[i - 1])));
      const double w = (times[i] - times[i - 1]) / n;
      for (int k = 0; k < n; ++k) {
        const double u = times[i - 1] + (k + 0.5) * w;
        const double xu = x[i - 1] + (x[i] - x[i - 1]) * (u - times[i - 1]) / (times[i] - times[i - 1]);
        direct += w * std::exp(-sigma[j] * (2.5 - u)) * (xu - x0);
      }
    }
    EXPECT_NEAR(state[j], direct, 1e-8 * std::max(1.0, std::fabs(direct))) << sigma[j];
  }
}

}  // namespace
}  // namespace qv
