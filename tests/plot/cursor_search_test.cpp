// Cursors: where the cursor functions put a cursor, moving to values, the branch keys,
// the readouts and the tag boxes.
#include <gtest/gtest.h>

#include <cmath>

#include "plot/cursor_search.h"
#include "plot/plot_labels.h"
#include "plot/plot_layout.h"
#include "tests/plot/stored_curves.h"

namespace qv {
namespace {

using test::StoredCurves;

// Three branches of a curve over x = 0 .. 10 (11 points each).
class CursorTest : public ::testing::Test {
 protected:
  void MakeCurves(const std::function<double(int branch, int i)>& y) {
    c.AddPanel(1, 0, 10, -10, 10);
    c.Begin();
    for (int b = 0; b < 3; ++b)
      c.Branch(11, [&](int, int i) { return std::pair<double, double>{static_cast<double>(i), y(b, i)}; });
    c.Layout();
  }
  int Find(int a, int step, int function) { return FindCursorPoint(c.doc, a, step, 0, function); }
  StoredCurves c;
};

TEST_F(CursorTest, NextDataPointWrapsWithinItsBranch) {
  MakeCurves([](int, int i) { return i; });
  EXPECT_EQ(Find(3, kStepRight, kCursorNextPoint), 4);
  EXPECT_EQ(Find(10, kStepRight, kCursorNextPoint), 0);   // past the end: the branch's first point
  EXPECT_EQ(Find(11, kStepLeft, kCursorNextPoint), 21);   // before the start: the branch's end
  EXPECT_EQ(Find(25, kStepUp, kCursorNextPoint), 3);      // the last branch wraps to the first, same X
  EXPECT_EQ(Find(3, kStepDown, kCursorNextPoint), 25);
}

TEST_F(CursorTest, PeakAndValleyFindTurnsAndFallBackToTheExtremes) {
  // Branch 0 rises, branch 1 falls, branch 2 has a peak at 3 and a valley at 7.
  MakeCurves([](int b, int i) {
    if (b == 0) return static_cast<double>(i);
    if (b == 1) return -static_cast<double>(i);
    return std::sin(i * 3.14159265358979 / 6.0 - 3.14159265358979 * 0.0) * 5.0 + 0.0 * i;
  });
  EXPECT_EQ(Find(2, kStepRight, kCursorPeak), 10);        // rising: the end
  EXPECT_EQ(Find(13, kStepRight, kCursorPeak), 11);       // falling: wraps, takes the highest
  EXPECT_EQ(Find(22, kStepRight, kCursorPeak), 25);       // sin(i pi / 6): peak at i = 3
  EXPECT_EQ(Find(25, kStepRight, kCursorValley), 31);     // valley at i = 9
  EXPECT_EQ(Find(22, kStepRight, kCursorHigh), 25);
  EXPECT_EQ(Find(22, kStepRight, kCursorLow), 31);
  EXPECT_EQ(Find(5, kStepRight, kCursorGlobalHigh), 0 + 10);
  EXPECT_EQ(Find(5, kStepRight, kCursorGlobalLow), 21);
}

TEST_F(CursorTest, InflectionIsTheSteepestPoint) {
  // A smooth step: steepest between 5 and 6.
  MakeCurves([](int, int i) { return 10.0 / (1.0 + std::exp(-(i - 5.5) * 2.0)); });
  const int q = Find(0, kStepRight, kCursorInflection);
  EXPECT_TRUE(q == 5 || q == 6) << q;
}

TEST_F(CursorTest, MovingToAValueInterpolatesAndClampsToTheData) {
  MakeCurves([](int b, int i) { return 2.0 * i + b; });
  ASSERT_TRUE(MoveCursorToValue(c.doc, 0, 2.5, 0, kAxisX, 0, 1));
  const PanelCursor& left = c.doc.Panel(0).cursors[0];
  EXPECT_DOUBLE_EQ(left.x, 2.5);
  EXPECT_DOUBLE_EQ(left.y, 6.0);
  EXPECT_EQ(left.branch, 1);
  EXPECT_EQ(left.point, 2);
  // Beyond the data: parked on the X maximum's point.
  MoveCursor(c.doc, 0, 1, 5, nullptr);
  const double far = 50.0;
  MoveCursor(c.doc, 0, 1, 5, &far);
  EXPECT_DOUBLE_EQ(c.doc.Panel(0).cursors[1].x, 10.0);
  EXPECT_EQ(FindPointForValue(c.doc, 0, 99.0, kAxisX, 0, 0, nullptr), -1);
}

TEST_F(CursorTest, KeepSameBranchMovesBothCursorsToTheNextBranch) {
  MakeCurves([](int b, int i) { return i + 10.0 * b; });
  MoveCursor(c.doc, 0, 0, 2, nullptr);
  MoveCursor(c.doc, 0, 1, 8, nullptr);
  CursorOptions options;
  options.keepSameBranch = true;
  ApplyCursorFunction(c.doc, 1, kStepUp, kCursorNextPoint, options);
  EXPECT_EQ(c.doc.Panel(0).cursors[0].branch, 1);
  EXPECT_EQ(c.doc.Panel(0).cursors[1].branch, 1);
  EXPECT_DOUBLE_EQ(c.doc.Panel(0).cursors[1].y, 18.0);
  EXPECT_DOUBLE_EQ(c.doc.Panel(0).cursors[0].y, 12.0);
}

TEST_F(CursorTest, TopAndBottomChooseTheBranchAtTheCursorsX) {
  MakeCurves([](int b, int i) { return b == 1 ? 20.0 - i : static_cast<double>(i); });
  MoveCursor(c.doc, 0, 0, 3, nullptr);
  ApplyCursorFunction(c.doc, 0, 0, kCursorTop);
  EXPECT_EQ(c.doc.Panel(0).cursors[0].branch, 1);
  EXPECT_DOUBLE_EQ(c.doc.Panel(0).cursors[0].y, 17.0);
  ApplyCursorFunction(c.doc, 0, 0, kCursorBottom);
  EXPECT_EQ(c.doc.Panel(0).cursors[0].branch, 0);
}

TEST_F(CursorTest, NextInterpolatedPointSnapsToAHundredthOfTheDecade) {
  MakeCurves([](int, int i) { return i; });
  const PlotPanel& p = c.doc.Panel(0);
  EXPECT_DOUBLE_EQ(NextInterpolatedX(p, 2.34, kStepRight, false), 2.4);
  EXPECT_DOUBLE_EQ(NextInterpolatedX(p, 2.34, kStepLeft, false), 2.2);
  PlotPanel log;
  log.linear[kAxisX] = 0;
  log.low[kAxisX] = 1, log.high[kAxisX] = 1000;
  EXPECT_DOUBLE_EQ(NextInterpolatedX(log, 15, kStepRight, false), 100);
  EXPECT_DOUBLE_EQ(NextInterpolatedX(log, 15, kStepRight, true), 20);
  EXPECT_DOUBLE_EQ(NextInterpolatedX(log, 15, kStepLeft, false), 10);
}

TEST_F(CursorTest, SlopesPlainAndInDecibelsPerDecadeAndOctave) {
  MakeCurves([](int, int i) { return i; });
  PlotPanel& p = c.doc.Panel(0);
  p.cursors[0].x = 1000, p.cursors[0].y = 0;
  p.cursors[1].x = 10000, p.cursors[1].y = -20;
  EXPECT_EQ(SlopeText(p, kAxisX, kAxisY, 2).substr(0, 3), "-20");
  EXPECT_NE(SlopeText(p, kAxisX, kAxisY, 2).find("(dB/Dec)"), std::string::npos);
  const std::string octave = SlopeText(p, kAxisX, kAxisY, 1);
  EXPECT_EQ(octave.substr(0, 5), "-6.02") << octave;
  p.cursors[0].x = 0;
  EXPECT_EQ(SlopeText(p, kAxisX, kAxisY, 1), "INF");
  p.cursors[0].x = p.cursors[1].x;
  EXPECT_EQ(SlopeText(p, kAxisX, kAxisY, 0), "INF");
}

TEST(CursorTags, ATagNearAnEdgeShiftsBackInsideThePlot) {
  const RectValue plot{10, 10, 210, 110};
  const RectValue right = PlaceTagBox(205, 50, 40, 12, false, plot);
  EXPECT_EQ(right.right, 210);
  EXPECT_EQ(right.right - right.left, 46);
  const RectValue top = PlaceTagBox(50, 12, 40, 12, false, plot);
  EXPECT_EQ(top.top, 10);
  const RectValue point = PlaceTagBox(100, 60, 40, 12, true, plot);
  EXPECT_EQ(point.right, 100 + 40 + 3 - 46);  // moved left by its width
  EXPECT_EQ(point.bottom, 60 + 12 + 1 - 14);  // and up by its height
}

}  // namespace
}  // namespace qv
