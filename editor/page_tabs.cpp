/*
 * Works out where page tabs sit in a tab bar and which one lies under a point, purely from the
 * state passed in. LayoutTabs is the base: hit testing and both scroll searches run it, the
 * searches on a copy of the state with a trial first tab, so drawn and clicked positions agree.
 */
#include "editor/page_tabs.h"

#include <algorithm>

namespace qv {
namespace {

int Count(const TabBarState& s) { return static_cast<int>(s.textWidths.size()); }

// Point in the tab polygon (x,0) (x+d,h) (x+d+W,h) (x+W+h,0); in drop mode the lower
// left corner is (x, h).
bool InsideTab(const PlacedTab& t, int height, GridPoint p, bool dropMode) {
  const int h = height - 2, d = h / 2;
  if (p.y < 0 || p.y > h) return false;
  const double f = h > 0 ? static_cast<double>(p.y) / h : 0;
  const double left = dropMode ? t.x : t.x + f * d;
  const double right = t.x + t.textWidth + h + f * (d - h);
  return p.x >= left && p.x <= right;
}

}  // namespace

// Neighbours share one pixel column; at height 22 button 3 ends at 84, exactly where TabStripStart
// puts the tabs.
GridRect TabArrowButton(int height, int k) {
  const int x = -1 + k * (height - 1);
  return GridRect{x, 0, x + height, height};
}

int TabAdvance(int height, int textWidth) { return (height - 2) / 2 + textWidth; }

std::vector<PlacedTab> LayoutTabs(const TabBarState& s) {
  std::vector<PlacedTab> tabs;
  const int h = s.height - 2;
  const int limit = s.width - 5;
  int x = TabStripStart(s.height);
  const int first = std::clamp(s.firstVisible, 0, std::max(0, Count(s) - 1));
  // Placed one advance to the left, so only its right end reaches into the strip; cutOff describes
  // the right end alone and stays false here.
  if (first > 0) {
    const int w = s.textWidths[static_cast<std::size_t>(first - 1)];
    tabs.push_back(PlacedTab{first - 1, x - TabAdvance(s.height, w), w, false});
  }
  for (int page = first; page < Count(s); ++page) {
    const int w = s.textWidths[static_cast<std::size_t>(page)];
    if (x > limit) break;
    tabs.push_back(PlacedTab{page, x, w, x + w + h > limit});
    x += TabAdvance(s.height, w);
  }
  return tabs;
}

int HitTestTab(const TabBarState& s, GridPoint p, bool dropMode, bool* cutOff) {
  // This early return leaves *cutOff unwritten.
  if (p.x < TabStripStart(s.height) || p.x >= s.width - 5) return -1;
  const std::vector<PlacedTab> tabs = LayoutTabs(s);
  int found = -1;
  bool foundCut = false;
  for (const PlacedTab& t : tabs) {
    if (!InsideTab(t, s.height, p, dropMode)) continue;
    if (found >= 0 && found == s.activePage) continue;  // the active tab lies on top
    found = t.page;
    foundCut = t.cutOff;
  }
  if (cutOff) *cutOff = foundCut;
  return found;
}

int NeededTabBarWidth(const TabBarState& s) {
  int width = TabStripStart(s.height);
  for (int page = std::max(0, s.firstVisible); page < Count(s); ++page)
    width += TabAdvance(s.height, s.textWidths[static_cast<std::size_t>(page)]);
  // The last advance already includes a slant, so the sum exceeds the last tab's right end plus
  // grip by d.
  return width + s.height - 2 + 5;
}

int LastScrollPosition(const TabBarState& s) {
  for (int first = 0; first < Count(s); ++first) {
    TabBarState probe = s;
    probe.firstVisible = first;
    const std::vector<PlacedTab> tabs = LayoutTabs(probe);
    if (!tabs.empty() && tabs.back().page == Count(s) - 1 && !tabs.back().cutOff) return first;
  }
  // Reached when even the last tab alone is cut, or with no pages, giving 0.
  return std::max(0, Count(s) - 1);
}

int FirstVisibleShowing(const TabBarState& s, int page) {
  if (page < 0 || page >= Count(s)) return s.firstVisible;
  if (page < s.firstVisible) return page;
  TabBarState probe = s;
  // Stops at the page itself, even if it is still cut there.
  while (probe.firstVisible < page) {
    const std::vector<PlacedTab> tabs = LayoutTabs(probe);
    const auto it = std::find_if(tabs.begin(), tabs.end(), [&](const PlacedTab& t) { return t.page == page; });
    if (it != tabs.end() && !it->cutOff) break;
    ++probe.firstVisible;
  }
  return probe.firstVisible;
}

int InsertionIndexAt(const TabBarState& s, int x) {
  for (; x > 3; x -= 3) {
    // Row 1 is near the top edge, where tabs are widest.
    const int page = HitTestTab(s, GridPoint{x, 1}, false);
    if (page >= 0) return page + 1;
  }
  return 0;
}

}  // namespace qv
