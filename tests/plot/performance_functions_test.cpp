// Performance functions measured over curves written straight into a plot document's
// run store, checked against the closed forms of the curves.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "circuit/cct_doc.h"
#include "core/digital_text.h"
#include "core/state_registry.h"
#include "expr/compiler.h"
#include "expr/evaluator.h"
#include "expr/plot_curves.h"
#include "expr/run_data.h"
#include "plot/analysis_doc.h"
#include "plot/curve_references.h"
#include "plot/performance_functions.h"
#include "tests/support/recording_ui.h"
#include "core/analysis_kind.h"

namespace qv {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr MessageId kNotFound = kMsgAlreadyReported;

class PerformanceFunctionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    nodes_.nodeNames = {"0", "1", "2"};
    RunData().circuit = &nodes_;
    CurrentAnalysis().g_analysisKind = 0;
    RunData().solution.solution = solution_;
    RunData().solution.size = 3;
    RunData().solution.exists = true;
    CurrentCircuit().g_currentAnalysisDoc = &doc_;
    InstallPlotCurveHooks();
  }
  void TearDown() override {
    PlotCurves() = PlotCurveHooks{};
    ResetAllState();
  }

  // A panel per curve, its expressions compiled from the texts (what it stores is written
  // by the test, whatever the texts say).
  PlotPanel& AddPanel(const char* x, const char* y) {
    doc_.panels.push_back(std::make_unique<PlotPanel>());
    PlotPanel& panel = *doc_.panels.back();
    panel.xText = x;
    panel.yText = y;
    Compile(panel.xExpression, x);
    Compile(panel.yExpression, y);
    panel.xLetter = std::string(x) == "F" ? 'F' : 0;
    return panel;
  }
  void Compile(CompiledExpression& e, const std::string& text) {
    CompileContext context;
    const int kind = CurrentAnalysis().g_analysisKind;
    InitCompileContext(context, text, &e, (1u << kind) | 0x10, 0x7C840);
    ASSERT_EQ(CompileExpression(context), kMsgOk) << text;
  }
  // Starts the store and writes one branch of every panel from its sample function.
  void Store(const std::vector<std::function<double(double)>>& curves, const std::vector<double>& xs) {
    ASSERT_EQ(doc_.BeginRuns(CurrentAnalysis().g_analysisKind), kMsgOk);
    doc_.StartBranch(BranchRecord{});
    for (std::size_t p = 0; p < curves.size(); ++p) {
      PlotPanel& panel = doc_.Panel(static_cast<int>(p));
      for (double x : xs) {
        ASSERT_EQ(doc_.AdvanceBranchIndex(panel), 1);
        const double y = curves[p](x);
        doc_.SetPointValue(panel.xColumn, panel.lastPoint, &x);
        doc_.SetPointValue(panel.yColumn, panel.lastPoint, &y);
      }
    }
  }
  static std::vector<double> Grid(double from, double to, int points) {
    std::vector<double> xs;
    for (int i = 0; i < points; ++i) xs.push_back(from + (to - from) * i / (points - 1));
    return xs;
  }
  MessageId Measure(int function, std::vector<double> values, int panel = 0, CompiledExpression* condition = nullptr) {
    values.resize(3);
    context_ = PerformanceContext{};
    context_.document = &doc_;
    context_.panel = &doc_.Panel(panel);
    context_.condition = condition;
    return EvaluatePerformanceFunction(context_, function, values.data());
  }
  double Value() const { return context_.result.value; }

  ExprCircuit nodes_;
  double solution_[3] = {0, 0, 0};
  CAPDoc doc_;
  PerformanceContext context_;
};

struct SineCase {
  int function;
  std::vector<double> values;
  double expected;
  double tolerance;
};

// 2.5 periods of sin(2 pi x), 1001 points.
class SineMeasureTest : public PerformanceFunctionTest, public ::testing::WithParamInterface<SineCase> {};

const double kEdge = 2 * std::asin(0.8) / (2 * kPi);  // from -0.8 to 0.8 on a unit sine

