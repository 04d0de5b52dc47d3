/*
 * Reads a stored curve at an arbitrary X. CurveCrossingIndex walks the points of a
 * PointValueSource until two neighbours enclose the X, then InterpolateCurve works out the Y
 * between them, on log scales if the flags ask for it. Nothing is cached between calls; a caller
 * sets where the search begins through start.
 */
#include "analysis/numeric_output_curves.h"

#include <cmath>

namespace qv {
namespace {

constexpr double kLog10Of2 = 0.30102999566398119523;
// A zero magnitude enters the log scale as -50, which matches kZeroOnLogAxis, 10 to the power -50.
constexpr double kLogOfZero = -50.0;
constexpr double kZeroOnLogAxis = 1e-50;

double Log10Magnitude(double value) {
  const double magnitude = std::fabs(value);
  return magnitude == 0.0 ? kLogOfZero : std::log2(magnitude) * kLog10Of2;
}

double Linear(double y1, double y0, double x, double x1, double x0) {
  if (x1 == x0) return (y0 + y1) * 0.5;
  return y0 + (y1 - y0) / (x1 - x0) * (x - x0);
}

}  // namespace

// Each row has a single bit in just one of its two masks, and a unit name may be empty or occur
// twice.
const UnitNameRow UnitNameTable[kUnitNameCount] = {
    {0x1, 0, "V"},          {0x2, 0, "A"},         {0x4, 0, "C"},        {0x8, 0, "F"},
    {0x10, 0, "W"},         {0x20, 0, "H"},        {0x40, 0, "Ohms"},    {0x80, 0, "Degrees"},
    {0x100, 0, "Radians"},  {0x200, 0, "Gauss"},   {0x400, 0, "Oersteds"}, {0x800, 0, "Secs"},
    {0x1000, 0, ""},        {0x2000, 0, "Hz"},     {0x4000, 0, "%"},     {0x8000, 0, ""},
    {0x10000, 0, "J"},      {0x20000, 0, "W"},     {0, 0x10, "Tesla"},   {0, 0x20, "Amps/Meter"},
};

double LinearInterpolate(double x0, double x1, double level, double y0, double y1) {
  // Equal Y values would make the division below divide by zero.
  if (y1 == y0) return (x0 + x1) * 0.5;
  return x0 + (x1 - x0) * (level - y0) / (y1 - y0);
}

double InterpolateCurve(int flags, double y1, double y0, double x, double x1, double x0) {
  if (flags & kInterpolateLogX) {
    x = Log10Magnitude(x);
    x1 = Log10Magnitude(x1);
    x0 = Log10Magnitude(x0);
  }
  if (!(flags & kInterpolateLogY)) return Linear(y1, y0, x, x1, x0);
  if ((x1 == x && y1 == 0.0) || (y0 == 0.0 && y1 == 0.0)) return kZeroOnLogAxis;
  // Y is interpolated in its exponent: halfway between 1 and 100 gives 10, where a linear scale
  // gives 50.5. The result is positive whatever the signs of y0 and y1.
  const double exponent = Linear(Log10Magnitude(y1), Log10Magnitude(y0), x, x1, x0);
  return std::pow(10.0, exponent);
}

int CurveCrossingIndex(const PointValueSource& source, double* out, double x, bool noInterpolation,
                       int xColumn, int yColumn, int pointCount, int start, int flags, bool* found) {
  if (found) *found = true;
  double result = 0.0;
  const double first = source.PointValue(xColumn, start);
  // pointCount is the last valid index, not one past it, so from here on no interval is left to
  // search.
  if (start >= pointCount && !(x < first)) {
    if (out) *out = source.PointValue(yColumn, start);
    return start;
  }
  int i = start;
  bool bracketed = false;
  double c = first;
  for (; i + 1 <= pointCount; ++i) {
    const double a = source.PointValue(xColumn, i);
    c = source.PointValue(xColumn, i + 1);
    if ((c >= x && x >= a) || (a >= x && x >= c)) {
      bracketed = true;
      break;
    }
  }
  if (!bracketed) {
    if (found) *found = false;
    // c holds the last X read, so c < x means that x lies beyond the data.
    if (xColumn != 0 || c < x || start + 1 > pointCount) {
      // Past the stored data: the last point's value.
      if (out) *out = source.PointValue(yColumn, pointCount);
      return pointCount;
    }
    // For column 0 with x not beyond the last X, the first interval is used although it does not
    // enclose x, so the Y is extrapolated from it while found stays false.
    i = start;
  }
  const double x1 = source.PointValue(xColumn, i + 1);
  // With X values 0, 1, 2 and x = 1, the search from 0 stops at interval 0 and this returns index
  // 1 with its stored Y, untouched by any log scale.
  if (x1 == x) {
    result = source.PointValue(yColumn, i + 1);
    if (out) *out = result;
    return i + 1;
  }
  const double y0 = source.PointValue(yColumn, i);
  result = noInterpolation ? y0
                           : InterpolateCurve(flags, source.PointValue(yColumn, i + 1), y0, x, x1,
                                              source.PointValue(xColumn, i));
  if (out) *out = result;
  return i;
}

}  // namespace qv
