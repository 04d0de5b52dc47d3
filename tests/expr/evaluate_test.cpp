// Compile-and-evaluate tables: operators, precedence and every function family against
// std:: functions or closed forms.
#include <gtest/gtest.h>
#include <numbers>

#include "core/last_error.h"

#include <cmath>
#include <complex>
#include <string>

#include "expr_test_support.h"

namespace qv {
namespace {

using test::Evaluate;

struct RealCase {
  const char* text;
  double expected;
};

class RealValueTest : public ::testing::TestWithParam<RealCase> {
 protected:
  void SetUp() override { ResetAllState(); }
};

TEST_P(RealValueTest, EvaluatesToTheExpectedRealValue) {
  const RealCase& c = GetParam();
  test::EvalResult r = Evaluate(c.text);
  ASSERT_EQ(r.compile, 0) << c.text;
  EXPECT_EQ(r.evaluate, 0) << c.text;
  double tol = 1e-12 * std::fmax(1.0, std::fabs(c.expected));
  EXPECT_NEAR(r.value.real(), c.expected, tol) << c.text;
  EXPECT_EQ(r.value.imag(), 0) << c.text;
}

const RealCase kPrecedence[] = {
    {"1+2*3", 7},
    {"(1+2)*3", 9},
    {"10-4-3", 3},                 // left associative
    {"2**3**2", 64},               // "**" associates to the left
    {"-2**2", -4},                 // the negated power
    {"2**-2", 0.25},
    {"2^3", 8},                    // a caret between numbers is a power
    {"2^3^2", 64},
    {"(1<2)^(3<4)", 1},            // exclusive-or opcode, but on analog values it is a power
    {"8/4/2", 1},
    {"2*-3", -6},
    {"2--3", 5},                   // normalisation folds the signs to "+"
    {"-(3)", -3},
    {"NOT NOT 5", 1},
    {"NOT 0 + 1", 2},
    {"1 ? 2 : 3", 2},
    {"0 ? 2 : 3", 3},
    {"1 ? 2 : 3 ? 4 : 5", 2},
    {"0 ? 2 : 0 ? 4 : 5", 5},
    {"0 ? 2 : 3 ? 4 : 5", 4},
    {"1+(0 ? 10 : 20)", 21},
    {"2 < 3 AND 3 < 2", 0},
    {"2 < 3 OR 3 < 2", 1},
    {"1 XOR 1", 0},
    {"1 NAND 1", 0},
    {"0 NOR 0", 1},
    {"3 == 3", 1},
    {"3 = 4", 0},
    {"3 <> 4", 1},
    {"3 != 3", 0},
    {"3 >= 3", 1},
    {"3 <= 2", 0},
    {"1 + 2 < 4", 1},              // arithmetic binds tighter than comparison
    {"7 DIV 2", 3},
    {"-7 DIV 2", -3},
    {"7 MOD 3", 1},
    {"1 & 0", 0},
    {"1 | 0", 1},
    {"~0", 1},
    {"10K", 10000},
    {"10KOHM", 10000},
    {"4K7", 4700},
    {"1MEG", 1e6},
    {"1M", 1e-3},
    {"100P", 1e-10},
    {"1.5E3", 1500},
    {"1E299", 1e299},
    {"3!", 6},
    {"PI", 3.141592653589793},
    {"E", 2.718281828459045},
    {"TRUE + FALSE", 1},
};
INSTANTIATE_TEST_SUITE_P(Operators, RealValueTest, ::testing::ValuesIn(kPrecedence));

const RealCase kFunctions[] = {
    {"SIN(0.5)", std::sin(0.5)},
    {"COS(0.5)", std::cos(0.5)},
    {"TAN(0.5)", std::tan(0.5)},
    {"COT(0.5)", 1 / std::tan(0.5)},
    {"SEC(0.5)", 1 / std::cos(0.5)},
    {"CSC(0.5)", 1 / std::sin(0.5)},
    {"ASIN(0.5)", std::asin(0.5)},
    {"ACOS(0.5)", std::acos(0.5)},
    {"ATAN(0.5)", std::atan(0.5)},
    {"ATN(2)", std::atan(2.0)},
    {"ARCTAN(-2)", std::atan(-2.0)},
    {"ACOT(2)", std::atan(0.5)},
    {"ASEC(2)", std::acos(0.5)},
    {"ACSC(2)", std::asin(0.5)},
    {"ATAN2(1, -1)", std::atan2(1.0, -1.0)},
    {"SINH(0.7)", std::sinh(0.7)},
    {"COSH(0.7)", std::cosh(0.7)},
    {"TANH(0.7)", std::tanh(0.7)},
    {"COTH(0.7)", 1 / std::tanh(0.7)},
    {"SECH(0.7)", 1 / std::cosh(0.7)},
    {"CSCH(0.7)", 1 / std::sinh(0.7)},
    {"ASINH(0.7)", std::asinh(0.7)},
    {"ACOSH(1.7)", std::acosh(1.7)},
    {"ATANH(0.7)", std::atanh(0.7)},
    {"ACOTH(1.7)", std::atanh(1 / 1.7)},
    {"ASECH(0.7)", std::acosh(1 / 0.7)},
    {"ACSCH(0.7)", std::asinh(1 / 0.7)},
    {"LN(10)", std::log(10.0)},
    {"LOG(1000)", 3},
    {"LOG10(0.01)", -2},
    {"LOG(-100)", 2},               // documented: LOG of a negative real is log10 of its magnitude
    {"EXP(1.5)", std::exp(1.5)},
    {"EXP(1000)", std::exp(350.0)},  // exponent clamped
    {"SQRT(-4)", 2},                 // documented: real SQRT takes the magnitude
    {"SQRT(2)", std::sqrt(2.0)},
    {"POW(2, 10)", 1024},
    {"PWR(-2, 2)", 4},
    {"PWRS(-2, 3)", -8},
    {"PWRS(2, 3)", 8},
    {"(-8)^(1/3)", 0},               // documented: negative base, fractional exponent gives 0
    {"(-8)^3", -512},
    {"ABS(-3)", 3},
    {"SGN(-3)", -1},
    {"SGN(0)", 0},
    {"MAG(-3)", 3},
    {"DB(10)", 20},
    {"DB(0)", -1000},
    {"RE(3)", 3},
    {"IM(3)", 0},
    {"MIN(2, 3)", 2},
    {"MAX(2, 3)", 3},
    {"IF(1, 2, 3)", 2},
    {"IF(0, 2, 3)", 3},
    {"LIMIT(5, 0, 3)", 3},
    {"LIMIT(-1, 3, 0)", 0},
    {"LIMIT(2, 0, 3)", 2},
    {"TABLE(2.5, 1, 10, 2, 20, 3, 30)", 25},
    {"TABLE(0, 1, 10, 2, 20, 3, 30)", 10},
    {"TABLE(9, 1, 10, 2, 20, 3, 30)", 30},
    {"TABLE(2.5, 3, 30, 2, 20, 1, 10)", 25},  // a descending table interpolates the same way
    {"FACT(5)", 120},
    {"FACT(0)", 1},
    {"FACT(-3)", 1},
    {"FACT(200)", 7.257415615307994e306},    // capped at 170!
    {"SERIES(I, 1, 10, I)", 55},
    {"SERIES(I, 1, 4, I*I)", 30},
    {"PROD(K, 1, 5, K)", 120},
    {"SERIES(I, 5, 1, I)", 0},
    {"PROD(I, 5, 1, I)", 1},
    {"SERIES(I, 1, 3, SERIES(J2, 1, I, J2))", 10},
    {"J0(2.5)", std::cyl_bessel_j(0.0, 2.5)},
    {"J1(2.5)", std::cyl_bessel_j(1.0, 2.5)},
    {"JN(3, 2.5)", std::cyl_bessel_j(3.0, 2.5)},
    {"JN(0, 2.5)", std::cyl_bessel_j(0.0, 2.5)},
    {"JN(0, 0, 100)", 1},  // the series at 0: its first term, however many are asked for
    {"JN(2, 0, 100)", 0},
    {"JN(3, 2.5, 40)", std::cyl_bessel_j(3.0, 2.5)},
    {"Y0(2.5)", std::cyl_neumann(0.0, 2.5)},
    {"Y1(2.5)", std::cyl_neumann(1.0, 2.5)},
    {"YN(2, 2.5)", std::cyl_neumann(2.0, 2.5)},
    {"PN(0, 0.3)", std::legendre(0, 0.3)},
    {"PN(1, 0.3)", std::legendre(1, 0.3)},
    {"PN(2, 0.3)", std::legendre(2, 0.3)},
    {"PN(5, 0.3)", std::legendre(5, 0.3)},
    {"PN(12, -0.7)", std::legendre(12, -0.7)},
    {"PN(-1, 0.3)", 0},
    // Orders past the coefficient table (once 0 without a word).
    {"PN(32, 0.5)", std::legendre(32, 0.5)},
    {"PN(200, -0.9)", std::legendre(200, -0.9)},
};
INSTANTIATE_TEST_SUITE_P(Functions, RealValueTest, ::testing::ValuesIn(kFunctions));

TEST(CaretResolution, PowerBetweenNumbersExclusiveOrAfterComparisons) {
  ResetAllState();
  struct Case { const char* text; int opcode; };
  const Case cases[] = {{"2^3", 78}, {"(1<2)^(3<4)", 106}, {"1<2 ^ 3", 106}, {"(2)^3", 78}};
  for (const Case& c : cases) {
    CompiledExpression e;
    CompileContext context;
    InitCompileContext(context, c.text, &e, 0x80, 0x840);
    ASSERT_EQ(CompileExpression(context), 0) << c.text;
    bool found = false;
    for (const ExpressionToken& t : e.tokens) found |= t.opcode == c.opcode;
    // Folding removes a power of two numbers, so look at the unfolded form as well.
    if (c.opcode == 78) found |= e.tokens.size() == 1 && e.tokens[0].cell[0] == 8;
    EXPECT_TRUE(found) << c.text;
  }
}

TEST(BesselSeries, ExplicitTermCountMatchesTheStandardFunction) {
  ResetAllState();
  // With an explicit term count the series is used instead of the library function.
  test::EvalResult j = Evaluate("JN(2, 1.5, 30)");
  ASSERT_EQ(j.compile, 0);
  EXPECT_NEAR(j.value.real(), std::cyl_bessel_j(2.0, 1.5), 1e-12);
  test::EvalResult y = Evaluate("YN(2, 1.5, 30)");
  ASSERT_EQ(y.compile, 0);
  // The series uses 0.5772 for Euler's constant, so agreement is to about 1e-4.
  EXPECT_NEAR(y.value.real(), std::cyl_neumann(2.0, 1.5), 2e-4);
}

// Orders and counts from the text never overflow an int: out-of-range orders of the series
// are refused with a message at once, huge term counts are capped.
TEST(BesselSeries, OrdersOutOfRangeAreRefusedAndHugeCountsCapped) {
  ResetAllState();
  struct Case {
    const char* text;
    bool refused;
  };
  const Case cases[] = {
      {"JN(1E10, 2, 10)", true}, {"YN(1E9, 2, 10)", true}, {"JN(-3, 2, 10)", true},
      {"YN(171, 2, 10)", true},  {"JN(170, 2, 10)", false}, {"JN(1, 0.1, 5.2E14)", false},
      {"JN(1, 0.1, -1E30)", false},
  };
  for (const Case& c : cases) {
    test::EvalResult r = Evaluate(c.text);
    ASSERT_EQ(r.compile, 0) << c.text;
    EXPECT_EQ(r.evaluate != 0, c.refused) << c.text;
    if (c.refused) {
      EXPECT_NE(LastError().g_lastErrorText.find("is out of range"), std::string::npos) << c.text;
    }
  }
  EXPECT_NEAR(Evaluate("JN(1, 0.1, 5.2E14)").value.real(), std::cyl_bessel_j(1.0, 0.1), 1e-12);
}

// SERIES and PROD refuse a range of more than 10 000 000 terms, counting the terms of
// nested sums together; the range asked for counts, not a part of it.
TEST(SeriesRange, TermCountsAreBounded) {
  ResetAllState();
  struct Case {
    const char* text;
    bool refused;
    double value;
  };
  const Case cases[] = {
      {"SERIES(N, 1, 4, N)", false, 10},
      {"SERIES(N, 5, 4, N)", false, 0},           // no terms: the start value
      {"PROD(N, 1, 5, N)", false, 120},
      {"SERIES(N, -1E10, 1E7, 1)", true, 0},      // ten billion terms
      {"SERIES(N, -1E30, 0, 1)", true, 0},
      {"SERIES(N, 9999999, 1E30, 1)", true, 0},
      {"SERIES(N, 1, 2E7, 1)", true, 0},           // once 1e7 terms of the 2e7 asked for
      {"SERIES(N, 19999999, 2E7, N)", false, 39999999},  // few terms, beyond index 1e7
      // Empty ranges whose ends lie beyond any integer.
      {"SERIES(N, 1E70, 0, 1)", false, 0},
      {"PROD(N, 0, -1E299, 2)", false, 1},
      {"SERIES(N, -1E298, -1E299, 1)", false, 0},
      // Nested sums share the budget: 1e7 x 1e7 terms would run for days.
      {"SERIES(N, 1, 1E7, SERIES(M, 1, 1E7, 1))", true, 0},
      {"SERIES(N, 1, 1000, SERIES(M, 1, 1000, 1))", false, 1e6},
      {"PN(2E6, 0.5)", true, 0},  // an order whose recurrence would run two million steps
  };
  for (const Case& c : cases) {
    test::EvalResult r = Evaluate(c.text);
    ASSERT_EQ(r.compile, 0) << c.text;
    EXPECT_EQ(r.evaluate != 0, c.refused) << c.text;
    if (!c.refused) {
      EXPECT_EQ(r.value.real(), c.value) << c.text;
    }
  }
}

struct ComplexCase {
  const char* text;
  std::complex<double> expected;
};
class ComplexValueTest : public ::testing::TestWithParam<ComplexCase> {
 protected:
  void SetUp() override { ResetAllState(); }
};

TEST_P(ComplexValueTest, EvaluatesToTheExpectedComplexValue) {
  const ComplexCase& c = GetParam();
  test::EvalResult r = Evaluate(c.text);
  ASSERT_EQ(r.compile, 0) << c.text;
  EXPECT_NEAR(r.value.real(), c.expected.real(), 1e-9) << c.text;
  EXPECT_NEAR(r.value.imag(), c.expected.imag(), 1e-9) << c.text;
}

using C = std::complex<double>;
const ComplexCase kComplex[] = {
    {"J", C(0, 1)},
    {"1+J", C(1, 1)},
    {"(1+J)*(1-J)", C(2, 0)},
    {"(1+2*J)*(3-J)", C(1, 2) * C(3, -1)},
    {"(1+2*J)/(3-J)", C(1, 2) / C(3, -1)},
    {"LN(-1)", C(0, std::numbers::pi)},
    {"LN(1+J)", std::log(C(1, 1))},
    {"EXP(J*PI)", C(-1, 0)},
    {"SQRT(-4+0*J) + SQRT(2*J)", C(2, 0) + std::sqrt(C(0, 2))},
    {"SIN(1+J)", std::sin(C(1, 1))},
    {"COS(1+J)", std::cos(C(1, 1))},
    {"TANH(1+J)", std::tanh(C(1, 1))},
    {"SIN(ASIN(2))", C(2, 0)},     // beyond the real domain ASIN is complex
    {"ASINH(1+J)", std::asinh(C(1, 1))},
    {"MAG(3+4*J)", C(5, 0)},
    {"RE(3+4*J)", C(3, 0)},
    {"IM(3+4*J)", C(4, 0)},
    {"DB(3+4*J)", C(20 * std::log10(5.0), 0)},
    {"(1+J)^2", C(0, 2)},
    {"LOG(10*J)", C(1, std::numbers::pi / 2 * 0.43429448190325176)},
    {"MIN(1+5*J, 2+3*J)", C(1, 3)},
    {"J0(1+J)", C(0.9376084768060293, -0.4965299476091221)},
};
INSTANTIATE_TEST_SUITE_P(Complex, ComplexValueTest, ::testing::ValuesIn(kComplex));

}  // namespace
}  // namespace qv