TEST_P(SineMeasureTest, MatchesTheClosedForm) {
  AddPanel("T", "V(1)");
  Store({[](double x) { return std::sin(2 * kPi * x); }}, Grid(0, 2.5, 1001));
  const SineCase& c = GetParam();
  ASSERT_EQ(Measure(c.function, c.values), kMsgOk) << PerformanceFunctionTable[c.function].name;
  EXPECT_NEAR(Value(), c.expected, c.tolerance) << PerformanceFunctionTable[c.function].name;
}

const SineCase kSineCases[] = {
    {kRiseTime, {1, -0.8, 0.8}, kEdge, 1e-4},
    {kFallTime, {1, -0.8, 0.8}, kEdge, 1e-4},
    {kRiseTime, {2, -0.8, 0.8}, kEdge, 1e-4},  // the second rising edge
    {kPeakY, {1}, 1, 1e-9},
    {kPeakX, {1}, 0.25, 1e-9},
    {kPeakX, {3}, 2.25, 1e-9},
    {kValleyX, {2}, 1.75, 1e-9},
    {kValleyY, {1}, -1, 1e-9},
    {kPeakValley, {1}, 2, 1e-9},
    {kPeriod, {1}, 1, 1e-6},  // the mean of 2.5 periods is not 0, both crossings move alike
    {kFrequency, {2}, 1, 1e-6},
    {kWidth, {1, 0}, 0.5, 1e-6},
    {kHighY, {}, 1, 1e-9},
    {kHighX, {}, 0.25, 1e-9},  // the earliest of equal maxima
    {kLowX, {}, 0.75, 1e-9},
    {kXLevel, {1, 0.5}, 1.0 / 12, 1e-5},
    {kXLevel, {2, 0.5}, 5.0 / 12, 1e-5},  // either direction
    {kYLevel, {1, 0.25}, 1, 1e-5},
    {kYLevel, {1, 1.0 / 12}, 0.5, 1e-4},
    {kXDelta, {1, 0.5, -0.5}, 0.5, 1e-5},
    {kXDelta, {1, -0.5, 0.5}, -0.5, 1e-5},  // Y High crossed first: negative
    {kYDelta, {1, 0.25, 0.75}, 2, 1e-5},
    {kSlope, {1, 0.5}, -2 * kPi, 1e-3},
    {kXRange, {1, -0.5, 0.5}, 0.5, 1e-5},
    {kYRange, {1, 0, 0.5}, 1, 1e-9},
};
INSTANTIATE_TEST_SUITE_P(Functions, SineMeasureTest, ::testing::ValuesIn(kSineCases));

TEST_F(PerformanceFunctionTest, MissingFeaturesAreNotFound) {
  AddPanel("T", "V(1)");
  Store({[](double x) { return x * x; }}, Grid(0, 1, 50));  // rising, no peak, no second crossing
  ASSERT_EQ(Measure(kPeakY, {1}), kMsgOk);  // the first peak of a monotonic curve is its top
  EXPECT_EQ(Value(), 1);
  const struct { int function; std::vector<double> values; } cases[] = {
      {kPeakY, {2}}, {kValleyX, {2}}, {kPeakValley, {1}}, {kFrequency, {1}}, {kRiseTime, {1, 2, 3}},
      {kXLevel, {1, -1}}, {kYLevel, {1, 5}}, {kSlope, {1, 1}}, {kWidth, {1, 0.5}}, {kRiseTime, {0, 0.1, 0.9}}};
  for (const auto& c : cases)
    EXPECT_EQ(Measure(c.function, c.values), kNotFound) << PerformanceFunctionTable[c.function].name;
}

