/*
 * Turns the client size, the stored splits and the tab bar widths into rectangles for panes,
 * scroll bars, tab bars and splitters, and maps points back to them. ComputePaneLayout settles the
 * effective splits, then the panes, and only then the strips, because the last existing pane must
 * be known before it gives up room for the splitter boxes. The point tests read only the finished
 * layout, so it has to be recomputed when the size or a split changes.
 */
#include "editor/pane_layout.h"

#include <algorithm>

namespace qv {
namespace {

bool IsEmpty(const GridRect& r) { return r.right <= r.left || r.bottom <= r.top; }

bool Inside(const GridRect& r, GridPoint p) {
  return !IsEmpty(r) && p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Inclusive ranges of the splitter tests.
bool InRange(int v, int low, int high) { return v >= low && v <= high; }

}  // namespace

// With size 800 and a 16-pixel bar the limit is 779: 779 stays, while 780 becomes 801, and so does
// the 1600 that NormalizeSplit gives for a far split. The X > W and Y > H tests rely on this value
// past the edge.
int EffectiveSplit(int stored, int size, int scrollBar) {
  return stored > size - scrollBar - 5 ? size + 1 : stored;
}

int NormalizeSplit(int position, int size, int scrollBar) {
  if (position < 2 * scrollBar) return 0;
  if (position > size - 2 * scrollBar) return 2 * size;
  return position;
}

bool PaneLayout::Exists(int pane) const { return pane >= 0 && pane < kPaneCount && !IsEmpty(panes[pane]); }

PaneLayout ComputePaneLayout(const PaneLayoutInput& in) {
  PaneLayout out;
  out.scrollBar = in.scrollBar;
  out.width = in.width;
  out.height = in.height;
  const int s = in.scrollBar;
  const int W = in.width, H = in.height;
  const int X = in.splitX == 0 ? 0 : EffectiveSplit(in.splitX, W, s);
  const int Y = in.splitY == 0 ? 0 : EffectiveSplit(in.splitY, H, s);
  out.splitX = X;
  out.splitY = Y;
  // Indexed by pane number. Without splits both positions are 0 and only the bottom-right entry
  // holds.
  const bool exists[kPaneCount] = {X < W && Y != 0, X != 0 && Y != 0, X != 0 && Y < H, X < W && Y < H};
  for (int pane = 0; pane < std::min(in.paneCount, kPaneCount); ++pane) {
    if (!exists[pane] || in.minimized) continue;
    const bool left = pane == kPaneTopLeft || pane == kPaneBottomLeft;
    const bool top = pane == kPaneTopLeft || pane == kPaneTopRight;
    GridRect r{0, 0, W, H};
    if (X != 0) {
      if (left) r.right = X - 1;
      else r.left = X + 5;
    }
    if (Y != 0) {
      if (top) r.bottom = Y - 1;
      else r.top = Y + 5;
    }
    // Leaves room for the scroll bars. With W 800, s 16 and X 400 a left pane ends at 399 - 15 =
    // 384, so its vertical bar covers 384 to 400 and meets the splitter there.
    r.right = std::min(r.right, W) - (s - 1);
    r.bottom = std::min(r.bottom, H) - (s - 1);
    if (!IsEmpty(r)) out.panes[pane] = r;
  }
  const int last = LastExistingPane(out);
  for (int pane = 0; pane < kPaneCount; ++pane) {
    if (!out.Exists(pane)) continue;
    const GridRect& r = out.panes[pane];
    // The bottom strip: tab bar on the left, horizontal scroll bar on the right.
    GridRect strip{r.left, r.bottom, r.right, r.bottom + s};
    GridRect vertical{r.right, r.top - 1, r.right + s, r.bottom + 1};
    if (pane == last) {
      if (X == 0) strip.left += 5;
      if (X > W) strip.right -= 5;
      if (Y == 0) vertical.top += 5;
      if (Y > H) vertical.bottom -= 5;
    }
    const int stripWidth = std::max(0, strip.right - strip.left);
    // The scroll bar keeps at least two bar widths and the tabs get the rest: a strip of 384 with
    // a requested tab bar of 380 and s 16 gives 32 to the scroll bar and 352 to the tabs.
    int scrollWidth = std::max(stripWidth - in.tabBarWidth[pane], 2 * s);
    if (strip.right < 2 * s) scrollWidth = stripWidth / 2;
    scrollWidth = std::min(scrollWidth, stripWidth);
    const int tabWidth = stripWidth - scrollWidth;
    PaneStrip& p = out.strips[pane];
    p.horizontalScroll = GridRect{strip.right - scrollWidth, strip.top, strip.right, strip.bottom};
    p.tabBar = tabWidth > 0 ? GridRect{strip.left, strip.top, strip.left + tabWidth, strip.bottom} : GridRect{};
    p.verticalScroll = vertical;
    out.corner[pane] = GridRect{r.right, r.bottom, r.right + s, r.bottom + s};
  }
  // Splitter bars inside the window, boxes for splits that are not.
  if (X > 0 && X < W) out.verticalBar = GridRect{X, 0, X + kSplitterWidth, H};
  if (Y > 0 && Y < H) out.horizontalBar = GridRect{0, Y, W, Y + kSplitterWidth};
  if (Y == 0) out.horizontalBox = GridRect{W - s, 0, W, kSplitterWidth};
  else if (Y > H) out.horizontalBox = GridRect{W - s, H - s - kSplitterWidth, W, H - s};
  if (X == 0) out.verticalBox = GridRect{0, H - s, kSplitterWidth, H};
  else if (X > W) {
    // Beside the vertical scroll-bar column; one pixel further left over a text pane.
    const int shift = last >= 0 && in.textPane[last] ? 1 : 0;
    out.verticalBox = GridRect{W - s - kSplitterWidth - shift, H - s, W - s - shift, H};
  }
  return out;
}

int PaneFromPoint(const PaneLayout& layout, GridPoint point) {
  for (int pane = 0; pane < kPaneCount; ++pane)
    if (Inside(layout.panes[pane], point)) return pane;
  return -1;
}

int LastExistingPane(const PaneLayout& layout) {
  for (int pane : {kPaneBottomRight, kPaneBottomLeft, kPaneTopRight, kPaneTopLeft})
    if (layout.Exists(pane)) return pane;
  return -1;
}

int HitTestSplitter(const PaneLayout& layout, GridPoint p) {
  const int X = layout.splitX, Y = layout.splitY;
  if (X != 0 && Y != 0) {
    // The crossing comes first because its area overlaps both single splitters, which would
    // otherwise claim the point.
    if ((InRange(p.x, X - 8, X + 10) && InRange(p.y, Y - 1, Y + 3)) ||
        (InRange(p.x, X - 1, X + 3) && InRange(p.y, Y - 8, Y + 8)))
      return kHitSplitterBoth;
  }
  if ((Y > 0 && Y < layout.height && InRange(p.y, Y - 1, Y + 3)) || Inside(layout.horizontalBox, p))
    return kHitSplitterHorizontal;
  if ((X > 0 && X < layout.width && InRange(p.x, X - 1, X + 3)) || Inside(layout.verticalBox, p))
    return kHitSplitterVertical;
  return 0;
}

}  // namespace qv
