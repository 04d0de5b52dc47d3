// The point list of a polygon as its dialog edits it: inserting and removing points (a
// polygon keeps three), the nine-row window over the list, and coordinates as text.
#include <gtest/gtest.h>

#include "plot/polygon_points.h"
#include "tests/plot/stored_curves.h"

namespace qv {
namespace {

std::vector<PlotObjectPoint> NumberedPoints(int count) {
  std::vector<PlotObjectPoint> points;
  // X equals the point's original index, so the tests can tell which points moved or went after an
  // edit.
  for (int i = 0; i < count; ++i) points.push_back(PlotObjectPoint{static_cast<double>(i), 0, 10.0 * i, 0});
  return points;
}

TEST(PolygonPointsTest, APointIsInsertedAsZeroBeforeItsRow) {
  struct Case {
    int index;
    bool done;
  };
  // Index 4 equals the size of the list and appends. 5 and -1 lie outside it and must leave the
  // four points as they were.
  for (const Case k : {Case{0, true}, Case{2, true}, Case{4, true}, Case{5, false}, Case{-1, false}}) {
    std::vector<PlotObjectPoint> points = NumberedPoints(4);
    EXPECT_EQ(InsertPolygonPoint(points, k.index), k.done) << k.index;
    if (!k.done) {
      EXPECT_EQ(points.size(), 4u);
      continue;
    }
    ASSERT_EQ(points.size(), 5u);
    EXPECT_EQ(points[static_cast<std::size_t>(k.index)], PlotObjectPoint{}) << k.index;
    // After an append the new point is the last one, so reading the point behind it would run past
    // the end of the list.
    if (k.index < 4) {
      EXPECT_EQ(points[static_cast<std::size_t>(k.index) + 1].x, k.index) << "the row's point follows";
    }
  }
}

TEST(PolygonPointsTest, APolygonKeepsThreePoints) {
  std::vector<PlotObjectPoint> points = NumberedPoints(4);
  ASSERT_TRUE(RemovePolygonPoint(points, 1));
  ASSERT_EQ(points.size(), 3u);
  // Removing index 1 from 0, 1, 2, 3 moves the later points up, which puts 2 in its place.
  EXPECT_EQ(points[1].x, 2.0);
  EXPECT_FALSE(RemovePolygonPoint(points, 0)) << "three points stay";
  EXPECT_EQ(points.size(), 3u);
  std::vector<PlotObjectPoint> more = NumberedPoints(6);
  // Six points are enough to allow a removal, so this refusal comes from the index alone.
  EXPECT_FALSE(RemovePolygonPoint(more, 6)) << "past the end";
  EXPECT_TRUE(RemovePolygonPoint(more, 5));
  EXPECT_EQ(more.back().x, 4.0);
}

TEST(PolygonPointsTest, TheRowsScrollWithinTheList) {
  struct Case {
    int position, count, want;
  };
  // With nine rows visible, the last valid position is the count less 9, and never below 0. For 20
  // points that is 11, so 18 becomes 11; four points fit entirely, so 3 becomes 0.
  for (const Case k : {Case{0, 4, 0}, Case{3, 4, 0}, Case{1, 10, 1}, Case{2, 10, 1}, Case{9, 20, 9}, Case{18, 20, 11},
                       Case{-3, 20, 0}})
    EXPECT_EQ(ClampPolygonScroll(k.position, k.count), k.want) << k.position << " of " << k.count;
}

TEST(PolygonPointsTest, CoordinatesAreReadFromWhatWasTyped) {
  struct Case {
    const char* text;
    bool read;
    int mode;
    double value;
  };
  // Mode 1 stands for MIN, 2 for MAX and 0 for a number. Letter case and surrounding blanks do not
  // matter, and "m" is milli while "meg" is a million. Text with nothing in it is refused.
  for (const Case k : {Case{"min", true, 1, 0.0}, Case{" MAX ", true, 2, 0.0}, Case{"2.5m", true, 0, 2.5e-3},
                       Case{"1meg", true, 0, 1e6}, Case{"-40u", true, 0, -40e-6}, Case{"", false, 0, 0.0},
                       Case{"  ", false, 0, 0.0}}) {
    // Both start at -1, which no case expects, so a result the function failed to set would show
    // up.
    int mode = -1;
    double value = -1.0;
    EXPECT_EQ(ParsePolygonCoordinate(k.text, mode, value), k.read) << k.text;
    if (!k.read) continue;
    EXPECT_EQ(mode, k.mode) << k.text;
    // The tolerance is relative, because the values range from 40e-6 to 1e6. It shrinks to zero
    // for MIN and MAX, whose value must be exactly 0.
    EXPECT_NEAR(value, k.value, std::abs(k.value) * 1e-12) << k.text;
  }
}

TEST(PolygonPointsTest, CoordinatesAreShownInTheirAxisFormat) {
  test::StoredCurves c;
  c.AddPanel(1, 0, 1e-3, 0, 2);
  c.Begin();
  c.Branch(3, [](int, int i) { return std::pair<double, double>{i * 0.5e-3, i * 1.0}; });
  c.Layout();
  const PlotPanel& panel = c.doc.Panel(0);
  EXPECT_EQ(FormatPolygonCoordinate(&panel, 0, 1, 0.0), "MIN");
  EXPECT_EQ(FormatPolygonCoordinate(&panel, 1, 2, 0.0), "MAX");
  // The expected text comes from the panel's own formatter, so the dialog and the axis have to
  // agree whatever format is in force.
  EXPECT_EQ(FormatPolygonCoordinate(&panel, 0, 0, 0.25e-3), panel.FormatAxisValue(0, 0.25e-3));
  // What is shown reads back as the value (to the format's digits).
  int mode = 0;
  double value = 0.0;
  ASSERT_TRUE(ParsePolygonCoordinate(FormatPolygonCoordinate(&panel, 0, 0, 0.5e-3), mode, value));
  EXPECT_NEAR(value, 0.5e-3, 1e-12);
  // Points tied to the window are parts of 10000 of it, written plainly.
  EXPECT_EQ(FormatPolygonCoordinate(nullptr, 0, 0, 2500.0), "2500");
}

}  // namespace
}  // namespace qv