TEST_F(PerformanceFunctionTest, PeaksNeedTheirNeighboursInsideTheScan) {
  AddPanel("T", "V(1)");
  const std::vector<double> ys = {0, 1, 2, 1, 0, 3, 2, 1};
  Store({[&](double x) { return ys[static_cast<std::size_t>(x)]; }}, Grid(0, 7, 8));
  struct Case { int m; double n; MessageId result; double value; };
  const Case cases[] = {
      {2, 1, kMsgOk, 3},     // index 2 would need the scan's first point as a neighbour
      {2, 2, kNotFound, 0},
      {1, 1, kMsgOk, 2},
      {1, 2, kMsgOk, 3},
      {0, 3, kMsgOk, 1},     // without neighbours every point before the last is a peak
      {0, 6, kMsgOk, 2},
      {0, 7, kNotFound, 0},  // ... but not the last one
  };
  for (const Case& c : cases) {
    RunData().options.performM = c.m;
    EXPECT_EQ(Measure(kPeakY, {c.n}), c.result) << c.m << " " << c.n;
    if (c.result == kMsgOk) {
      EXPECT_EQ(Value(), c.value) << c.m << " " << c.n;
    }
  }
}

TEST_F(PerformanceFunctionTest, TheBranchSelectsItsOwnPoints) {
  PlotPanel& panel = AddPanel("T", "V(1)");
  Store({[](double x) { return x; }}, Grid(0, 1, 11));
  doc_.StartBranch(BranchRecord{});
  for (double x : Grid(0, 1, 21)) {
    ASSERT_EQ(doc_.AdvanceBranchIndex(panel), 1);
    const double y = 3 * x;
    doc_.SetPointValue(panel.xColumn, panel.lastPoint, &x);
    doc_.SetPointValue(panel.yColumn, panel.lastPoint, &y);
  }
  for (int branch : {0, 1}) {
    context_ = PerformanceContext{};
    context_.document = &doc_;
    context_.panel = &panel;
    context_.branch = branch;
    const double values[3] = {1, 0.6, 0};
    ASSERT_EQ(EvaluatePerformanceFunction(context_, kXLevel, values), kMsgOk) << branch;
    EXPECT_NEAR(Value(), branch == 0 ? 0.6 : 0.2, 1e-12) << branch;
    EXPECT_EQ(context_.result.firstIndex, branch == 0 ? 6 : 11 + 4) << branch;
  }
  context_.branch = 2;  // no such branch
  const double values[3] = {1, 0, 0};
  EXPECT_EQ(EvaluatePerformanceFunction(context_, kHighY, values), kMsgOk);
  EXPECT_EQ(Value(), 0);  // an empty branch leaves the cleared result
}

TEST_F(PerformanceFunctionTest, ALevelTouchedAtOnePointCountsTwiceAsACrossing) {
  AddPanel("T", "V(1)");
  const std::vector<double> ys = {0, 0, 1, 0, 0};
  Store({[&](double x) { return ys[static_cast<std::size_t>(x)]; }}, Grid(0, 4, 5));
  ASSERT_EQ(Measure(kXLevel, {2, 1}), kMsgOk);
  EXPECT_EQ(Value(), 2);  // the same point found by both adjoining steps
  ASSERT_EQ(Measure(kXLevel, {3, 1}), kNotFound);
  // A rising test whose previous point is the level counts nothing after it.
  ASSERT_EQ(Measure(kRiseTime, {1, 0.5, 1}), kMsgOk);
  EXPECT_EQ(Value(), 0.5);
}

TEST_F(PerformanceFunctionTest, AnEdgeInsideOneStepIsMeasured) {
  AddPanel("T", "V(1)");
  // One step goes from 0 to 1: both levels are crossed between points 1 and 2.
  const std::vector<double> ys = {0, 0, 1, 1};
  Store({[&](double x) { return ys[static_cast<std::size_t>(x)]; }}, Grid(0, 3, 4));
  ASSERT_EQ(Measure(kRiseTime, {1, 0.1, 0.9}), kMsgOk);
  EXPECT_NEAR(Value(), 0.8, 1e-12);
  EXPECT_NEAR(context_.result.firstX, 1.1, 1e-12);
  EXPECT_NEAR(context_.result.secondX, 1.9, 1e-12);
}

