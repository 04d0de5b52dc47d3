/*
 * Converts between pane pixels, fine units and world points, walks the zoom ladder and limits
 * scroll origins. Zoom is fine units per pixel, so larger numbers mean a smaller picture, and
 * pixel conversions multiply by it or divide by it.
 */
#include "editor/view_coordinates.h"

#include <algorithm>
#include <cmath>

namespace qv {

const double kZoomSteps[kZoomStepCount] = {8, 4, 8.0 / 3, 2, 4.0 / 3, 1, 2.0 / 3, 0.5, 0.25};

int RoundHalfAway(double value) {
  return static_cast<int>(value < 0 ? -std::floor(-value + 0.5) : std::floor(value + 0.5));
}

int ZoomStepIndex(double zoom) {
  // Comparing whole hundredths lets a rounded zoom match: 0.667 and 2.0 / 3 both give 66.
  const long target = static_cast<long>(zoom * 100);
  for (int i = 0; i < kZoomStepCount; ++i)
    if (static_cast<long>(kZoomSteps[i] * 100) == target) return i;
  return -1;
}

double NextZoomStep(double zoom, bool zoomIn) {
  const int index = ZoomStepIndex(zoom);
  if (index < 0) return 1.0;
  // The ladder descends, so zooming in moves to a higher index; at either end the zoom stays as it
  // is.
  return kZoomSteps[std::clamp(index + (zoomIn ? 1 : -1), 0, kZoomStepCount - 1)];
}

bool CanZoomIn(double zoom) { return zoom != 0.25; }
bool CanZoomOut(double zoom) { return zoom != 8.0; }

GridPoint PaneToWorld(GridPoint pixel, GridPoint origin, double zoom) {
  return {RoundHalfAway((origin.x + pixel.x * zoom) / kFinePerWorld),
          RoundHalfAway((origin.y + pixel.y * zoom) / kFinePerWorld)};
}

GridPoint WorldToPane(GridPoint world, GridPoint origin, double zoom) {
  return {static_cast<int>((kFinePerWorld * world.x - origin.x) / zoom),
          static_cast<int>((kFinePerWorld * world.y - origin.y) / zoom)};
}

GridPoint PaneToFine(GridPoint pixel, GridPoint origin, double zoom) {
  return {static_cast<int>(origin.x + pixel.x * zoom), static_cast<int>(origin.y + pixel.y * zoom)};
}

// An extent of 100 world units gives 800 + 1600 = 2400.
int ScrollLimit(int extentFar) { return std::max(0, extentFar * kFinePerWorld + kScrollMargin); }

int ClampScroll(int origin, int extentFar) { return std::clamp(origin, 0, ScrollLimit(extentFar)); }

CenteredOrigin CenterPointInPane(GridPoint world, double zoom, int width, int height) {
  CenteredOrigin out;
  out.origin.x = static_cast<int>(kFinePerWorld * world.x - zoom * width / 2);
  out.origin.y = static_cast<int>(kFinePerWorld * world.y - zoom * height / 2);
  // World x 10 in a 400 pixel pane at zoom 1 gives 80 - 200 = -120, so the origin is pinned at 0
  // and the point appears left of the middle.
  if (out.origin.x < 0) {
    out.origin.x = 0;
    out.pinnedX = true;
  }
  if (out.origin.y < 0) {
    out.origin.y = 0;
    out.pinnedY = true;
  }
  return out;
}

}  // namespace qv
