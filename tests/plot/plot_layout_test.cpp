// The plot layout and the value-to-pixel mapping: group numbering, rows, title lines,
// the font shrink, log and digital mappings, and the text of complex values.
#include <gtest/gtest.h>

#include <cmath>

#include "plot/cursor_search.h"
#include "plot/plot_layout.h"
#include "plot/value_mapping.h"
#include "tests/plot/stored_curves.h"

namespace qv {
namespace {

using test::StoredCurves;

TEST(PlotLayout, GroupNumbersCloseTheirGapsInOrder) {
  StoredCurves c;
  c.AddPanel(5, 0, 1, 0, 1);
  c.AddPanel(2, 0, 1, 0, 1);
  c.AddPanel(5, 0, 1, 0, 1);
  RenumberPlotGroups(c.doc);
  EXPECT_EQ(c.doc.Panel(0).plotGroup, 2);
  EXPECT_EQ(c.doc.Panel(1).plotGroup, 1);
  EXPECT_EQ(c.doc.Panel(2).plotGroup, 2);
  EXPECT_EQ(c.doc.Panel(0).layout.indexInGroup, 0);
  EXPECT_EQ(c.doc.Panel(2).layout.indexInGroup, 1);
}

TEST(PlotLayout, LinearMappingPutsHighAtTheRightAndTop) {
  StoredCurves c;
  c.AddPanel(1, 0, 10, -1, 1);
  c.Layout();
  const PlotPanel& p = c.doc.Panel(0);
  const RectValue& r = p.layout.plot;
  EXPECT_EQ(ValueToPixel(p, kAxisX, 10), r.right);
  EXPECT_EQ(ValueToPixel(p, kAxisX, 0), r.left);
  EXPECT_EQ(ValueToPixel(p, kAxisY, 1), r.top);
  EXPECT_EQ(ValueToPixel(p, kAxisY, -1), r.bottom);
  EXPECT_NEAR(PixelToValue(p, kAxisX, (r.left + r.right) / 2.0), 5.0, 1e-9);
  // Rows are inside the window, below the title lines.
  EXPECT_GT(r.top, 2 * c.text.LineHeight());
  EXPECT_LT(r.bottom, 600);
  EXPECT_GT(r.left, 0);
}

TEST(PlotLayout, DegenerateAndLogRangesMapWithoutDividingByZero) {
  StoredCurves c;
  c.AddPanel(1, 0, 0, 0, 0, true, false);
  PlotPanel& p = c.doc.Panel(0);
  SetPanelMapping(p, kAxisX, 100, 200);
  SetPanelMapping(p, kAxisY, 100, 0);
  // Equal linear bounds map as 0..1.
  EXPECT_EQ(ValueToPixel(p, kAxisX, 1.0), 200);
  EXPECT_EQ(ValueToPixel(p, kAxisX, 0.0), 100);
  // Log bounds 0 and 0 map as 1e-9 .. 1e-4.
  EXPECT_EQ(ValueToPixel(p, kAxisY, 1e-4), 0);
  EXPECT_EQ(ValueToPixel(p, kAxisY, 1e-9), 100);
  // A value of 0 on a log axis maps to the offset.
  EXPECT_DOUBLE_EQ(ValueToPixelExact(p, kAxisY, 0.0), p.layout.pixelOffset[kAxisY]);
  // Far values are clamped inside the 32-bit range.
  EXPECT_EQ(ValueToPixel(p, kAxisX, 1e300), 2147482647);
}

TEST(PlotLayout, ConsecutivePolarGroupsShareARowThatARectangularGroupSeparates) {
  StoredCurves c;
  c.AddPanel(1, 0, 1, 0, 1, true, true, kPlotPolar);
  c.AddPanel(2, 0, 1, 0, 1, true, true, kPlotSmith);
  c.AddPanel(3, 0, 1, 0, 1);
  c.AddPanel(4, 0, 1, 0, 1, true, true, kPlotPolar);
  c.Layout(800, 800);
  const PanelLayout& a = c.doc.Panel(0).layout;
  const PanelLayout& b = c.doc.Panel(1).layout;
  const PanelLayout& r = c.doc.Panel(2).layout;
  const PanelLayout& d = c.doc.Panel(3).layout;
  EXPECT_EQ(a.plot.top, b.plot.top);
  EXPECT_LT(a.plot.right, 400);
  EXPECT_GT(b.plot.left, 400);
  EXPECT_GT(r.plot.top, a.plot.bottom);
  EXPECT_GT(d.plot.top, r.plot.bottom);
  EXPECT_GT(d.plot.right - d.plot.left, 600);  // alone in its row
  // Charts map both axes linearly around the circle's centre.
  EXPECT_EQ(a.circleX, (a.plot.left + a.plot.right) / 2);
  EXPECT_DOUBLE_EQ(a.pixelScale[kAxisX], -a.pixelScale[kAxisY]);
}

TEST(PlotLayout, AWideTitleTakesAnotherLine) {
  StoredCurves c;
  c.AddPanel(1, 0, 1, 0, 1);
  LayoutRequest request;
  request.drawRect = RectValue{0, 0, 400, 400};
  request.title = "short";
  LayoutPanels(c.doc, c.text, request);
  const int top = c.doc.Panel(0).layout.plot.top;
  EXPECT_EQ(c.doc.titleLines, 2);
  request.title = std::string(100, 'x');
  LayoutPanels(c.doc, c.text, request);
  EXPECT_EQ(c.doc.titleLines, 3);
  EXPECT_EQ(c.doc.Panel(0).layout.plot.top, top + c.text.LineHeight());
}

TEST(PlotLayout, AShortWindowShrinksTheFontUntilDivisionsFitOrTheFontIsTiny) {
  StoredCurves c;
  // Nine decades on a log Y axis in a short window.
  c.AddPanel(1, 0, 1, 1e-9, 1, true, false);
  c.Layout(600, 120);
  const PlotPanel& p = c.doc.Panel(0);
  const int divisions = c.doc.DivisionCount(p, kAxisY);
  EXPECT_EQ(divisions, 9);
  EXPECT_TRUE(p.layout.pixelHeight / divisions >= c.text.LineHeight() || std::abs(c.text.height) == 2)
      << "height " << p.layout.pixelHeight << " font " << c.text.height;
  EXPECT_LT(std::abs(c.text.height), 13);
}

TEST(PlotLayout, DigitalCurvesTakeTheTopRowsInTheLowerHalfOfEachRow) {
  StoredCurves c;
  for (int i = 0; i < 3; ++i) {
    c.AddPanel(1, 0, 1, 0, 20);
    c.doc.Panel(i).digital = 1;
  }
  ClassifyPlotGroups(c.doc);
  c.Layout(600, 400);
  const PanelLayout& first = c.doc.Panel(0).layout;
  const PanelLayout& second = c.doc.Panel(1).layout;
  const PanelLayout& third = c.doc.Panel(2).layout;
  EXPECT_EQ(first.groupKind, kGroupDigital);
  EXPECT_LT(first.bandTop, second.bandTop);
  EXPECT_LT(second.bandTop, third.bandTop);
  EXPECT_LT(first.bandTop, first.bandBottom);
  // The first band lies in the top row: above one tenth of the plot height.
  const int row = first.plot.bottom - first.plot.top;
  EXPECT_LT(first.bandBottom - first.plot.top, row / 10 + 2);
  // States map to the band's edges, a state above 511 draws as code 57.
  const PlotPanel& p = c.doc.Panel(0);
  EXPECT_EQ(MapPlotValue(p, kAxisY, 600), 57);
  EXPECT_EQ(MapValue(p, kAxisY, 0x100, 0), first.bandBottom);  // "0"
  EXPECT_EQ(MapValue(p, kAxisY, 0x103, 0), first.bandTop);     // "1"
}

TEST(PlotLayout, ComplexValuesAsPolarAndSmithTexts) {
  StoredCurves c;
  c.AddPanel(1, 0, 1, 0, 1, true, true, kPlotPolar);
  c.AddPanel(2, 0, 1, 0, 1, true, true, kPlotSmith);
  c.doc.Panel(1).impedance = 50;
  const std::string polar = FormatComplexValue(c.doc.Panel(0), 3, 4, true);
  EXPECT_EQ(polar.substr(0, polar.find(' ')), "5.0000");
  EXPECT_NE(polar.find("53.13"), std::string::npos) << polar;
  EXPECT_NE(polar.find("\xC2\xB0"), std::string::npos);
  EXPECT_EQ(FormatComplexValue(c.doc.Panel(1), 0, 0, true), "50.0000+0.0000j");
}

TEST(PlotLayout, AxisTitlesNameTheirUnits) {
  StoredCurves c;
  c.AddPanel(1, 0, 1, 0, 1);
  PlotPanel& p = c.doc.Panel(0);
  EXPECT_EQ(BuildAxisTitle(p, kAxisY), "V(1)");
  p.formats.scaleUnitsY = "V";
  p.formats.scaleFactorY = "m";
  EXPECT_EQ(BuildAxisTitle(p, kAxisY), "V(1) (mV)");
}

}  // namespace
}  // namespace qv