TEST_F(PerformanceFunctionTest, LogarithmicAxesInterpolateInLogarithms) {
  PlotPanel& panel = AddPanel("T", "V(1)");
  panel.linear[kAxisX] = 0;
  // -20 dB per decade: the level -10 lies at 10^0.5 on a logarithmic frequency axis.
  Store({[](double f) { return -20 * std::log10(f); }}, {1, 10, 100});
  ASSERT_EQ(Measure(kXLevel, {1, -10}), kMsgOk);
  EXPECT_NEAR(Value(), std::sqrt(10.0), 1e-12);
  ASSERT_EQ(Measure(kYLevel, {1, std::sqrt(10.0)}), kMsgOk);
  EXPECT_NEAR(Value(), -10, 1e-12);
}

TEST_F(PerformanceFunctionTest, AConditionSelectsThePointsThatCount) {
  AddPanel("T", "V(1)");
  Store({[](double x) { return std::sin(2 * kPi * x); }}, Grid(0, 2.5, 1001));
  // The condition reads the stored X curve of panel 0: only points after X = 1 count.
  CompiledExpression condition;
  Compile(condition, "T>1");
  ASSERT_EQ(SubstituteCurveReferences(condition, kOpCurveRef, doc_), kMsgOk);
  ASSERT_EQ(condition.tokens[0].opcode, kOpCurveRef);
  ASSERT_EQ(Measure(kHighX, {}, 0, &condition), kMsgOk);
  EXPECT_NEAR(Value(), 1.25, 1e-9);
  ASSERT_EQ(Measure(kPeakX, {1}, 0, &condition), kMsgOk);
  EXPECT_NEAR(Value(), 1.25, 1e-9);
}

TEST_F(PerformanceFunctionTest, FlagsRaisedBeforeAMeasurementAreNotTheConditionsFaults) {
  // The Go to Performance dialog measures in the window thread, after the toolkit drew.
  AddPanel("T", "V(1)");
  Store({[](double x) { return std::sin(2 * kPi * x); }}, Grid(0, 2.5, 1001));
  CompiledExpression condition;
  Compile(condition, "T>1");
  ASSERT_EQ(SubstituteCurveReferences(condition, kOpCurveRef, doc_), kMsgOk);
  for (int flags : {FE_INVALID, FE_INVALID | FE_INEXACT, FE_DIVBYZERO | FE_OVERFLOW}) {
    SCOPED_TRACE(flags);
    std::feclearexcept(FE_ALL_EXCEPT);
    std::feraiseexcept(flags);
    ASSERT_EQ(Measure(kHighX, {}, 0, &condition), kMsgOk);
    EXPECT_NEAR(Value(), 1.25, 1e-9);
    // Handed back to the caller as they were.
    EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW), flags & ~FE_INEXACT);
  }
  std::feclearexcept(FE_ALL_EXCEPT);
}

TEST_F(PerformanceFunctionTest, DigitalCurvesMeasureStates) {
  PlotPanel& panel = AddPanel("T", "V(1)");
  panel.digital = 1;
  // 0 R 1 1 1 F 0 0 R 1 at X = 0..9.
  const std::string states = "0R111F00R1";
  Store({[&](double x) {
          return static_cast<double>(DigitalStateIndex(states[static_cast<std::size_t>(x)]) | 0x1F8);
        }},
        Grid(0, 9, 10));
  struct Case { int function; std::vector<double> values; MessageId result; double value; };
  const Case cases[] = {
      {kRiseTime, {1}, kMsgOk, 1},  {kRiseTime, {2}, kMsgOk, 1}, {kFallTime, {1}, kMsgOk, 1},
      {kPeriod, {1}, kMsgOk, 7},    {kWidth, {1}, kMsgOk, 4},    {kXLevel, {2, 3}, kMsgOk, 3},
      {kHighY, {}, kMsgOk, 100},    {kLowY, {}, kMsgOk, 0},      {kYDelta, {1, 1, 2}, kNotFound, 0},
      {kYRange, {1, 1, 2}, kNotFound, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Measure(c.function, c.values), c.result) << PerformanceFunctionTable[c.function].name;
    if (c.result == kMsgOk) {
      EXPECT_EQ(Value(), c.value) << PerformanceFunctionTable[c.function].name;
    }
  }
  // Y_Level gives the state in force: F holds from X = 5 until the 0 at X = 6.
  ASSERT_EQ(Measure(kYLevel, {1, 5.5}), kMsgOk);
  EXPECT_EQ(DigitalStateChar(static_cast<int>(Value()) & 7), 'F');
}

