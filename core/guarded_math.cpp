#include "core/guarded_math.h"

#include <cfenv>
#include <cmath>
#include <cstdint>

namespace qv {

double SafePow10(double x) { return SafeExp(x * 2.302585092994046); }

double SafePow(double base, double exponent) {
  if (base == 0 && exponent == 0) return 1;
  if (base == 0 && exponent < 0) return kDivideByZeroValue;
  if (exponent >= 2) {
    if (base > kPowerBaseMax) base = kPowerBaseMax;
    else if (base > 0 && base < kPowerBaseMin) base = kPowerBaseMin;
    else if (base < -kPowerBaseMax) base = -kPowerBaseMax;
    else if (base < 0 && base > -kPowerBaseMin) base = -kPowerBaseMin;
  }
  // A negative base with a non-integral exponent is a domain error that the library
  // records in the floating-point flags; the expression engine reports it later.
  return std::pow(base, exponent);
}

double SafeLog10(double x) { return std::log10(x < kLogFloor ? kLogFloor : x); }

double SafeLog(int natural, double x) {
  if (x < kLogFloor) x = kLogFloor;
  return natural ? std::log(x) : std::log10(x);
}

double DecadeOf(double x) {
  double decade = std::floor(SafeLog10(std::fabs(x) * 1.000001));
  return SafePow(10, decade);
}

double SafeReciprocal(double x) {
  double sign = x < 0 ? -1 : 1;
  if (x == 0) return kDivideByZeroValue;
  if (std::fabs(x) < kLogFloor) return sign * kDivideByZeroValue;
  if (std::fabs(x) > kDivideByZeroValue) return sign * kLogFloor;
  return 1 / x;
}

double SafeAtan2(double y, double x) {
  if (y == 0 && x == 0) return 0;
  return std::atan2(y, x);
}

std::int64_t RoundToNearest(double x) {
  // Saturate outside the 64-bit range (2^63), where the conversion would be undefined.
  constexpr double kLimit = 9223372036854775808.0;
  if (std::isnan(x)) return 0;
  double rounded = x >= 0 ? std::trunc(x + 0.5) : std::trunc(x - 0.5);
  if (rounded >= kLimit) return INT64_MAX;
  if (rounded < -kLimit) return INT64_MIN;
  return static_cast<std::int64_t>(rounded);
}

void ResetFloatingPoint() {
  std::fesetenv(FE_DFL_ENV);
  std::feclearexcept(FE_ALL_EXCEPT);
}

}  // namespace qv
