// Labels on plots: data-point labels from the limits row, branch labels at the widest
// spread, plot objects re-anchored by alias, and the plot title fitted to its lines.
#include <gtest/gtest.h>

#include "plot/plot_labels.h"
#include "plot/plot_layout.h"
#include "tests/plot/stored_curves.h"
#include "tests/support/recording_ui.h"

namespace qv {
namespace {

using test::StoredCurves;

class LabelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    c.AddPanel(1, 0, 10, -10, 30);
    ASSERT_EQ(c.doc.limits.SetLimitsRowCount(0, 1), 0);
    c.doc.Panel(0).limitsRow = 0;
    c.Begin();
    // Three branches that spread apart towards x = 10 except where they meet again at 8.
    for (int b = 0; b < 3; ++b)
      c.Branch(11, [b](int, int i) {
        return std::pair<double, double>{static_cast<double>(i), i == 8 ? 0.0 : i * (b + 1.0)};
      });
    c.Layout();
  }
  LimitsRow& Row() { return c.doc.limits.kinds[0].rows[0]; }
  StoredCurves c;
  test::RecordingUi ui;
};

TEST_F(LabelTest, PointLabelsSkipEmptyEntriesAndReadEveryBranch) {
  Row().showDataPoints = 1;
  Row().dataPoints = " 2, ,3.5,\t,7";
  ASSERT_EQ(BuildPointLabels(c.doc, 0), 0);
  const PointLabels& labels = c.doc.Panel(0).pointLabels;
  EXPECT_EQ(labels.texts, (std::vector<std::string>{"2", "3.5", "7"}));
  ASSERT_EQ(labels.values.size(), 3u);
  EXPECT_DOUBLE_EQ(labels.values[1][1].second, 7.0);   // branch 1: y = 2x at 3.5
  EXPECT_DOUBLE_EQ(labels.values[2][0].second, 6.0);
  // Off keeps the list but builds nothing new.
  Row().showDataPoints = 0;
  Row().dataPoints = "1";
  ASSERT_EQ(BuildPointLabels(c.doc, 0), 0);
  EXPECT_EQ(c.doc.Panel(0).pointLabels.texts.size(), 3u);
}

TEST_F(LabelTest, BranchLabelsGoWhereTheBranchesSpreadMost) {
  double x = 0;
  ASSERT_TRUE(AutomaticBranchLabelX(c.doc, 0, x));
  EXPECT_DOUBLE_EQ(x, 10.0);
  EXPECT_EQ(LabelBranches(c.doc, 0, true, 0), 3);
  const std::vector<PlotObject>& objects = PlotObjectsOf(c.doc);
  ASSERT_EQ(objects.size(), 3u);
  EXPECT_DOUBLE_EQ(objects[2].anchors[0], 10.0);
  EXPECT_DOUBLE_EQ(objects[2].anchors[1], 30.0);
  EXPECT_EQ(objects[0].type, kPlotObjectText);
  EXPECT_EQ(objects[0].panel, 0);
  // A user X beyond the data is clamped to the data.
  EXPECT_EQ(LabelBranches(c.doc, 0, false, 99), 3);
  EXPECT_DOUBLE_EQ(PlotObjectsOf(c.doc)[5].anchors[0], 10.0);
}

TEST_F(LabelTest, ObjectsFollowTheirCurveByAliasAndHideWithoutIt) {
  AddTextObject(c.doc, "note", 1, 1, 0);
  const int alias = c.doc.Panel(0).alias;
  c.doc.Panel(0).alias = 999;  // the curve is gone
  ReanchorObjects(c.doc);
  EXPECT_TRUE(PlotObjectsOf(c.doc)[0].style.flags & 0x02);
  c.doc.Panel(0).alias = alias;  // and back
  ReanchorObjects(c.doc);
  EXPECT_FALSE(PlotObjectsOf(c.doc)[0].style.flags & 0x02);
  // Window-anchored ends are parts of 10000 of the drawing rectangle.
  const RectValue r{0, 0, 800, 600};
  EXPECT_EQ(ObjectValueToDevice(c.doc, -1, 5000, kAxisX, r), 400);
  EXPECT_DOUBLE_EQ(DeviceToObjectValue(c.doc, -1, 150, kAxisY, r), 2500);
}

TEST(PlotTitle, TemperatureIsShortenedBeforeTheTitleBreaksAfterItsMiddle) {
  test::FixedTextMeasure text;  // 7 pixels a character
  const std::string title = "rc.cir Temperature=27 R1=1K C1=10n L=100u";
  TitleFit fit = FitPlotTitle(title, "", 7 * static_cast<int>(title.size()), 1, text);
  EXPECT_EQ(fit.first, title);
  fit = FitPlotTitle(title, "", 7 * 38, 1, text);
  EXPECT_EQ(fit.first, "rc.cir Temp=27 R1=1K C1=10n L=100u");
  EXPECT_TRUE(fit.second.empty());
  fit = FitPlotTitle(title, "", 7 * 20, 2, text);
  EXPECT_EQ(fit.first, "rc.cir Temp=27 R1=1K");
  EXPECT_EQ(fit.second, "C1=10n L=100u");
}

}  // namespace
}  // namespace qv
