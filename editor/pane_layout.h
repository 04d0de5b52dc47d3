#pragma once
// The geometry of the schematic window's client area: up to four panes divided by a
// horizontal and a vertical split, each with a bottom strip (page tab bar and horizontal
// scroll bar) and a vertical scroll bar, and the 4-pixel splitter bars or the splitter
// boxes that stand in for a split not inside the window. Pure pixel arithmetic over the
// client size, so the window code only places its controls.
#include <array>

#include "circuit/grid_rect.h"

namespace qv {

inline constexpr int kPaneCount = 4;
// Pane numbers: 3 bottom-right (the only pane of an unsplit window), 2 bottom-left,
// 0 top-right, 1 top-left.
inline constexpr int kPaneTopRight = 0;
inline constexpr int kPaneTopLeft = 1;
inline constexpr int kPaneBottomLeft = 2;
inline constexpr int kPaneBottomRight = 3;

// Splitter hit codes (they also choose the sizing cursor).
inline constexpr int kHitSplitterBoth = 30979;
inline constexpr int kHitSplitterVertical = 30980;
inline constexpr int kHitSplitterHorizontal = 30981;

inline constexpr int kSplitterWidth = 4;

// The split as a view reads it: a stored position beyond (size - scroll bar - 5) is
// beyond the far edge (size + 1).
int EffectiveSplit(int stored, int size, int scrollBar);
// A position the user sets: under twice the scroll-bar width it is no split (0); beyond
// size minus twice that width it lies beyond the far edge (twice the size).
int NormalizeSplit(int position, int size, int scrollBar);

struct PaneLayoutInput {
  int width = 0, height = 0;  // client size, pixels
  int scrollBar = 16;         // width of a vertical scroll bar (height of a horizontal one)
  int splitX = 0, splitY = 0; // stored split positions (0: no split)
  bool minimized = false;
  int paneCount = kPaneCount;
  std::array<int, kPaneCount> tabBarWidth{};  // requested tab bar width per pane
  std::array<bool, kPaneCount> textPane{};    // the pane shows a text or info page
};

struct PaneStrip {
  GridRect tabBar;            // left part of the bottom strip; empty when hidden
  GridRect horizontalScroll;  // right part of the bottom strip
  GridRect verticalScroll;    // right of the pane
};

struct PaneLayout {
  int splitX = 0, splitY = 0;                  // effective positions
  std::array<GridRect, kPaneCount> panes{};    // empty (all 0) when the pane does not exist
  std::array<PaneStrip, kPaneCount> strips{};
  GridRect horizontalBar, verticalBar;         // splitter bars inside the window (else empty)
  GridRect horizontalBox, verticalBox;         // splitter boxes (else empty)
  GridRect corner[kPaneCount];                 // where each pane's scroll bars meet
  int scrollBar = 16;
  int width = 0, height = 0;

  bool Exists(int pane) const;
};

PaneLayout ComputePaneLayout(const PaneLayoutInput& input);

// The first pane 0..3 whose rectangle holds the point (right and bottom excluded), -1
// when none.
int PaneFromPoint(const PaneLayout& layout, GridPoint point);
// The last existing pane in the order 3, 2, 0, 1, which leaves room for the splitter
// boxes; -1 when none exists.
int LastExistingPane(const PaneLayout& layout);
// 30979 on the crossing of both splitters, 30981 on the horizontal splitter (or its box),
// 30980 on the vertical one (or its box), 0 elsewhere.
int HitTestSplitter(const PaneLayout& layout, GridPoint point);

}  // namespace qv
