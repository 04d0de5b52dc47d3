// Scales: round ranges, the group's common scales, Auto Scale, Restore Limit Scales and
// the view's scale commands.
#include <gtest/gtest.h>

#include <cmath>

#include "plot/nice_scale.h"
#include "plot/plot_layout.h"
#include "plot/plot_scales.h"
#include "tests/plot/stored_curves.h"

namespace qv {
namespace {

using test::StoredCurves;

TEST(PlotScales, NiceScalesOfTheTable) {
  struct Case {
    int n;
    double first, second, outFirst, outSecond, step;
  };
  // Each result spans exactly n steps and keeps the order of its ends. For 10, -0.3, -7.6 the
  // scale runs from 1 down to -9, ten steps of 1. An empty range at 0 still gets a usable scale,
  // 1.2 to 0 in steps of 0.12.
  const Case cases[] = {
      {10, 7.6, 0.3, 10, 0, 1},     {10, -0.3, -7.6, 1, -9, 1}, {10, 0.3, 7.6, 0, 10, 1},
      {10, 0, 0, 1.2, 0, 0.12},     {5, 1, 0, 1.25, 0, 0.25},   {4, 100, 0, 160, 0, 40},
  };
  for (const Case& c : cases) {
    double first = 0, second = 0, step = 0;
    ASSERT_EQ(ChooseNiceScale(c.n, &first, c.first, c.second, &second, &step), 0);
    EXPECT_NEAR(first, c.outFirst, 1e-12) << c.first << " " << c.second;
    EXPECT_NEAR(second, c.outSecond, 1e-12) << c.first << " " << c.second;
    EXPECT_NEAR(step, c.step, 1e-12) << c.first << " " << c.second;
  }
}

TEST(PlotScales, ZoomInAndOutOfTheSelectedGroup) {
  StoredCurves c;
  c.AddPanel(1, 0, 8, 0, 8);
  c.AddPanel(2, 0, 8, 0, 8);
  // Zooming in keeps the middle half of each range: 0 to 8 has its centre at 4 and a width of 8,
  // which leaves 2 to 6.
  ZoomGroup(c.doc, true);
  EXPECT_EQ(c.doc.Panel(0).low[kAxisX], 2);
  EXPECT_EQ(c.doc.Panel(0).high[kAxisX], 6);
  EXPECT_EQ(c.doc.Panel(0).low[kAxisY], 2);
  EXPECT_EQ(c.doc.Panel(1).high[kAxisX], 8);  // another group stays
  // X is put back to 0 to 8 so that zooming out starts from round numbers. The width doubles about
  // the centre, 4 - 8 = -4 and 4 + 8 = 12.
  c.doc.Panel(0).low[kAxisX] = 0, c.doc.Panel(0).high[kAxisX] = 8;
  ZoomGroup(c.doc, false);
  EXPECT_EQ(c.doc.Panel(0).low[kAxisX], -4);
  EXPECT_EQ(c.doc.Panel(0).high[kAxisX], 12);
}

TEST(PlotScales, ZoomOutOfALogAxisPastZeroIsRefused) {
  StoredCurves c;
  // The last argument makes X logarithmic. Doubling 1 to 10 about its middle of 5.5 would give
  // -3.5 to 14.5, and a log axis cannot show a negative end, so both ends stay as they were.
  c.AddPanel(1, 1, 10, 0, 1, false, true);
  c.doc.plotFlags.enableYScaling = 0;
  ZoomGroup(c.doc, false);
  EXPECT_EQ(c.doc.Panel(0).low[kAxisX], 1);
  EXPECT_EQ(c.doc.Panel(0).high[kAxisX], 10);
  EXPECT_EQ(c.doc.Panel(0).low[kAxisY], 0);  // Y scaling off
}

TEST(PlotScales, ShiftingMovesTenPercentOrADecade) {
  StoredCurves c;
  c.AddPanel(1, 0, 10, 0, 1);
  c.AddPanel(2, 1, 1000, 0, 1, false, true);
  // A linear axis moves by a tenth of its width, here 1. The log axis below moves by a factor of
  // ten at both ends, from 1..1000 to 0.1..100.
  EXPECT_TRUE(ShiftScales(c.doc, kCommandShiftLeft));
  EXPECT_DOUBLE_EQ(c.doc.Panel(0).low[kAxisX], -1);
  EXPECT_DOUBLE_EQ(c.doc.Panel(0).high[kAxisX], 9);
  // The command acts on the selected panel's group, so the second group has to be selected before
  // it can shift.
  c.doc.selectedPanel = 1;
  ShiftScales(c.doc, kCommandShiftLeft);
  EXPECT_DOUBLE_EQ(c.doc.Panel(1).low[kAxisX], 0.1);
  EXPECT_DOUBLE_EQ(c.doc.Panel(1).high[kAxisX], 100);
  c.doc.plotFlags.enableXScaling = 0;
  EXPECT_FALSE(ShiftScales(c.doc, kCommandShiftRight));
}

TEST(PlotScales, AutoScaleKeepsADescendingRangeAndHonoursDisabledAxes) {
  StoredCurves c;
  c.AddPanel(1, 10, 0, -5, 5);
  c.Begin();
  // X data run from 0 to 7. The checks below ask only that the new range covers them and still
  // descends, so they do not depend on which round ends are chosen.
  c.Branch(11, [](int, int i) { return std::pair<double, double>{i * 0.7, 0.1 * i}; });
  c.doc.plotFlags.enableYScaling = 0;
  AutoScaleGroup(c.doc, false);
  const PlotPanel& p = c.doc.Panel(0);
  EXPECT_GT(p.low[kAxisX], p.high[kAxisX]);  // still descending
  EXPECT_LE(p.high[kAxisX], 0.0);
  EXPECT_GE(p.low[kAxisX], 7.0);
  EXPECT_EQ(p.low[kAxisY], -5);  // Y untouched
  EXPECT_EQ(p.high[kAxisY], 5);
  EXPECT_EQ(p.scaleMode[kAxisX], kScaleFixed);
}

TEST(PlotScales, ALogAxisWhoseDataReachZeroGetsFiveDecades) {
  StoredCurves c;
  c.AddPanel(1, 0, 1, 1, 10, true, false);
  c.doc.Panel(0).scaleMode[kAxisY] = kScaleAuto;
  c.Begin();
  // The values are 0, 2 and 4. As 0 has no logarithm, the low end is derived from the chosen high
  // end instead, five decades below it.
  c.Branch(3, [](int, int i) { return std::pair<double, double>{i * 0.5, i == 0 ? 0.0 : 2.0 * i}; });
  AutoScaleAfterRun(c.doc, false);
  const PlotPanel& p = c.doc.Panel(0);
  EXPECT_GT(p.high[kAxisY], 0);
  EXPECT_NEAR(p.low[kAxisY], p.high[kAxisY] * 1e-5, 1e-12 * p.high[kAxisY]);
}

TEST(PlotScales, RestoreLimitScalesReturnsToTheSavedRanges) {
  StoredCurves c;
  c.AddPanel(1, 0, 8, -1, 1);
  // The groups are prepared while the panel still holds 0 to 8 and -1 to 1, the ranges expected
  // back after the zoom.
  PreparePanelGroups(c.doc);
  ZoomGroup(c.doc, true);
  EXPECT_TRUE(RestoreLimitScales(c.doc));
  EXPECT_EQ(c.doc.Panel(0).low[kAxisX], 0);
  EXPECT_EQ(c.doc.Panel(0).high[kAxisX], 8);
  EXPECT_EQ(c.doc.Panel(0).low[kAxisY], -1);
  // The ranges are already the saved ones, so a second restore reports that nothing changed.
  EXPECT_FALSE(RestoreLimitScales(c.doc));
}

TEST(PlotScales, SameYScalesGiveTheGroupOneRangeInDisplayedUnits) {
  StoredCurves c;
  c.AddPanel(1, 0, 1, 0, 2);
  c.AddPanel(1, 0, 1, -3, 1);
  c.doc.plotFlags.sameYScales = 1;
  // The shared range is the union of both: the lower low end, -3 from the second curve, and the
  // higher high end, 2 from the first.
  ShareGroupScales(c.doc, kAxisX, kAxisY);
  // This runs after the sharing, because one drawn scale can serve both curves only once their
  // ranges agree. The first curve draws it.
  DecideShownYScales(c.doc);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(c.doc.Panel(i).low[kAxisY], -3);
    EXPECT_EQ(c.doc.Panel(i).high[kAxisY], 2);
  }
  EXPECT_TRUE(c.doc.Panel(0).layout.yScaleShown);
  EXPECT_FALSE(c.doc.Panel(1).layout.yScaleShown);
}

TEST(PlotScales, AutomaticScaleFactorsDoNotScaleTheSharedRange) {
  // 0..1 V and 0..0.99988 V: the formats pick no suffix and "m"; the shared range is the
  // values' 0..1, not 0..999.88 of the millivolt labels.
  StoredCurves c;
  c.AddPanel(1, 0, 1, 0, 1);
  c.AddPanel(1, 0, 1, 0, 0.99988);
  c.doc.plotFlags.sameYScales = 1;
  ShareGroupScales(c.doc, kAxisX, kAxisY);
  for (int i = 0; i < 2; ++i) EXPECT_DOUBLE_EQ(c.doc.Panel(i).high[kAxisY], 1.0) << i;
  // A factor the user fixed still shares displayed units.
  c.doc.Panel(1).formats.scaleFactorY = "m";
  // In displayed units 0.5 with the fixed "m" is 500, and 0.2 without a factor stays 0.2. The
  // larger, 500, is shared and converted back for each curve: 500 for the first, 0.5 for the
  // second.
  c.doc.Panel(1).high[kAxisY] = 0.5;
  c.doc.Panel(0).high[kAxisY] = 0.2;
  ShareGroupScales(c.doc, kAxisX, kAxisY);
  EXPECT_DOUBLE_EQ(c.doc.Panel(0).high[kAxisY], 500.0);
  EXPECT_DOUBLE_EQ(c.doc.Panel(1).high[kAxisY], 0.5);
}

TEST(PlotScales, ZoomBoxAndDragMoveTheGroupsRanges) {
  StoredCurves c;
  c.AddPanel(1, 0, 10, 0, 10);
  // The pixel positions below are read from the layout, so it must exist first. The reference l
  // then follows the later Layout call as well.
  c.Layout();
  const PanelLayout& l = c.doc.Panel(0).layout;
  // The corners lie a tenth and a half of the way in from the left and top. Pixel Y grows
  // downwards, so on 0 to 10 the box covers X 1 to 5 but Y 5 to 9. Whole pixels explain the
  // tolerance of 0.05.
  const PointValue a{l.plot.left + l.pixelWidth / 10, l.plot.top + l.pixelHeight / 10};
  const PointValue b{l.plot.left + l.pixelWidth / 2, l.plot.top + l.pixelHeight / 2};
  ZoomToBox(c.doc, 0, a, b);
  EXPECT_NEAR(c.doc.Panel(0).low[kAxisX], 1.0, 0.05);
  EXPECT_NEAR(c.doc.Panel(0).high[kAxisX], 5.0, 0.05);
  EXPECT_NEAR(c.doc.Panel(0).low[kAxisY], 5.0, 0.05);
  EXPECT_NEAR(c.doc.Panel(0).high[kAxisY], 9.0, 0.05);
  // The zoom changed the ranges, so the layout is renewed before pixels are turned into a drag
  // distance.
  c.Layout();
  const double span = c.doc.Panel(0).high[kAxisX] - c.doc.Panel(0).low[kAxisX];
  const PointValue from{l.plot.left + 100, l.plot.top + 50}, to{l.plot.left + 200, l.plot.top + 50};
  EXPECT_TRUE(DragScales(c.doc, 0, from, to));
  EXPECT_NEAR(c.doc.Panel(0).high[kAxisX] - c.doc.Panel(0).low[kAxisX], span, 1e-9);
  EXPECT_LT(c.doc.Panel(0).low[kAxisX], 1.0);  // the data followed the mouse to the right
}

TEST(PlotScales, NormalizeTwiceRestoresTheStoredValues) {
  StoredCurves c;
  c.AddPanel(1, 0, 1, 0, 10);
  c.Begin();
  c.Branch(5, [](int, int i) { return std::pair<double, double>{i, 2.0 + i}; });
  // The stored values are 2 to 6, and dividing by the maximum of 6 turns the last into 1. The
  // curve's recorded data extent has to change with them.
  Normalize(c.doc, 0, kCommandNormalizeMaximum, StoredYExtreme(c.doc, c.doc.Panel(0), true));
  EXPECT_DOUBLE_EQ(*c.doc.GetPointValue(c.doc.Panel(0).yColumn, 4), 1.0);
  EXPECT_DOUBLE_EQ(c.doc.Panel(0).dataExtent[kExtentYMax], 1.0);
  // Giving the same command again undoes the division. The 0.0 passed here does not affect the
  // result: 6 and 3 return, and the curve no longer remembers a command.
  Normalize(c.doc, 0, kCommandNormalizeMaximum, 0.0);
  EXPECT_DOUBLE_EQ(*c.doc.GetPointValue(c.doc.Panel(0).yColumn, 4), 6.0);
  EXPECT_DOUBLE_EQ(*c.doc.GetPointValue(c.doc.Panel(0).yColumn, 1), 3.0);
  EXPECT_EQ(c.doc.Panel(0).normalizeCommand, 0);
}

TEST(PlotScales, ScaleUndoSwapsBothWays) {
  StoredCurves c;
  c.AddPanel(1, 0, 8, 0, 8);
  // The record must be taken before the zoom. Each swap exchanges it with the current ranges, so
  // the first brings back 0 to 8 and leaves 2 to 6 in the record for the second.
  ScaleUndoRecord undo = SaveScaleRanges(c.doc);
  ZoomGroup(c.doc, true);
  SwapScaleRanges(c.doc, undo);
  EXPECT_EQ(c.doc.Panel(0).low[kAxisX], 0);
  SwapScaleRanges(c.doc, undo);
  EXPECT_EQ(c.doc.Panel(0).low[kAxisX], 2);
}

}  // namespace
}  // namespace qv
