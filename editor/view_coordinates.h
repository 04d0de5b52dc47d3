#pragma once
// The coordinates of a schematic pane. Element positions are world units (the grid);
// drawing uses fine units, 8 per world unit; a pane shows its page from a scroll origin
// (fine units) at a zoom (fine units per pane pixel) taken from a ladder of nine steps.
#include "circuit/grid_rect.h"

namespace qv {

inline constexpr int kFinePerWorld = 8;
inline constexpr int kZoomStepCount = 9;
// Fine units per pixel, from the most reduced view (8) to the most enlarged (1/4).
extern const double kZoomSteps[kZoomStepCount];
inline constexpr int kZoomStepOne = 5;     // the step of zoom 1, where new pages start
inline constexpr int kLineScroll = 48;     // one scroll line, fine units
inline constexpr int kScrollMargin = 1600; // room beyond the objects' extent, fine units

// Rounds halves away from zero.
int RoundHalfAway(double value);

// The step whose value equals the zoom to two decimals (the integer parts of 100 times
// each compared); -1 when none does.
int ZoomStepIndex(double zoom);
// The next step towards enlargement (zoomIn) or reduction, clamped to the ladder; a zoom
// that is no step goes to 1.
double NextZoomStep(double zoom, bool zoomIn);
bool CanZoomIn(double zoom);
bool CanZoomOut(double zoom);

// A pane pixel (relative to the pane's top-left corner) as a world point, each axis
// rounded to the nearest world unit (halves away from zero).
GridPoint PaneToWorld(GridPoint pixel, GridPoint origin, double zoom);
// A world point as a pane pixel, truncated toward zero.
GridPoint WorldToPane(GridPoint world, GridPoint origin, double zoom);
// A pane pixel as fine units, truncated.
GridPoint PaneToFine(GridPoint pixel, GridPoint origin, double zoom);

// The largest scroll origin of an axis whose objects reach `extentFar` (world units).
int ScrollLimit(int extentFar);
int ClampScroll(int origin, int extentFar);

// The scroll origin that puts a world point in the middle of a pane of the given pixel
// size; a negative coordinate becomes 0 and marks its axis as pinned.
struct CenteredOrigin {
  GridPoint origin;
  bool pinnedX = false;
  bool pinnedY = false;
};
CenteredOrigin CenterPointInPane(GridPoint world, double zoom, int width, int height);

}  // namespace qv
