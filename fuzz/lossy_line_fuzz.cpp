// The lossy line's convolution coefficients over a fuzzed history. The first five bytes
// choose the line (delay, alpha, beta equal to alpha or not, the RC constants), each
// later byte one step of the accepted history (a zero byte repeats a time). Every history
// time's h2 and h3 pair must equal the separate response functions to the bit, and with
// times that only grow every coefficient of both line kinds must be finite. A breach
// aborts (a finding).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "models/lossy_line_math.h"

namespace {

// 10^(low + (high - low) b / 255).
double Scaled(std::uint8_t b, double low, double high) { return std::pow(10.0, low + (high - low) * b / 255.0); }

bool Same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool Finite(const qv::LineCoefficients& c, int n) {
  if (!std::isfinite(c.h1First) || !std::isfinite(c.h2First) || !std::isfinite(c.h3First)) return false;
  for (int i = 1; i <= n; ++i)
    if (!std::isfinite(c.h1[i]) || !std::isfinite(c.h2[i]) || !std::isfinite(c.h3[i])) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 7) return 0;
  const double T = Scaled(data[0], -12.0, -5.0);
  const double alpha = Scaled(data[1], 3.0, 11.0);
  const double beta = data[2] % 4 == 0 ? Scaled(data[2], 3.0, 11.0) : alpha;
  const double c = Scaled(data[3], -13.0, -8.0), k = Scaled(data[4], -12.0, -5.0);
  const double stepScale = Scaled(data[5], -13.0, -7.0);
  std::vector<double> times{0.0};
  for (std::size_t i = 6; i + 1 < size && times.size() < 2000; ++i) times.push_back(times.back() + stepScale * data[i] / 255.0);
  const double t = times.back() + stepScale * (1 + data[size - 1]) / 256.0;
  const int n = static_cast<int>(times.size()) - 1;
  // e^(-beta T) as the responses form it: exponents below -350 are taken as -350.
  const double decayAtDelay = std::exp(std::max(-beta * T, -350.0));
  for (double x : times) {
    double h2, h3;
    qv::RlcH2AndH3(t - x, T, alpha, beta, decayAtDelay, h2, h3);
    if (!Same(h2, qv::RlcH2(t - x, T, alpha, beta)) || !Same(h3, qv::RlcH3dashIntegral(t - x, T, beta))) std::abort();
  }
  bool growing = true;
  for (int i = 1; i <= n; ++i) growing = growing && times[i] > times[i - 1];
  std::vector<double> h1(times.size() + 2), h2(times.size() + 2), h3(times.size() + 2);
  qv::LineCoefficients out{0, 0, 0, h1.data(), h2.data(), h3.data(), static_cast<std::int32_t>(h1.size()) - 1, 0};
  if (qv::RlcCoefficients(out, T, alpha, beta, t, times.data(), n) != 0) std::abort();
  if (growing && !Finite(out, n)) std::abort();
  if (qv::RcCoefficients(out, c, k, t, times.data(), n) != 0) std::abort();
  if (growing && !Finite(out, n)) std::abort();
  return 0;
}
