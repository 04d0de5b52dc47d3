#include "models/source_waveforms.h"

#include <cmath>
#include <numbers>

#include "core/guarded_math.h"

namespace qv {

double PulseWaveValue(double t, double v0, double v1, double p1, double p2, double p3, double p4, double period) {
  if (period == 0.0) return v0;
  double tt = t - period * std::floor((p1 < 0.0 ? t - p1 : t) / period);
  if (tt <= p1 || t <= 0.0) return v0;
  if (tt <= p2) return v0 + (tt - p1) * (v1 - v0) / (p2 - p1);
  if (tt <= p3) return v1;
  if (tt <= p4) return v1 + (v0 - v1) * (tt - p3) / (p4 - p3);
  return v0;
}

namespace {

// 2 pi times the fractional part of frequency x time: the whole cycles are dropped before
// the multiplication, so the angle never loses its fraction to the size of the time.
double CycleAngle(double frequency, double time) {
  double cycles = frequency * time;
  return 2.0 * std::numbers::pi * (cycles - std::floor(cycles));
}

}  // namespace

double SineValue(double t, int form, double offset, double frequency, double amplitude, double tau, double repeat,
                 double delay, double phase, double index, double modulation) {
  if (delay > t) return offset;
  double envelope = 1.0;
  if (tau != 0.0 && repeat != 0.0)
    envelope = SafeExp(-((t - delay) - repeat * std::floor(t / repeat)) / tau);
  double start = form == 5 ? index * std::sin(CycleAngle(modulation, t - delay)) : phase;
  return offset + amplitude * envelope * std::sin(start + CycleAngle(frequency, t - delay));
}

double ExpWaveValue(double t, double v1, double v2, double td1, double tau1, double td2, double tau2) {
  if (t <= td1) return v1;
  auto rising = [&](double x) { return tau1 <= 0.0 ? v2 : v1 + (v2 - v1) * (1.0 - std::exp(-(x - td1) / tau1)); };
  if (t <= td2) return rising(t);
  return rising(t) + (tau2 <= 0.0 ? v1 - v2 : (v1 - v2) * (1.0 - std::exp(-(t - td2) / tau2)));
}

double GaussianWaveValue(double t, double amplitude, double centre, double fwhm, double period, double dc) {
  // Width scale 1 / (2 sqrt(ln 2)) = 0.60056...: half the amplitude at FWHM/2 from the
  // centre. (The rounded 0.600528 once used here missed the half point by 1.5e-4.)
  static const double kWidthScale = 0.5 / std::sqrt(std::numbers::ln2);
  double c = period > 0.0 ? std::fmod(t, period) : t;
  double x = (c - centre) / (fwhm * kWidthScale);
  return amplitude * std::exp(-x * x) + dc;
}

}  // namespace qv
