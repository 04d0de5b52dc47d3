#pragma once
// The elliptic (Cauer) low-pass prototype: equiripple passband up to 1 rad/s, zeros in the
// stopband from the steepness s (stopband edge over passband edge) on. The zeros come
// from Jacobi elliptic function values; the poles from a characteristic polynomial that
// Bairstow's method splits into quadratic factors.
#include <vector>

#include "core/message_id.h"

namespace qv {

inline constexpr MessageId kMsgFilterOrderTooHigh = 13647;  // "%EThe order for this filter is too high."

// Writes poleRe, poleIm and zeroSq of slots 1..n/2 and, for odd n, the real pole of slot
// n/2 + 1. 0, or 15055 after message 13647.
MessageId EllipticPrototype(double steepness, double rippleDb, int n);

// The order of an elliptic low-pass with ripple R, attenuation A and band edges f1 < f2.
int EllipticOrder(double rippleDb, double f1, double attenuationDb, double f2);

// The complete elliptic integral of the first kind K(k), by the descending Landen sequence.
double EllipticIntegralK(double k);

// Coefficients c_0..c_N of prod (x + r_j); c_N = 1.
std::vector<double> PolynomialFromRoots(const std::vector<double>& roots);

// Bairstow's factorisation of a polynomial given leading coefficient first (T_0..T_N):
// the quadratic factors y^2 + r y + s in the order found and, for odd N, the real root.
struct BairstowResult {
  std::vector<double> r, s;
  double realRoot = 0;
};
MessageId BairstowFactors(std::vector<double> t, BairstowResult& result);

}  // namespace qv
