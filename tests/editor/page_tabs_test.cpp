// The page tab bar's geometry: tab placement from the first visible tab, hit tests where
// neighbours overlap, the scroll positions and the width a bar needs.
#include <gtest/gtest.h>

#include "editor/page_tabs.h"

namespace qv {
namespace {

// Tabs of text width 40 in a bar 16 high: h = 14, d = 7, advance 47; the strip starts
// at 60 and a tab spans x .. x + 54 at its top.
TabBarState Bar(int width, int pages, int first = 0, int active = 0) {
  TabBarState s;
  s.width = width;
  s.height = 16;
  s.textWidths.assign(static_cast<std::size_t>(pages), 40);
  s.firstVisible = first;
  s.activePage = active;
  return s;
}

TEST(PageTabs, PlacementFromTheFirstVisibleTab) {
  EXPECT_EQ(TabStripStart(16), 60);
  EXPECT_EQ(TabAdvance(16, 40), 47);
  const std::vector<PlacedTab> tabs = LayoutTabs(Bar(400, 4));
  ASSERT_EQ(tabs.size(), 4u);
  EXPECT_EQ(tabs[0].x, 60);
  EXPECT_EQ(tabs[3].x, 60 + 3 * 47);
  EXPECT_FALSE(tabs[3].cutOff);
  // From the second tab the first shows partly, shifted left by its advance.
  const std::vector<PlacedTab> scrolled = LayoutTabs(Bar(400, 4, 1));
  ASSERT_EQ(scrolled.size(), 4u);
  EXPECT_EQ(scrolled[0].page, 0);
  EXPECT_EQ(scrolled[0].x, 13);
  EXPECT_EQ(scrolled[1].x, 60);
  // A narrow bar cuts the tab that passes its grip.
  const std::vector<PlacedTab> narrow = LayoutTabs(Bar(180, 4));
  ASSERT_EQ(narrow.size(), 3u);
  EXPECT_FALSE(narrow[1].cutOff);
  EXPECT_TRUE(narrow[2].cutOff);
}

TEST(PageTabs, HitTestsWhereNeighboursOverlap) {
  // Tab 0 spans 60..114 at the top and 67..107 at the bottom; tab 1 starts at 107.
  struct Case {
    GridPoint p;
    int active;
    int page;
  };
  const Case cases[] = {
      {{80, 2}, 0, 0},  {{110, 2}, 0, 0},  {{110, 2}, 1, 1}, {{110, 13}, 1, -1},  // the overlap, the gap below
      {{150, 8}, 0, 1}, {{20, 8}, 0, -1},  {{397, 8}, 0, -1},                    // arrows and grip
  };
  for (const Case& c : cases) EXPECT_EQ(HitTestTab(Bar(400, 4, 0, c.active), c.p, false), c.page) << c.p.x << "," << c.p.y;
  // In drop mode the gap left of a tab belongs to it.
  EXPECT_EQ(HitTestTab(Bar(400, 4, 0, 3), {108, 13}, true), 1);
}

TEST(PageTabs, ScrollPositions) {
  // 180 wide: the strip holds tabs from 60 to 175.
  EXPECT_EQ(LastScrollPosition(Bar(180, 6)), 4);
  EXPECT_EQ(LastScrollPosition(Bar(800, 6)), 0);
  EXPECT_EQ(FirstVisibleShowing(Bar(180, 6, 3), 1), 1) << "a tab left of the first becomes the first";
  EXPECT_EQ(FirstVisibleShowing(Bar(180, 6, 0), 5), 4);
  EXPECT_EQ(FirstVisibleShowing(Bar(180, 6, 0), 0), 0);
  EXPECT_EQ(NeededTabBarWidth(Bar(180, 4)), 60 + 4 * 47 + 14 + 5);
  EXPECT_EQ(InsertionIndexAt(Bar(800, 3), 400), 3) << "after the last tab found stepping left";
  EXPECT_EQ(InsertionIndexAt(Bar(800, 3), 50), 0);
}

}  // namespace
}  // namespace qv
