// The performance sheet's drawing: every label marks the feature its function measures on
// the sample curve.
#include <gtest/gtest.h>

#include <algorithm>

#include "plot/performance_diagram.h"
#include "plot/performance_functions.h"

namespace qv {
namespace {

// nth counts from 0 among labels with the same text. The result refers into d.labels, so d must be
// a named object that outlives it, not a temporary.
const DiagramLabel& DiagramLabelNamed(const PerformanceDiagram& d, const std::string& text, int nth = 0) {
  // The text is compared first, so nth drops only on a match: with nth = 1 the first match lowers
  // it to 0 and the second is returned.
  for (const DiagramLabel& l : d.labels)
    if (l.text == text && nth-- == 0) return l;
  // Static, because a reference to it is returned. Its index of -1 fails the i > 0 test in the
  // peak and valley helpers before y is read.
  static const DiagramLabel none{"", -1, -1};
  return none;
}

// Both comparisons are strict and both neighbours must exist, so an end point never counts and
// neither does a flat top: 0, 1, 1, 0 has no peak.
bool IsLocalPeak(const std::vector<double>& y, int i) { return i > 0 && i + 1 < static_cast<int>(y.size()) && y[i] > y[i - 1] && y[i] > y[i + 1]; }
bool IsLocalValley(const std::vector<double>& y, int i) { return i > 0 && i + 1 < static_cast<int>(y.size()) && y[i] < y[i - 1] && y[i] < y[i + 1]; }

TEST(PerformanceDiagramTest, EveryFunctionHasASampleLabelsAndAHelpLine) {
  for (int f = 0; f < kPerformanceFunctionCount; ++f) {
    const PerformanceDiagram d = MakePerformanceDiagram(f);
    EXPECT_FALSE(d.help.empty()) << PerformanceFunctionTable[f].name;
    EXPECT_FALSE(d.labels.empty()) << PerformanceFunctionTable[f].name;
    ASSERT_EQ(d.x.size(), d.y.size());
    for (const DiagramLabel& l : d.labels) {
      EXPECT_GE(l.point, 0);
      EXPECT_LT(l.point, static_cast<int>(d.x.size()));
      // Only the upper bound is checked here, so a negative toPoint passes.
      EXPECT_LT(l.toPoint, static_cast<int>(d.x.size()));
    }
  }
  // The index just past the last function must give an empty diagram.
  EXPECT_TRUE(MakePerformanceDiagram(kPerformanceFunctionCount).labels.empty());
  EXPECT_EQ(MakePerformanceDiagram(kSlope).help, "Finds DY/DX AT X VALUE");
  EXPECT_EQ(MakePerformanceDiagram(kPeriod).x.size(), 2u * kSamplePulsePoints) << "periods need two pulses";
}

TEST(PerformanceDiagramTest, PeaksAndValleysAreMarkedWhereTheSampleHasThem) {
  for (int f : {kPeakX, kPeakY}) {
    const PerformanceDiagram d = MakePerformanceDiagram(f);
    // Starting at -1 makes the first scan begin at point 0, so N=1 must be the very first peak.
    int last = -1;
    for (const char* n : {"N=1", "N=2", "N=3"}) {
      const int i = DiagramLabelNamed(d, n).point;
      EXPECT_TRUE(IsLocalPeak(d.y, i)) << n;
      // The N'th peak: no other peak between the (N-1)'th and this one.
      for (int k = last + 1; k < i; ++k) EXPECT_FALSE(IsLocalPeak(d.y, k)) << n << " " << k;
      last = i;
    }
  }
  const PerformanceDiagram v = MakePerformanceDiagram(kValleyY);
  EXPECT_TRUE(IsLocalValley(v.y, DiagramLabelNamed(v, "N=1").point));
  EXPECT_TRUE(IsLocalValley(v.y, DiagramLabelNamed(v, "N=2").point));
  const PerformanceDiagram high = MakePerformanceDiagram(kHighY), low = MakePerformanceDiagram(kLowX);
  // Values are compared, not indices, so any of several equal maxima would do.
  EXPECT_EQ(high.y[DiagramLabelNamed(high, "Y Value").point], *std::max_element(high.y.begin(), high.y.end()));
  EXPECT_EQ(low.y[DiagramLabelNamed(low, "X Value").point], *std::min_element(low.y.begin(), low.y.end()));
}

TEST(PerformanceDiagramTest, EdgesAndPeriodsAreMarkedAtTheirCrossings) {
  // The first sample point past each crossing of the settled level's 10 % and 90 %.
  const PerformanceDiagram rise = MakePerformanceDiagram(kRiseTime);
  // The limits below are 10 % and 90 % of a level of 5, that is 0.5 and 4.5.
  const int low = DiagramLabelNamed(rise, "Low").point, high = DiagramLabelNamed(rise, "High").point;
  EXPECT_LT(rise.y[low - 1], 0.5);
  EXPECT_GE(rise.y[low], 0.5);
  EXPECT_LT(rise.y[high - 1], 4.5);
  EXPECT_GE(rise.y[high], 4.5);
  EXPECT_EQ(DiagramLabelNamed(rise, "DX").point, low);
  EXPECT_EQ(DiagramLabelNamed(rise, "DX").toPoint, high);
  const PerformanceDiagram fall = MakePerformanceDiagram(kFallTime);
  const int fallHigh = DiagramLabelNamed(fall, "High").point, fallLow = DiagramLabelNamed(fall, "Low").point;
  EXPECT_GE(fall.y[fallHigh - 1], 4.5);
  EXPECT_LT(fall.y[fallHigh], 4.5);
  EXPECT_GT(fall.y[fallLow - 1], 0.5);
  EXPECT_LE(fall.y[fallLow], 0.5);
  // A period: the same rising midpoint crossing of the two pulses.
  const PerformanceDiagram period = MakePerformanceDiagram(kPeriod);
  const DiagramLabel& p = DiagramLabelNamed(period, "Period");
  // The two marks lie one point less than a pulse's point count apart.
  EXPECT_EQ(p.toPoint - p.point, kSamplePulsePoints - 1);
  EXPECT_LT(period.y[p.point - 1], 2.5);
  EXPECT_GE(period.y[p.point], 2.5);
  // The phase margin is read where the gain falls through 0 dB.
  const PerformanceDiagram margin = MakePerformanceDiagram(kPhaseMargin);
  // Stops the test on a mismatch, before y2.back() is read.
  ASSERT_EQ(margin.y2.size(), margin.y.size());
  // The lookup is exact, and this text starts with the letter O, not a zero.
  const int zero = DiagramLabelNamed(margin, "OdB").point;
  EXPECT_GT(margin.y[zero - 1], 0);
  EXPECT_LE(margin.y[zero], 0);
  EXPECT_GT(*std::max_element(margin.y.begin(), margin.y.end()), 4.0);
  EXPECT_LT(margin.y.back(), -50);
  EXPECT_LT(margin.y2.back(), -170);
  // Both ends allow the same relative error: 1e-6 of 1e5 and 1e-3 of 1e8 are each 1e-11.
  EXPECT_NEAR(margin.x.front(), 1e5, 1e-6);
  EXPECT_NEAR(margin.x.back(), 1e8, 1e-3);
}

}  // namespace
}  // namespace qv
