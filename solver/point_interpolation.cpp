/*
 * Starts from a copy of the step's end solution and overwrites the entries it can interpolate, so
 * an early return leaves that copy in `out`.
 */
#include "solver/point_interpolation.h"

#include <algorithm>

#include "solver/solution_vectors.h"

namespace qv {

void InterpolateStep(const StepInterpolation& step, const std::vector<double>& prior,
                     const std::vector<double>& accepted, const std::vector<double>& present, double at,
                     std::vector<double>& out) {
  CopyRealSolution(present, out);
  const double t2 = step.time, t1 = step.acceptedTime, t0 = step.priorTime;
  // The negated test also catches a NaN time; an empty step would divide by zero below.
  if (!(t2 > t1) || at >= t2) return;
  at = std::max(at, t1);
  const std::size_t n = std::min({RealSolutionLength(present), accepted.size(), out.size()});
  const bool quadratic = step.quadratic && t1 > t0 && prior.size() >= n;
  // Newton's form from the step's end: y2 + (t - t2) [y1 y2] + (t - t2)(t - t1) [y0 y1 y2].
  const double u = at - t2, w = u * (at - t1);
  for (std::size_t i = 1; i < n; ++i) {
    const double slope = (present[i] - accepted[i]) / (t2 - t1);
    double y = present[i] + u * slope;
    if (quadratic) {
      const double earlier = (accepted[i] - prior[i]) / (t1 - t0);
      // Values 0, 1, 4 at times 0, 1, 2: at 1.5 the line gives 2.5 and this term adds -0.25,
      // giving 2.25.
      y += w * (slope - earlier) / (t2 - t0);
    }
    out[i] = y;
  }
}

}  // namespace qv
