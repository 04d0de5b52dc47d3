#pragma once
// Reading stored curves at a given X: the bracketing search with linear or logarithmic
// interpolation that the value tables of the numeric output, the plot cursors and the
// derived windows share, and the table of unit names that axis headings show.
#include <cstdint>

namespace qv {

// Where stored curve values come from: a column of the run store at a point index.
class PointValueSource {
 public:
  virtual ~PointValueSource() = default;
  virtual double PointValue(int column, int index) const = 0;
};

// Interpolation flags: X interpolated in log10, Y in log10 of the magnitudes.
inline constexpr int kInterpolateLogX = 1;
inline constexpr int kInterpolateLogY = 2;

// x0 + (x1 - x0) (level - y0) / (y1 - y0); the mean of x0 and x1 when y1 equals y0.
double LinearInterpolate(double x0, double x1, double level, double y0, double y1);

// The Y at x between (x0, y0) and (x1, y1), linear or on log scales by the flags.
double InterpolateCurve(int flags, double y1, double y0, double x, double x1, double x0);

// The Y value of a curve at x: from start towards the point count, the first interval
// whose X values enclose x (in either direction). A data X equal to x gives that point's
// Y exactly. Without interpolation the interval's first Y is taken. When no interval
// encloses x, found is cleared and the last point's value is taken. Returns the index
// where the search ended.
int CurveCrossingIndex(const PointValueSource& source, double* out, double x, bool noInterpolation,
                       int xColumn, int yColumn, int pointCount, int start, int flags,
                       bool* found = nullptr);

// The unit table of axis headings: 20 rows of unit masks and names.
inline constexpr int kUnitNameCount = 20;
struct UnitNameRow {
  std::uint32_t lowMask;
  std::uint32_t highMask;
  const char* name;
};
extern const UnitNameRow UnitNameTable[kUnitNameCount];

}  // namespace qv
