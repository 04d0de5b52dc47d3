// The thumbnail and the small plot window's place, and the pixels of a ten-million-point
// curve with a one-sample spike.
#include <QGuiApplication>
#include <QScreen>

#include "plot/plot_scales.h"
#include "plot/ui/plot_commands.h"
#include "plot/ui/thumbnail_window.h"
#include "tests/plot/stored_curves.h"
#include "tests/plot/ui/plot_window_fixture.h"

namespace qv::test_plot {
namespace {

TEST(SmallPlotWindow, GoesBesideItsParentOnTheSideWithMoreRoom) {
  const QRect work(0, 0, 1000, 800);
  struct Case {
    QRect parent;
    int width, height;
    QRect placed;
  };
  const Case cases[] = {
      // Room on the right: as wide as the parent is high.
      {QRect(0, 100, 400, 300), 0, 0, QRect(400, 100, 300, 300)},
      // A parent at the right edge: the window goes to the left edge of the work area.
      {QRect(600, 100, 400, 300), 0, 0, QRect(0, 100, 300, 300)},
      // Remembered sizes replace the square.
      {QRect(0, 100, 400, 300), 200, 150, QRect(400, 100, 200, 150)},
      // Too tall for the work area: shortened to end at its bottom.
      {QRect(0, 600, 400, 300), 0, 0, QRect(400, 600, 300, 200)},
      // Less than half fits on the right: it ends at the work area's right edge.
      {QRect(100, 0, 820, 600), 0, 0, QRect(400, 0, 600, 600)},
  };
  for (const Case& c : cases) EXPECT_EQ(SmallPlotWindowPlacement(work, c.parent, c.width, c.height), c.placed) << c.parent.x();
}

TEST_F(PlotWindowTest, TheThumbnailShowsTheWholeCurveAndPansTheMainPlot) {
  ASSERT_TRUE(OpenExample("rc_lowpass.ckt"));
  StartAndRun(cmd::kTransient);
  CG2DView* view = View();
  CG2DDoc& doc = *Analysis();
  ASSERT_TRUE(view->Command(plotcmd::kThumbnail));
  ThumbnailWindow* thumb = OpenThumbnail();
  ASSERT_TRUE(thumb);
  QApplication::processEvents();
  // First opening: the top right of the work area.
  const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_EQ(thumb->frameGeometry().right(), work.right());
  EXPECT_TRUE(view->CommandChecked(plotcmd::kThumbnail));
  // The whole plot shows: the region covers nearly all of it; zoomed in, less.
  thumb->Refresh();
  const QRect whole = thumb->Region();
  ASSERT_TRUE(view->Command(plotcmd::kZoomIn));
  thumb->Refresh();
  const QRect zoomed = thumb->Region();
  EXPECT_LT(zoomed.width(), whole.width());
  // Dragging the region pans the main plot; its span stays.
  const PlotPanel& p = doc.Panel(doc.selectedPanel);
  const double low = p.low[kAxisX], span = p.high[kAxisX] - p.low[kAxisX];
  const QPoint from = zoomed.center(), to = from + QPoint(20, 0);
  QTest::mousePress(thumb, Qt::LeftButton, Qt::NoModifier, from);
  QTest::mouseMove(thumb, to);
  QTest::mouseRelease(thumb, Qt::LeftButton, Qt::NoModifier, to);
  EXPECT_GT(p.low[kAxisX], low);
  EXPECT_NEAR(p.high[kAxisX] - p.low[kAxisX], span, 1e-12);
  // Closing keeps the curves and remembers the place.
  ASSERT_TRUE(view->Command(plotcmd::kThumbnail));
  QApplication::processEvents();
  EXPECT_FALSE(OpenThumbnail());
  EXPECT_TRUE(doc.HasPlotData());
  EXPECT_NE(doc.kindSettings[0].thumbnail.left, doc.kindSettings[0].thumbnail.right);
}

TEST(PlotPixels, ASingleSampleSpikeInTenMillionPointsIsDrawn) {
  test::StoredCurves c;
  c.AddPanel(1, 0, 1.0, -1, 1);
  c.doc.Panel(0).style.lineColor = 12;
  c.doc.kindSettings[0].plotColors = PlotColorSet{8, 15, 12, 1, 2};
  c.doc.plotColors = c.doc.kindSettings[0].plotColors;
  c.Begin();
  const int count = 10'000'000, spike = 7'654'321;
  c.Branch(count, [&](int, int i) {
    return std::pair<double, double>{i / double(count - 1), i == spike ? 0.8 : 0.02 * std::sin(i * 3e-4)};
  });
  CG2DView view(c.doc);
  view.resize(1000, 600);
  const QImage picture = view.Picture();
  const PlotPanel& p = c.doc.Panel(0);
  const int x = ValueToPixel(p, kAxisX, spike / double(count - 1));
  // The spike's top and the column above the noise are drawn in the curve's colour.
  EXPECT_GT(PlotWindowTest::ColorPixelsNear(picture, QPoint(x, ValueToPixel(p, kAxisY, 0.8)), 1, 12), 0);
  EXPECT_GT(PlotWindowTest::ColorPixelsNear(picture, QPoint(x, ValueToPixel(p, kAxisY, 0.5)), 1, 12), 0);
  // Nowhere else does the curve reach that high.
  EXPECT_EQ(PlotWindowTest::ColorPixelsNear(picture, QPoint(x - 40, ValueToPixel(p, kAxisY, 0.5)), 3, 12), 0);
}

}  // namespace
}  // namespace qv::test_plot
