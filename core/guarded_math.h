#pragma once
// Guarded real arithmetic. Device models and plots evaluate exponentials, logarithms and
// powers far outside the range where the library functions are safe; these versions
// clamp their arguments or substitute fixed tiny and huge values so that every finite
// argument gives a finite result. The constants are part of the behaviour: models, plots
// and saved results depend on them.
#include <cmath>
#include <cstdint>

namespace qv {

inline constexpr double kLogFloor = 1e-50;          // smallest argument of a logarithm
inline constexpr double kDivideByZeroValue = 1e50;  // result of a reciprocal of zero
inline constexpr double kExponentLimit = 350;       // natural exponents clamp to +-350
inline constexpr double kPowerBaseMin = 1e-100;     // base limits for exponents >= 2
inline constexpr double kPowerBaseMax = 1e100;

// e^x with x clamped to -350..350; inline because device models call it in their
// innermost loops.
inline double SafeExp(double x) {
  if (x > kExponentLimit) x = kExponentLimit;
  else if (x < -kExponentLimit) x = -kExponentLimit;
  return std::exp(x);
}

double SafePow10(double x);                  // 10^x, exponent x ln 10 clamped to +-350
double SafePow(double base, double exponent);
double SafeLog10(double x);                  // x below 1e-50 taken as 1e-50
double SafeLog(int natural, double x);       // ln x when natural is set, else log10 x
double DecadeOf(double x);                   // 10^floor(log10(|x| * 1.000001))
double SafeReciprocal(double x);             // 1/x; 0 gives 1e50
double SafeAtan2(double y, double x);        // 0 when both are 0
std::int64_t RoundToNearest(double x);       // halves away from zero, saturating

// Clears the floating-point status flags and restores the default control state, so a
// run that left the unit in an error state does not affect the next one.
void ResetFloatingPoint();

}  // namespace qv

