// The 2D analysis document and its plot panels outside a run: construction defaults,
// axis texts and values, numeric-output column flags and round scales.
#include <gtest/gtest.h>

#include "core/state_registry.h"
#include "expr/compiler.h"
#include "plot/g2d_doc.h"
#include "plot/nice_scale.h"

namespace qv {
namespace {

// Exercises the analysis document, plot panels and scale helpers directly, with no simulation run,
// so failures point at defaults and formatting and not at the solver. The document tests set
// window fields or panels, call a method that moves or marks them, and read the fields back. The
// panel tests put values and axis limits straight into a panel before asking for extents or texts.
// Where axis limits or scale settings change, UpdateAxisFormats comes before texts that depend on
// the derived factor.
TEST(G2DDocTest, NewDocumentHasTheDefaultRowsAndOptionsOfEveryKind) {
  ResetAllState();
  CG2DDoc doc;
  EXPECT_EQ(doc.windowKind, kWindowAnalysis2D);
  struct Expected {
    int rows;
    const char* groups;  // plot group of each row, '-' for none
    bool logX;
  };
  // Indexed by analysis kind. In "11-" the first two rows share plot group 1 and the third is
  // unplotted; the second kind alone starts with a logarithmic X axis.
  const Expected expected[kLimitsKindCount] = {{3, "11-", false}, {3, "12-", true}, {3, "1--", false}, {1, "1", false}};
  for (int kind = 0; kind < kLimitsKindCount; ++kind) {
    const auto& rows = doc.limits.kinds[static_cast<std::size_t>(kind)].rows;
    // Stops the test on a wrong row count, since the loop below would otherwise index past the end
    // of rows.
    ASSERT_EQ(static_cast<int>(rows.size()), expected[kind].rows) << kind;
    for (int i = 0; i < expected[kind].rows; ++i) {
      const LimitsRow& row = rows[static_cast<std::size_t>(i)];
      const char group = expected[kind].groups[i];
      EXPECT_EQ(row.IsPlotted(), group != '-') << kind << " " << i;
      if (group != '-') {
        EXPECT_EQ(row.plotGroup, group);
      }
      // A logarithmic axis is the absence of the linear bit, so logX true expects kRowLinearX to
      // be clear.
      EXPECT_EQ((row.options & kRowLinearX) == 0, expected[kind].logX);
      EXPECT_NE(row.options & kRowLinearY, 0);
    }
    EXPECT_EQ(doc.monteCarloRuns[static_cast<std::size_t>(kind)], "10");
    EXPECT_EQ(doc.monteCarloSeed[static_cast<std::size_t>(kind)], "0");
    EXPECT_EQ(doc.monteCarloOptions[static_cast<std::size_t>(kind)], 1);  // Gauss, Monte Carlo off
    // The doubled backslashes make the default hold a literal backslash and n, and the $ names are
    // still unexpanded.
    EXPECT_EQ(doc.numericOutput[static_cast<std::size_t>(kind)].headerLeft, "$QV\\n$user\\n$company\\n$Analysis of $name");
  }
  EXPECT_EQ(doc.limits.kinds[0].optionFlags, 0x78);
  EXPECT_EQ(doc.cursorTracker, 1);
  EXPECT_EQ(doc.mouseTracker, 1);
  EXPECT_EQ(doc.interceptTracker, 0);
  EXPECT_EQ(doc.branchInfo, 0);
  EXPECT_EQ(doc.plotColors.gridWidth, 1);
  EXPECT_EQ(doc.plotColors.gridPenStyle, 2);
  EXPECT_EQ(doc.breakpointBranch, -1);
  EXPECT_FALSE(doc.HasPlotData());
}

TEST(G2DDocTest, KindSettingsMoveBetweenTheWindowAndTheKinds) {
  CG2DDoc doc;
  doc.plotFlags.xDivisions = 7;
  doc.titleTemplate = "$name";
  // Storing must come first: loading kind 0 overwrites the window's fields, and 7 and "$name"
  // would have no other copy to come back from.
  doc.StoreKindSettings(1);
  doc.LoadKindSettings(0);
  EXPECT_EQ(doc.plotFlags.xDivisions, 0);
  EXPECT_EQ(doc.titleTemplate, "");
  doc.LoadKindSettings(1);
  EXPECT_EQ(doc.plotFlags.xDivisions, 7);
  EXPECT_EQ(doc.titleTemplate, "$name");
  EXPECT_EQ(doc.windowAnalysisKind, 1);
}

TEST(PlotPanelTest, NewPanelHasAnEmptyExtentAndNoPoints) {
  PlotPanel panel;
  EXPECT_EQ(panel.lastPoint, -1);
  // An empty extent is inverted, maximum at -1e200 and minimum at 1e200, so the first point
  // replaces both without a special case.
  EXPECT_EQ(panel.dataExtent[kExtentXMax], -1e200);
  EXPECT_EQ(panel.dataExtent[kExtentYMin], 1e200);
  panel.plotValue[kAxisX] = 2.0;
  panel.plotValue[kAxisY] = -1.0;
  // The first argument is the point's index, which xMaxIndex records as 4 because X = 2.0 is the
  // new maximum.
  panel.UpdateDataExtent(4, 0);
  EXPECT_EQ(panel.dataExtent[kExtentXMax], 2.0);
  EXPECT_EQ(panel.dataExtent[kExtentYMin], -1.0);
  EXPECT_EQ(panel.xMaxIndex, 4);
  panel.ResetDataExtent();
  EXPECT_EQ(panel.dataExtent[kExtentXMin], 1e200);
}

TEST(PlotPanelTest, AxisValuesAndUnitTexts) {
  PlotPanel panel;
  panel.formats.valueY.SetSpec("3");
  panel.formats.scaleFactorY = "Auto";
  panel.low[kAxisY] = 0.0;
  panel.high[kAxisY] = 2e-3;
  panel.formats.scaleUnitsY = "V";
  // With "Auto" the factor comes from the axis limits, so they must be set before this call; 0 to
  // 2e-3 gives milli, hence "mV" and "1.000m".
  panel.UpdateAxisFormats(kAxisY);
  EXPECT_EQ(panel.GetUnitText(kAxisY), "mV");
  EXPECT_EQ(panel.FormatAxisValue(kAxisY, 1e-3), "1.000m");
  panel.formats.scaleFactorY = "None";
  EXPECT_EQ(panel.GetUnitText(kAxisY), "V");
  EXPECT_EQ(panel.FormatAxisValue(kAxisY, 1e-3), "0.001");  // no engineering suffix
  panel.formats.scaleFactorY = "MEG";
  panel.formats.scaleUnitsY = "None";
  panel.UpdateAxisFormats(kAxisY);
  EXPECT_EQ(panel.GetUnitText(kAxisY), "MEG");
  // The stored factor multiplies the value for display, so MEG is 1e-6: 2e6 would show as 2.
  EXPECT_EQ(panel.formats.valueY.scaleFactor, 1e-6);
  // On a logarithmic axis a value as tiny as 1e-50 prints as "-INF", while a linear axis prints
  // zero as an ordinary number.
  panel.linear[kAxisY] = 0;
  EXPECT_EQ(panel.FormatAxisValue(kAxisY, 1e-50), "-INF");
  panel.linear[kAxisY] = 1;
  EXPECT_EQ(panel.FormatAxisValue(kAxisY, 0.0), "0.000");
}

// Numeric-output columns: a column whose expression an earlier column shows is left out.
TEST(MarkUniqueColumnsTest, RepeatedExpressionsPrintOnce) {
  ResetAllState();
  CG2DDoc doc;
  // Compiles both texts into the new panel's own expressions. xText and yText stay unset, so
  // MarkUniqueColumns has to find repeats from the compiled form.
  auto add = [&doc](const char* x, const char* y, std::uint32_t flags) {
    auto panel = std::make_unique<PlotPanel>();
    panel->flags = flags;
    for (auto [text, target] : {std::pair{x, &panel->xExpression}, std::pair{y, &panel->yExpression}}) {
      CompileContext context;
      InitCompileContext(context, text, target, 0x11, 0x7C840);
      context.silent = 1;
      EXPECT_EQ(CompileExpression(context), 0) << text;
    }
    doc.panels.push_back(std::move(panel));
  };
  add("T", "T*2", kPanelNumericOutput | kPanelPlotted);
  add("T", "T*2", kPanelNumericOutput);   // the same curve again
  add("T", "T", kPanelNumericOutput);     // Y equal to its own (and an earlier) X
  add("T*3", "T*4", kPanelPlotted);       // plotted only
  doc.MarkUniqueColumns();
  // The last panel's T*3 and T*4 repeat nothing, yet stay 0 because it lacks kPanelNumericOutput.
  const int expected[4][2] = {{1, 1}, {0, 0}, {0, 0}, {0, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(doc.Panel(i).uniqueColumn[kAxisX], expected[i][0]) << i;
    EXPECT_EQ(doc.Panel(i).uniqueColumn[kAxisY], expected[i][1]) << i;
  }
}

TEST(ChooseNiceScaleTest, RoundRangesAndSteps) {
  struct Case {
    int n;
    double first, second;
    double firstOut, secondOut, step;
  };
  // In these cases the output range spans n steps, with n at least 2: 5 * 0.25 = 1.25, and for -1
  // to -3, 2 * 3 = 6 covers -3 to 3.
  const Case cases[] = {
      {5, 1.0, 0.0, 1.25, 0.0, 0.25},   // the data fills n - 1 divisions of 0.25
      {5, 0.0, 1.0, 0.0, 1.25, 0.25},   // a descending request keeps its order
      {2, 5.0, 5.0, 6.0, 5.0, 0.5},     // equal bounds widen by a tenth
      {2, -1.0, -3.0, 3.0, -3.0, 3.0},  // all below zero: mirrored
      {0, 0.9926, 0.0, 2.0, 0.0, 1.0},  // fewer than 2 divisions count as 2
  };
  for (const Case& c : cases) {
    double first = 0.0, second = 0.0, step = 0.0;
    // The argument order is interleaved: output then input for the first bound, but input then
    // output for the second.
    ASSERT_EQ(ChooseNiceScale(c.n, &first, c.first, c.second, &second, &step), 0);
    EXPECT_NEAR(first, c.firstOut, 1e-12) << c.first << " " << c.second;
    EXPECT_NEAR(second, c.secondOut, 1e-12) << c.first << " " << c.second;
    EXPECT_NEAR(step, c.step, 1e-12) << c.first << " " << c.second;
  }
}

TEST(UpperCaseWithoutBlanksTest, BlanksInsideQuotesStay) {
  // Quotes protect blanks but not case: "a b" keeps its blank and still becomes "A B".
  std::string text = " v( out ) + \"a b\" ";
  UpperCaseWithoutBlanks(text);
  EXPECT_EQ(text, "V(OUT)+\"A B\"");
}

}  // namespace
}  // namespace qv
