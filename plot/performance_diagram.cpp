/*
 * Builds the sample curve, labels and help line that illustrate one performance function. The
 * function index selects a case, which first fills the sample arrays through the pulse or the gain
 * and phase helper and then attaches labels and text. Labels refer to samples by fixed index and
 * are not searched for in the data, so changing a sample table or its length means rechecking the
 * indices in the cases that use it.
 */
#include "plot/performance_diagram.h"

#include <cmath>

#include "plot/performance_functions.h"

namespace qv {
namespace {

// The pulse: 0 for six points, the rise to an overshoot of 6.7 (point 9), a ring (valley
// at 11, peak at 12) settling at 5, the fall to an undershoot of -1.7 (point 28) and a
// ring (peak at 30, valley at 31) back to 0.
constexpr double kPulse[kSamplePulsePoints] = {
    0,   0,   0,   0,   0,    0,    1.5,  4.2, 6.0, 6.7, 5.8, 4.7, 5.3,   5.0, 5.0, 5.0, 5.0,
    5.0, 5.0, 5.0, 5.0, 5.0,  5.0,  5.0,  5.0, 4.0, 1.5, -0.8, -1.7, -1.0, 0.3, -0.2, -0.05,
    0,   0,   0,   0,   0,    0,    0,    0,   0,   0,   0,   0,   0,     0,   0,   0,   0, 0};
// Fifty intervals of this step make one pulse last 1 us.
constexpr double kStep = 2e-8;

void Pulse(PerformanceDiagram& d, int copies) {
  for (int c = 0; c < copies; ++c)
    for (int i = 0; i < kSamplePulsePoints; ++i) {
      // Copies are spaced by 50 steps, not 51, so the last point of one and the first of the next
      // share an x: with two copies, indices 50 and 51 both lie at 1 us. Both have y 0, so the
      // curve stays continuous.
      d.x.push_back((c * (kSamplePulsePoints - 1) + i) * kStep);
      d.y.push_back(kPulse[i]);
    }
}

// Gain and phase of a second-order response with a small peak (100 kHz to 100 MHz).
void Bode(PerformanceDiagram& d) {
  d.logX = true;
  for (int i = 0; i < kSamplePulsePoints; ++i) {
    // Equal ratios between samples: i = 0 gives 1e5 and i = 50 gives 1e8. The 3.0 keeps the
    // division in floating point.
    const double f = 1e5 * std::pow(10.0, 3.0 * i / (kSamplePulsePoints - 1));
    const double u = f / 4e6;
    const double zeta = 0.3;
    const double re = 1 - u * u, im = 2 * zeta * u;
    d.x.push_back(f);
    // The factor is -10 because the argument is the squared magnitude of the denominator. It
    // cannot reach 0, since im is positive at every sample.
    d.y.push_back(-10 * std::log10(re * re + im * im));
    // With im positive, atan2 lets the phase fall smoothly from near 0 towards -180; a plain
    // arctangent of im / re would jump where re changes sign at u = 1.
    d.y2.push_back(-std::atan2(im, re) * 180 / 3.14159265358979323846);
  }
}

}  // namespace

PerformanceDiagram MakePerformanceDiagram(int function) {
  PerformanceDiagram d;
  using L = DiagramLabel;
  switch (function) {
    case kRiseTime: Pulse(d, 1), d.labels = {L{"Low", 6}, L{"High", 8}, L{"DX", 6, 8}}, d.help = "Finds DX from Y=LOW to Y=HIGH"; break;
    case kFallTime: Pulse(d, 1), d.labels = {L{"High", 25}, L{"Low", 27}, L{"DX", 25, 27}}, d.help = "Finds DX from Y=HIGH to Y=LOW"; break;
    case kPeakX: Pulse(d, 1), d.labels = {L{"N=1", 9}, L{"N=2", 12}, L{"N=3", 30}}, d.help = "Finds X at the N'th local Y peak"; break;
    case kPeakY: Pulse(d, 1), d.labels = {L{"N=1", 9}, L{"N=2", 12}, L{"N=3", 30}}, d.help = "Finds Y at the N'th local Y peak"; break;
    case kValleyX: Pulse(d, 1), d.labels = {L{"N=1", 11}, L{"N=2", 28}}, d.help = "Finds X at the N'th local Y valley"; break;
    case kValleyY: Pulse(d, 1), d.labels = {L{"N=1", 11}, L{"N=2", 28}}, d.help = "Finds Y at the N'th local Y valley"; break;
    case kPeakValley: Pulse(d, 1), d.labels = {L{"DY", 9, 11}}, d.help = "Finds DY from peak to valley"; break;
    case kPeriod:
      Pulse(d, 2), d.labels = {L{"Period", 7, 57}, L{"N", 7}}, d.help = "Finds Period between n'th and n+2'th midpoints";
      break;
    case kFrequency:
      Pulse(d, 2), d.labels = {L{"Period", 7, 57}, L{"F=1/Period", 57}, L{"N", 7}}, d.help = "Finds F=1/period at pulse midpoint";
      break;
    case kWidth: Pulse(d, 1), d.labels = {L{"Width", 7, 26}, L{"Level", 26}}, d.help = "Finds Width at specified level"; break;
    case kHighX: Pulse(d, 1), d.labels = {L{"X Value", 9}}, d.help = "Finds X at maximum Y"; break;
    case kHighY: Pulse(d, 1), d.labels = {L{"Y Value", 9}}, d.help = "Finds maximum Y"; break;
    case kLowX: Pulse(d, 1), d.labels = {L{"X Value", 28}}, d.help = "Finds X at minimum Y"; break;
    case kLowY: Pulse(d, 1), d.labels = {L{"Y Value", 28}}, d.help = "Finds minimum Y"; break;
    case kXLevel:
      Pulse(d, 1), d.labels = {L{"X Value", 7}, L{"X Value", 26}, L{"Y Level", 20}, L{"N=1", 7}, L{"N=2", 26}};
      d.help = "Finds X at specified Y";
      break;
    case kYLevel: Pulse(d, 1), d.labels = {L{"Y Value", 20}, L{"X Level", 20}}, d.help = "Finds Y at specified X"; break;
    case kXDelta:
      Pulse(d, 1), d.labels = {L{"X Delta", 6, 8}, L{"Y High", 8}, L{"Y Low", 6}}, d.help = "Finds DX from Y=YLOW to Y=YHIGH";
      break;
    case kYDelta:
      Pulse(d, 1), d.labels = {L{"X Low", 8}, L{"X High", 20}, L{"Y Delta", 8, 20}}, d.help = "Finds DY from X=XLOW to X=XHIGH";
      break;
    case kXRange:
      Pulse(d, 1);
      // Exchanging whole arrays keeps each sample's index, so labels 6 and 9 still mark the levels
      // 1.5 and 6.7, now found in x.
      std::swap(d.x, d.y);
      d.labels = {L{"Y Low", 6}, L{"Y High", 9}, L{"X Range", 6, 9}};
      d.help = "Finds MAX X - MIN X from Y=YLOW to Y=YHIGH";
      break;
    case kYRange:
      // The range line ends at point 9, not at the X High point 16, because the largest y between
      // them is the overshoot: 6.7 - 1.5 = 5.2.
      Pulse(d, 1), d.labels = {L{"X Low", 6}, L{"X High", 16}, L{"Y Range", 6, 9}}, d.help = "Finds MAX Y - MIN Y from X=XLOW to X=XHIGH";
      break;
    case kSlope:
      Pulse(d, 1);
      // The slope is taken across the neighbours of point 7, as the measurement does: (6.0 - 1.5)
      // / 4e-8 = 1.125e8.
      d.labels = {L{"Y1", 6}, L{"Y2", 8}, L{"X1", 6}, L{"X2", 8}, L{"X Value", 7}, L{"Slope=(Y2-Y1)/(X2-X1)", 7}};
      d.help = "Finds DY/DX AT X VALUE";
      break;
    case kPhaseMargin:
      Bode(d);
      // Point 29 is the first sample past the 0 dB crossing: the gain is about 1.5 dB at 28 and
      // -1.7 dB at 29.
      d.labels = {L{"Gain", 10}, L{"Phase", 40}, L{"OdB", 29}, L{"Phase Margin = Phase - 180", 29}};
      d.help = "Finds PH(Y) WHERE DB(Y)=0";
      break;
    default: break;
  }
  return d;
}

}  // namespace qv
