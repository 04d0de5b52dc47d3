/*
 * Turns axis values of a 3D box into integer screen points by a parallel projection. Build
 * composes the axis scales and rotations into m, FitToArea then finds the scale and offset that
 * fill the drawing area, and Project uses both. FitToArea reads m and the ranges, so it has to run
 * again after each Build.
 */
#include "perf/surface_projection.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace qv {
namespace {

constexpr double kRadians = 0.017453292519943295;

double Axis(double v, bool linear) { return linear ? v : (v == 0.0 ? -50.0 : std::log10(std::fabs(v))); }

// On a logarithmic axis the span counts decades: 1 to 1000 gives 3, and a high end of 0 gives -50.
double Span(double low, double high, bool linear) {
  if (linear) return high - low;
  const double q = std::fabs(high / low);
  return q == 0.0 ? -50.0 : std::log10(q);
}

// The product is gathered in out because m is still being read while later cells are computed.
void Multiply(double m[4][4], const double r[4][4]) {
  double out[4][4] = {};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k) out[i][j] += m[i][k] * r[k][j];
  std::copy(&out[0][0], &out[0][0] + 16, &m[0][0]);
}

// Casting a NaN or an out-of-range double to int is undefined, so NaN becomes 0 and other values
// are clamped first.
int ClampToInt(double v) {
  if (!(v == v)) return 0;
  return static_cast<int>(std::clamp(v, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

}  // namespace

void SurfaceProjection::Build(double plotWidth, double plotHeight, double xRot, double yRot, double zRot, bool contour) {
  for (auto& row : m) std::fill(std::begin(row), std::end(row), 0.0);
  const double xSpan = Span(low[0], high[0], linear[0]), ySpan = Span(low[1], high[1], linear[1]);
  const double zSpan = Span(high[2], low[2], linear[2]);
  // A zero span keeps factor 1 instead of dividing by zero. A width of 400 over 0 to 10 gives 40
  // per unit.
  m[0][0] = xSpan != 0.0 ? plotWidth / xSpan : 1.0;
  m[1][1] = ySpan != 0.0 ? -plotHeight / ySpan : 1.0;
  m[2][2] = zSpan != 0.0 ? -plotWidth / std::fabs(zSpan) : 1.0;
  m[3][3] = 1.0;
  const double a = (contour ? 90.0 : xRot) * kRadians, b = (contour ? 0.0 : yRot) * kRadians, c = zRot * kRadians;
  const double rx[4][4] = {{1, 0, 0, 0}, {0, std::cos(a), std::sin(a), 0}, {0, -std::sin(a), std::cos(a), 0}, {0, 0, 0, 1}};
  const double ry[4][4] = {{std::cos(b), 0, -std::sin(b), 0}, {0, 1, 0, 0}, {std::sin(b), 0, std::cos(b), 0}, {0, 0, 0, 1}};
  const double rz[4][4] = {{std::cos(c), std::sin(c), 0, 0}, {-std::sin(c), std::cos(c), 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  // Points are row vectors on the left of m, so multiplying on the right applies X, then Y, then Z
  // after the scaling.
  Multiply(m, rx);
  Multiply(m, ry);
  Multiply(m, rz);
}

ScreenPoint SurfaceProjection::Project(double x, double y, double z) const {
  const double v[3] = {Axis(x, linear[0]), Axis(y, linear[1]), Axis(z, linear[2])};
  const double px = v[0] * m[0][0] + v[1] * m[1][0] + v[2] * m[2][0];
  const double py = v[0] * m[0][1] + v[1] * m[1][1] + v[2] * m[2][1];
  return {ClampToInt((px + offsetX) * scaleX), ClampToInt((py + offsetY) * scaleY)};
}

void SurfaceProjection::FitToArea(int left, int top, int width, int height) {
  scaleX = scaleY = 1.0;
  offsetX = offsetY = 0.0;
  auto measure = [this](double box[4]) {
    box[0] = box[1] = 1e300;
    box[2] = box[3] = -1e300;
    // Bits 0, 1 and 2 of corner pick the high end of X, Y and Z; corner 5 is X high, Y low, Z
    // high.
    for (int corner = 0; corner < 8; ++corner) {
      const double v[3] = {Axis(corner & 1 ? high[0] : low[0], linear[0]), Axis(corner & 2 ? high[1] : low[1], linear[1]),
                           Axis(corner & 4 ? high[2] : low[2], linear[2])};
      const double px = (v[0] * m[0][0] + v[1] * m[1][0] + v[2] * m[2][0] + offsetX) * scaleX;
      const double py = (v[0] * m[0][1] + v[1] * m[1][1] + v[2] * m[2][1] + offsetY) * scaleY;
      box[0] = std::min(box[0], px), box[1] = std::min(box[1], py);
      box[2] = std::max(box[2], px), box[3] = std::max(box[3], py);
    }
  };
  double box[4];
  for (int i = 0; i < 9; ++i) {
    measure(box);
    // A flat box keeps its scale. A box 200 wide in a width of 400 gives 2 at once; later passes
    // just correct rounding.
    if (box[2] > box[0]) scaleX *= width / (box[2] - box[0]);
    if (box[3] > box[1]) scaleY *= height / (box[3] - box[1]);
  }
  measure(box);
  // The offset is applied before the scale, so the gap is divided by it: left 10, box edge -100
  // and scale 2 give 55.
  offsetX = (left - box[0]) / scaleX;
  offsetY = (top - box[1]) / scaleY;
}

double NormalizeAngle(double degrees) {
  while (degrees < 0.0) degrees += 360.0;
  while (degrees > 360.0) degrees -= 360.0;
  return degrees;
}

// Both angles must already lie in 0..360, as NormalizeAngle leaves them. With a = 30, b = 30 gives
// 1, 1, 1 and b = 200 gives 0, 0, 0.
void WallFacing(double a, double b, int f[3]) {
  f[0] = b >= 180.0 ? 0 : 1;
  f[1] = ((a < 180.0 && b >= 90.0 && b < 270.0) || (a >= 180.0 && (b < 90.0 || b >= 270.0))) ? 0 : 1;
  f[2] = (((a < 90.0 || a >= 270.0) && b >= 90.0 && b < 270.0) || (a >= 90.0 && a < 270.0 && (b < 90.0 || b >= 270.0))) ? 0 : 1;
}

}  // namespace qv
