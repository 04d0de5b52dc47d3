/*
 * Moves junction parameters between temperatures and derives the related current, voltage and
 * capacitance figures. The functions share no state; two write their results into the caller's
 * value array. AdjustJunctionForTemperature overwrites its own inputs, so a repeated call on the
 * same slots scales them again.
 */
#include "models/junction_temperature.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/guarded_math.h"

namespace qv {

namespace {

constexpr double kBoltzmannOverCharge = 8.617086918058125e-5;
constexpr double kReferenceKelvin = 300.15;
constexpr double kKelvinOffset = 273.15;

double BandGap(double kelvin) { return 1.16 - 7.02e-4 * kelvin * kelvin / (kelvin + 1108.0); }

// Vanishes at 300.15 K: the logarithm is zero and the band gap there is 1.1150877, so pbo equals
// pb when tnom is 300.15.
double PotentialFactor(double kelvin) {
  return -3.0 * kBoltzmannOverCharge * kelvin * std::log(kelvin / kReferenceKelvin) + BandGap(kelvin) -
         1.1150877 * kelvin / kReferenceKelvin;
}

}  // namespace

JunctionTemperature AdjustJunctionForTemperature(double* values, int capIndex, int potentialIndex, double m,
                                                 double deviceTemperature, double tMeasured) {
  JunctionTemperature out;
  const double tnom = tMeasured + kKelvinOffset;
  const double t = deviceTemperature + kKelvinOffset;
  out.dT = deviceTemperature - tMeasured;
  out.dT2 = out.dT * out.dT;
  const double pb = values[potentialIndex];
  const double pbo = (pb - PotentialFactor(tnom)) / (tnom / kReferenceKelvin);
  // Divides out the scaling at tnom, leaving the 300.15 K capacitance that the last step scales up
  // to t.
  values[capIndex] /= 1.0 + m * (4e-4 * (tnom - kReferenceKelvin) - (pb - pbo) / pbo);
  double pbNew = PotentialFactor(t) + t / kReferenceKelvin * pbo;
  if (pbNew < 0.0) pbNew = 0.001;
  values[potentialIndex] = pbNew;
  values[capIndex] *= 1.0 + m * (4e-4 * (t - kReferenceKelvin) - (pbNew - pbo) / pbo);
  out.vt = kBoltzmannOverCharge * t;
  out.ratio = t / tnom;
  out.logRatio = std::log(out.ratio);
  return out;
}

double SaturationCurrentFactor(double ratio, double n, double vt, double eg, double xti) {
  // Equal temperatures give exactly 1, without dividing by vt.
  if (ratio == 1.0) return 1.0;
  const double nn = std::max(n, 0.01);
  const double exponent = std::clamp(xti / nn, -500.0, 500.0);
  const double factor = SafeExp((ratio - 1.0) * eg / (nn * vt)) * std::pow(ratio, exponent);
  return std::clamp(factor, 1e-50, 1e50);
}

double CriticalVoltage(double vt, double is) {
  // The negated test also catches NaN.
  if (!(is > 0)) is = 1e-6;
  const double x = vt / (is * std::numbers::sqrt2);
  // With vt 0.02585 and is 1e-14, x is about 1.83e12 and the result about 0.73.
  return x > 1 ? vt * std::log(x) : 0.1;
}

void JunctionCapCoefficients(double fc, double pb, double m, double* values, const int positions[4]) {
  const double pbFloor = std::max(pb, 1e-50);
  const double oneMinusM = m == 1.0 ? 1e-50 : 1.0 - m;
  const double xfc = std::pow(1.0 - fc, -m - 1.0);
  const double f2 = xfc * (1.0 - fc * (m + 1.0));
  const double f3 = xfc * m / pbFloor;
  const double limit = fc * pbFloor;
  // Subtracting the linear and quadratic terms at the limit makes the charge continuous there: fc
  // 0.5, pb 1, m 0.5 give 0.5858 - 0.1768 - 0.3536, about 0.055.
  const double f4 = pbFloor * (1.0 - std::pow(1.0 - fc, 1.0 - m)) / oneMinusM - limit * limit * f3 / 2.0 - limit * f2;
  values[positions[0]] = limit;
  values[positions[1]] = f2;
  values[positions[2]] = f3;
  values[positions[3]] = f4;
}

}  // namespace qv
