#pragma once
// The parallel projection of a 3D window: the scale matrix that maps the axis ranges onto
// the plot width and height, the three rotations (about X, Y, then Z, in degrees), the
// screen fit that scales and shifts the projected box into the drawing area, and which
// walls of the box lie behind the surface.
#include <vector>

namespace qv {

struct ScreenPoint {
  int x = 0, y = 0;
};

struct SurfaceProjection {
  double m[4][4] = {};
  double scaleX = 1, scaleY = 1, offsetX = 0, offsetY = 0;
  double low[3] = {0, 0, 0}, high[3] = {1, 1, 1};
  int linear[3] = {1, 1, 1};

  // Builds the matrix for the ranges (taken from low/high/linear above), a plot of the given
  // width and height, and the angles (contour: seen from above, X rotation 90 and Y 0).
  void Build(double plotWidth, double plotHeight, double xRot, double yRot, double zRot, bool contour);
  // A point in axis values (logarithmic axes in log10 of the absolute value).
  ScreenPoint Project(double x, double y, double z) const;
  // Scales and shifts so that the box's eight corners fill the rectangle.
  void FitToArea(int left, int top, int width, int height);
};

// Keeps an angle in 0..360 by whole turns (360 itself stays).
double NormalizeAngle(double degrees);

// Wall facing flags f1 (wall X low), f2 (Y low), f3 (Z low): 1 when the wall is drawn
// before the surface, 0 after it.
void WallFacing(double xRot, double yRot, int flags[3]);

}  // namespace qv
