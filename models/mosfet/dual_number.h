#pragma once
// A value with its partial derivatives by the three terminal voltages of a MOSFET channel
// (vgs, vds, vbs in the channel's own direction). The level-2 and level-3 drain-current
// laws are written once over it: the conductances gm, gds and gmbs come out as the exact
// derivatives of the current the law computes, on every path and with every factor
// (saturation voltage, mobility, channel length) taken into account.
#include <cmath>
#include <cstring>

namespace qv {

struct Dual {
  double v = 0.0;
  double dg = 0.0, dd = 0.0, db = 0.0;  // d/dvgs, d/dvds, d/dvbs

  constexpr Dual() = default;
  constexpr Dual(double value) : v(value) {}  // NOLINT: a constant has no derivatives
  constexpr Dual(double value, double g, double d, double b) : v(value), dg(g), dd(d), db(b) {}

  // A value whose derivatives are `slope` times those of x (the chain rule).
  static Dual Chain(double value, double slope, const Dual& x);
};

// The arithmetic works on the four numbers as one vector (two SSE registers): every lane
// computes exactly what the scalar formula of that lane computes, in the same order, so
// the results are the same to the last bit; the value lane of a product or quotient is
// written separately where the vector formula would add a second term to it.
namespace dual_detail {
using Pair = double __attribute__((vector_size(16)));
struct Lanes {
  Pair lo, hi;  // {v, dg} and {dd, db}
};
inline Lanes Load(const Dual& a) { return {Pair{a.v, a.dg}, Pair{a.dd, a.db}}; }
inline Dual Store(const Lanes& r) { return {r.lo[0], r.lo[1], r.hi[0], r.hi[1]}; }
inline Dual Store(const Lanes& r, double value) { return {value, r.lo[1], r.hi[0], r.hi[1]}; }
inline Lanes operator+(const Lanes& a, const Lanes& b) { return {a.lo + b.lo, a.hi + b.hi}; }
inline Lanes operator-(const Lanes& a, const Lanes& b) { return {a.lo - b.lo, a.hi - b.hi}; }
inline Lanes operator-(const Lanes& a) { return {-a.lo, -a.hi}; }
inline Lanes operator*(const Lanes& a, double b) { return {a.lo * b, a.hi * b}; }
inline Lanes operator*(double a, const Lanes& b) { return {a * b.lo, a * b.hi}; }
}  // namespace dual_detail

inline Dual Dual::Chain(double value, double slope, const Dual& x) {
  return dual_detail::Store(slope * dual_detail::Load(x), value);
}

inline Dual operator-(const Dual& a) { return dual_detail::Store(-dual_detail::Load(a)); }
inline Dual operator+(const Dual& a, const Dual& b) { return dual_detail::Store(dual_detail::Load(a) + dual_detail::Load(b)); }
inline Dual operator-(const Dual& a, const Dual& b) { return dual_detail::Store(dual_detail::Load(a) - dual_detail::Load(b)); }
inline Dual operator*(const Dual& a, const Dual& b) {
  using namespace dual_detail;
  return Store(Load(a) * b.v + a.v * Load(b), a.v * b.v);
}
// One division for the value and its three derivatives.
inline Dual operator/(const Dual& a, const Dual& b) {
  using namespace dual_detail;
  const double inverse = 1.0 / b.v;
  const double q = a.v * inverse;
  return Store((Load(a) - q * Load(b)) * inverse, q);
}
inline Dual operator+(const Dual& a, double b) { return {a.v + b, a.dg, a.dd, a.db}; }
inline Dual operator+(double a, const Dual& b) { return b + a; }
inline Dual operator-(const Dual& a, double b) { return {a.v - b, a.dg, a.dd, a.db}; }
inline Dual operator-(double a, const Dual& b) {
  using namespace dual_detail;
  return Store(-Load(b), a - b.v);
}
inline Dual operator*(const Dual& a, double b) { return dual_detail::Store(dual_detail::Load(a) * b); }
inline Dual operator*(double a, const Dual& b) { return b * a; }
inline Dual operator/(const Dual& a, double b) { return a * (1.0 / b); }
inline Dual operator/(double a, const Dual& b) {
  using namespace dual_detail;
  const double inverse = 1.0 / b.v;
  const double q = a * inverse;
  return Store(-q * Load(b) * inverse, q);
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
