/*
 * Compares the complex functions with std::complex over a grid of points, then checks what such a
 * comparison does not settle: real arguments that must stay real, division by zero, and arguments
 * beyond the clamps. InPlaceFunctions pairs each in-place function with a reference, and both the
 * grid test and the finiteness test walk that table, so a new row is covered by both. Functions
 * with a separate destination, and the arithmetic, have tests of their own.
 */
#include "core/complex_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <numbers>
#include <vector>

namespace qv {
namespace {

using Std = std::complex<double>;

ComplexNumber FromStd(Std z) { return {z.real(), z.imag()}; }

// Off both axes, so no point lies on a branch cut of the inverse functions.
std::vector<Std> GridPoints() {
  // Seven real parts and six imaginary parts give 42 points, spread over all four quadrants.
  std::vector<Std> points;
  for (double re : {-2.3, -1.1, -0.4, 0.35, 0.9, 1.7, 2.6}) {
    for (double im : {-1.9, -0.6, -0.15, 0.2, 0.75, 2.1}) points.emplace_back(re, im);
  }
  return points;
}

// Scales the tolerance with the wanted value but keeps it at 1e-9 or more: a magnitude of 99
// allows 1e-7. Both parts share the tolerance, so a tiny imaginary part beside a large real one is
// judged by the size of the whole number.
void ExpectClose(const ComplexNumber& got, Std want, const char* name, Std at) {
  double tolerance = 1e-9 * (1 + std::abs(want));
  EXPECT_NEAR(got.re, want.real(), tolerance) << name << " at " << at;
  EXPECT_NEAR(got.im, want.imag(), tolerance) << name << " at " << at;
}

struct InPlaceFunction {
  const char* name;
  void (*ours)(ComplexNumber&);
  // A std::function, because some references are plain function pointers and others are lambdas
  // that capture one.
  std::function<Std(Std)> reference;
  bool rightHalfPlaneOnly = false;  // the formula takes another branch for re < 0
};

std::vector<InPlaceFunction> InPlaceFunctions() {
  // inv takes the reciprocal of the result, as in cot z = 1 / tan z, while ofInverse takes that of
  // the argument, as in acot z = atan(1 / z). Both capture f by copy, since the parameter is gone
  // by the time the returned lambda runs.
  auto inv = [](std::function<Std(Std)> f) { return [f](Std z) { return 1.0 / f(z); }; };
  auto ofInverse = [](std::function<Std(Std)> f) { return [f](Std z) { return f(1.0 / z); }; };
  using F = Std (*)(const Std&);
  // The cast to F picks the complex overload; the bare name of an overloaded function could not be
  // turned into a std::function.
  return {
      {"sin", ComplexSin, F(std::sin)},
      {"cos", ComplexCos, F(std::cos)},
      {"tan", ComplexTan, F(std::tan)},
      {"cot", ComplexCot, inv(F(std::tan))},
      {"sec", ComplexSec, inv(F(std::cos))},
      {"csc", ComplexCsc, inv(F(std::sin))},
      {"sinh", ComplexSinh, F(std::sinh)},
      {"cosh", ComplexCosh, F(std::cosh)},
      {"tanh", ComplexTanh, F(std::tanh)},
      {"coth", ComplexCoth, inv(F(std::tanh))},
      {"sech", ComplexSech, inv(F(std::cosh))},
      {"csch", ComplexCsch, inv(F(std::sinh))},
      {"atan", ComplexAtan, F(std::atan)},
      {"atanh", ComplexAtanh, F(std::atanh)},
      {"acot", ComplexAcot, ofInverse(F(std::atan))},
      {"acoth", ComplexAcoth, ofInverse(F(std::atanh))},
      {"asin", ComplexAsin, F(std::asin)},
      {"acos", ComplexAcos, F(std::acos)},
      {"asinh", ComplexAsinh, F(std::asinh)},
      {"acosh", ComplexAcosh, F(std::acosh), true},
      {"asec", ComplexAsec, ofInverse(F(std::acos))},
      {"acsc", ComplexAcsc, ofInverse(F(std::asin))},
      {"asech", ComplexAsech, ofInverse(F(std::acosh)), true},
      {"acsch", ComplexAcsch, ofInverse(F(std::asinh))},
      {"log", ComplexLog, F(std::log)},
      {"logClean", ComplexLogClean, F(std::log)},
      {"sqrtClean", ComplexSqrtClean, F(std::sqrt)},
  };
}

TEST(ComplexFunctions, MatchTheStandardLibraryOverAGrid) {
  for (const InPlaceFunction& f : InPlaceFunctions()) {
    for (Std z : GridPoints()) {
      // The real parts of z and 1 / z have the same sign, so this one condition suits asech as
      // well as acosh.
      if (f.rightHalfPlaneOnly && z.real() < 0) continue;
      ComplexNumber value = FromStd(z);
      f.ours(value);
      ExpectClose(value, f.reference(z), f.name, z);
    }
  }
}

TEST(ComplexFunctions, AcoshOfTheLeftHalfPlaneIsTheNegatedPrincipalValue) {
  // ln(z + sqrt(z^2 - 1)) with the principal root gives -acosh(z) there; cosh of it is
  // still z.
  for (Std z : GridPoints()) {
    if (z.real() >= 0) continue;
    ComplexNumber value = FromStd(z);
    ComplexAcosh(value);
    ExpectClose(value, -std::acosh(z), "acosh", z);
    // value holds -acosh(z) here, and as cosh is even it must lead back to z.
    ComplexCosh(value);
    ExpectClose(value, z, "cosh(acosh)", z);
  }
}

TEST(ComplexFunctions, DestinationFormsMatchTheStandardLibrary) {
  for (Std z : GridPoints()) {
    ComplexNumber result;
    ComplexExp(result, FromStd(z));
    ExpectClose(result, std::exp(z), "exp", z);
    ComplexSqrt(result, FromStd(z));
    ExpectClose(result, std::sqrt(z), "sqrt", z);
    // The exponents cover negative, fractional and whole powers.
    for (double x : {-2.5, -1.0, 0.5, 3.0}) {
      ComplexPowReal(result, FromStd(z), x);
      ExpectClose(result, std::pow(z, x), "pow", z);
    }
    // Destination and source may be one object.
    ComplexNumber same = FromStd(z);
    // Catches a form that stores one part of the result and then reads it back as part of its
    // source.
    ComplexExp(same, same);
    ExpectClose(same, std::exp(z), "exp in place", z);
  }
}

TEST(ComplexFunctions, RealArgumentsStayRealAndMatchRealFunctions) {
  // Steps of 0.1 from -3.05 pass from about -0.05 to 0.05 and so miss 0, where cot, csc, coth and
  // csch have no finite value.
  for (double x = -3.05; x <= 3.05; x += 0.1) {
    struct RealCase {
      const char* name;
      void (*ours)(ComplexNumber&);
      double want;
    };
    const RealCase cases[] = {
        {"sin", ComplexSin, std::sin(x)},       {"cos", ComplexCos, std::cos(x)},
        {"tan", ComplexTan, std::tan(x)},       {"cot", ComplexCot, 1 / std::tan(x)},
        {"sec", ComplexSec, 1 / std::cos(x)},   {"csc", ComplexCsc, 1 / std::sin(x)},
        {"sinh", ComplexSinh, std::sinh(x)},    {"cosh", ComplexCosh, std::cosh(x)},
        {"tanh", ComplexTanh, std::tanh(x)},    {"coth", ComplexCoth, 1 / std::tanh(x)},
        {"sech", ComplexSech, 1 / std::cosh(x)}, {"csch", ComplexCsch, 1 / std::sinh(x)},
        {"atan", ComplexAtan, std::atan(x)},    {"asinh", ComplexAsinh, std::asinh(x)},
    };
    for (const RealCase& c : cases) {
      ComplexNumber z{x, 0};
      c.ours(z);
      EXPECT_NEAR(z.re, c.want, 1e-9 * (1 + std::fabs(c.want))) << c.name << " " << x;
      // No rounding residue is allowed in the imaginary part; a negative zero compares equal to 0
      // and passes.
      EXPECT_EQ(z.im, 0) << c.name << " " << x;
    }
  }
  // asin, acos and atanh are real only between -1 and 1, so they get a shorter range that also
  // stays clear of the infinities of atanh at both ends.
  for (double x = -0.95; x <= 0.95; x += 0.1) {
    ComplexNumber s{x, 0}, c{x, 0}, t{x, 0};
    ComplexAsin(s);
    ComplexAcos(c);
    ComplexAtanh(t);
    EXPECT_NEAR(s.re, std::asin(x), 1e-12) << x;
    EXPECT_EQ(s.im, 0) << x;
    EXPECT_NEAR(c.re, std::acos(x), 1e-12) << x;
    EXPECT_EQ(c.im, 0) << x;
    EXPECT_NEAR(t.re, std::atanh(x), 1e-12) << x;
    EXPECT_EQ(t.im, 0) << x;
  }
}

TEST(ComplexArithmetic, MatchesTheStandardLibrary) {
  for (Std a : GridPoints()) {
    for (Std b : GridPoints()) {
      ComplexNumber x = FromStd(a);
      ComplexAdd(x, FromStd(b));
      ExpectClose(x, a + b, "add", a);
      x = FromStd(a);
      ComplexSubtract(x, FromStd(b));
      ExpectClose(x, a - b, "subtract", a);
      // Each operation overwrites its left operand, so x is loaded again before the next one.
      x = FromStd(a);
      ComplexMultiply(x, FromStd(b));
      ExpectClose(x, a * b, "multiply", a);
      x = FromStd(a);
      ComplexDivide(x, FromStd(b));
      ExpectClose(x, a / b, "divide", a);
      // x is only the destination here: the wanted value 2.5 / b takes nothing from a.
      ComplexRealDivide(x, FromStd(b), 2.5);
      ExpectClose(x, 2.5 / b, "real divide", b);
    }
    ComplexNumber x;
    ComplexDivideByReal(x, FromStd(a), -4);
    ExpectClose(x, a / -4.0, "divide by real", a);
    x = FromStd(a);
    ComplexScale(x, 3);
    ExpectClose(x, a * 3.0, "scale", a);
    EXPECT_NEAR(ComplexMagnitude(FromStd(a)), std::abs(a), 1e-14);
    EXPECT_NEAR(ComplexPhaseDegrees(FromStd(a)), std::arg(a) * 180 / std::numbers::pi, 1e-12);
    EXPECT_NEAR(ComplexMagnitudeDb(FromStd(a)), 20 * std::log10(std::abs(a)), 1e-12);
    // The grid contains neither 1 nor -1, at which these two conversions would divide by zero.
    ReflectionToImpedance(x, FromStd(a));
    ExpectClose(x, (1.0 + a) / (1.0 - a), "reflection to impedance", a);
    ImpedanceToReflection(x, FromStd(a));
    ExpectClose(x, (a - 1.0) / (a + 1.0), "impedance to reflection", a);
  }
}

TEST(ComplexArithmetic, RealOperandsStayReal) {
  ComplexNumber a{3, 0};
  ComplexMultiply(a, {-2, 0});
  // Small whole numbers and 0.25 are exact in a double, so this test compares without a tolerance.
  EXPECT_EQ(a.re, -6);
  EXPECT_EQ(a.im, 0);
  EXPECT_EQ(ComplexMagnitude({-6, 0}), 6);
  ComplexNumber q;
  ComplexDivideInto(q, {1, 0}, {4, 0});
  EXPECT_EQ(q.re, 0.25);
  EXPECT_EQ(q.im, 0);
}

// result is already computed when the table is built, so the loop only compares, and name tells
// which case failed.
struct GuardCase {
  const char* name;
  ComplexNumber result;
  ComplexNumber want;
};

// Takes z by value and returns it, which lets an in-place function serve as an expression in the
// table.
ComplexNumber Apply(void (*f)(ComplexNumber&), ComplexNumber z) {
  f(z);
  return z;
}

ComplexNumber Divided(ComplexNumber a, ComplexNumber b) {
  ComplexDivide(a, b);
  return a;
}

TEST(ComplexGuards, AtAndBeyondTheClamps) {
  ComplexNumber exp1000, exp350, reflection, realDivide, sqrtMinus4;
  // These functions write to a separate destination, so they cannot go through Apply and run
  // before the table is built.
  ComplexExp(exp1000, {1000, 0});
  ComplexExp(exp350, {350, 0});
  ReflectionToImpedance(reflection, {1, 0});
  ComplexRealDivide(realDivide, {0, 0}, -7);
  ComplexSqrt(sqrtMinus4, {-4, 0});
  // Results at the limits are fixed values, not infinities: a real 1/0 gives 1e50, and (1+i)/0
  // gives 0. Arguments are clamped, so sinh of 1000 equals sinh of 500 and exp of 1000 equals exp
  // of 350. log of 0 gives -1e50, whereas logClean gives the logarithm of 1e-50, about -115.13.
  // log of -1 is +pi even with a negative zero, where std::log would give -pi.
  const GuardCase cases[] = {
      {"1/0 real", Divided({1, 0}, {0, 0}), {1e50, 0}},
      {"(1+i)/0", Divided({1, 1}, {0, 0}), {0, 0}},
      {"(2+3i)/0", Divided({2, 3}, {0, 0}), {0, 0}},
      {"log 0", Apply(ComplexLog, {0, 0}), {-1e50, 0}},
      {"log -1", Apply(ComplexLog, {-1, 0}), {0, std::numbers::pi}},
      {"log -1 with negative zero", Apply(ComplexLog, {-1, -0.0}), {0, std::numbers::pi}},
      {"logClean 0", Apply(ComplexLogClean, {0, 0}), {-50 * std::log(10.0), 0}},
      {"cot 0", Apply(ComplexCot, {0, 0}), {1e50, 0}},
      {"csc 0", Apply(ComplexCsc, {0, 0}), {1e50, 0}},
      {"csch 0", Apply(ComplexCsch, {0, 0}), {1e50, 0}},
      {"sinh 1000", Apply(ComplexSinh, {1000, 0}), Apply(ComplexSinh, {500, 0})},
      {"cosh -1000", Apply(ComplexCosh, {-1000, 0}), Apply(ComplexCosh, {-500, 0})},
      {"sin 1e9", Apply(ComplexSin, {1e9, 0}), {std::sin(1e8), 0}},
      {"exp 1000", exp1000, exp350},
      {"reflection of 1", reflection, {0, 0}},
      {"real divide by 0", realDivide, {1e50, 0}},
      {"acot 0", Apply(ComplexAcot, {0, 0}), {std::numbers::pi / 2, 0}},
  };
  for (const GuardCase& c : cases) {
    EXPECT_DOUBLE_EQ(c.result.re, c.want.re) << c.name;
    EXPECT_DOUBLE_EQ(c.result.im, c.want.im) << c.name;
  }
  // EXPECT_DOUBLE_EQ leaves practically no room around 0, so the real part gets an absolute
  // tolerance.
  EXPECT_NEAR(sqrtMinus4.re, 0, 1e-15);
  EXPECT_DOUBLE_EQ(sqrtMinus4.im, 2);
  // Zero magnitude gives a floor of -1000 dB in place of minus infinity.
  EXPECT_DOUBLE_EQ(ComplexMagnitudeDb({0, 0}), -1000);
  EXPECT_EQ(ComplexPhaseDegrees({0, 0}), 0);
}

// exp overflows a double just above 709, so unclamped arguments of 1000 would give infinities, and
// quotients of them NaN. Only finiteness is checked here, not the values.
TEST(ComplexGuards, HugeArgumentsStayFinite) {
  const ComplexNumber points[] = {{1000, 1}, {-1000, 1}, {1, 1000}, {1, -1000}, {1e6, 1e6}};
  for (ComplexNumber z : points) {
    for (const InPlaceFunction& f : InPlaceFunctions()) {
      ComplexNumber value = z;
      f.ours(value);
      EXPECT_TRUE(std::isfinite(value.re) && std::isfinite(value.im))
          << f.name << " at " << z.re << "," << z.im;
    }
    ComplexNumber result;
    ComplexExp(result, z);
    EXPECT_TRUE(std::isfinite(result.re) && std::isfinite(result.im));
    ComplexPowReal(result, z, 3);
    EXPECT_TRUE(std::isfinite(result.re) && std::isfinite(result.im));
  }
}

TEST(ComplexFunctions, AsinOfARealOutsideTheUnitRangeIsComplex) {
  ComplexNumber z{2, 0};
  ComplexAsin(z);
  EXPECT_NEAR(z.re, std::numbers::pi / 2, 1e-12);
  // The sign of the imaginary part depends on the side of the branch cut, so only its size is
  // compared, acosh(2) or about 1.317.
  EXPECT_NEAR(std::fabs(z.im), std::acosh(2.0), 1e-12);
  ComplexNumber half{0.5, 0};
  ComplexAsin(half);
  EXPECT_DOUBLE_EQ(half.re, std::asin(0.5));
  EXPECT_EQ(half.im, 0);
}

}  // namespace
}  // namespace qv
