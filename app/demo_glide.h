#pragma once
// The pointer's glide in a demo: the screen points a pointer passes on its way from where
// it is to a target, slow at both ends and faster in the middle, so a watcher can follow
// it. The demo player moves the real pointer through these points one by one.
#include <vector>

namespace qv {

struct DemoPoint {
  int x = 0, y = 0;
  bool operator==(const DemoPoint&) const = default;
};

// The points from `from` to `to` with the base step (pixels along the axis of the larger
// distance); the last point is exactly `to`. A step of 0, or no distance on that axis,
// gives only the target.
std::vector<DemoPoint> GlidePath(DemoPoint from, DemoPoint to, int step);

}  // namespace qv
