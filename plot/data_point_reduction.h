#pragma once
// Data point reduction: every n-th stored point of each analog curve is kept, in place in
// the run store (CG2DDoc::ReduceDataPoints). This header holds what offers it: the
// "every n-th" choices of its dialogs, and the end-of-run question for runs whose curves
// hold more than a million points.
#include "analysis/data_point_choices.h"

namespace qv {

class CG2DDoc;

inline constexpr int kExcessivePointLimit = 1000000;

struct StoredPointCount {
  long long total = 0;   // points of all analog curves
  int largestLast = -1;  // the largest last point index of a curve
  // The n the question proposes: the largest last index / 1,000,000.
  int Proposed() const { return largestLast / kExcessivePointLimit; }
  bool Excessive() const { return largestLast > kExcessivePointLimit; }
};
StoredPointCount CountStoredPoints(const CG2DDoc& document);

// The end of a run: with more than a million points in a curve, asks (through the run
// step hooks) whether to keep only every n-th point and reduces when the answer is above
// 1. Returns 1 when points were reduced.
int ReduceDataPointsQuery(CG2DDoc& document);

}  // namespace qv
