/*
 * Checks the line search and the Powell minimizer against functions whose minima are known by hand
 * or stored in a reference text. Each test wraps a plain function in a counting objective, hands
 * it to LineSearch or PowellMinimize, and looks at the point reached, its value and often the
 * number of calls spent. Points and directions are 1-indexed, so element 0 stays zero.
 * BracketMinimum and BrentMinimize work on the line that SetLine fixed before them, while
 * LineMinimize takes its point and direction as arguments and changes both.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <vector>

#include "sweep/optimizer_search.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

// An objective from a plain function of the 1-indexed point, counting its calls.
class FunctionObjective : public OptimizerObjective {
 public:
  explicit FunctionObjective(std::function<double(const double*)> f) : f_(std::move(f)) {}
  // Reads x[2] even when the search has one variable, so the array passed in must hold at least
  // three elements.
  double Evaluate(double* x) override {
    ++calls;
    last[1] = x[1];
    last[2] = x[2];
    return f_(x);
  }
  int calls = 0;
  double last[3] = {0, 0, 0};

 private:
  std::function<double(const double*)> f_;
};

double Quadratic2(const double* x) {
  // Minimum 0.5 at (1.5, -2): an elongated, rotated bowl.
  const double a = x[1] - 1.5, b = x[2] + 2.0;
  // The cross term tilts the bowl, so a move along one axis shifts the best value of the other and
  // a single sweep over the axes does not reach the minimum. At the start point (10, 10), a = 8.5
  // and b = 12 give 216.75 + 204 + 720 + 0.5 = 1141.25.
  return 3.0 * a * a + 2.0 * a * b + 5.0 * b * b + 0.5;
}

// Minimum 0 at (1, 1), at the bottom of a narrow curved valley along x2 = x1 squared. At the usual
// start (-1.2, 1), a = 2.2 and b = -0.44 give 4.84 + 19.36 = 24.2.
double Rosenbrock(const double* x) {
  const double a = 1.0 - x[1], b = x[2] - x[1] * x[1];
  return a * a + 100.0 * b * b;
}

OptimizerVector UnitDirection() {
  OptimizerVector d{};
  d[1] = 1.0;
  return d;
}

OptimizerVector Point(double x1, double x2 = 0.0) {
  OptimizerVector p{};
  p[1] = x1;
  p[2] = x2;
  return p;
}

// Starting directions for Powell: the first n coordinate axes, with scale setting both the length
// and the sign of each. Rows and columns past n stay zero.
OptimizerMatrix Axes(int n, double scale) {
  OptimizerMatrix xi{};
  for (int i = 1; i <= n; ++i) xi[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)] = scale;
  return xi;
}

TEST(LineSearch, BracketOfAParabolaHoldsItsMinimumAndBrentFindsIt) {
  // (t - 5)^2 + 1 along x = t: the bracket from 0 and 1 must enclose 5.
  FunctionObjective f([](const double* x) { return (x[1] - 5.0) * (x[1] - 5.0) + 1.0; });
  LineSearch line(f);
  OptimizerVector p{}, xi{};
  xi[1] = 1.0;
  double fret = 0.0;
  // p goes in as the origin and comes out as the minimum; xi goes in as a unit direction and comes
  // out as the whole displacement, here 5.
  line.LineMinimize(p, xi, 1, fret);
  EXPECT_NEAR(p[1], 5.0, 1e-6);
  EXPECT_NEAR(xi[1], 5.0, 1e-6);  // the step taken
  EXPECT_NEAR(fret, 1.0, 1e-12);
  EXPECT_DOUBLE_EQ(f.last[1], p[1]);  // the last call was at the returned point
}

TEST(LineSearch, UphillFirstStepIsReversed) {
  // Minimum at t = -3: f(1) > f(0), so the bracket grows toward negative t.
  FunctionObjective f([](const double* x) { return std::pow(x[1] + 3.0, 2); });
  LineSearch line(f);
  line.SetLine(OptimizerVector{}, UnitDirection(), 1);
  double a = 0.0, b = 1.0, c = 0.0, fa, fb, fc;
  // f(0) = 9 and f(1) = 16, so the search has to turn round. c and the three function values are
  // outputs, which is why fa, fb and fc need no start value.
  line.BracketMinimum(a, b, c, fa, fb, fc);
  EXPECT_LE(fb, fa);
  EXPECT_LE(fb, fc);
  // The bracket may come back in rising or falling order; what counts is that b lies strictly
  // between a and c.
  EXPECT_TRUE((a < b && b < c) || (c < b && b < a));
  EXPECT_LT(std::min(a, c), -3.0);
  EXPECT_GT(std::max(a, c), -3.0);
}

TEST(LineSearch, BracketStopsAtTheRunawayGuardOfABoundedObjective) {
  // Decreasing for ever until the bound at 50, where the objective answers 1e30 as the
  // optimizer's does outside a parameter's range.
  FunctionObjective f([](const double* x) { return x[1] > 50.0 ? 1e30 : -x[1]; });
  LineSearch line(f);
  line.SetLine(OptimizerVector{}, UnitDirection(), 1);
  double a = 0.0, b = 1.0, c = 0.0, fa, fb, fc;
  line.BracketMinimum(a, b, c, fa, fb, fc);
  EXPECT_LT(f.calls, 40);
  double xmin = 0.0;
  const double best = line.BrentMinimize(a, b, c, 0.01, xmin);
  EXPECT_LE(xmin, 50.0);
  // Inside the bound the value is -x, so a best value below -30 together with xmin <= 50 puts the
  // end point between 30 and 50.
  EXPECT_LT(best, -30.0);
}

TEST(LineSearch, BrentMakesAtMostOneHundredCallsAfterItsFirst) {
  // A function Brent cannot settle on: noise that never lets the interval close quickly.
  FunctionObjective f([](const double* x) { return std::sin(1e6 * x[1]) * 1e-3 + std::fabs(x[1] - 0.3); });
  LineSearch line(f);
  line.SetLine(OptimizerVector{}, UnitDirection(), 1);
  double xmin = 0.0;
  // A tolerance of 1e-30 is far below what doubles near 0.3 can resolve, so the call limit has to
  // end the search. The bracket is given by hand, which keeps bracketing calls out of the count.
  line.BrentMinimize(0.0, 0.5, 1.0, 1e-30, xmin);
  EXPECT_LE(f.calls, 101);
}

TEST(LineSearch, ConstantAlongTheDirectionStillMovesByTheReturnedStep) {
  FunctionObjective f([](const double*) { return 7.0; });
  LineSearch line(f);
  OptimizerVector p{}, xi{};
  p[1] = 2.0;
  xi[1] = 1.0;
  double fret = 0.0;
  line.LineMinimize(p, xi, 1, fret);
  EXPECT_EQ(fret, 7.0);
  // A flat line has no preferred step, so its length is left open; only the agreement between the
  // moved point and the returned step is checked.
  EXPECT_DOUBLE_EQ(p[1], 2.0 + xi[1]);
}

TEST(Powell, QuadraticMinimumToOneInAMillion) {
  FunctionObjective f(Quadratic2);
  OptimizerVector p = Point(10.0, 10.0);
  OptimizerMatrix xi = Axes(2, -5.0);
  const PowellResult r = PowellMinimize(f, p, xi, 2, 1e-12);
  EXPECT_EQ(r.end, PowellEnd::kConverged);
  EXPECT_NEAR(p[1], 1.5, 1e-6);
  EXPECT_NEAR(p[2], -2.0, 1e-6);
  // The value is far less sensitive than the position: an error of 1e-6 in x2 alone raises it by
  // only 5e-12. That is why the value can be held to a tighter limit than the coordinates.
  EXPECT_NEAR(r.value, 0.5, 1e-10);
}

TEST(Powell, RosenbrockValleyToOneInAMillion) {
  FunctionObjective f(Rosenbrock);
  OptimizerVector p = Point(-1.2, 1.0);
  OptimizerMatrix xi = Axes(2, 1.0);
  const PowellResult r = PowellMinimize(f, p, xi, 2, 1e-14);
  // Both convergence and the pass limit are accepted here; the coordinates and the value decide
  // whether the valley was followed to its end.
  EXPECT_NE(r.end, PowellEnd::kStopped);
  EXPECT_NEAR(p[1], 1.0, 1e-6);
  EXPECT_NEAR(p[2], 1.0, 1e-6);
  EXPECT_LT(r.value, 1e-11);
}

TEST(Powell, AnObjectiveThatNeverSettlesEndsAtTheHundredthPass) {
  // Every call returns a smaller value than the last: no pass ever meets the tolerance.
  double counter = 0.0;
  FunctionObjective f([&](const double*) { return -(counter += 1.0); });
  OptimizerVector p = Point(1.0);
  OptimizerMatrix xi = Axes(1, -0.5);
  const PowellResult r = PowellMinimize(f, p, xi, 1, 1e-4);
  EXPECT_EQ(r.end, PowellEnd::kPassLimit);
  EXPECT_EQ(r.passes, kPowellPassLimit);
  // The count in the result must match what the objective saw itself, so no evaluation may go
  // unreported.
  EXPECT_EQ(r.evaluations, f.calls);
  // 100 passes, each a bounded line search (bracket + at most 101 Brent calls + 1) and one
  // extrapolated point, plus the start.
  EXPECT_LE(f.calls, 1 + kPowellPassLimit * (3 + kBracketEvaluationLimit + 2 + 101 + 1 + 1 + 101 + kBracketEvaluationLimit + 5));
}

TEST(Powell, StopRequestEndsTheSearchAfterTheLineSearch) {
  FunctionObjective f(Quadratic2);
  OptimizerVector p = Point(10.0, 10.0);
  OptimizerMatrix xi = Axes(2, -5.0);
  PowellControl control;
  // Turns true at the sixth evaluation and stays true, because the count only grows. The pass in
  // which the stop is noticed still counts, hence passes is 1.
  control.stopRequested = [&] { return f.calls > 5; };
  const PowellResult r = PowellMinimize(f, p, xi, 2, 1e-12, control);
  EXPECT_EQ(r.end, PowellEnd::kStopped);
  EXPECT_EQ(r.passes, 1);
}

TEST(Powell, MetTargetsEndTheSearchAfterAPass) {
  FunctionObjective f(Rosenbrock);
  OptimizerVector p = Point(-1.2, 1.0);
  OptimizerMatrix xi = Axes(2, 1.0);
  PowellControl control;
  // Met from the outset, yet one pass is still expected: the start point is not accepted without a
  // search.
  control.targetsMet = [] { return true; };
  const PowellResult r = PowellMinimize(f, p, xi, 2, 1e-14, control);
  EXPECT_EQ(r.end, PowellEnd::kTargetsMet);
  EXPECT_EQ(r.passes, 1);
}

// The stored minima of SciPy's Brent and Powell on the same functions and start points
// (tests/data/sweep/optimizer_reference: make_reference.py made reference.txt).
std::map<std::string, std::vector<double>> ScipyReference() {
  std::map<std::string, std::vector<double>> rows;
  // If the file cannot be opened, the loop reads nothing and the map stays empty; the size
  // assertion in the test then fails before a lookup with at() could throw.
  std::ifstream in(test::TestDataDir() / "sweep/optimizer_reference/reference.txt");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string name;
    fields >> name;
    // A row is created by its first number, so a blank line adds none, and reading stops at the
    // first field that is not a number.
    for (double v; fields >> v;) rows[name].push_back(v);
  }
  return rows;
}

TEST(SearchAgainstScipy, BrentAndPowellLandWhereScipyDoes) {
  const auto rows = ScipyReference();
  ASSERT_EQ(rows.size(), 3u);
  {
    FunctionObjective f([](const double* x) {
      // Two valleys, near t = -1 and t = 5. With f(0) = 3.5 and f(1) about 6.77 the first step is
      // uphill, so the bracket grows toward negative t; the stored minimum must belong to the same
      // valley.
      const double t = x[1];
      return (t - 5.0) * (t - 5.0) * (t + 1.0) * (t + 1.0) / 10.0 + std::exp(-t);
    });
    LineSearch line(f);
    OptimizerVector p{}, xi{};
    xi[1] = 1.0;
    line.SetLine(p, xi, 1);
    double a = 0.0, b = 1.0, c = 0.0, fa, fb, fc, xmin = 0.0;
    line.BracketMinimum(a, b, c, fa, fb, fc);
    const double fmin = line.BrentMinimize(a, b, c, 1e-10, xmin);
    const std::vector<double>& ref = rows.at("brent_line");
    EXPECT_NEAR(xmin, ref[0], 1e-6);
    EXPECT_NEAR(fmin, ref[1], 1e-10);
  }
  // The names double as keys into the reference rows, and at() throws if one is not found there.
  const std::pair<const char*, double (*)(const double*)> cases[] = {{"powell_quadratic", Quadratic2},
                                                                     {"powell_rosenbrock", Rosenbrock}};
  for (const auto& [name, fn] : cases) {
    SCOPED_TRACE(name);
    FunctionObjective f(fn);
    const bool quadratic = std::string(name) == "powell_quadratic";
    // The end point is compared with a stored one, so these start points have to stay the same as
    // those behind the reference rows.
    OptimizerVector p = quadratic ? Point(10.0, 10.0) : Point(-1.2, 1.0);
    OptimizerMatrix xi = Axes(2, 1.0);
    const PowellResult r = PowellMinimize(f, p, xi, 2, 1e-14);
    // A Powell row holds x1, x2 and the value, in that order; the line row above holds the
    // position and the value.
    const std::vector<double>& ref = rows.at(name);
    EXPECT_NEAR(p[1], ref[0], 1e-6);
    EXPECT_NEAR(p[2], ref[1], 1e-6);
    EXPECT_NEAR(r.value, ref[2], 1e-10);
  }
}

}  // namespace
}  // namespace qv
