// The labels of a 3D window's box scales against their ranges and formats.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "perf/surface_scales.h"

namespace qv {
namespace {

std::vector<double> LabelValues(const std::vector<SurfaceScaleText>& labels) {
  std::vector<double> out;
  for (const SurfaceScaleText& l : labels) out.push_back(l.value);
  return out;
}

TEST(SurfaceScalesTest, LinearAxisIsLabelledAtItsEndsAndEveryDivision) {
  NumberFormat format;
  format.SetSpec("4");
  const std::vector<SurfaceScaleText> labels = SurfaceScaleLabels(1000, 5000, true, format, false);
  EXPECT_EQ(LabelValues(labels), (std::vector<double>{1000, 1800, 2600, 3400, 4200, 5000}));
  char text[64];
  for (const SurfaceScaleText& l : labels) EXPECT_EQ(l.text, format.FormatValue(text, sizeof text, l.value, 0, 0));
}

TEST(SurfaceScalesTest, LabelsFollowTheAxisFormat) {
  NumberFormat format;
  format.SetSpec("3E");
  const std::vector<SurfaceScaleText> labels = SurfaceScaleLabels(-2.5, 2.5, true, format, false);
  ASSERT_EQ(labels.size(), 6u);
  EXPECT_DOUBLE_EQ(labels[2].value, -0.5);
  char text[64];
  EXPECT_EQ(labels[2].text, format.FormatValue(text, sizeof text, -0.5, 0, 0));
  EXPECT_NE(labels[2].text.find('E'), std::string::npos) << labels[2].text;
}

TEST(SurfaceScalesTest, LogarithmicAxisIsLabelledAtItsDecadesAndEnds) {
  const NumberFormat format;
  struct Case {
    double low, high;
    bool minor25, minorAll;
    std::vector<double> values;
  } cases[] = {
      {1, 1000, false, false, {1, 10, 100, 1000}},
      {3, 2000, false, false, {3, 10, 100, 1000, 2000}},  // the first and last values too
      {1, 100, true, false, {1, 2, 5, 10, 20, 50, 100}},
      {0.15, 0.6, true, false, {0.2, 0.5, 0.6}},
      // Minor log grids: every step of each decade.
      {1, 100, false, true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}},
      {0.3, 0.6, false, true, {0.3, 0.4, 0.5, 0.6}},
  };
  for (const Case& c : cases) {
    const std::vector<double> values = LabelValues(SurfaceScaleLabels(c.low, c.high, false, format, c.minor25, c.minorAll));
    ASSERT_EQ(values.size(), c.values.size()) << c.low << " " << c.high;
    for (std::size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(values[i], c.values[i], 1e-12 * c.values[i]);
  }
}

// The wall grids cross an axis inside its range only: at the divisions of a linear axis,
// at decades of a logarithmic one, and at 2 and 5 or every step when asked.
TEST(SurfaceScalesTest, WallGridLinesFollowTheAxisAndTheMinorLogChoice) {
  struct Case {
    double low, high;
    bool linear, minor25, minorAll;
    std::vector<double> values;
  } cases[] = {
      {0, 10, true, false, false, {2, 4, 6, 8}},
      {10, 0, true, true, true, {8, 6, 4, 2}},  // a reversed range, minor choices ignored
      {1, 1000, false, false, false, {10, 100}},
      {1, 100, false, true, false, {2, 5, 10, 20, 50}},
      {1, 30, false, false, true, {2, 3, 4, 5, 6, 7, 8, 9, 10, 20}},
      {5, 5, false, false, true, {}},
  };
  for (const Case& c : cases) {
    const std::vector<double> values = SurfaceWallGridValues(c.low, c.high, c.linear, c.minor25, c.minorAll);
    ASSERT_EQ(values.size(), c.values.size()) << c.low << " " << c.high;
    for (std::size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(values[i], c.values[i], 1e-12 * std::abs(c.values[i]));
  }
}

TEST(SurfaceScalesTest, RangeWithoutNumbersHasNoLabels) {
  EXPECT_TRUE(SurfaceScaleLabels(0, std::numeric_limits<double>::infinity(), true, NumberFormat{}, false).empty());
}

}  // namespace
}  // namespace qv
