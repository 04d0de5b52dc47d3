#pragma once
// A value with its partial derivatives by the three terminal voltages of a MOSFET channel
// (vgs, vds, vbs in the channel's own direction). The level-2 and level-3 drain-current
// laws are written once over it: the conductances gm, gds and gmbs come out as the exact
// derivatives of the current the law computes, on every path and with every factor
// (saturation voltage, mobility, channel length) taken into account.
#include <cmath>

namespace qv {

struct Dual {
  double v = 0.0;
  double dg = 0.0, dd = 0.0, db = 0.0;  // d/dvgs, d/dvds, d/dvbs

  constexpr Dual() = default;
  constexpr Dual(double value) : v(value) {}  // NOLINT: a constant has no derivatives
  constexpr Dual(double value, double g, double d, double b) : v(value), dg(g), dd(d), db(b) {}

  // A value whose derivatives are `slope` times those of x (the chain rule).
  static constexpr Dual Chain(double value, double slope, const Dual& x) {
    return {value, slope * x.dg, slope * x.dd, slope * x.db};
  }
};

constexpr Dual operator-(const Dual& a) { return {-a.v, -a.dg, -a.dd, -a.db}; }
constexpr Dual operator+(const Dual& a, const Dual& b) { return {a.v + b.v, a.dg + b.dg, a.dd + b.dd, a.db + b.db}; }
constexpr Dual operator-(const Dual& a, const Dual& b) { return {a.v - b.v, a.dg - b.dg, a.dd - b.dd, a.db - b.db}; }
constexpr Dual operator*(const Dual& a, const Dual& b) {
  return {a.v * b.v, a.dg * b.v + a.v * b.dg, a.dd * b.v + a.v * b.dd, a.db * b.v + a.v * b.db};
}
// One division for the value and its three derivatives.
constexpr Dual operator/(const Dual& a, const Dual& b) {
  const double inverse = 1.0 / b.v;
  const double q = a.v * inverse;
  return {q, (a.dg - q * b.dg) * inverse, (a.dd - q * b.dd) * inverse, (a.db - q * b.db) * inverse};
}
constexpr Dual operator+(const Dual& a, double b) { return {a.v + b, a.dg, a.dd, a.db}; }
constexpr Dual operator+(double a, const Dual& b) { return b + a; }
constexpr Dual operator-(const Dual& a, double b) { return {a.v - b, a.dg, a.dd, a.db}; }
constexpr Dual operator-(double a, const Dual& b) { return {a - b.v, -b.dg, -b.dd, -b.db}; }
constexpr Dual operator*(const Dual& a, double b) { return {a.v * b, a.dg * b, a.dd * b, a.db * b}; }
constexpr Dual operator*(double a, const Dual& b) { return b * a; }
constexpr Dual operator/(const Dual& a, double b) { return a * (1.0 / b); }
constexpr Dual operator/(double a, const Dual& b) {
  const double inverse = 1.0 / b.v;
  const double q = a * inverse;
  return {q, -q * b.dg * inverse, -q * b.dd * inverse, -q * b.db * inverse};
}

inline Dual sqrt(const Dual& x) {
  const double r = std::sqrt(x.v);
  return Dual::Chain(r, 0.5 / r, x);
}
inline Dual exp(const Dual& x) {
  const double e = std::exp(x.v);
  return Dual::Chain(e, e, x);
}
inline Dual log(const Dual& x) { return Dual::Chain(std::log(x.v), 1.0 / x.v, x); }
inline Dual cos(const Dual& x) { return Dual::Chain(std::cos(x.v), -std::sin(x.v), x); }
inline Dual atan(const Dual& x) { return Dual::Chain(std::atan(x.v), 1.0 / (1.0 + x.v * x.v), x); }
inline Dual fabs(const Dual& x) { return x.v < 0.0 ? -x : x; }
// x^p for a constant exponent (x above 0).
inline Dual pow(const Dual& x, double p) {
  const double r = std::pow(x.v, p);
  return Dual::Chain(r, p * r / x.v, x);
}

}  // namespace qv
