#pragma once
// The analog solution between two accepted time points, for the output points that
// digital changes make at their own instants inside an analog step: a change that took
// effect there shows the analog values of its own time, not those of the step's end.
#include <vector>

namespace qv {

struct StepInterpolation {
  double priorTime = 0.0;     // the accepted point before the last one
  double acceptedTime = 0.0;  // the last accepted point (the step's start)
  double time = 0.0;          // the point being accepted (the step's end)
  // Quadratic through the three points where the solution is smooth across the step's
  // start (a second-order step); linear over the step after a breakpoint, a rejected
  // solve or a first-order step, whose start may be a corner.
  bool quadratic = false;
};

// The solution at `at` (between the step's start and end) written into `out`, entry by
// entry over the real entries of `present`. A value the same at all the points used stays
// exactly that value; at the step's end every entry is the present one.
void InterpolateStep(const StepInterpolation& step, const std::vector<double>& prior,
                     const std::vector<double>& accepted, const std::vector<double>& present, double at,
                     std::vector<double>& out);

}  // namespace qv
