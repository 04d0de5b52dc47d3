// What every operator and plain function computes when the evaluator meets its opcode.
// Arguments are the top slots, first argument lowest; a function of k slots leaves its
// result in its first argument's slot and lowers the top by k - 1.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/last_error.h"
#include "expr/evaluator.h"
#include "expr/expr_math.h"
#include "expr/logic_tables.h"
#include "expr/math_errors.h"
#include "expr/run_data.h"
#include "core/analysis_kind.h"
#include "core/number_text.h"

namespace qv {

namespace {

// Entry [i][j] is the coefficient of x^(i - 2j) in the Legendre polynomial of order i; row 2 holds
// 1.5 and -0.5. The column j reaches at most 31 / 2 = 15.
double g_legendre[32][17];

constexpr int kMaxSeriesOrder = 170;  // 170! is the largest factorial a double holds
constexpr MessageId kMsgOrderOutOfRange = 10447;
constexpr int kMaxLegendreOrder = 1000000;  // PN's recurrence runs n steps
constexpr int kMaxSeriesTerms = 10000000;  // SERIES and PROD run no more terms than this
constexpr MessageId kMsgTooManyTerms = 10448;
// Nesting depth of SERIES and PROD evaluations, and the terms run since the outermost began.
int g_seriesDepth = 0;
double g_seriesTermsRun = 0;

// Text of a number for an error message, with six significant digits: 20000000 appears as 2e+07.
std::string FormatValueText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// Level of a state stored as a double: 507 is 0x1F8 + 3 and gives level 3, while a bare 3 has no
// strength bits and gives level 4.
int LevelOf(double code) { return LogicLevelOfState(static_cast<std::uint32_t>(code)); }

// 0! to 170! (171! overflows a double), each the product of the one before and its
// number: the same products in the same order as multiplying 2 to k, so the same bits.
const std::array<double, 171>& FactorialTable() {
  static const std::array<double, 171> table = [] {
    std::array<double, 171> t{};
    t[0] = 1;
    for (std::size_t i = 1; i < t.size(); ++i) t[i] = i < 2 ? 1 : t[i - 1] * static_cast<double>(i);
    return t;
  }();
  return table;
}

// Total over the whole range: a negative argument gives 1 and one above 170 gives 170!, so that
// callers dividing by the result meet neither zero nor infinity.
double Factorial(double n) {
  if (n < 0) return 1;
  const int k = ClampToInt(n > 170 ? 170 : n);
  return k < 2 ? 1 : FactorialTable()[static_cast<std::size_t>(k)];
}

// J_n(z) by its power series with K terms (capped at 80).
Cx BesselSeries(int n, Cx z, int terms) {
  if (terms > 80) terms = 80;
  Cx half{z.re / 2, z.im / 2};
  Cx sum{0, 0};
  Cx half2 = CxMultiply(half, half);
  Cx power = CxPowReal(half, n);  // (z/2)^(n+2k), starting at k = 0
  for (int k = 0; k <= terms; ++k) {
    // Term k is (-1)^k (z/2)^(n+2k) / (k! (n+k)!).
    double scale = ((k % 2) ? -1.0 : 1.0) / (Factorial(k) * Factorial(n + k));
    Cx term{power.re * scale, power.im * scale};
    double ar = std::fabs(term.re), ai = std::fabs(term.im);
    // Stops before a term too large or too small to be worth adding. A part that is exactly 0 is
    // exempt from the lower bound, because a real z has a zero imaginary part in each term.
    if (ar > 1e300 || ai > 1e300 || (ar != 0 && ar < 1e-300) || (ai != 0 && ai < 1e-300)) break;
    sum.re += term.re;
    sum.im += term.im;
    power = CxMultiply(power, half2);
    // At z = 0 every later term is 0: the sum is complete (adding zeros changes no bit).
    if (power.re == 0 && power.im == 0) break;
  }
  return sum;
}

// The sum 1 + 1/2 + ... + 1/m, and 0 for m = 0; m = 3 gives about 1.8333.
double Harmonic(int m) {
  double h = 0;
  for (int i = 1; i <= m; ++i) h += 1.0 / i;
  return h;
}

// Y_n(z) by the second-kind series with K terms.
Cx BesselYSeries(int n, Cx z, int terms) {
  if (terms > 80) terms = 80;
  constexpr double kPi = 3.141592653589793;
  Cx half{z.re / 2, z.im / 2};
  Cx j = BesselSeries(n, z, terms);
  // The result is built from three parts. This first one is (2/pi) J_n(z) (ln(z/2) + 0.5772); the
  // loop over terms and the finite sum below are subtracted from it.
  Cx lg = CxLog(half);
  lg.re += 0.5772;
  Cx first = CxMultiply(j, lg);
  first.re *= 2 / kPi;
  first.im *= 2 / kPi;
  Cx sum{0, 0};
  Cx half2 = CxMultiply(half, half);
  Cx power = CxPowReal(half, n);
  for (int k = 0; k <= terms; ++k) {
    double scale = ((k % 2) ? -1.0 : 1.0) * (Harmonic(k) + Harmonic(n + k)) /
                   (Factorial(k) * Factorial(n + k));
    sum.re += power.re * scale;
    sum.im += power.im * scale;
    power = CxMultiply(power, half2);
  }
  Cx result{first.re - sum.re / kPi, first.im - sum.im / kPi};
  // The finite sum of the powers below n, absent for order 0. For order 1 it is the single term
  // (z/2)^-1 / pi, which makes the function grow without bound near z = 0.
  for (int k = 0; k < n; ++k) {
    Cx p = CxPowReal(half, 2 * k - n);
    double scale = Factorial(n - k - 1) / Factorial(k) / kPi;
    result.re -= p.re * scale;
    result.im -= p.im * scale;
  }
  return result;
}

// Value at x on the line through two points: x = 3 between (2, 10) and (4, 20) gives 15. Two
// points at the same x would divide by zero, so their mean is taken.
double LinearInterpolate(double x, double x1, double y1, double x2, double y2) {
  if (x1 == x2) return (y1 + y2) / 2;
  return y1 + (y2 - y1) * (x - x1) / (x2 - x1);
}

}  // namespace

// Fills the coefficients PN uses for orders 0 to 31. The largest factorial needed is 62!, well
// inside the factorial table; entries with j above i / 2 stay 0 and are not read.
void InitLegendreTable() {
  for (int i = 0; i < 32; ++i) {
    for (int j = 0; j <= i / 2; ++j) {
      double sign = (j % 2) ? -1.0 : 1.0;
      g_legendre[i][j] = sign * Factorial(2 * i - 2 * j) /
                         (std::pow(2.0, i) * Factorial(j) * Factorial(i - j) * Factorial(i - 2 * j));
    }
  }
}

namespace {
// Fills the table during static initialisation, before an evaluation can ask for it. Factorial
// works that early because its own table is a local static built on first call.
struct LegendreInit {
  LegendreInit() { InitLegendreTable(); }
} g_legendreInit;
}  // namespace

// Runs one opcode in place on the evaluator's shared value stack. It returns false for an unknown
// opcode or for arguments that are not there. Numeric trouble returns true instead and leaves a
// code in MathErrors() for the caller to collect, so true alone does not mean a good value.
// SERIES, DER and array elements call EvaluateExpression again from here, on the same evaluator
// state.
bool ApplyOperator(CompiledExpression& expression, ExpressionToken& token, int base,
                   bool logicVoltage, bool topComplex, bool operandsComplex) {
  EvaluatorState& ev = Evaluator();
  ExpressionValue* s = ev.g_valueStack;
  // A reference, not a copy: each change of top moves the evaluator's own stack top.
  int& top = ev.g_valueStackTop;
  const ExprRunData& rd = RunData();
  const ExprOptionValues& o = rd.options;
  // These references are bound to slots before anything is popped. After setA or setBool lowers
  // the top, a still names the slot that now holds the result, and z and b name the popped one.
  ExpressionValue& z = s[top];
  // Two-operand helpers.
  ExpressionValue& a = s[top > 0 ? top - 1 : 0];
  ExpressionValue& b = s[top];
  // Complex operands are compared by magnitude, so 3 + 4i counts as 5; real ones keep their sign.
  auto truth = [&](const ExpressionValue& v) {
    return operandsComplex ? std::hypot(v.re, v.im) : v.re;
  };
  auto setBool = [&](bool value, bool lv) {
    a.re = lv ? (value ? o.lone : o.lzero) : (value ? 1 : 0);
    a.im = 0;
    --top;
  };
  auto setTop = [&](Cx v) {
    z.re = v.re;
    z.im = v.im;
  };
  auto setA = [&](Cx v) {
    a.re = v.re;
    a.im = v.im;
    --top;
  };
  // Real operands with a negative base and a fractional exponent have no real power and give 0, as
  // for -8 to the 0.5; a whole exponent is computed. In the complex case only the real part of the
  // exponent counts.
  auto power = [&](const ExpressionValue& x, const ExpressionValue& y) -> Cx {
    if (operandsComplex) return CxPowReal({x.re, x.im}, y.re);
    bool integral = y.re == std::trunc(y.re) && std::fabs(y.re) <= 2147483647.0;
    if (x.re >= 0 || integral) return {ExprSafePow(x.re, y.re), 0};
    return {0, 0};
  };
  int op = token.opcode;
  switch (op) {
    // Arithmetic.
    case 102:
      setA(operandsComplex ? Cx{a.re + b.re, a.im + b.im} : Cx{a.re + b.re, 0});
      return true;
    case 103:
      setA(operandsComplex ? Cx{a.re - b.re, a.im - b.im} : Cx{a.re - b.re, 0});
      return true;
    case 100:
      setA(operandsComplex ? CxMultiply({a.re, a.im}, {b.re, b.im}) : Cx{a.re * b.re, 0});
      return true;
    case 101:
      if (operandsComplex) {
        setA(CxDivide({a.re, a.im}, {b.re, b.im}));
      } else if (b.re == 0) {
        // A zero divisor gives a large finite value and a mark in the run data rather than an
        // infinity: 2 / 0 becomes 2e50 and 0 / 0 becomes 0. Opcode 80 follows the same rule.
        expression.run.divisionByZero = 1;
        setA({a.re * 1e50, 0});
      } else {
        setA({a.re / b.re, 0});
      }
      return true;
    case 109:
      // This division gives 0 for a zero divisor and does not set the divisionByZero mark, unlike
      // opcodes 101 and 80.
      if (b.re == 0 && b.im == 0) setA({0, 0});
      else setA(CxDivide({a.re, a.im}, {b.re, b.im}));
      return true;
    case 110:
      z.re = -z.re;
      z.im = -z.im;
      return true;
    case 78:
      setA(power(a, b));
      return true;
    case 159:
      setA({ExprSafePow(std::fabs(a.re), b.re), 0});
      return true;
    case 160:
      // Power of the magnitude with the sign of the base put back: -3 and 2 give -9, where opcode
      // 159 gives 9.
      setA({a.re > 0 ? std::pow(a.re, b.re) : -ExprSafePow(-a.re, b.re), 0});
      return true;
    case 80: {
      double q;
      if (b.re == 0) {
        expression.run.divisionByZero = 1;
        q = a.re * 1e50;
      } else {
        q = a.re / b.re;
      }
      // Rounds the quotient toward zero: -7 and 2 give -3.5 and then -3.
      setA({q >= 0 ? std::floor(q) : std::ceil(q), 0});
      return true;
    }
    case 79:
      // A remainder by zero has no value, so the fault is made pending by hand as kind 129 and the
      // dividend stays in the result slot.
      if (b.re == 0) {
        MathErrors().g_mathErrorKind = 129;
        MathErrors().g_mathErrorCode = kMsgFloatingPointFault;
        --top;
        return true;
      }
      // The remainder takes the sign of the dividend: -7 and 3 give -1.
      setA({std::fmod(a.re, b.re), 0});
      return true;

    // Comparisons and logical operators.
    case 93: setBool(truth(a) < truth(b), logicVoltage); return true;
    case 94: setBool(truth(a) > truth(b), logicVoltage); return true;
    case 95: setBool(truth(a) >= truth(b), logicVoltage); return true;
    case 96: setBool(truth(a) <= truth(b), logicVoltage); return true;
    // The same four comparisons as 93 to 96, but the result is 1 or 0 even when logicVoltage is
    // set.
    case 608: setBool(truth(a) < truth(b), false); return true;
    case 609: setBool(truth(a) > truth(b), false); return true;
    case 610: setBool(truth(a) >= truth(b), false); return true;
    case 611: setBool(truth(a) <= truth(b), false); return true;
    case 97: setBool(truth(a) != truth(b), false); return true;
    case 98: setBool(truth(a) == truth(b), false); return true;
    case 90: setBool(truth(a) != 0 && truth(b) != 0, false); return true;
    case 91: setBool(truth(a) != 0 || truth(b) != 0, false); return true;
    case 92: setBool((truth(a) != 0) != (truth(b) != 0), false); return true;
    case 115: setBool(!(truth(a) != 0 && truth(b) != 0), false); return true;
    case 116: setBool(truth(a) == 0 && truth(b) == 0, false); return true;
    case 84: z.re = z.re == 0 ? 1 : 0; return true;

    // Bitwise-style operators: digital tables on states, else logical or power.
    case 104:
    case 108:
      if (z.kind == 1) {
        // The bits 0x1F8 give the result strength; without them the next operator would read it as
        // level 4. State 504, level 0, becomes 507, level 3.
        z.re = kLogicNot[LevelOf(z.re)] | 0x1F8;
      } else if (logicVoltage) {
        z.re = z.re <= o.lthresh ? o.lone : o.lzero;
      } else {
        z.re = z.re == 0 ? 1 : 0;
      }
      z.im = 0;
      return true;
    case 105:
    case 106:
    case 107: {
      if (a.kind == 1 && b.kind == 1) {
        int l = LevelOf(a.re), r = LevelOf(b.re);
        // The left operand picks the row and the right one the column: states 505 and 506 under
        // opcode 105 read kLogicAnd[1][2] = 1 and give 505.
        int level = op == 105 ? kLogicAnd[l][r] : op == 106 ? kLogicXor[l][r] : kLogicOr[l][r];
        a.re = level | 0x1F8;
        a.im = 0;
        --top;
        return true;
      }
      // Unless both operands are digital states, opcode 106 is a power, not an exclusive or.
      if (op == 106) {
        setA(power(a, b));
        return true;
      }
      bool both = op == 105;
      if (logicVoltage) {
        // A voltage exactly at lthresh counts as low for both operators, as it does in the
        // inversion above and in the selection of opcode 155.
        bool value = both ? !(truth(a) <= o.lthresh || truth(b) <= o.lthresh)
                          : (truth(a) > o.lthresh || truth(b) > o.lthresh);
        setBool(value, true);
      } else {
        setBool(both ? (a.re != 0 && b.re != 0) : (a.re != 0 || b.re != 0), false);
      }
      return true;
    }

    // Parts of complex values.
    case 35: z.im = 0; return true;
    case 36: z.re = z.im; z.im = 0; return true;
    case 37:
    case 83: setTop({CxMagnitude({z.re, z.im}), 0}); return true;
    case 86: setTop({CxMagnitudeDb({z.re, z.im}), 0}); return true;
    case 29:  // S
      // The real part is used only in analysis kind 0; the imaginary part is the angular
      // frequency, about 314.159 at 50 Hz.
      z.re = CurrentAnalysis().g_analysisKind == 0 ? rd.vars.laplaceAbscissa : 0;
      z.im = 2 * 3.141592653589793 * rd.vars.frequency;
      return true;
    case 161: z.re = 0; z.im = 1; return true;
    case 40:
    case 41: {  // INOISE, ONOISE from the AC driver's noise data
      const ExprNoiseData& noise = rd.noise;
      const ExprSolutionState& sol = rd.solution;
      // The solution interleaves real and imaginary parts, so unknown i sits at 2i and 2i + 1. An
      // index outside the solution, or no solution at all, counts as 0.
      auto entry = [&](int i) -> Cx {
        if (!sol.acSolution || i < 0 || i >= sol.size) return {0, 0};
        return {sol.acSolution[2 * i], sol.acSolution[2 * i + 1]};
      };
      double sum = 0;
      for (const ExprNoiseSource& src : noise.sources) {
        Cx p = entry(src.plus), m = entry(src.minus);
        double re = (p.re - m.re) * src.density, im = (p.im - m.im) * src.density;
        // Contributions add as squared magnitudes, so sources do not cancel one another: two of
        // size 3 and 4 give 5 after the square root.
        sum += re * re + im * im;
      }
      double out = sum > 0 ? std::sqrt(sum) : 1e-50;
      if (op == 40) {
        // The gain from the input source alone: its unit excitation against the adjoint
        // solution, summed as complex numbers before the magnitude is taken (other
        // sources of the circuit have no part in it).
        Cx sum{0, 0};
        for (const ExprNoiseGain& gain : noise.inputGains) {
          const Cx term = CxMultiply({gain.gain[0], gain.gain[1]}, entry(gain.index));
          sum.re += term.re;
          sum.im += term.im;
        }
        double g = CxMagnitude(sum);
        // INOISE is the output noise divided by the normalised gain: 1e-6 with a gain of 10 and a
        // normalisation of 1 gives 1e-7. A normalisation of 0 counts as 1, and a gain of 0 becomes
        // 1e-30 to keep the division finite.
        double c = noise.normalisation == 0 ? 1 : noise.normalisation;
        double q = g / c;
        if (q == 0) q = 1e-30;
        out /= q;
      }
      setTop({out, 0});
      return true;
    }

    // Elementary functions.
    case 81: setTop(CxLog({z.re, z.im})); return true;
    case 85:
      if (topComplex) {
        // The factor is 1 / ln 10: it turns the angle, the imaginary part of the natural
        // logarithm, into that of the decimal one.
        setTop({std::log10(std::hypot(z.re, z.im)), std::atan2(z.im, z.re) * 0.43429448190325176});
      } else {
        setTop({ExprSafeLog(false, std::fabs(z.re)), 0});
      }
      return true;
    case 82: setTop(topComplex ? CxExp({z.re, z.im}) : Cx{ExprSafeExp(z.re), 0}); return true;
    // A real negative goes by its magnitude, so -4 gives 2; only a complex operand gets the
    // complex root.
    case 87: setTop(topComplex ? CxSqrt({z.re, z.im}) : Cx{std::sqrt(std::fabs(z.re)), 0}); return true;
    case 88: z.re = z.re < 0 ? -1 : z.re > 0 ? 1 : 0; return true;
    case 152: setA({std::atan2(a.re, b.re), 0}); return true;

    // Selection.
    case 153: setA({std::fmin(a.re, b.re), std::fmin(a.im, b.im)}); return true;
    case 154: setA({std::fmax(a.re, b.re), std::fmax(a.im, b.im)}); return true;
    case 155: {
      // Both alternatives are already on the stack, and this only picks one. The kind is copied
      // with the value so that a chosen digital state stays a state.
      ExpressionValue& c = s[top - 2];
      bool yes = logicVoltage ? c.re > o.lthresh : c.re != 0;
      const ExpressionValue& chosen = yes ? s[top - 1] : s[top];
      c.re = chosen.re;
      c.im = chosen.im;
      c.kind = chosen.kind;
      top -= 2;
      return true;
    }
    case 156: {
      ExpressionValue& x = s[top - 2];
      const ExpressionValue& lo = s[top - 1];
      const ExpressionValue& hi = s[top];
      // Sorting the bounds lets them be given in either order: 12 limited by 10 and 0 gives 10.
      double lr = std::fmin(lo.re, hi.re), hr = std::fmax(lo.re, hi.re);
      double li = std::fmin(lo.im, hi.im), hiI = std::fmax(lo.im, hi.im);
      x.re = x.re < lr ? lr : x.re > hr ? hr : x.re;
      x.im = x.im < li ? li : x.im > hiI ? hiI : x.im;
      top -= 2;
      return true;
    }
    case 162: {  // TABLE(x, x1, y1, ...), count appended
      int n = ClampToInt(z.re);
      // The count covers x and the pairs but not its own slot. With the top at 7 and a count of 5,
      // x is in slot 2 and the pairs fill slots 3 to 6. A count reaching down to base or below
      // would take slots outside this expression, so it is refused before any is read.
      int first = top - n;
      if (n < 1 || first <= base) return false;
      ExpressionValue& xv = s[first];
      double x = xv.re;
      int pairs = (n - 1) / 2;
      int minPair = 0, maxPair = 0;
      double value = 0;
      bool found = false;
      for (int p = 0; p < pairs; ++p) {
        double px = s[first + 1 + 2 * p].re;
        if (px < s[first + 1 + 2 * minPair].re) minPair = p;
        if (px > s[first + 1 + 2 * maxPair].re) maxPair = p;
        if (p == 0) continue;
        // The point before pair p: its x is at first - 1 + 2p and its y at first + 2p.
        double qx = s[first - 1 + 2 * p].re;
        // Accepts rising and falling segments, so the points need not be sorted; the first segment
        // that contains x wins.
        if ((x >= qx && x <= px) || (x >= px && x <= qx)) {
          value = LinearInterpolate(x, qx, s[first + 2 * p].re, px, s[first + 2 + 2 * p].re);
          found = true;
          break;
        }
      }
      if (!found && pairs > 0) {
        // Outside the points the value is held, not extrapolated: with (1, 10) and (2, 20), x = 0
        // gives 10 and x = 5 gives 20. The extreme pairs are complete here because no segment
        // ended the scan early.
        value = x < s[first + 1 + 2 * minPair].re ? s[first + 2 + 2 * minPair].re
                                                  : s[first + 2 + 2 * maxPair].re;
      }
      xv.re = value;
      xv.kind = 0;
      top = first;
      return true;
    }

    // Special functions.
    case 575: setTop({Factorial(std::trunc(z.re)), 0}); return true;
    case 574:
    case 577: {  // SERIES, PROD (index variable, from, to, body)
      ExpressionValue& slot = s[top - 3];
      // Address of the index variable: the loop writes the index there before each evaluation of
      // the body, and the last one stays there afterwards.
      double* cell = static_cast<double*>(slot.ref);
      // The range in doubles first: a count from the text may not fit an integer.
      // The count is checked on the range asked for: holding the end at the limit first
      // summed 1e7 terms of a longer range without a word.
      const double first = std::trunc(s[top - 2].re);
      const double last = std::trunc(s[top - 1].re);
      int body = s[top].index;
      top -= 3;
      // From 1 to 10000000 the difference is 9999999 and passes; one term more is refused. The
      // negated comparison also lets NaN, which compares false, into the branch.
      if (!(last - first < kMaxSeriesTerms)) {  // also NaN
        if (last >= first || std::isnan(last - first)) {
          SetLastErrorMessage(kMsgTooManyTerms, op == 574 ? "SERIES" : "PROD", FormatValueText(last - first + 1).c_str(),
                              kMaxSeriesTerms);
          MathErrors().g_mathErrorCode = kMsgLastError;
          slot.re = slot.im = 0;
          slot.kind = 0;
          return true;
        }
      }
      // An empty range may still hold numbers beyond any integer (1e70 to 0), and a short
      // one lie far out: both ends are held within exact integers before they become longs.
      constexpr double kIndexReach = 1e15;
      const long from = static_cast<long>(std::clamp(first, -kIndexReach, kIndexReach));
      const long to = static_cast<long>(std::clamp(last, -kIndexReach - 1.0, kIndexReach));
      // An empty range returns this start value: 0 for a sum, 1 for a product.
      Cx total = op == 574 ? Cx{0, 0} : Cx{1, 0};
      if (body < 0 || body >= expression.argumentCount()) return false;
      // Nested sums share one budget: a SERIES inside a SERIES would otherwise multiply
      // the limit (1e7 x 1e7 terms run for days).
      struct NestedTerms {
        // The outermost SERIES or PROD starts the count afresh. The destructor lowers the depth on
        // each way out, including the early returns; a depth left raised would keep the old count
        // for later expressions.
        NestedTerms() {
          if (g_seriesDepth++ == 0) g_seriesTermsRun = 0;
        }
        ~NestedTerms() { --g_seriesDepth; }
      } nested;
      // An inner range is charged in full before it runs. With 5000 outer and 5000 inner terms,
      // outer term m brings the total to 5001 m, so the 2000th is refused at 10002000.
      if (g_seriesDepth > 1 && g_seriesTermsRun + (last - first + 1) > kMaxSeriesTerms) {
        SetLastErrorMessage(kMsgTooManyTerms, op == 574 ? "SERIES" : "PROD",
                            FormatValueText(g_seriesTermsRun + (last - first + 1)).c_str(), kMaxSeriesTerms);
        MathErrors().g_mathErrorCode = kMsgLastError;
        slot.re = slot.im = 0;
        slot.kind = 0;
        return true;
      }
      for (long i = from; i <= to; ++i) {
        ++g_seriesTermsRun;
        *cell = static_cast<double>(i);
        double v[2];
        MessageId r = EvaluateExpression(*expression.argumentExpressions[body], v, nullptr);
        if (r) {
          // A failing term fails the whole sum: report it instead of a partial result.
          MathErrors().g_mathErrorCode = r;
          return true;
        }
        if (op == 574) {
          total.re += v[0];
          total.im += v[1];
        } else {
          total = CxMultiply(total, {v[0], v[1]});
        }
      }
      slot.re = total.re;
      slot.im = total.im;
      slot.kind = 0;
      return true;
    }
    case 613: {  // PN(n, x)
      int n = ClampToInt(a.re);
      Cx x{b.re, b.im};
      Cx sum{0, 0};
      if (n >= 0 && n < 32) {
        // Sums the table row over the powers n, n - 2 and so on: order 2 at x = 0.5 gives 1.5 *
        // 0.25 - 0.5 = -0.125.
        for (int j = 0; j <= n / 2; ++j) {
          Cx p = operandsComplex ? CxPowReal(x, n - 2 * j) : Cx{ExprSafePow(x.re, n - 2 * j), 0};
          sum.re += g_legendre[n][j] * p.re;
          sum.im += g_legendre[n][j] * p.im;
        }
      } else if (n >= 32 && n <= kMaxLegendreOrder) {
        // Beyond the coefficient table (whose factorials lose every digit there), Bonnet's
        // recurrence (k + 1) P[k+1] = (2k + 1) x P[k] - k P[k-1], in complex arithmetic.
        std::complex<double> previous(1.0, 0.0), current(x.re, x.im);
        const std::complex<double> z(x.re, x.im);
        // Starts from P0 = 1 and P1 = x, and step k yields order k + 1, so the loop ends with
        // order n in current.
        for (int k = 1; k < n; ++k) {
          const std::complex<double> next = ((2.0 * k + 1.0) * z * current - static_cast<double>(k) * previous) / (k + 1.0);
          previous = current;
          current = next;
        }
        sum = {current.real(), operandsComplex ? current.imag() : 0.0};
      } else if (n > kMaxLegendreOrder) {
        // The sum is still 0, and it is stored along with the pending error so that the stack
        // stays balanced. A negative order also gives 0, but raises no error.
        SetLastErrorMessage(kMsgOrderOutOfRange, FormatValueText(a.re).c_str(), "PN", kMaxLegendreOrder);
        MathErrors().g_mathErrorCode = kMsgLastError;
      }
      setA(sum);
      return true;
    }
    case 568:
    case 569:
      // The opcode's distance from 568 is the order, 0 or 1. Complex arguments use the series up
      // to k = 10, real ones the C library.
      if (topComplex) setTop(BesselSeries(op - 568, {z.re, z.im}, 10));
      else setTop({op == 568 ? ::j0(z.re) : ::j1(z.re), 0});
      return true;
    case 571:
    case 572:
      if (topComplex) {
        setTop(BesselYSeries(op - 571, {z.re, z.im}, 10));
      } else {
        // The second-kind functions run to minus infinity at 0 and have no real value below it, so
        // smaller arguments are raised to 1e-15.
        double x = z.re <= 1e-15 ? 1e-15 : z.re;
        setTop({op == 571 ? ::y0(x) : ::y1(x), 0});
      }
      return true;
    case 570:
    case 573: {  // JN, YN (n, x, terms)
      ExpressionValue& nv = s[top - 2];
      const ExpressionValue& xv = s[top - 1];
      int n = ClampToInt(nv.re);
      int terms = ClampToInt(s[top].re);
      bool complexX = xv.im != 0;
      // The series need n! and n terms of their own: orders past the largest factorial a
      // double holds are refused, not computed for hours into a meaningless number.
      if (n < 0 || n > kMaxSeriesOrder) {
        SetLastErrorMessage(kMsgOrderOutOfRange, FormatValueText(nv.re).c_str(), op == 570 ? "JN" : "YN",
                            kMaxSeriesOrder);
        MathErrors().g_mathErrorCode = kMsgLastError;
        top -= 2;
        nv.re = nv.im = 0;
        return true;
      }
      Cx r;
      // A term count of exactly -10 with a real x selects the C library functions; other counts,
      // and a complex x, go to the series.
      if (!complexX && terms == -10) {
        double x = xv.re;
        if (op == 573 && x <= 1e-15) x = 1e-15;
        if (n < 1) r = {op == 570 ? ::j0(x) : ::y0(x), 0};
        else if (n == 1) r = {op == 570 ? ::j1(x) : ::y1(x), 0};
        else r = {op == 570 ? ::jn(n, x) : ::yn(n, x), 0};
      } else {
        // The sign of the count is dropped, so -20 runs the series up to k = 20. INT_MIN has no
        // positive counterpart in an int and becomes INT_MAX, which the series cap at 80.
        const int k = terms < 0 ? (terms == INT_MIN ? INT_MAX : -terms) : terms;
        r = op == 570 ? BesselSeries(n, {xv.re, xv.im}, k) : BesselYSeries(n, {xv.re, xv.im}, k);
      }
      nv.re = r.re;
      nv.im = r.im;
      top -= 2;
      return true;
    }
    case 150:
      // A step that is 1 once the run time has reached the argument; outside analysis kind 0 it
      // stays 0.
      setTop({CurrentAnalysis().g_analysisKind == 0 && rd.vars.time >= z.re ? 1.0 : 0.0, 0});
      return true;
    case 151: {  // IMPULSE(x)
      double x = z.re;
      // A pulse of height x with a flat top 1 / x long, so its area is about 1. For x = 1e6 the
      // top lasts 1e-6 s and each edge 1e-10 s, which gives an area of 1.0001.
      double w = x == 0 ? 1e-9 : 1 / x;
      double r = w * 1e-4;
      double t = rd.vars.time;
      double v = 0;
      if (t >= 0 && t <= r) v = x * t / r;
      else if (t > r && t <= r + w) v = x;
      else if (t > r + w && t <= 2 * r + w) v = x - (x / r) * (t - r - w);
      setTop({v, 0});
      return true;
    }
    case 89:
      z.re = (rd.solution.SolvingDc() && CurrentAnalysis().g_analysisKind != -1) ? 1.0 : token.cell[0];
      return true;
    case 169:
    case 170:
      // The cell is read at each evaluation, so a value stored there in between is seen without
      // compiling again. Opcode 171 differs by also clearing the imaginary part.
      z.re = token.cell[0];
      return true;
    case 171:
      setTop({token.cell[0], 0});
      return true;
    case 121: {  // BIN..HEX(b1..bn), count appended
      int n = ClampToInt(z.re);
      int first = top - n;
      if (n < 1 || first <= base) return false;
      std::uint32_t value = 0;
      for (int i = 0; i < n; ++i) {
        const ExpressionValue& bit = s[first + i];
        int level = bit.kind == 1 ? LevelOf(bit.re) : (bit.re != 0 ? 3 : 0);
        // The first argument ends as the highest bit: 1, 0, 1 gives 5. A state at a level other
        // than 0, so also level 4, sets its bit.
        value = (value << 1) | (level != 0 ? 1u : 0u);
      }
      s[first].re = value;
      s[first].im = 0;
      s[first].kind = 0;
      top = first;
      return true;
    }
    case 122: {  // DIFA(a, b, tol)
      ExpressionValue& x = s[top - 2];
      const ExpressionValue& y = s[top - 1];
      double tol = s[top].re;
      // One imaginary part is enough to compare magnitudes, so 3 + 4i and 5 do not differ. A
      // difference equal to the tolerance still counts as equal.
      bool complex = x.im != 0 || y.im != 0;
      double d = complex ? std::fabs(std::hypot(x.re, x.im) - std::hypot(y.re, y.im))
                         : std::fabs(x.re - y.re);
      x.re = d > tol ? 1 : 0;
      x.im = 0;
      x.kind = 0;
      top -= 2;
      return true;
    }
    case 127: {  // DIFD(a, b, window)
      ExpressionValue& x = s[top - 2];
      const ExpressionValue& y = s[top - 1];
      auto cx = static_cast<std::uint32_t>(x.re), cy = static_cast<std::uint32_t>(y.re);
      // States agree when their levels match whatever their strengths, or when one has no strength
      // and the other is at level 5.
      bool same = (cx & 7) == (cy & 7) || (!(cx & 0x1F8) && (cy & 7) == 5) ||
                  (!(cy & 0x1F8) && (cx & 7) == 5);
      // The answer is itself a digital state: 504 is level 0 for agreement, 507 is level 3 for a
      // difference.
      x.re = same ? 504 : 507;
      x.im = 0;
      x.kind = 1;
      top -= 2;
      return true;
    }
    case 604: {  // an element of a circuit array variable
      const ExprCircuit* circuit = rd.circuit;
      int number = token.index;
      long index = ClampToInt(z.re);
      if (!circuit || number < 0 || number >= static_cast<int>(circuit->arrays.size()) ||
          index < 0 || index >= static_cast<long>(circuit->arrays[number].elements.size())) {
        SetLastErrorMessage(10443, token.text.c_str());
        MathErrors().g_mathErrorCode = kMsgLastError;
        setTop({0, 0});
        return true;
      }
      double v[2] = {0, 0};
      MessageId r = EvaluateExpression(*circuit->arrays[number].elements[index], v, nullptr);
      // The three excluded codes pass on unchanged, which keeps a message stored deeper down.
      // Other codes get their text here, with the token's text in it, and become kMsgLastError.
      if (r && r != kMsgAlreadyReported && r != kMsgLastError && r != kMsgLastMathError) {
        SetLastErrorMessage(r, token.text.c_str());
        r = kMsgLastError;
      }
      if (r) MathErrors().g_mathErrorCode = r;
      setTop({v[0], v[1]});
      z.kind = 0;
      return true;
    }
    case 168: {  // DER(u, x): the derivative expression built by the compiler
      // The first operand serves only through its index, which names the derivative among the
      // argument expressions. That expression is evaluated now, and its value replaces both
      // operands.
      int index = a.index;
      if (index < 0 || index >= expression.argumentCount()) return false;
      --top;
      double v[2];
      MessageId r = EvaluateExpression(*expression.argumentExpressions[index], v, nullptr);
      if (r) MathErrors().g_mathErrorCode = r;
      s[top].re = v[0];
      s[top].im = v[1];
      s[top].kind = 0;
      return true;
    }
    case 17: case 18: case 180: case 181:
    case 560: case 561: case 562: case 563: case 564: case 565: case 566: case 567: {
      // The operand is a pointer to a core's state, not a number; the opcode then picks the
      // quantity to read from it.
      const auto* core = static_cast<const ExprCoreState*>(z.ref);
      if (!core) return false;
      double v = 0;
      switch (op) {
        // Opcodes 17 and 180 scale the same sum hi + m, and 17 gives 10000 times the value of 180.
        case 17: v = (core->hi + core->m) * 0.012566370614359173; break;
        case 180: v = (core->hi + core->m) * 1.2566370614359173e-06; break;
        case 18: v = core->field * 0.012566370614359171; break;
        case 181: v = core->field; break;
        case 560: v = core->m; break;
        case 561: v = core->manl; break;
        case 562: v = core->man; break;
        case 563: v = core->ml; break;
        case 564: v = core->hl; break;
        case 565: v = core->dmdh; break;
        case 566: v = core->hi; break;
        default: v = core->hil; break;
      }
      setTop({v, 0});
      return true;
    }
    default:
      // Opcodes 580 to 603 share one complex routine that receives the opcode itself. The
      // neighbours from 604 on have their own cases above, so this range must not grow over them.
      if (op >= 580 && op <= 603) {
        setTop(CxElementary(op, {z.re, z.im}));
        return true;
      }
      return false;
  }
}

}  // namespace qv