TEST_F(PerformanceFunctionTest, CatalogueNames) {
  EXPECT_EQ(FindPerformanceFunction("peak"), kPeakY);
  EXPECT_EQ(FindPerformanceFunction("VALLEY"), kValleyY);
  EXPECT_EQ(FindPerformanceFunction("High"), kHighY);
  EXPECT_EQ(FindPerformanceFunction("low"), kLowY);
  EXPECT_EQ(FindPerformanceFunction("rise_time"), kRiseTime);
  EXPECT_EQ(FindPerformanceFunction("Phase_Margin"), kPhaseMargin);
  EXPECT_EQ(FindPerformanceFunction("Ripple"), -1);
}

// A loop gain of 100 with poles at 1 and 100: the margin is 180 degrees plus the phase
// where the gain falls through 0 dB.
class PhaseMarginTest : public PerformanceFunctionTest {
 protected:
  void SetUp() override {
    PerformanceFunctionTest::SetUp();
    CurrentAnalysis().g_analysisKind = 1;
  }
  static std::complex<double> Loop(double f) {
    const std::complex<double> s(0, f);
    return 100.0 / ((1.0 + s) * (1.0 + s / 100.0));
  }
  static double Db(double f) { return 20 * std::log10(std::abs(Loop(f))); }
  static double Phase(double f) { return std::arg(Loop(f)) * 180 / kPi; }
  std::vector<double> Frequencies() const {
    std::vector<double> fs;
    for (int i = 0; i <= 4000; ++i) fs.push_back(std::pow(10.0, -1 + 4.0 * i / 4000));
    return fs;
  }
  double ExpectedMargin() const {
    double lo = 1, hi = 1000;
    for (int i = 0; i < 200; ++i) {
      const double mid = std::sqrt(lo * hi);
      (Db(mid) > 0 ? lo : hi) = mid;
    }
    return 180 + Phase(lo);
  }
};

TEST_F(PhaseMarginTest, MeasuredOnEitherCurveOfThePair) {
  for (const char* y : {"DB(V(2))", "PH(V(2))"}) {
    PlotPanel& panel = AddPanel("F", y);
    panel.linear[kAxisX] = 0;
  }
  Store({Db, Phase}, Frequencies());
  for (int panel : {0, 1}) {
    ASSERT_EQ(Measure(kPhaseMargin, {}, panel), kMsgOk) << panel;
    EXPECT_NEAR(Value(), ExpectedMargin(), 1e-3) << panel;
    EXPECT_GT(Value(), 0);
  }
}

TEST_F(PhaseMarginTest, ACurveWithoutItsPartnerIsReported) {
  PlotPanel& panel = AddPanel("F", "DB(V(2))");
  panel.linear[kAxisX] = 0;
  AddPanel("F", "V(2)");
  Store({Db, Db}, Frequencies());
  test::RecordingUi ui;
  EXPECT_EQ(Measure(kPhaseMargin, {}, 0), kNotFound);
  EXPECT_EQ(Measure(kPhaseMargin, {}, 1), kNotFound);
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(ui.messages[0].messageId, 5450);
  EXPECT_NE(ui.messages[0].text.find("PH(V(2))"), std::string::npos) << ui.messages[0].text;
  EXPECT_EQ(ui.messages[1].messageId, 5451);
}

}  // namespace
}  // namespace qv
