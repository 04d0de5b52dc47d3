#pragma once
// The geometry of a pane's page tab bar: four arrow buttons on the left, then the tabs
// from the pane's first visible tab, each a trapezoid hanging from the top edge (wider at
// the top), neighbours overlapping by a slant, and a 5-pixel grip at the right end.
// Pixels of the tab bar's client area; H is its height.
#include <vector>

#include "circuit/grid_rect.h"

namespace qv {

struct TabBarState {
  int width = 0, height = 0;
  std::vector<int> textWidths;  // per page: the name's width in the bold font, plus 2
  int firstVisible = 0;
  int activePage = 0;           // the page the pane shows
};

struct PlacedTab {
  int page = 0;
  int x = 0;         // left end of the top edge
  int textWidth = 0; // W
  bool cutOff = false;
};

inline int TabStripStart(int height) { return 4 * height - 4; }
// The arrow button k (0 first, 1 previous, 2 next, 3 last).
GridRect TabArrowButton(int height, int k);
// The x advance from one tab to the next: d + W with d = (H - 2) / 2.
int TabAdvance(int height, int textWidth);

// The tabs drawn, left to right: the partly shown tab before the first visible one (when
// there is one), then the visible ones up to the first that starts beyond the strip.
std::vector<PlacedTab> LayoutTabs(const TabBarState& state);
// The page of the tab under a point, -1 left of the strip or in the grip. Where two
// tabs overlap the later one wins unless the earlier is the active one. In drop mode the
// gap left of each tab belongs to it.
int HitTestTab(const TabBarState& state, GridPoint point, bool dropMode, bool* cutOff = nullptr);
// The first visible index from which every tab to the last one fits (the "last" scroll).
int LastScrollPosition(const TabBarState& state);
// The first visible index that shows the page's tab whole (the tab becomes the first when
// it is left of the first visible one; otherwise the first moves right while it is cut).
int FirstVisibleShowing(const TabBarState& state, int page);
// The width a bar needs to show the tabs from its first visible one to the last.
int NeededTabBarWidth(const TabBarState& state);
// The context menu's insertion index at an x left of any tab: the position after the first
// tab found stepping left 3 pixels at a time, 0 when there is none.
int InsertionIndexAt(const TabBarState& state, int x);

}  // namespace qv
