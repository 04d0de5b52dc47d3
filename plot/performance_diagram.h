#pragma once
// What the performance function sheet draws beside its fields: a sample curve with the
// chosen function's labels at the features it measures, and the function's help line.
// The sample is a pulse of 51 points (0 to 1 us): a rise with an overshoot, a ringing
// settle near 5, a fall with an undershoot and a ringing return to 0; functions over
// periods see it twice in a row; X_Range sees it with X and Y exchanged; Phase_Margin
// sees a gain (dB) and phase (degrees) table over 100 kHz to 100 MHz instead.
#include <string>
#include <vector>

namespace qv {

struct DiagramLabel {
  std::string text;
  int point = 0;    // the sample point the label marks
  int toPoint = -1;  // with a second point: a dimension line between the two
};

struct PerformanceDiagram {
  std::vector<double> x, y;   // the sample curve (x and y exchanged for X_Range)
  std::vector<double> y2;     // Phase_Margin: the phase curve beside the gain in y
  bool logX = false;
  std::vector<DiagramLabel> labels;
  std::string help;
};

inline constexpr int kSamplePulsePoints = 51;

// The diagram of a performance function (its index in the catalogue); an empty diagram
// for an index outside it.
PerformanceDiagram MakePerformanceDiagram(int function);

}  // namespace qv
