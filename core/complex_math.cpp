/*
 * Evaluates complex arithmetic and elementary functions on pairs of doubles. Larger functions are
 * built from a few primitives: trigonometric and hyperbolic ones combine calls of ComplexExp, and
 * inverse ones end in ComplexLogClean, some after ComplexSqrtClean. Reciprocal variants such as
 * ComplexSec and ComplexAsec divide last or first around the plain function. New parts are
 * computed from the old ones before the destination is overwritten, which lets a destination be an
 * operand too.
 */
#include "core/complex_math.h"

#include <cmath>

#include "core/guarded_math.h"

namespace qv {
namespace {

constexpr double kCleanLimit = 1e-10;       // parts of inverse-function results below it are 0
constexpr double kSmithFloor = 1e-20;       // floor of the Smith chart denominators
constexpr double kRealSineLimit = 1e8;      // larger real sine arguments are taken as 1e8
constexpr double kRealHyperbolicLimit = 500;
constexpr double kDegreesPerRadian = 57.29577951308232;

// Strips rounding residue and turns -0.0 into 0.0; NaN fails the comparison and passes through.
double Clean(double v) { return std::fabs(v) < kCleanLimit ? 0.0 : v; }

// The argument of z with a negative zero imaginary part read as zero, so a real value
// never lands on the lower side of the branch cut; 0 for 0.
double Arg(const ComplexNumber& z) {
  // atan2 tells the two zeros apart: for (-4, -0.0) it would give -pi, and the square root would
  // become -2i instead of 2i.
  double im = z.im == 0 ? 0.0 : z.im;
  return SafeAtan2(im, z.re);
}

double SquaredMagnitude(const ComplexNumber& z) { return z.re * z.re + z.im * z.im; }

double FlooredLogMagnitude(const ComplexNumber& z) {
  double m = std::hypot(z.re, z.im);
  return std::log(m < kLogFloor ? kLogFloor : m);
}

// a times the conjugate of b divided by the squared magnitude of b floored at floor.
ComplexNumber FlooredQuotient(const ComplexNumber& a, const ComplexNumber& b, double floor) {
  // The floor keeps the division defined. Below it the quotient shrinks with b, and b = 0 gives 0
  // because both numerators are then 0.
  double d = SquaredMagnitude(b);
  if (d < floor) d = floor;
  return {(a.re * b.re + a.im * b.im) / d, (b.re * a.im - a.re * b.im) / d};
}

ComplexNumber Square(const ComplexNumber& z) {
  ComplexNumber s = z;
  ComplexMultiply(s, z);
  return s;
}

ComplexNumber TimesI(const ComplexNumber& z) { return {-z.im, z.re}; }
ComplexNumber TimesMinusI(const ComplexNumber& z) { return {z.im, -z.re}; }

constexpr ComplexNumber kOne{1, 0};

}  // namespace

void ComplexAdd(ComplexNumber& a, const ComplexNumber& b) {
  a.re += b.re;
  a.im += b.im;
}

void ComplexSubtract(ComplexNumber& a, const ComplexNumber& b) {
  a.re -= b.re;
  a.im -= b.im;
}

void ComplexMultiply(ComplexNumber& a, const ComplexNumber& b) {
  // Two reals skip the cross terms, so the imaginary part is exactly 0 and IsReal holds for later
  // calls.
  if (IsReal(a) && IsReal(b)) {
    a.re *= b.re;
    a.im = 0;
    return;
  }
  // The new real part waits in a local because the imaginary part still needs the old a.re.
  double re = a.re * b.re - a.im * b.im;
  a.im = a.re * b.im + a.im * b.re;
  a.re = re;
}

void ComplexScale(ComplexNumber& a, double r) {
  a.re *= r;
  a.im *= r;
}

void ComplexDivideByReal(ComplexNumber& dst, const ComplexNumber& a, double r) {
  if (IsReal(a)) {
    dst = {a.re / r, 0};
    return;
  }
  double inverse = 1 / r;
  dst = {a.re * inverse, a.im * inverse};
}

void ComplexDivideByRealInPlace(ComplexNumber& a, double r) { ComplexDivideByReal(a, a, r); }

void ComplexDivideInto(ComplexNumber& dst, const ComplexNumber& a, const ComplexNumber& b) {
  if (!IsReal(a) || !IsReal(b)) {
    double d = SquaredMagnitude(b);
    // Only an exact 0 is replaced here, unlike in FlooredQuotient. For b = 0 and a complex a the
    // numerators are 0 too, so the result is 0, whereas a real a gives a.re * kDivideByZeroValue.
    if (d == 0) d = kLogFloor;
    dst = {(a.re * b.re + a.im * b.im) / d, (b.re * a.im - a.re * b.im) / d};
    return;
  }
  dst = {b.re == 0 ? a.re * kDivideByZeroValue : a.re / b.re, 0};
}

void ComplexDivide(ComplexNumber& a, const ComplexNumber& b) { ComplexDivideInto(a, a, b); }

void ComplexRealDivide(ComplexNumber& dst, const ComplexNumber& b, double r) {
  if (!IsReal(b)) {
    double d = SquaredMagnitude(b);
    if (d == 0) d = kLogFloor;
    dst = {r * b.re / d, -r * b.im / d};
    return;
  }
  dst = {b.re == 0 ? kDivideByZeroValue : r / b.re, 0};
}

double ComplexMagnitude(const ComplexNumber& a) {
  return IsReal(a) ? std::fabs(a.re) : std::hypot(a.re, a.im);
}

double ComplexPhaseDegrees(const ComplexNumber& a) { return Arg(a) * kDegreesPerRadian; }

double ComplexMagnitudeDb(const ComplexNumber& a) {
  double m = ComplexMagnitude(a);
  return 20 * std::log10(m < kLogFloor ? kLogFloor : m);
}

void ReflectionToImpedance(ComplexNumber& dst, const ComplexNumber& g) {
  dst = FlooredQuotient({1 + g.re, g.im}, {1 - g.re, -g.im}, kSmithFloor);
}

void ImpedanceToReflection(ComplexNumber& dst, const ComplexNumber& z) {
  dst = FlooredQuotient({z.re - 1, z.im}, {z.re + 1, z.im}, kSmithFloor);
}

void ComplexExp(ComplexNumber& dst, const ComplexNumber& z) {
  // Needs no real branch: sin(0) is 0, so a real z gives a real result.
  double scale = SafeExp(z.re);
  double im = z.im;
  dst = {scale * std::cos(im), scale * std::sin(im)};
}

void ComplexLog(ComplexNumber& z) {
  // A negative real has a complex logarithm: -1 falls to the last branch and gives (0, pi). Zero
  // needs its own branch because ln(0) is minus infinity.
  if (IsReal(z) && z.re > 0) {
    z = {std::log(z.re), 0};
  } else if (z.re == 0 && z.im == 0) {
    z = {-kDivideByZeroValue, 0};
  } else {
    z = {std::log(std::hypot(z.re, z.im)), Arg(z)};
  }
}

void ComplexLogClean(ComplexNumber& z) {
  z = {Clean(FlooredLogMagnitude(z)), Clean(Arg(z))};
}

void ComplexPowReal(ComplexNumber& dst, const ComplexNumber& z, double x) {
  if (IsReal(z)) {
    dst = {SafePow(z.re, x), 0};
    return;
  }
  ComplexExp(dst, {x * FlooredLogMagnitude(z), x * Arg(z)});
}

void ComplexSqrt(ComplexNumber& dst, const ComplexNumber& z) {
  if (IsReal(z) && z.re >= 0) {
    dst = {std::sqrt(z.re), 0};
    return;
  }
  // Halving the logarithm halves the angle, which selects the root with a non-negative real part.
  // -4 becomes e^(ln 2 + i pi/2), which is 2i plus a real residue near 1e-16.
  ComplexExp(dst, {FlooredLogMagnitude(z) / 2, Arg(z) / 2});
}

void ComplexSqrtClean(ComplexNumber& z) {
  // Clean works on the exponent, not on the root, so 0 gives e^(-57.56), about 1e-25, rather than
  // 0.
  ComplexExp(z, {Clean(FlooredLogMagnitude(z) / 2), Clean(Arg(z) / 2)});
}

void ComplexSin(ComplexNumber& z) {
  if (IsReal(z)) {
    z = {std::sin(z.re > kRealSineLimit ? kRealSineLimit : z.re), 0};
    return;
  }
  ComplexNumber plus, minus;
  // For z = i the two exponentials are e^-1 and e^1, their difference is -2.350, and the result is
  // 1.175i, which is i sinh(1).
  ComplexExp(plus, TimesI(z));
  ComplexExp(minus, TimesMinusI(z));
  ComplexSubtract(plus, minus);
  z = {plus.im / 2, -plus.re / 2};  // times -i/2
}

void ComplexCos(ComplexNumber& z) {
  if (IsReal(z)) {
    z = {std::cos(z.re), 0};
    return;
  }
  ComplexNumber plus, minus;
  ComplexExp(plus, TimesI(z));
  ComplexExp(minus, TimesMinusI(z));
  ComplexAdd(plus, minus);
  z = {plus.re / 2, plus.im / 2};
}

void ComplexTan(ComplexNumber& z) {
  if (IsReal(z)) {
    z = {std::tan(z.re), 0};
    return;
  }
  ComplexNumber sine = z, cosine = z;
  ComplexSin(sine);
  ComplexCos(cosine);
  ComplexDivideInto(z, sine, cosine);
}

void ComplexCot(ComplexNumber& z) {
  if (IsReal(z)) {
    z = {SafeReciprocal(std::tan(z.re)), 0};
    return;
  }
  ComplexTan(z);
  ComplexRealDivide(z, z, 1);
}

void ComplexSec(ComplexNumber& z) {
  if (IsReal(z)) {
    z = {SafeReciprocal(std::cos(z.re)), 0};
    return;
  }
  ComplexCos(z);
  ComplexRealDivide(z, z, 1);
}

void ComplexCsc(ComplexNumber& z) {
  if (IsReal(z)) {
    z = {SafeReciprocal(std::sin(z.re)), 0};
    return;
  }
  ComplexSin(z);
  ComplexRealDivide(z, z, 1);
}

namespace {

double ClampHyperbolic(double x) {
  // sinh and cosh overflow a double near 710; at 500 they are about 7e216.
  if (x > kRealHyperbolicLimit) return kRealHyperbolicLimit;
  if (x < -kRealHyperbolicLimit) return -kRealHyperbolicLimit;
  return x;
}

// e^z and e^-z, the two halves of the hyperbolic functions.
void ExpPair(const ComplexNumber& z, ComplexNumber& plus, ComplexNumber& minus) {
  ComplexExp(plus, z);
  ComplexExp(minus, {-z.re, -z.im});
}

}  // namespace

void ComplexSinh(ComplexNumber& z) {
  if (IsReal(z)) {
    z = {std::sinh(ClampHyperbolic(z.re)), 0};
    return;
  }
  ComplexNumber plus, minus;
  ExpPair(z, plus, minus);
  z = {(plus.re - minus.re) / 2, (plus.im - minus.im) / 2};
}

void ComplexCosh(ComplexNumber& z) {
  if (IsReal(z)) {
    z = {std::cosh(ClampHyperbolic(z.re)), 0};
    return;
  }
  ComplexNumber plus, minus;
  ExpPair(z, plus, minus);
  z = {(plus.re + minus.re) / 2, (plus.im + minus.im) / 2};
}

void ComplexTanh(ComplexNumber& z) {
  // cosh(500) is about 7e216 and its square would overflow in FlooredQuotient, so reals take
  // std::tanh, which levels off at -1 and 1.
  if (IsReal(z)) {
    z = {std::tanh(z.re), 0};
    return;
  }
  ComplexNumber sine = z, cosine = z;
  ComplexSinh(sine);
  ComplexCosh(cosine);
  z = FlooredQuotient(sine, cosine, kLogFloor);
}

void ComplexCoth(ComplexNumber& z) {
  ComplexNumber sine = z, cosine = z;
  ComplexSinh(sine);
  ComplexCosh(cosine);
  z = FlooredQuotient(cosine, sine, kLogFloor);
}

void ComplexSech(ComplexNumber& z) {
  ComplexCosh(z);
  ComplexDivideInto(z, kOne, z);
}

void ComplexCsch(ComplexNumber& z) {
  ComplexSinh(z);
  ComplexDivideInto(z, kOne, z);
}

void ComplexAtan(ComplexNumber& z) {
  // (i/2) ln((i + z) / (i - z))
  ComplexNumber q = FlooredQuotient({z.re, 1 + z.im}, {-z.re, 1 - z.im}, kLogFloor);
  // For z = 1 the quotient is (1 + i) / (-1 + i) = -i with logarithm -i pi/2; half of it times i
  // is pi/4.
  ComplexLogClean(q);
  z = TimesI({q.re / 2, q.im / 2});
}

void ComplexAtanh(ComplexNumber& z) {
  // (1/2) ln((1 + z) / (1 - z))
  ComplexNumber q = FlooredQuotient({1 + z.re, z.im}, {1 - z.re, -z.im}, kLogFloor);
  ComplexLogClean(q);
  z = {q.re / 2, q.im / 2};
}

void ComplexAsin(ComplexNumber& z) {
  // -i ln(iz + sqrt(1 - z^2))
  ComplexNumber w = kOne;
  ComplexSubtract(w, Square(z));
  // At z = 1 the root is about 1e-25 instead of 0; w becomes that plus i, its cleaned logarithm is
  // (0, pi/2), and the result is pi/2.
  ComplexSqrtClean(w);
  ComplexAdd(w, TimesI(z));
  ComplexLogClean(w);
  z = TimesMinusI(w);
}

void ComplexAcos(ComplexNumber& z) {
  // -i ln(z + i sqrt(1 - z^2))
  ComplexNumber w = kOne;
  ComplexSubtract(w, Square(z));
  ComplexSqrtClean(w);
  w = TimesI(w);
  ComplexAdd(w, z);
  ComplexLogClean(w);
  w = TimesMinusI(w);
  // TimesMinusI negates the real part, which can make -0.0 of a cleaned 0; this second Clean
  // restores 0.0.
  z = {Clean(w.re), Clean(w.im)};
}

void ComplexAsinh(ComplexNumber& z) {
  // ln(z + sqrt(z^2 + 1))
  ComplexNumber w = Square(z);
  ComplexAdd(w, kOne);
  ComplexSqrtClean(w);
  ComplexAdd(w, z);
  ComplexLogClean(w);
  z = {Clean(w.re), Clean(w.im)};
}

void ComplexAcosh(ComplexNumber& z) {
  // ln(z + sqrt(z^2 - 1))
  ComplexNumber w = Square(z);
  // For real z between -1 and 1 this is negative and the root imaginary: 0.5 gives -0.75, then w =
  // 0.5 + 0.866i, whose logarithm is i pi/3.
  ComplexSubtract(w, kOne);
  ComplexSqrtClean(w);
  ComplexAdd(w, z);
  ComplexLogClean(w);
  z = {Clean(w.re), Clean(w.im)};
}

void ComplexAcot(ComplexNumber& z) {
  // acot(z) is atan(1/z). A real 0 becomes kDivideByZeroValue in the division, so ComplexAtan
  // still gets a finite argument.
  ComplexDivideInto(z, kOne, z);
  ComplexAtan(z);
}

void ComplexAcoth(ComplexNumber& z) {
  ComplexDivideInto(z, kOne, z);
  ComplexAtanh(z);
}

void ComplexAsec(ComplexNumber& z) {
  ComplexDivideInto(z, kOne, z);
  ComplexAcos(z);
}

void ComplexAcsc(ComplexNumber& z) {
  ComplexDivideInto(z, kOne, z);
  ComplexAsin(z);
}

void ComplexAsech(ComplexNumber& z) {
  // asech(0.8) is acosh(1.25), which is ln(1.25 + 0.75) = ln(2).
  ComplexDivideInto(z, kOne, z);
  ComplexAcosh(z);
}

void ComplexAcsch(ComplexNumber& z) {
  ComplexDivideInto(z, kOne, z);
  ComplexAsinh(z);
}

}  // namespace qv
