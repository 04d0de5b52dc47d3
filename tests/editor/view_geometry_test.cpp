// The coordinates of a schematic pane and the geometry of the window's panes: the zoom
// ladder, pixel to world mapping, scroll limits, centring, splits, strips and splitters.
#include <gtest/gtest.h>

#include "editor/pane_layout.h"
#include "editor/view_coordinates.h"

namespace qv {
namespace {

TEST(ZoomLadder, StepsAndLimits) {
  struct Case {
    double zoom;
    bool in;
    double next;
  };
  const Case cases[] = {
      {1, true, 2.0 / 3}, {1, false, 4.0 / 3}, {0.25, true, 0.25}, {8, false, 8},
      {8.0 / 3, true, 2},  {2.67, true, 1},    // compared by 100 x value: 267 is no step
      {1.7, true, 1},      {1.7, false, 1},    // not a step: back to 1
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(NextZoomStep(c.zoom, c.in), c.next) << c.zoom << (c.in ? " in" : " out");
  EXPECT_FALSE(CanZoomIn(0.25));
  EXPECT_TRUE(CanZoomIn(0.5));
  EXPECT_FALSE(CanZoomOut(8));
  EXPECT_TRUE(CanZoomOut(4));
  EXPECT_EQ(ZoomStepIndex(1), kZoomStepOne);
}

TEST(PaneMapping, PixelsAndWorldUnits) {
  // World = (origin + pixel x zoom) / 8 rounded half away from zero; back truncated.
  struct Case {
    GridPoint pixel, origin;
    double zoom;
    GridPoint world;
  };
  const Case cases[] = {
      {{0, 0}, {0, 0}, 1, {0, 0}},      {{4, 3}, {0, 0}, 1, {1, 0}},    {{12, 20}, {0, 0}, 1, {2, 3}},
      {{10, 10}, {96, 48}, 2, {15, 9}}, {{-4, -12}, {0, 0}, 1, {-1, -2}}, {{100, 0}, {0, 0}, 0.25, {3, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PaneToWorld(c.pixel, c.origin, c.zoom), c.world) << c.pixel.x << "," << c.pixel.y;
  }
  EXPECT_EQ(WorldToPane({10, 5}, {0, 0}, 1), (GridPoint{80, 40}));
  EXPECT_EQ(WorldToPane({10, 5}, {16, 8}, 2), (GridPoint{32, 16}));
  EXPECT_EQ(WorldToPane({1, 1}, {0, 0}, 8.0 / 3), (GridPoint{3, 3}));
  // A grid point maps back to itself at every zoom step.
  for (double zoom : kZoomSteps)
    for (int w = 0; w < 40; w += 7) {
      const GridPoint p = WorldToPane({w, 2 * w}, {24, 48}, zoom);
      EXPECT_EQ(PaneToWorld(p, {24, 48}, zoom), (GridPoint{w, 2 * w})) << zoom << " " << w;
    }
}

TEST(PaneMapping, ScrollLimitsFollowTheObjects) {
  EXPECT_EQ(ScrollLimit(0), 1600);
  EXPECT_EQ(ScrollLimit(100), 2400);
  EXPECT_EQ(ClampScroll(-48, 100), 0);
  EXPECT_EQ(ClampScroll(5000, 100), 2400);
  EXPECT_EQ(ClampScroll(480, 100), 480);
}

TEST(PaneMapping, CentringNearTheOriginPinsTheAxis) {
  const CenteredOrigin far = CenterPointInPane({100, 50}, 1, 400, 200);
  EXPECT_EQ(far.origin, (GridPoint{600, 300}));
  EXPECT_FALSE(far.pinnedX || far.pinnedY);
  const CenteredOrigin near = CenterPointInPane({5, 100}, 1, 400, 200);
  EXPECT_EQ(near.origin, (GridPoint{0, 700}));
  EXPECT_TRUE(near.pinnedX);
  EXPECT_FALSE(near.pinnedY);
}

PaneLayout Layout(int w, int h, int x, int y, int tabs = 0) {
  PaneLayoutInput in;
  in.width = w;
  in.height = h;
  in.scrollBar = 16;
  in.splitX = x;
  in.splitY = y;
  in.tabBarWidth = {tabs, tabs, tabs, tabs};
  return ComputePaneLayout(in);
}

TEST(PaneLayout, AnUnsplitWindowHasPaneThreeOnly) {
  const PaneLayout l = Layout(800, 600, 0, 0);
  for (int pane = 0; pane < 3; ++pane) EXPECT_FALSE(l.Exists(pane)) << pane;
  ASSERT_TRUE(l.Exists(3));
  EXPECT_EQ(l.panes[3], (GridRect{0, 0, 785, 585}));
  // The bottom strip starts 5 pixels in (room for the vertical splitter box); without a
  // tab bar width the scroll bar takes it all.
  EXPECT_EQ(l.strips[3].horizontalScroll, (GridRect{5, 585, 785, 601}));
  EXPECT_EQ(l.strips[3].tabBar, GridRect{});
  EXPECT_EQ(l.strips[3].verticalScroll, (GridRect{785, 4, 801, 586}));
  EXPECT_EQ(l.verticalBox, (GridRect{0, 584, 4, 600}));
  EXPECT_EQ(l.horizontalBox, (GridRect{784, 0, 800, 4}));
  EXPECT_EQ(PaneFromPoint(l, {10, 10}), 3);
  EXPECT_EQ(PaneFromPoint(l, {790, 10}), -1);
}

TEST(PaneLayout, TabBarAndScrollBarShareTheStrip) {
  const PaneLayout wide = Layout(800, 600, 0, 0, 300);
  EXPECT_EQ(wide.strips[3].tabBar, (GridRect{5, 585, 305, 601}));
  EXPECT_EQ(wide.strips[3].horizontalScroll, (GridRect{305, 585, 785, 601}));
  // The scroll bar keeps at least twice its width.
  const PaneLayout greedy = Layout(800, 600, 0, 0, 5000);
  EXPECT_EQ(greedy.strips[3].horizontalScroll.right - greedy.strips[3].horizontalScroll.left, 32);
}

TEST(PaneLayout, SplitsMakePanes) {
  const PaneLayout both = Layout(800, 600, 400, 300);
  for (int pane = 0; pane < 4; ++pane) EXPECT_TRUE(both.Exists(pane)) << pane;
  EXPECT_EQ(both.panes[kPaneTopLeft], (GridRect{0, 0, 384, 284}));
  EXPECT_EQ(both.panes[kPaneTopRight], (GridRect{405, 0, 785, 284}));
  EXPECT_EQ(both.panes[kPaneBottomLeft], (GridRect{0, 305, 384, 585}));
  EXPECT_EQ(both.panes[kPaneBottomRight], (GridRect{405, 305, 785, 585}));
  EXPECT_EQ(both.verticalBar, (GridRect{400, 0, 404, 600}));
  EXPECT_EQ(both.horizontalBar, (GridRect{0, 300, 800, 304}));
  // A split beyond the far edge removes the panes on the far side.
  const PaneLayout beyond = Layout(800, 600, 1600, 300);
  EXPECT_TRUE(beyond.Exists(kPaneTopLeft));
  EXPECT_TRUE(beyond.Exists(kPaneBottomLeft));
  EXPECT_FALSE(beyond.Exists(kPaneTopRight));
  EXPECT_FALSE(beyond.Exists(kPaneBottomRight));
  EXPECT_EQ(LastExistingPane(beyond), kPaneBottomLeft);
}

TEST(PaneLayout, SplitPositionsSnapToTheEdges) {
  struct Case {
    int position, size, expected;
  };
  const Case cases[] = {{31, 800, 0}, {32, 800, 32}, {400, 800, 400}, {768, 800, 768}, {769, 800, 1600}};
  for (const Case& c : cases) EXPECT_EQ(NormalizeSplit(c.position, c.size, 16), c.expected) << c.position;
  EXPECT_EQ(EffectiveSplit(780, 800, 16), 801);
  EXPECT_EQ(EffectiveSplit(779, 800, 16), 779);
}

TEST(PaneLayout, SplitterHitCodes) {
  const PaneLayout l = Layout(800, 600, 400, 300);
  EXPECT_EQ(HitTestSplitter(l, {401, 301}), kHitSplitterBoth);
  EXPECT_EQ(HitTestSplitter(l, {100, 301}), kHitSplitterHorizontal);
  EXPECT_EQ(HitTestSplitter(l, {401, 100}), kHitSplitterVertical);
  EXPECT_EQ(HitTestSplitter(l, {100, 100}), 0);
  const PaneLayout unsplit = Layout(800, 600, 0, 0);
  EXPECT_EQ(HitTestSplitter(unsplit, {790, 2}), kHitSplitterHorizontal);  // the box
  EXPECT_EQ(HitTestSplitter(unsplit, {2, 590}), kHitSplitterVertical);
}

}  // namespace
}  // namespace qv
