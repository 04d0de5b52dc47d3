// Reading a stored curve at a given X: bracketing in either direction, exact hits,
// linear and logarithmic interpolation, and X values outside the data.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/numeric_output_curves.h"

namespace qv {
namespace {

// Column 1 holds X, column 2 Y.
class Columns : public PointValueSource {
 public:
  Columns(std::vector<double> x, std::vector<double> y) : x_(std::move(x)), y_(std::move(y)) {}
  double PointValue(int column, int index) const override {
    const std::vector<double>& v = column == 1 ? x_ : y_;
    return index >= 0 && index < static_cast<int>(v.size()) ? v[static_cast<std::size_t>(index)] : 0.0;
  }
  int Last() const { return static_cast<int>(x_.size()) - 1; }

 private:
  std::vector<double> x_, y_;
};

TEST(CurveCrossingIndexTest, FindsTheBracketAndInterpolates) {
  const Columns ascending({0.1, 0.3, 0.7, 1.5}, {1.0 / 3.0, 2.0 / 7.0, 0.9, -1.0});
  const Columns descending({1.5, 0.7, 0.3, 0.1}, {-1.0, 0.9, 2.0 / 7.0, 1.0 / 3.0});
  struct Case {
    const Columns* curve;
    double x;
    bool noInterpolation;
    double expected;
    int index;
  };
  const Case cases[] = {
      {&ascending, 0.3, false, 2.0 / 7.0, 1},            // an X of the data: its Y exactly
      {&ascending, 0.5, false, (2.0 / 7.0 + 0.9) / 2, 1},  // halfway
      {&ascending, 0.5, true, 2.0 / 7.0, 1},             // without interpolation: the interval's start
      {&ascending, 1.1, false, -0.05, 2},
      {&ascending, 9.0, false, -1.0, 3},                 // beyond the data: the last value
      {&descending, 0.5, false, (2.0 / 7.0 + 0.9) / 2, 1},
      {&descending, 0.3, false, 2.0 / 7.0, 2},
  };
  for (const Case& c : cases) {
    double value = 0.0;
    const int index = CurveCrossingIndex(*c.curve, &value, c.x, c.noInterpolation, 1, 2, c.curve->Last(), 0, 0);
    EXPECT_NEAR(value, c.expected, 1e-15) << c.x;
    EXPECT_EQ(index, c.index) << c.x;
  }
  double exact = 0.0;
  CurveCrossingIndex(ascending, &exact, 0.3, false, 1, 2, ascending.Last(), 0, kInterpolateLogX | kInterpolateLogY);
  EXPECT_EQ(exact, 2.0 / 7.0);
  bool found = true;
  CurveCrossingIndex(ascending, &exact, 9.0, false, 1, 2, ascending.Last(), 0, 0, &found);
  EXPECT_FALSE(found);
}

TEST(CurveCrossingIndexTest, SearchesFromTheGivenStart) {
  // A curve that passes x = 1 twice: the search from the second half finds the later pair.
  const Columns loop({0.0, 2.0, 0.0, 2.0}, {0.0, 2.0, 4.0, 6.0});
  double value = 0.0;
  EXPECT_EQ(CurveCrossingIndex(loop, &value, 1.0, false, 1, 2, 3, 0, 0), 0);
  EXPECT_NEAR(value, 1.0, 1e-15);
  EXPECT_EQ(CurveCrossingIndex(loop, &value, 1.0, false, 1, 2, 3, 2, 0), 2);
  EXPECT_NEAR(value, 5.0, 1e-15);
}

TEST(InterpolateCurveTest, LinearAndLogarithmicForms) {
  struct Case {
    int flags;
    double y1, y0, x, x1, x0;
    double expected;
  };
  const Case cases[] = {
      {0, 10.0, 0.0, 2.5, 5.0, 0.0, 5.0},
      {0, 3.0, 1.0, 7.0, 4.0, 4.0, 2.0},                          // equal X: the mean
      {kInterpolateLogX, 1.0, 0.0, std::sqrt(10.0), 10.0, 1.0, 0.5},  // half a decade
      {kInterpolateLogY, 100.0, 1.0, 0.5, 1.0, 0.0, 10.0},
      {kInterpolateLogY, -100.0, 1.0, 0.5, 1.0, 0.0, 10.0},        // magnitudes, sign dropped
      {kInterpolateLogY, 0.0, 0.0, 0.5, 1.0, 0.0, 1e-50},          // both zero
      {kInterpolateLogY, 0.0, 5.0, 1.0, 1.0, 0.0, 1e-50},          // zero at x1
  };
  for (const Case& c : cases)
    EXPECT_NEAR(InterpolateCurve(c.flags, c.y1, c.y0, c.x, c.x1, c.x0), c.expected, 1e-12 * std::max(1.0, c.expected))
        << c.flags << " " << c.x;
  EXPECT_EQ(LinearInterpolate(1.0, 3.0, 5.0, 2.0, 2.0), 2.0);
  EXPECT_EQ(LinearInterpolate(0.0, 10.0, 3.0, 0.0, 6.0), 5.0);
}

}  // namespace
}  // namespace qv
