#include "app/demo_glide.h"

#include <cstdlib>

namespace qv {

std::vector<DemoPoint> GlidePath(DemoPoint from, DemoPoint to, int step) {
  std::vector<DemoPoint> points;
  // The major axis is the one with the larger distance (x on a tie); the other follows it
  // along the straight line to the target.
  const bool alongX = std::abs(to.x - from.x) >= std::abs(to.y - from.y);
  const int start = alongX ? from.x : from.y, target = alongX ? to.x : to.y;
  const int minorStart = alongX ? from.y : from.x, minorTarget = alongX ? to.y : to.x;
  const int distance = std::abs(target - start);
  if (distance > 0 && step != 0) {
    const int base = target > start ? std::abs(step) : -std::abs(step);
    const double low = target < start ? target : start;
    const double d = distance;
    int current = base;
    for (int p = start; base > 0 ? p <= target : p >= target; p += current) {
      // Twice the speed in the second and fourth fifths of the way, four times in the middle.
      if ((p > low + 0.2 * d && p < low + 0.4 * d) || (p > low + 0.6 * d && p < low + 0.8 * d)) current = 2 * base;
      else if (p > low + 0.4 * d && p < low + 0.6 * d) current = 4 * base;
      const double along = static_cast<double>(p - target) / (target - start) * (minorTarget - minorStart);
      const int minor = minorTarget + static_cast<int>(along);  // truncated toward zero
      points.push_back(alongX ? DemoPoint{p, minor} : DemoPoint{minor, p});
    }
  }
  points.push_back(to);
  return points;
}

}  // namespace qv
