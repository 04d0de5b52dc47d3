// The default curve styles of 2D rows, performance and FFT curves (style n mod 10 of their
// window kind's table, style word and, for derived curves, rainbow cleared) and the source
// types a DC sweep can take as its input.
#include <gtest/gtest.h>

#include "analysis/limits_row.h"
#include "circuit/electrical_types.h"
#include "core/state_registry.h"

namespace qv {
namespace {

class CurveDefaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = LimitsDefaults();
    for (int i = 0; i < kDefaultCurveStyles; ++i) {
      const std::size_t n = static_cast<std::size_t>(i);
      // Distinct tables, each style with its style word and rainbow flag set.
      LimitsDefaults().curveStyles[n] = CurveStyle{i, 100 + i, 1, 7, 0, 1, 3, 0};
      LimitsDefaults().performanceCurveStyles[n] = CurveStyle{i, 200 + i, 2, 7, 1, 1, 3, 0};
      LimitsDefaults().fftCurveStyles[n] = CurveStyle{i, 300 + i, 3, 7, 2, 1, 3, 0};
    }
  }
  void TearDown() override { LimitsDefaults() = saved_; }
  LimitsRowDefaults saved_;
};

TEST_F(CurveDefaultsTest, EachWindowKindTakesStyleNModTenOfItsOwnTable) {
  struct Case {
    void (*set)(CurveStyle&, int);
    int n;
    int lineColor;
    int rainbow;  // 2D rows keep the table's rainbow flag; derived curves never have one
  };
  const Case cases[] = {{SetDefaultPlotStyle, 0, 100, 1},         {SetDefaultPlotStyle, 13, 103, 1},
                        {SetDefaultPerformanceStyle, 4, 204, 0},  {SetDefaultPerformanceStyle, 10, 200, 0},
                        {SetDefaultFftStyle, 9, 309, 0},          {SetDefaultFftStyle, 21, 301, 0},
                        {SetDefaultFftStyle, -1, 309, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lineColor);
    CurveStyle style{};
    c.set(style, c.n);
    EXPECT_EQ(style.lineColor, c.lineColor);
    EXPECT_EQ(style.reserved, 0);  // the style word
    EXPECT_EQ(style.rainbow, c.rainbow);
  }
  LimitsRow row;
  row.Init();
  row.SetDefaultStyle(12);
  EXPECT_EQ(row.style.lineColor, 102);
  EXPECT_EQ(row.style.reserved, 0);
}

TEST(SweepableSources, OnlyIndependentAndFunctionSourcesAreSweepable) {
  for (const char* name : {"ISpice", "Pulse source", "User source", "Sine source", "VSpice", "NFI", "NFV"}) {
    const int type = FindElectricalTypeByName(name);
    ASSERT_GE(type, 0) << name;
    EXPECT_TRUE(IsSweepableSourceType(type)) << name;
  }
  for (const char* name : {"Resistor", "Capacitor", "Ground", "NPN"}) {
    const int type = FindElectricalTypeByName(name);
    ASSERT_GE(type, 0) << name;
    EXPECT_FALSE(IsSweepableSourceType(type)) << name;
  }
  EXPECT_FALSE(IsSweepableSourceType(-1));
  EXPECT_FALSE(IsSweepableSourceType(kElectricalTypeCount));
}

}  // namespace
}  // namespace qv
