#include "expr/expr_math.h"

#include <cmath>
#include <complex>

namespace qv {

namespace {

using C = std::complex<double>;
C ToStd(Cx a) { return {a.re, a.im}; }
Cx FromStd(C a) { return {a.real(), a.imag()}; }
double Clean(double v) { return std::fabs(v) < 1e-10 ? 0.0 : v; }
Cx Cleaned(C a) { return {Clean(a.real()), Clean(a.imag())}; }
double ClampExponent(double x) { return x > 350 ? 350 : x < -350 ? -350 : x; }

C LogClean(C z) {
  double mag = std::abs(z);
  if (mag < 1e-50) mag = 1e-50;
  double arg = (z.real() == 0 && z.imag() == 0) ? 0.0 : std::atan2(z.imag(), z.real());
  return {Clean(std::log(mag)), Clean(arg)};
}
C SqrtClean(C z) {
  C half = LogClean(z) * 0.5;
  half = {Clean(half.real()), Clean(half.imag())};
  return ToStd(CxExp(FromStd(half)));
}
C Reciprocal(C z) { return ToStd(CxDivide({1, 0}, FromStd(z))); }
C Quotient(C a, C b) {
  double d = std::norm(b);
  if (d < 1e-50) d = 1e-50;
  return a * std::conj(b) / d;
}
C Asin(C z) {
  C s = SqrtClean(1.0 - z * z);
  C l = LogClean(C(0, 1) * z + s);
  return l * C(0, -1);
}
C Acos(C z) {
  C s = SqrtClean(1.0 - z * z);
  C l = LogClean(z + C(0, 1) * s);
  C r = l * C(0, -1);
  return {Clean(r.real()), Clean(r.imag())};
}
C Asinh(C z) {
  C r = LogClean(z + SqrtClean(z * z + 1.0));
  return {Clean(r.real()), Clean(r.imag())};
}
C Acosh(C z) {
  C r = LogClean(z + SqrtClean(z * z - 1.0));
  return {Clean(r.real()), Clean(r.imag())};
}
C Atan(C z) {
  C l = LogClean(Quotient(C(0, 1) + z, C(0, 1) - z)) * 0.5;
  return {-l.imag(), l.real()};
}
C Atanh(C z) { return LogClean(Quotient(1.0 + z, 1.0 - z)) * 0.5; }

std::uint32_t g_seed = 1;

}  // namespace

double ExprSafeExp(double x) { return std::exp(ClampExponent(x)); }

double ExprSafePow(double x, double y) {
  if (x == 0 && y == 0) return 1;
  if (x == 0 && y < 0) return 1e50;
  if (y >= 2) {
    if (x > 1e100) x = 1e100;
    else if (x > 0 && x < 1e-100) x = 1e-100;
    else if (x < -1e100) x = -1e100;
    else if (x < 0 && x > -1e-100) x = -1e-100;
  }
  return std::pow(x, y);
}

double ExprSafeLog(bool natural, double x) {
  if (x < 1e-50) x = 1e-50;
  return natural ? std::log(x) : std::log10(x);
}

double ExprSafeReciprocal(double x) {
  double s = x < 0 ? -1 : 1;
  if (x == 0) return 1e50;
  if (std::fabs(x) < 1e-50) return s * 1e50;
  if (std::fabs(x) > 1e50) return s * 1e-50;
  return 1 / x;
}

Cx CxMultiply(Cx a, Cx b) {
  if (a.im == 0 && b.im == 0) return {a.re * b.re, 0};
  return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}

Cx CxDivide(Cx a, Cx b) {
  if (a.im != 0 || b.im != 0) {
    double d = b.re * b.re + b.im * b.im;
    if (d == 0) d = 1e-50;
    return {(a.re * b.re + a.im * b.im) / d, (b.re * a.im - a.re * b.im) / d};
  }
  if (b.re == 0) return {a.re * 1e50, 0};
  return {a.re / b.re, 0};
}

double CxMagnitude(Cx a) { return a.im == 0 ? std::fabs(a.re) : std::hypot(a.re, a.im); }

double CxPhaseDegrees(Cx a) {
  if (a.re == 0 && a.im == 0) return 0;
  return std::atan2(a.im, a.re) * 57.29577951308232;
}

double CxMagnitudeDb(Cx a) {
  double m = CxMagnitude(a);
  if (m < 1e-50) m = 1e-50;
  return 20 * std::log10(m);
}

Cx CxExp(Cx z) {
  double m = std::exp(ClampExponent(z.re));
  if (z.im == 0) return {m, 0};
  return {m * std::cos(z.im), m * std::sin(z.im)};
}

Cx CxLog(Cx z) {
  if (z.im == 0 && z.re > 0) return {std::log(z.re), 0};
  if (z.re == 0 && z.im == 0) return {-1e50, 0};
  return {std::log(std::hypot(z.re, z.im)), std::atan2(z.im, z.re)};
}

Cx CxPowReal(Cx z, double x) {
  if (z.im == 0) return {ExprSafePow(z.re, x), 0};
  double mag = std::hypot(z.re, z.im);
  if (mag < 1e-50) mag = 1e-50;
  return CxExp({x * std::log(mag), x * std::atan2(z.im, z.re)});
}

Cx CxSqrt(Cx z) {
  if (z.im == 0 && z.re >= 0) return {std::sqrt(z.re), 0};
  double mag = std::hypot(z.re, z.im);
  if (mag < 1e-50) mag = 1e-50;
  return CxExp({0.5 * std::log(mag), 0.5 * std::atan2(z.im, z.re)});
}

Cx CxElementary(int opcode, Cx z) {
  bool real = z.im == 0;
  double x = z.re;
  C c = ToStd(z);
  switch (opcode) {
    case 580:  // SIN
      if (real) return {std::sin(x > 1e8 ? 1e8 : x), 0};
      return FromStd(std::sin(c));
    case 581: return real ? Cx{std::cos(x), 0} : FromStd(std::cos(c));
    case 582: return real ? Cx{std::tan(x), 0} : FromStd(Quotient(std::sin(c), std::cos(c)));
    case 583:
      if (real) return {ExprSafeReciprocal(std::tan(x)), 0};
      return FromStd(Reciprocal(Quotient(std::sin(c), std::cos(c))));
    case 584: return real ? Cx{ExprSafeReciprocal(std::cos(x)), 0} : FromStd(Reciprocal(std::cos(c)));
    case 585: return real ? Cx{ExprSafeReciprocal(std::sin(x)), 0} : FromStd(Reciprocal(std::sin(c)));
    case 586: return Cleaned(Asin(c));
    case 587: return FromStd(Acos(c));
    case 588: return FromStd(Atan(c));
    case 589: return FromStd(Atan(Reciprocal(c)));
    case 590: return FromStd(Acos(Reciprocal(c)));
    case 591: return Cleaned(Asin(Reciprocal(c)));
    case 592: {
      if (real) { double y = x > 500 ? 500 : x < -500 ? -500 : x; return {std::sinh(y), 0}; }
      return FromStd(std::sinh(c));
    }
    case 593: {
      if (real) { double y = x > 500 ? 500 : x < -500 ? -500 : x; return {std::cosh(y), 0}; }
      return FromStd(std::cosh(c));
    }
    case 594: return real ? Cx{std::tanh(x), 0} : FromStd(Quotient(std::sinh(c), std::cosh(c)));
    case 595: {
      double y = x > 500 ? 500 : x < -500 ? -500 : x;
      C cc = real ? C(y, 0) : c;
      return FromStd(Quotient(std::cosh(cc), std::sinh(cc)));
    }
    case 596: {
      if (real) { double y = x > 500 ? 500 : x < -500 ? -500 : x; return FromStd(Reciprocal(C(std::cosh(y), 0))); }
      return FromStd(Reciprocal(std::cosh(c)));
    }
    case 597: {
      if (real) { double y = x > 500 ? 500 : x < -500 ? -500 : x; return FromStd(Reciprocal(C(std::sinh(y), 0))); }
      return FromStd(Reciprocal(std::sinh(c)));
    }
    case 598: return FromStd(Asinh(c));
    case 599: return FromStd(Acosh(c));
    case 600: return FromStd(Atanh(c));
    case 601: return FromStd(Atanh(Reciprocal(c)));
    case 602: return FromStd(Acosh(Reciprocal(c)));
    case 603: return FromStd(Asinh(Reciprocal(c)));
    default: return z;
  }
}

double ExprNextRandom() {
  g_seed = g_seed * 214013u + 2531011u;
  return static_cast<double>((g_seed >> 16) & 0x7FFF) / 32767.0;
}

std::uint32_t ExprSetRandomSeed(std::uint32_t seed) {
  std::uint32_t previous = g_seed;
  g_seed = seed;
  return previous;
}

}  // namespace qv
