#include "editor/view_coordinates.h"

#include <algorithm>
#include <cmath>

namespace qv {

const double kZoomSteps[kZoomStepCount] = {8, 4, 8.0 / 3, 2, 4.0 / 3, 1, 2.0 / 3, 0.5, 0.25};

int RoundHalfAway(double value) {
  return static_cast<int>(value < 0 ? -std::floor(-value + 0.5) : std::floor(value + 0.5));
}

int ZoomStepIndex(double zoom) {
  const long target = static_cast<long>(zoom * 100);
  for (int i = 0; i < kZoomStepCount; ++i)
    if (static_cast<long>(kZoomSteps[i] * 100) == target) return i;
  return -1;
}

double NextZoomStep(double zoom, bool zoomIn) {
  const int index = ZoomStepIndex(zoom);
  if (index < 0) return 1.0;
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

int ScrollLimit(int extentFar) { return std::max(0, extentFar * kFinePerWorld + kScrollMargin); }

int ClampScroll(int origin, int extentFar) { return std::clamp(origin, 0, ScrollLimit(extentFar)); }

CenteredOrigin CenterPointInPane(GridPoint world, double zoom, int width, int height) {
  CenteredOrigin out;
  out.origin.x = static_cast<int>(kFinePerWorld * world.x - zoom * width / 2);
  out.origin.y = static_cast<int>(kFinePerWorld * world.y - zoom * height / 2);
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

GridPoint CenterPointBesideWindow(GridPoint world, double zoom, int width, int height, const GridRect& window) {
  CenteredOrigin plain = CenterPointInPane(world, zoom, width, height);
  bool pinnedX = plain.pinnedX, pinnedY = plain.pinnedY;
  // At most one retry per axis: each pins an axis that was free.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int left = window.left;
    const int right = pinnedX ? 0 : width - window.right;
    const int above = window.top;
    const int below = pinnedY ? 0 : height - window.bottom;
    // The part of the pane the point is centred in.
    GridRect part{0, 0, width, height};
    if (left > right && left > above && left > below) part.right = window.left;
    else if (right > above && right > below) part.left = window.right;
    else if (above > below) part.bottom = window.top;
    else part.top = window.bottom;
    const double cx = (part.left + part.right) / 2.0, cy = (part.top + part.bottom) / 2.0;
    GridPoint origin{pinnedX ? 0 : static_cast<int>(kFinePerWorld * world.x - zoom * cx),
                     pinnedY ? 0 : static_cast<int>(kFinePerWorld * world.y - zoom * cy)};
    if (origin.x < 0 && !pinnedX) {
      pinnedX = true;
      continue;
    }
    if (origin.y < 0 && !pinnedY) {
      pinnedY = true;
      continue;
    }
    return origin;
  }
  return {pinnedX ? 0 : plain.origin.x, pinnedY ? 0 : plain.origin.y};
}

}  // namespace qv
