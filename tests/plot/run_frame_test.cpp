// Whole runs through the 2D analysis document: the limits rows become plot panels, the
// real drivers solve a hand-built circuit with the real device models, and every accepted
// point is evaluated into the panels and kept in the run store, checked against closed
// forms.
#include <cmath>
#include <complex>
#include <numbers>

#include "plot/run_state.h"
#include "solver/dc_sweep.h"
#include "tests/plot/plot_fixture.h"

namespace qv {
namespace {

constexpr double kR = 1000.0, kC = 1e-6, kTd = 1e-4, kTr = 1e-9;

class RunFrameTest : public test::PlotRunFixture {
 protected:
  // A pulse through 1k into 1u: V(2) = 1 - exp(-(t - td) / RC) after the edge.
  void BuildRcStep() {
    Solver().g_nodeCount = 2;
    AddVoltage(1, 0, kFormPulse, {0.0, 1.0, kTd, kTr, kTr, 1.0, 2.0});
    AddResistor(1, 2, kR);
    AddCapacitor(2, 0, kC);
    Field(0, kTranTimeRange) = "5m";
    Field(0, kTranMaxTimeStep) = "20u";
  }
  static double Step(double t) { return t <= kTd ? 0.0 : 1.0 - std::exp(-(t - kTd) / (kR * kC)); }
  static double Pulse(double t) {
    if (t <= kTd) return 0.0;
    return t >= kTd + kTr ? 1.0 : (t - kTd) / kTr;
  }
};

TEST_F(RunFrameTest, TransientRowsBecomePanelsAndStoreTheSolution) {
  BuildRcStep();
  SetRows(0, {{"T", "V(2)", '1'}, {"T", "V(1)", ' ', true}, {"T", "V(1)", ' '}});
  ASSERT_EQ(doc.ExecuteRun(0), 0) << (ui.messages.empty() ? "" : ui.messages[0].text);
  // The plotted row and the numeric-output-only row; the third row is neither.
  ASSERT_EQ(doc.PanelCount(), 2);
  EXPECT_EQ(doc.Panel(0).flags, kPanelPlotted);
  EXPECT_EQ(doc.Panel(1).flags, kPanelNumericOutput);
  EXPECT_EQ(doc.Panel(0).plotGroupNumber, 1);
  EXPECT_EQ(doc.Panel(1).plotGroupNumber, 0);
  EXPECT_EQ(doc.Panel(0).xLetter, 'T');
  ASSERT_EQ(doc.BranchCount(), 1);
  const int points = doc.BranchPointCount(0, 0);
  ASSERT_GT(points, 100);
  EXPECT_EQ(doc.BranchPointCount(1, 0), points);
  double previous = -1.0;
  double worst = 0.0;
  for (int i = 0; i < points; ++i) {
    const double t = doc.BranchPointValue(0, 0, kAxisX, i);
    EXPECT_GT(t, previous);
    previous = t;
    if (t <= kTd || t >= kTd + 10 * kTr) worst = std::max(worst, std::fabs(doc.BranchPointValue(0, 0, kAxisY, i) - Step(t)));
    if (t <= kTd || t >= kTd + kTr) {
      EXPECT_NEAR(doc.BranchPointValue(1, 0, kAxisY, i), Pulse(t), 1e-9) << t;
    }
  }
  EXPECT_LT(worst, 2e-5);
  EXPECT_NEAR(previous, 5e-3, 1e-15);
  // The data extent follows the stored values.
  EXPECT_NEAR(doc.Panel(0).dataExtent[kExtentXMax], 5e-3, 1e-15);
  EXPECT_EQ(doc.Panel(0).dataExtent[kExtentXMin], 0.0);
  EXPECT_TRUE(doc.HasPlotData());
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(RunFrameTest, NothingPlottedIsRefused) {
  BuildRcStep();
  for (int rows : {0, 1}) {
    ui.messages.clear();
    if (rows == 0) {
      ASSERT_EQ(doc.limits.SetLimitsRowCount(0, 0), 0);
    } else {
      SetRows(0, {{"T", "V(2)", ' ', true}});
    }
    EXPECT_EQ(doc.ExecuteRun(0), kMsgAlreadyReported) << rows;
    EXPECT_TRUE(Reported(13801)) << rows;
    EXPECT_EQ(doc.PanelCount(), 0) << rows;
    EXPECT_FALSE(PlotRun().g_runActive);
  }
}

TEST_F(RunFrameTest, BadExpressionsAndRangesStopTheRunWithTheirMessages) {
  BuildRcStep();
  struct Case {
    test::RowSpec row;
    int logY;
    MessageId id;
  };
  const Case cases[] = {
      {{"T", "V(2", '1'}, 0, kMsgLastError},          // the compiler's own text
      {{"T", "NOSUCHNAME(2)", '1'}, 0, kMsgLastError},
      {{"T", "V(2)", '1', false, "Auto", "1,1"}, 0, 13803},  // equal bounds
      {{"T", "V(2)", '1', false, "Auto", "1,0"}, 1, 13803},  // a log axis from 0
      {{"T", "V(2)", '1', false, "1m,2m,3m", "Auto"}, 0, kMsgLastError},  // the parser's own text
  };
  for (const Case& c : cases) {
    ui.messages.clear();
    SetRows(0, {c.row});
    if (c.logY) doc.limits.kinds[0].rows[0].options &= static_cast<std::uint16_t>(~kRowLinearY);
    EXPECT_EQ(doc.ExecuteRun(0), kMsgAlreadyReported) << c.row.y << " " << c.row.yRange;
    EXPECT_TRUE(Reported(c.id)) << c.row.y << " " << c.row.yRange;
    EXPECT_EQ(ui.messages.size(), 1u) << c.row.y << " " << c.row.yRange;
    EXPECT_FALSE(doc.HasPlotData());
  }
}

TEST_F(RunFrameTest, ALimitsFieldThatDoesNotParseEndsTheRunOnce) {
  BuildRcStep();
  SetRows(0, {{"T", "V(2)", '1'}});
  Field(0, kTranTimeRange) = "5m+";
  EXPECT_EQ(doc.ExecuteRun(0), kMsgAlreadyReported);
  EXPECT_EQ(ui.messages.size(), 1u);
  EXPECT_FALSE(doc.HasPlotData());
  EXPECT_FALSE(PlotRun().g_runActive);
}

TEST_F(RunFrameTest, AutoScaleRangesOptionTurnsABadRangeIntoTheDefaultScale) {
  BuildRcStep();
  SetRows(0, {{"T", "V(2)", '1', false, "Auto", "1,1"}});
  doc.limits.kinds[0].optionFlags |= kOptionAutoScaleRanges;
  EXPECT_EQ(doc.ExecuteRun(0), 0);
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_TRUE(doc.HasPlotData());
}

TEST_F(RunFrameTest, AcListStoresTheTransferFunctionInDecibels) {
  Solver().g_nodeCount = 2;
  SpiceSource* v = AddVoltage(1, 0, kFormDc, {}, 0.0);
  v->parameters[kParamAcMagnitude] = 1.0;
  AddResistor(1, 2, kR);
  AddCapacitor(2, 0, 1e-7);
  SetRows(1, {{"F", "db(v(2))", '1'}, {"F", "v(2)", '2'}});
  doc.limits.acSweepMethod = kSweepList;
  Field(1, kAcFrequencyRange) = "10,100,1591.5494,1E4,1E6";
  ASSERT_EQ(doc.ExecuteRun(1), 0);
  ASSERT_EQ(doc.PanelCount(), 2);
  ASSERT_EQ(doc.BranchPointCount(0, 0), 5);
  const double frequencies[] = {10, 100, 1591.5494, 1e4, 1e6};
  for (int i = 0; i < 5; ++i) {
    const double f = doc.BranchPointValue(0, 0, kAxisX, i);
    EXPECT_NEAR(f, frequencies[i], 1e-9 * frequencies[i]);
    const std::complex<double> h = 1.0 / std::complex<double>(1.0, 2 * std::numbers::pi * f * kR * 1e-7);
    EXPECT_NEAR(doc.BranchPointValue(0, 0, kAxisY, i), 20 * std::log10(std::abs(h)), 1e-8) << f;
    // A complex Y is stored as its magnitude, its parts in the AC columns.
    EXPECT_NEAR(doc.BranchPointValue(1, 0, kAxisY, i), std::abs(h), 1e-10) << f;
    EXPECT_NEAR(doc.PointValue(doc.Panel(1).acColumns[4], i), h.real(), 1e-10);
    EXPECT_NEAR(doc.PointValue(doc.Panel(1).acColumns[5], i), h.imag(), 1e-10);
  }
}

double* g_sweptSource[2];
double* FindSweptSource(const std::string& name) {
  if (name == "V1") return g_sweptSource[0];
  if (name == "V2") return g_sweptSource[1];
  return nullptr;
}

TEST_F(RunFrameTest, DcSweepCurvesAreBranchesOfTheStore) {
  // V1 at node 1 and V2 at node 3, both through 1k to node 2: V(2) = (V1 + V2) / 2.
  Solver().g_nodeCount = 3;
  nodes.nodeNames = {"0", "1", "2", "3"};
  g_sweptSource[0] = &AddVoltage(1, 0, kFormDc, {}, 0.0)->parameters[kParamDc];
  g_sweptSource[1] = &AddVoltage(3, 0, kFormDc, {}, 0.0)->parameters[kParamDc];
  AddResistor(1, 2, 1000.0);
  AddResistor(3, 2, 1000.0);
  DcSweepHookTable().findSource = FindSweptSource;
  SetRows(2, {{"DCINPUT1", "V(2)", '1'}});
  doc.limits.dcSweep1Method = kSweepLinear;
  doc.limits.dcSweep2Method = kSweepList;
  Field(2, kDcName1) = "V1";
  Field(2, kDcRange1) = "10,0,1";
  Field(2, kDcName2) = "V2";
  Field(2, kDcRange2) = "0,4";
  ASSERT_EQ(doc.ExecuteRun(2), 0);
  DcSweepHookTable().findSource = nullptr;
  EXPECT_EQ(doc.Panel(0).xText, "V(V1)");  // the swept source names the X column
  ASSERT_EQ(doc.BranchCount(), 2);
  for (int branch = 0; branch < 2; ++branch) {
    const double v2 = branch == 0 ? 0.0 : 4.0;
    EXPECT_EQ(doc.store.branches[static_cast<std::size_t>(branch)].dcSource2, v2);
    ASSERT_EQ(doc.BranchPointCount(0, branch), 11) << branch;
    for (int i = 0; i <= 10; ++i) {
      EXPECT_NEAR(doc.BranchPointValue(0, branch, kAxisX, i), i, 1e-12);
      EXPECT_NEAR(doc.BranchPointValue(0, branch, kAxisY, i), (i + v2) / 2, 1e-9) << branch << " " << i;
    }
  }
}

TEST_F(RunFrameTest, RetraceRunsCallTheDriverOncePerRun) {
  BuildRcStep();
  SetRows(0, {{"T", "V(2)", '1'}});
  doc.limits.kinds[0].stateVariables = 3;
  Field(0, kTranRetraceRuns) = "3";
  ASSERT_EQ(doc.ExecuteRun(0), 0);
  EXPECT_EQ(doc.runCount, 3);
  EXPECT_EQ(doc.runIndex, 3);
  EXPECT_EQ(doc.lastRun, 1);
  // Each retrace run continues in time where the previous one ended.
  EXPECT_NEAR(doc.Panel(0).dataExtent[kExtentXMax], 15e-3, 1e-12);
}

TEST_F(RunFrameTest, AutoRangesStayAutoAfterTheRunThatScaledThem) {
  BuildRcStep();
  SetRows(0, {{"T", "V(2)", '1', false, "Auto", "Auto"}, {"T", "V(1)", '1', false, "Auto", "AutoAlways"}});
  ASSERT_EQ(doc.ExecuteRun(0), 0);
  const auto& rows = doc.limits.kinds[0].rows;
  // The plot shows the run's scales; the rows keep "Auto", so the next run (a longer one,
  // or on a log axis) scales from its own data.
  EXPECT_EQ(rows[0].xRange, "Auto");
  EXPECT_EQ(rows[0].yRange, "Auto");
  EXPECT_EQ(rows[1].yRange, "AutoAlways");
  EXPECT_NEAR(doc.Panel(0).high[kAxisX], 0.005, 1e-12);  // the time range
  EXPECT_EQ(doc.Panel(0).high[kAxisY], 2.0);              // a round range over the data 0..1
  EXPECT_EQ(doc.Panel(0).scaleMode[kAxisY], kScaleFixed);
}

}  // namespace
}  // namespace qv
