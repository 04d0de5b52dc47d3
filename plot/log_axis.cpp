/*
 * Orders two axis bounds and replaces those a logarithm cannot take, NaN included: -5 and 0 become
 * 1e-9 and 1e-4.
 */
#include "plot/log_axis.h"

#include <algorithm>
#include <utility>

namespace qv {

void LogAxisBounds(double& low, double& high) {
  constexpr double kSmallest = 1e-50, kLargest = 1e50;
  if (low > high) std::swap(low, high);
  if (!(high > kSmallest)) high = 1e-4;
  high = std::min(high, kLargest);
  if (!(low > kSmallest)) low = high * 1e-5;
  low = std::min(low, high);
}

}  // namespace qv
