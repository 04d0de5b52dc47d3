// A plotted digital curve keeps the points where its own state changes, not one for every
// digital change of the circuit: a slow clock through three inverters is plotted while a
// fast stimulus elsewhere makes ten times as many changes.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "digital/digital_state.h"
#include "plot/run_state.h"
#include "plot/run_step.h"
#include "tests/app/text_circuit_fixture.h"

namespace qv {
namespace {

// N0 takes 0 at the start and toggles every 10 ns; N3 = NOT N0, 3 ns later: '1' from the
// operating point on (which starts from the stimulus's first value), then changes at 13,
// 23, ... 193 ns in a 200 ns run. FAST toggles every nanosecond.
const char* const kSlowAndFast =
    "slow and fast\n"
    ".MODEL INV_DLY UGATE (TPLHTY=1NS TPHLTY=1NS)\n"
    ".MODEL IO_STD UIO\n"
    "U0 STIM(1,1) $G_DPWR $G_DGND N0 IO_STD\n+ 0NS 0\n+ REPEAT FOREVER\n+ +10NS 1\n+ +10NS 0\n+ ENDREPEAT\n"
    "U9 STIM(1,1) $G_DPWR $G_DGND FAST IO_STD\n+ 0NS 0\n+ REPEAT FOREVER\n+ +1NS 1\n+ +1NS 0\n+ ENDREPEAT\n"
    "U1 INV $G_DPWR $G_DGND N0 N1 INV_DLY IO_STD\n"
    "U2 INV $G_DPWR $G_DGND N1 N2 INV_DLY IO_STD\n"
    "U3 INV $G_DPWR $G_DGND N2 N3 INV_DLY IO_STD\n"
    ".TRAN 1NS 200NS\n"
    ".PLOT TRAN D(N3)\n"
    ".END\n";

class DigitalCurvePoints : public test::TextCircuitFixture {};

TEST_F(DigitalCurvePoints, ACurveKeepsItsOwnChangesAndItsEnd) {
  CG2DDoc& a = Run(kSlowAndFast, 0);
  int panel = -1;
  for (int i = 0; i < a.PanelCount(); ++i)
    if (a.Panel(i).yText == "D(N3)") panel = i;
  ASSERT_GE(panel, 0);
  ASSERT_TRUE(a.Panel(panel).digital);
  // The start (already '1': the operating point saw the stimulus's first value), the 19
  // changes and the end of the run.
  ASSERT_EQ(a.BranchPointCount(panel, 0), 21);
  char before = 0;
  double last = -1;
  for (int i = 0; i < 21; ++i) {
    const double t = a.BranchPointValue(panel, 0, kAxisX, i);
    const char state = DigitalNodeStateChar(static_cast<int>(a.BranchPointValue(panel, 0, kAxisY, i)));
    EXPECT_GT(t, last) << i;
    last = t;
    if (i == 0) {
      EXPECT_EQ(t, 0.0);
      EXPECT_EQ(state, '1');
    } else if (i < 20) {
      EXPECT_NEAR(t, (10.0 * i + 3.0) * 1e-9, 1e-15) << i;
      EXPECT_EQ(state, i % 2 ? '0' : '1') << i;
    } else {
      EXPECT_NEAR(t, 200e-9, 1e-15);  // the run's end, with the state it has there
      EXPECT_EQ(state, before);
    }
    before = state;
  }
}

// Every stored point of every panel of the run's first branch, (x, y) in panel order, and
// then the extents of its data with the points of the least and the greatest x.
std::vector<std::vector<std::pair<double, double>>> Curves(CG2DDoc& a) {
  std::vector<std::vector<std::pair<double, double>>> curves;
  for (int p = 0; p < a.PanelCount(); ++p) {
    curves.emplace_back();
    for (int i = 0; i < a.BranchPointCount(p, 0); ++i)
      curves.back().emplace_back(a.BranchPointValue(p, 0, kAxisX, i), a.BranchPointValue(p, 0, kAxisY, i));
    const PlotPanel& panel = a.Panel(p);
    curves.back().emplace_back(panel.dataExtent[kExtentXMin], panel.xMinIndex);
    curves.back().emplace_back(panel.dataExtent[kExtentXMax], panel.xMaxIndex);
    curves.back().emplace_back(panel.dataExtent[kExtentYMin], panel.dataExtent[kExtentYMax]);
  }
  return curves;
}

// The same circuit, plotting N3 and FAST, and N3 alone: a run whose points only these
// curves read gets no point for a change that no curve shows (but the first of its
// instant), and its curves are the very points of a run that gets a point per change
// (one whose accepted points a window looks at one by one).
TEST_F(DigitalCurvePoints, ChangesNoCurveShowsMakeNoPointsAndLeaveTheCurvesAsTheyWere) {
  for (const char* plot : {".PLOT TRAN D(N3)\n", ".PLOT TRAN D(N3)\n.PLOT TRAN D(FAST)\n"}) {
    std::string text = kSlowAndFast;
    text.replace(text.find(".PLOT TRAN D(N3)\n"), 17, plot);
    SCOPED_TRACE(plot);
    CG2DDoc& every = [&]() -> CG2DDoc& {
      RunStepHooks& hooks = RunStepHookTable();
      const RunStepHooks saved = hooks;
      hooks.pointAccepted = [](CG2DDoc&) {};
      CG2DDoc& a = Run(text, 0);
      hooks = saved;
      return a;
    }();
    const auto all = Curves(every);
    const int allPoints = PlotRun().g_enginePointCounter;
    CG2DDoc& shown = Run(text, 0);
    EXPECT_EQ(Curves(shown), all);
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all[0].size(), 21u + 3u);
    // Each instant keeps a point; FAST alone changes 400 times, the inverters 60 times.
    const int points = PlotRun().g_enginePointCounter;
    EXPECT_LT(points, allPoints);
    EXPECT_GE(points, 200);
  }
}

}  // namespace
}  // namespace qv
