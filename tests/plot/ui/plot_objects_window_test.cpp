// Objects and labels on the plot: cursor tags and measures, data-point labels through
// their dialog, tokens, and a curve whose colour is the background's.
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QRadioButton>

#include "plot/plot_labels.h"
#include "plot/ui/plot_commands.h"
#include "plot/ui/plot_dialogs.h"
#include "tests/plot/ui/plot_window_fixture.h"

namespace qv::test_plot {
namespace {

class ObjectsTest : public PlotWindowTest {
 protected:
  void SetUp() override {
    PlotWindowTest::SetUp();
    ASSERT_TRUE(OpenExample("rc_lowpass.ckt"));
  }
};

TEST_F(ObjectsTest, TagsAndMeasuresTakeTheCursorsValues) {
  StartAndRun(cmd::kTransient);
  CG2DView* view = View();
  CG2DDoc& doc = *Analysis();
  QTest::keyClick(view, Qt::Key_F8);
  QTest::keyClick(view, Qt::Key_L, Qt::ControlModifier);
  QTest::keyClick(view, Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);
  const std::vector<PlotObject>& objects = PlotObjectsOf(doc);
  ASSERT_EQ(objects.size(), 2u);
  const PlotPanel& p = doc.Panel(doc.selectedPanel);
  EXPECT_EQ(objects[0].type, kPlotObjectTag);
  EXPECT_EQ(objects[0].anchors[0], p.cursors[0].x);
  EXPECT_EQ(objects[0].anchors[1], p.cursors[0].y);
  EXPECT_EQ(objects[1].type, kPlotObjectMeasureH);
  EXPECT_EQ(objects[1].text, p.FormatAxisValue(kAxisX, p.cursors[1].x - p.cursors[0].x));
  // The objects are drawn and kept with the kind's settings; Delete All Objects clears them.
  view->Redraw();
  (void)view->Picture();
  ASSERT_TRUE(view->Command(plotcmd::kDeleteAllObjects));
  EXPECT_TRUE(PlotObjectsOf(doc).empty());
}

TEST_F(ObjectsTest, DataPointLabelsComeFromTheirDialog) {
  StartAndRun(cmd::kTransient);
  CG2DView* view = View();
  CG2DDoc& doc = *Analysis();
  test::WhenModalShows([](QWidget* dialog) {
    auto* list = dynamic_cast<QPlainTextEdit*>(FindControl(dialog, kControlPointList));
    auto* labelY = dynamic_cast<QCheckBox*>(FindControl(dialog, kControlLabelYValue));
    ASSERT_TRUE(list && labelY);
    list->setPlainText("0.2m, 0.4m");
    labelY->setChecked(true);
    EXPECT_TRUE(dynamic_cast<QRadioButton*>(FindControl(dialog, kControlLabelsOn))->isChecked()) << "typing turns them on";
    static_cast<QDialog*>(dialog)->done(1);
  });
  ASSERT_TRUE(view->Command(plotcmd::kLabelDataPoints));
  const PlotPanel& p = doc.Panel(doc.selectedPanel);
  ASSERT_EQ(p.pointLabels.texts, (std::vector<std::string>{"0.2m", "0.4m"}));
  double x = 0, y = 0;
  ASSERT_TRUE(CurveValueAtX(doc, p, 0.4e-3, 0, x, y));
  EXPECT_DOUBLE_EQ(p.pointLabels.values[0][1].second, y);
  const LimitsRow& row = doc.limits.kinds[0].rows[static_cast<std::size_t>(p.limitsRow)];
  EXPECT_EQ(row.dataPoints, "0.2m, 0.4m");
  EXPECT_EQ(row.showDataPointLabelsY, 1);
  // The labels are drawn: a circle in the curve's text colour around the point.
  const QImage picture = view->Picture();
  const QPoint at(ValueToPixel(p, kAxisX, 0.4e-3), ValueToPixel(p, kAxisY, y));
  EXPECT_GT(ColorPixelsNear(picture, at, 5, p.style.textColor), 0);
}

TEST_F(ObjectsTest, ACurveInTheBackgroundColourIsDrawnInItsComplement) {
  window->Command(cmd::kTransient);
  CG2DDoc& doc = *Analysis();
  for (LimitsRow& row : doc.limits.kinds[0].rows) row.style.lineColor = doc.plotColors.backgroundColor;
  window->Command(cmd::kRun);
  ASSERT_TRUE(doc.HasPlotData());
  const int complement = doc.plotColors.backgroundColor ^ 15;
  EXPECT_EQ(doc.Panel(0).style.lineColor, complement);
  EXPECT_EQ(doc.limits.kinds[0].rows[0].style.lineColor, complement) << "the limits row shows the changed colour";
}

TEST_F(ObjectsTest, TokensMarkTheSecondCurveOfAGroup) {
  StartAndRun(cmd::kTransient);
  CG2DView* view = View();
  CG2DDoc& doc = *Analysis();
  ASSERT_TRUE(view->Command(18402));  // View > Tokens
  view->Redraw();
  const QImage picture = view->Picture();
  ASSERT_GE(doc.PanelCount(), 2);
  const PlotPanel& second = doc.Panel(1);
  ASSERT_EQ(second.layout.indexInGroup, 1);
  // Its legend entry starts with the token, half a character before the title.
  const QPoint token(second.layout.legendX - doc.maxCharWidth / 2, second.layout.legendY + doc.lineHeight / 2);
  EXPECT_GT(ColorPixelsNear(picture, token, 3, second.style.lineColor), 0);
}

}  // namespace
}  // namespace qv::test_plot
