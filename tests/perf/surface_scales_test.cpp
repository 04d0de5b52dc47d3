// The labels of a 3D window's box scales against their ranges and formats.
#include <gtest/gtest.h>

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
    bool minor25;
    std::vector<double> values;
  } cases[] = {
      {1, 1000, false, {1, 10, 100, 1000}},
      {3, 2000, false, {3, 10, 100, 1000, 2000}},  // the first and last values too
      {1, 100, true, {1, 2, 5, 10, 20, 50, 100}},
      {0.15, 0.6, true, {0.2, 0.5, 0.6}},
  };
  for (const Case& c : cases) {
    const std::vector<double> values = LabelValues(SurfaceScaleLabels(c.low, c.high, false, format, c.minor25));
    ASSERT_EQ(values.size(), c.values.size()) << c.low << " " << c.high;
    for (std::size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(values[i], c.values[i], 1e-12 * c.values[i]);
  }
}

TEST(SurfaceScalesTest, RangeWithoutNumbersHasNoLabels) {
  EXPECT_TRUE(SurfaceScaleLabels(0, std::numeric_limits<double>::infinity(), true, NumberFormat{}, false).empty());
}

}  // namespace
}  // namespace qv
