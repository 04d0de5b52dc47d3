#pragma once
// The designed filter's frequency response, computed from its transfer-function text
// (the ".define LP" or transformed-response text in the normalised frequency U): the
// columns the Bode plot of the designer shows.
#include <string>
#include <vector>

#include "core/message_id.h"

namespace qv {

class CFilterDesigner;

struct FilterResponseColumns {
  std::vector<double> frequency;  // hertz, logarithmically spaced
  std::vector<double> gainDb;
  std::vector<double> phaseDeg;  // unwrapped against the previous point
  std::vector<double> delay;     // group delay in seconds (point 0 has none: 0)
};

// The text of the designed transfer function with U replaced by its definition, ready to
// compile; empty when the design has written no text.
std::string FilterTransferFunctionText(const CFilterDesigner& designer);

// Evaluates the transfer function at `points` frequencies over the design's response range
// (GetResponseFrequencyRange), f(i+1) = f(i) * (fHigh / fLow)^(1 / (points - 1)). 0, or
// 15055 when there is no text or it does not compile (the columns are then empty).
MessageId ComputeFilterResponse(const CFilterDesigner& designer, int points, FilterResponseColumns& out);

struct FilterTimeColumns {
  std::vector<double> time;   // seconds, 0 to 10 / design frequency
  std::vector<double> value;  // the response (volts per volt of the step, per volt-second of the impulse)
};

// The step (step true) or impulse response of the transfer function at `points` times
// from 0 to ten periods of the design frequency, by numerical inversion of the Laplace
// transform (the Euler algorithm) of H(s)/s or H(s). The impulse of a response whose
// gain stays finite at high frequency leaves its Dirac part out. 0 or 15055 as above.
MessageId ComputeFilterTimeResponse(const CFilterDesigner& designer, int points, bool step, FilterTimeColumns& out);

}  // namespace qv
