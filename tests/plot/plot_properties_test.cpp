// The plot properties sheet's data: the page rules on working copies, and the copies
// written into the document and its limits rows.
#include <gtest/gtest.h>

#include "plot/g2d_doc.h"
#include "plot/plot_properties.h"

namespace qv {
namespace {

// Three curves: two in plot group 1 (position 1), one in group 3 (position 2).
PlotProperties ThreeCurves() {
  PlotProperties v;
  for (int i = 0; i < 3; ++i) {
    PanelProperties c;
    c.yText = "V(" + std::to_string(i) + ")";
    c.plotGroup = i < 2 ? 1 : 2;
    c.plotGroupNumber = i < 2 ? 1 : 3;
    // Both axes start at 0, and later checks lean on that: a typed high end of 0 meets the low
    // end, and a switch to a log axis finds a low end it has to replace.
    c.low[0] = 0, c.high[0] = 10, c.low[1] = 0, c.high[1] = 5;
    v.panels.push_back(c);
  }
  return v;
}

TEST(PlotProperties, RangeEndsAreCheckedAndXIsCommonToTheGroup) {
  PlotProperties v = ThreeCurves();
  EXPECT_TRUE(SetRangeEnd(v, 0, kAxisX, false, 2.0));
  EXPECT_EQ(v.panels[1].low[kAxisX], 2.0) << "X low is common to the plot group";
  EXPECT_EQ(v.panels[2].low[kAxisX], 0.0) << "another group keeps its own";
  EXPECT_TRUE(SetRangeEnd(v, 0, kAxisY, true, 7.0));
  EXPECT_EQ(v.panels[1].high[kAxisY], 5.0) << "Y stays per curve";
  // The high end of this curve is 7 by now and its low end still 0, so typing 0 would leave a
  // range without width. The call returns false for it.
  EXPECT_FALSE(SetRangeEnd(v, 0, kAxisY, true, 0.0)) << "equal to the low end";
  // The flag is cleared directly rather than through SetLogAxis, so the range stays 0 to 5. On a
  // linear axis -1 would be a valid low end below 5; the log axis is the reason for the refusal.
  v.panels[2].linear[kAxisY] = 0;
  EXPECT_FALSE(SetRangeEnd(v, 2, kAxisY, false, -1.0)) << "not positive on a log axis";
  EXPECT_FALSE(SetRangeEnd(v, 5, kAxisY, false, 1.0));
}

TEST(PlotProperties, GridSpacingAndLogAxes) {
  PlotProperties v = ThreeCurves();
  // X runs from 0 to 10. A step of 0.001 comes back as 0.1, a hundredth of that range, 0 is kept
  // as it is, and -2 loses its sign.
  const struct { double typed, kept; } grids[] = {{0.001, 0.1}, {0.0, 0.0}, {-2.0, 2.0}};
  for (const auto& g : grids) {
    SetGridSpacing(v, 0, kAxisX, g.typed);
    EXPECT_DOUBLE_EQ(v.panels[0].gridStep[kAxisX], g.kept) << g.typed;
  }
  // A log axis cannot start at 0, so the low end becomes 1e-6, while the high end of 5 is already
  // positive and stays.
  SetLogAxis(v, 0, kAxisY, true);
  EXPECT_EQ(v.panels[0].low[kAxisY], 1e-6);
  EXPECT_EQ(v.panels[0].high[kAxisY], 5.0);
  EXPECT_EQ(v.panels[1].linear[kAxisY], 0) << "the whole group goes log";
  EXPECT_EQ(v.panels[2].linear[kAxisY], 1);
  // With neither end positive both are replaced: the low end by 1e-6 and the high end by 1e-5, one
  // decade above it.
  v.panels[2].low[kAxisY] = -1, v.panels[2].high[kAxisY] = 0;
  SetLogAxis(v, 2, kAxisY, true);
  EXPECT_EQ(v.panels[2].low[kAxisY], 1e-6);
  EXPECT_EQ(v.panels[2].high[kAxisY], 1e-5);
}

TEST(PlotProperties, PlotAllColoursEveryCurve) {
  PlotProperties v = ThreeCurves();
  SetCurveColor(v, 1, 9);
  EXPECT_EQ(v.panels[0].style.lineColor, 0);
  EXPECT_EQ(v.panels[1].style.lineColor, 9);
  // The index -1 addresses all curves at once, so the 9 given to the second curve is overwritten
  // too.
  SetCurveColor(v, -1, 4);
  for (const PanelProperties& c : v.panels) EXPECT_EQ(c.style.lineColor, 4);
}

TEST(PlotProperties, TheDocumentAndItsLimitsRowsTakeTheCopies) {
  CG2DDoc doc;
  doc.analysisKind = 0;
  ASSERT_EQ(doc.limits.SetLimitsRowCount(0, 2), 0);
  for (int i = 0; i < 2; ++i) {
    auto panel = std::make_unique<PlotPanel>();
    panel->yText = i ? "V(OUT)" : "V(IN)";
    // The row index ties each curve to its limits row; the second curve's edits are looked for in
    // rows[1] below.
    panel->limitsRow = i;
    panel->low[0] = 0, panel->high[0] = 1e-3, panel->low[1] = 0, panel->high[1] = 1;
    panel->plotGroup = panel->plotGroupNumber = 1;
    doc.panels.push_back(std::move(panel));
  }
  const PlotProperties start = ReadPlotProperties(doc, 0);
  // Edits go to a second copy, so start still holds the untouched values when it is written back
  // at the end.
  PlotProperties edited = start;
  SetCurveColor(edited, 1, 10);
  ASSERT_TRUE(SetRangeEnd(edited, 1, kAxisY, true, 2.0));
  edited.window.textFont.height = -20;
  edited.window.saveRangeEdits = 1;
  WritePlotProperties(edited, doc, 0);
  EXPECT_EQ(doc.Panel(1).style.lineColor, 10);
  EXPECT_EQ(doc.Panel(1).high[kAxisY], 2.0);
  EXPECT_EQ(doc.kindSettings[0].textFont.height, -20);
  // This call takes only the document, not the edited copy, so the edits must have been written
  // into the document first.
  WritePlotPropertiesToLimits(doc, 0);
  const LimitsRow& row = doc.limits.kinds[0].rows[1];
  EXPECT_EQ(row.style.lineColor, 10);
  // The range 0 to 2 is stored as the text "2", with the low end of 0 left out.
  EXPECT_EQ(row.yRange, "2");
  EXPECT_EQ(row.plotGroup, '1');
  // The start copy puts everything back (Cancel after Apply).
  WritePlotProperties(start, doc, 0);
  EXPECT_EQ(doc.Panel(1).style.lineColor, 0);
  EXPECT_EQ(doc.Panel(1).high[kAxisY], 1.0);
  EXPECT_EQ(doc.kindSettings[0].textFont.height, start.window.textFont.height);
}

}  // namespace
}  // namespace qv
