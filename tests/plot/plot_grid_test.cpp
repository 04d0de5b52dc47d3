// Grid lines, scale labels and the geometry of Smith and polar charts.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "plot/plot_grid.h"
#include "plot/plot_layout.h"
#include "plot/value_mapping.h"
#include "tests/plot/stored_curves.h"

namespace qv {
namespace {

using test::StoredCurves;

// Checks where grid lines, scale labels and chart circles land, both on plain ranges and on panels
// built in a StoredCurves document. The line and tick checks pass bounds straight in and compare
// the values that come back. The checks that need pixels read the panel's layout, so panels, grid
// steps and divisions are set first, then Layout() runs, and only then are label boxes or circles
// asked for. Curve data enters through Begin() followed by Branch(). Circle positions get a
// tolerance of one or two pixels for rounding to whole pixels.
std::vector<double> Values(const std::vector<GridLine>& lines) {
  std::vector<double> v;
  for (const GridLine& l : lines) v.push_back(l.value);
  return v;
}

TEST(PlotGrid, LinearLinesAtMultiplesOfTheStepWithBoldMultiples) {
  EXPECT_EQ(Values(LinearGridLines(0, 10, 3, 0, 5, false, 500)), (std::vector<double>{0, 3, 6, 9}));
  // Reversed bounds must give the same lines in the same rising order.
  EXPECT_EQ(Values(LinearGridLines(10, 0, 3, 0, 5, false, 500)), (std::vector<double>{0, 3, 6, 9}));
  EXPECT_EQ(Values(LinearGridLines(-1, 1, 0.5, 0, 5, false, 500)), (std::vector<double>{-1, -0.5, 0, 0.5, 1}));
  // With a bold step of 5 over 0..10, the lines at 0, 5 and 10 are bold and the other eight are
  // not.
  const std::vector<GridLine> bold = LinearGridLines(0, 10, 1, 5, 5, false, 500);
  ASSERT_EQ(bold.size(), 11u);
  for (const GridLine& l : bold) EXPECT_EQ(l.bold, l.value == 0 || l.value == 5 || l.value == 10) << l.value;
  // Static grids and no step: the division count from low.
  EXPECT_EQ(Values(LinearGridLines(2, 4, 3, 0, 4, true, 500)), (std::vector<double>{2, 2.5, 3, 3.5, 4}));
  // 30000 steps across 500 pixels: no lines at all.
  EXPECT_TRUE(LinearGridLines(0, 30000, 1, 0, 5, false, 500).empty());
}

TEST(PlotGrid, LogDecadesAndMinorLines) {
  auto lines = [](double low, double high, bool all, bool m25) {
    std::vector<double> v;
    // A tick carries separate line and label flags, so each lambda filters on the one it checks.
    for (const LogTick& t : LogTicks(low, high, all, m25, false))
      if (t.line) v.push_back(t.value);
    return v;
  };
  EXPECT_EQ(lines(1, 1000, false, false), (std::vector<double>{1, 10, 100, 1000}));
  EXPECT_EQ(lines(1, 1000, false, true), (std::vector<double>{1, 2, 5, 10, 20, 50, 100, 200, 500, 1000}));
  // Ten lines from 1 to 10 and nine more from 20 to 100 make 19, with the shared 10 counted once.
  EXPECT_EQ(lines(1, 100, true, false).size(), 19u);
  auto labels = [](double low, double high) {
    std::vector<double> v;
    for (const LogTick& t : LogTicks(low, high, false, false, false))
      if (t.label) v.push_back(t.value);
    return v;
  };
  // No power of ten lies between 2 and 8, so the two ends are labelled instead.
  EXPECT_EQ(labels(2, 8), (std::vector<double>{2, 8}));
  EXPECT_EQ(labels(1, 1000), (std::vector<double>{1, 10, 100, 1000}));
}

TEST(PlotGrid, LinearLabelsIncludeBothEndsThatAreNoMultiples) {
  StoredCurves c;
  c.AddPanel(1, 0, 10, 0, 1);
  c.doc.Panel(0).gridStep[kAxisX] = 3;
  c.Layout();
  LabelContext context;
  context.drawRight = 800;
  std::vector<double> v;
  for (const ScaleLabel& l : AxisScaleLabels(c.doc, c.doc.Panel(0), kAxisX, c.text, context, true)) v.push_back(l.value);
  EXPECT_EQ(v, (std::vector<double>{0, 3, 6, 9, 10}));
  // Labels stay inside the plot on the left and the window on the right.
  for (const ScaleLabel& l : AxisScaleLabels(c.doc, c.doc.Panel(0), kAxisX, c.text, context, true)) {
    EXPECT_GE(l.box.left, c.doc.Panel(0).layout.plot.left);
    EXPECT_LE(l.box.right, 800);
  }
}

TEST(PlotGrid, StaticGridLabelsShowZeroAsZero) {
  StoredCurves c;
  // Two divisions put the middle label at about 5e-14 rather than 0, because the upper bound is
  // slightly above 1. The label must still hold exactly zero.
  c.AddPanel(1, -1, 1.0000000000001, 0, 1);
  c.doc.plotFlags.xDivisions = 2;
  c.Layout();
  LabelContext context;
  context.drawRight = 800;
  context.staticGrids = true;
  const std::vector<ScaleLabel> labels = AxisScaleLabels(c.doc, c.doc.Panel(0), kAxisX, c.text, context, true);
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_EQ(labels[1].value, 0.0);
}

TEST(PlotGrid, YLabelsOfSeveralScalesStandSideBySide) {
  StoredCurves c;
  // With shared Y scales off, the ranges 0..1 and 0..100 in one plot group each need their own
  // column of labels.
  c.doc.plotFlags.sameYScales = 0;
  c.AddPanel(1, 0, 1, 0, 1);
  c.AddPanel(1, 0, 1, 0, 100);
  c.Layout();
  ASSERT_TRUE(c.doc.Panel(0).layout.yScaleShown);
  ASSERT_TRUE(c.doc.Panel(1).layout.yScaleShown);
  LabelContext context;
  context.drawRight = 800;
  // The label is copied by value because the returned vector is gone at the end of the statement.
  const ScaleLabel a = AxisScaleLabels(c.doc, c.doc.Panel(0), kAxisY, c.text, context, true).front();
  const ScaleLabel b = AxisScaleLabels(c.doc, c.doc.Panel(1), kAxisY, c.text, context, true).front();
  EXPECT_EQ(a.box.right, c.doc.Panel(0).layout.plot.left - 2);
  // Columns grow leftwards from the plot: the second ends where the first begins, and must still
  // start inside the window.
  EXPECT_EQ(b.box.right, a.box.left);
  EXPECT_GE(b.box.left, 0);
}

TEST(PlotGrid, SmithLabelsCarryTheReferenceImpedance) {
  std::vector<std::string> resistances, reactances;
  // The tables hold values relative to the reference impedance, so 0.5 is labelled "25" at 50.
  for (double r : kSmithResistances) resistances.push_back(SmithLabel(r, 50));
  for (double x : kSmithReactances) reactances.push_back(SmithLabel(x, 50));
  EXPECT_EQ(resistances, (std::vector<std::string>{"0", "10", "25", "50", "100", "250", "500"}));
  EXPECT_EQ(reactances, (std::vector<std::string>{"10", "25", "50", "100", "150", "200", "250", "500"}));
}

TEST(PlotGrid, SmithCirclesAndArcsFollowTheReflectionPlane) {
  StoredCurves c;
  c.AddPanel(1, 0, 1, 0, 1, true, true, kPlotSmith);
  c.Layout(600, 600);
  const PlotPanel& p = c.doc.Panel(0);
  const PanelLayout& l = p.layout;
  // r = 0 is the outer circle, r = 1 the circle through the centre and the right end.
  const RectValue outer = ResistanceCircleRect(p, 0);
  EXPECT_NEAR(outer.right - outer.left, 2 * l.circleRadius, 2);
  const RectValue one = ResistanceCircleRect(p, 1);
  EXPECT_NEAR(one.left, l.circleX, 1);
  EXPECT_NEAR(one.right, l.circleX + l.circleRadius, 1);
  // x = 1: the circle of centre (1, 1) and radius 1 in the reflection plane.
  const SmithArc arc = ReactanceArc(p, 1);
  // That circle covers 0 to 2 on both axes of the plane, so its left and lower edges pass through
  // the chart's centre lines. Pixel Y grows downwards, which makes the lower edge box.bottom.
  EXPECT_NEAR(arc.box.left, l.circleX, 1);
  EXPECT_NEAR(arc.box.bottom, l.circleY, 1);
  // Its end near the chart's top: z = j maps to G = j.
  EXPECT_NEAR(arc.start.x, l.circleX, 2);
  EXPECT_NEAR(arc.start.y, l.circleY - l.circleRadius, 2);
}

TEST(PlotGrid, PolarOuterCircleIsTheLargestMagnitudeOfAllBranches) {
  StoredCurves c;
  c.AddPanel(1, 0, 1, 0, 1, true, true, kPlotPolar);
  c.Begin();
  c.Branch(3, [](int, int i) { return std::pair<double, double>{0.0, 3.0 * (i + 1) / 3}; });  // up to 3
  c.Branch(3, [](int, int i) { return std::pair<double, double>{4.0 * (i + 1) / 3, 3.0 * (i + 1) / 3}; });  // up to 5
  // The last branch reaches only 1, so a result taken from the latest branch alone would fail; the
  // 5 comes from the point (4, 3) of the second.
  c.Branch(2, [](int, int) { return std::pair<double, double>{0.0, 1.0}; });
  EXPECT_DOUBLE_EQ(OuterCircleValue(c.doc, c.doc.Panel(0)), 5.0);
  c.Layout(600, 600);
  const PlotPanel& p = c.doc.Panel(0);
  // The value 5 + 0j has the outer circle's magnitude and no imaginary part, so it falls on the
  // right edge of the chart.
  const PointValue edge = ChartPoint(p, 5.0, 0.0);
  EXPECT_NEAR(edge.x, p.layout.circleX + p.layout.circleRadius, 1.0);
  // The kept value survives until the next run builds new panels.
  c.doc.outerValueFrozen = 1;
  EXPECT_DOUBLE_EQ(OuterCircleValue(c.doc, p), 5.0);
}

}  // namespace
}  // namespace qv
