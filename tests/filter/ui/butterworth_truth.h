#pragma once
// The n-th order Butterworth low-pass at fc in closed form, from its poles on the unit
// circle: magnitude, unwrapped phase, group delay and step response. The truth the
// designer's response windows are checked against.
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace qv::test {

inline std::vector<std::complex<double>> ButterworthPoles(int n) {
  std::vector<std::complex<double>> poles;
  for (int k = 1; k <= n; ++k) poles.push_back(std::polar(1.0, std::numbers::pi * (2 * k + n - 1) / (2 * n)));
  return poles;
}

inline double ButterworthDb(int n, double f, double fc) { return -10 * std::log10(1 + std::pow(f / fc, 2 * n)); }

// H(j f/fc) = 1 / prod (j f/fc - p_k).
inline std::complex<double> ButterworthAt(int n, double f, double fc) {
  std::complex<double> h = 1;
  for (const auto& p : ButterworthPoles(n)) h /= std::complex<double>(0, f / fc) - p;
  return h;
}

// The phase in degrees as the sum of the poles' angles (continuous in f, no wrapping).
inline double ButterworthPhaseDeg(int n, double f, double fc) {
  double phase = 0;
  for (const auto& p : ButterworthPoles(n)) phase -= std::atan2(f / fc - p.imag(), -p.real());
  return phase * 180 / std::numbers::pi;
}

// Group delay -d phase / d omega in seconds: sum of the poles' Lorentzians.
inline double ButterworthDelay(int n, double f, double fc) {
  const double w = f / fc, wc = 2 * std::numbers::pi * fc;
  double delay = 0;
  for (const auto& p : ButterworthPoles(n)) {
    const double a = -p.real(), b = w - p.imag();
    delay += a / (a * a + b * b);
  }
  return delay / wc;
}

// Step response: 1 + sum_k e^(p_k wc t) / (p_k prod_{j != k} (p_k - p_j)).
inline double ButterworthStep(int n, double t, double fc) {
  const auto poles = ButterworthPoles(n);
  const double wc = 2 * std::numbers::pi * fc;
  std::complex<double> y = 1;
  for (std::size_t k = 0; k < poles.size(); ++k) {
    std::complex<double> d = poles[k];
    for (std::size_t j = 0; j < poles.size(); ++j)
      if (j != k) d *= poles[k] - poles[j];
    y += std::exp(poles[k] * wc * t) / d;
  }
  return y.real();
}

}  // namespace qv::test
