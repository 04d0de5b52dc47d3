/*
 * Turns stored curve points into short lists of device points. An axis mapping makes pixels of the
 * values, ColumnDecimator collects consecutive points that share a pixel column and writes at most
 * four points when the column changes or is finished, and MergeCollinear then shortens straight
 * stretches in place. Branch polylines on two linear axes can also take whole blocks from the
 * column summaries, which have to be extended beforehand. Markers skip the decimation and drop
 * far-off and repeated points instead.
 */
#include "plot/curve_decimation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/guarded_math.h"
#include "plot/stored_points.h"
#include "plot/value_mapping.h"

namespace qv {
namespace {

constexpr double kLowest = -2147483648.0;
constexpr double kHighest = 2147483647.0;

// The mapping of one axis as a cheap functor (the panel's mapping, inlined).
struct AxisMap {
  double scale, offset;
  bool linear;
  // Rounds half away from zero: 2.5 gives 3 and -2.5 gives -3. The clamp comes first because
  // casting a double outside the int range is undefined. The negated comparison also catches NaN,
  // which becomes pixel 0. On a log axis the value 0 lands on the offset, the same pixel as the
  // value 1.
  int operator()(double v) const {
    double p;
    if (linear) p = v * scale + offset;
    else p = v == 0.0 ? offset : SafeLog10(v) * scale + offset;
    if (!(p >= kLowest)) p = std::isnan(p) ? 0.0 : kLowest;
    if (p > kHighest) p = kHighest;
    return static_cast<int>(p < 0 ? std::ceil(p - 0.5) : std::floor(p + 0.5));
  }
};

AxisMap MapOf(const PlotPanel& p, int axis, bool forceLinear = false) {
  return AxisMap{p.layout.pixelScale[axis], p.layout.pixelOffset[axis], forceLinear || p.linear[axis] != 0};
}

// The sign of a number as -1, 0 or 1.
int Sign(long long v) { return (v > 0) - (v < 0); }

}  // namespace

// Y values 5, 2, 9, 4 in one column give 5, 2, 9, 4; the values 2, 3, 9 give 2, 9, because a point
// equal to the one before it is not written again.
void ColumnDecimator::Emit(std::vector<PixelPoint>& out) const {
  auto push = [&out](int x, int y) {
    if (out.empty() || out.back().x != x || out.back().y != y) out.push_back({x, y});
  };
  push(x_, first_);
  if (lowAt_ <= highAt_) {
    push(x_, low_);
    push(x_, high_);
  } else {
    push(x_, high_);
    push(x_, low_);
  }
  push(x_, last_);
}

// The finished column has to be written before its fields are overwritten. The new column begins
// with one point that is first, lowest, highest and last at once, at position 0.
void ColumnDecimator::Start(int x, int y, std::vector<PixelPoint>& out) {
  if (open_) Emit(out);
  open_ = true;
  x_ = x;
  first_ = low_ = high_ = last_ = y;
  count_ = lowAt_ = highAt_ = 0;
}

// Closing the column makes a second call add nothing, and the next point starts a fresh column
// even at the same x.
void ColumnDecimator::Finish(std::vector<PixelPoint>& out) {
  if (!open_) return;
  Emit(out);
  open_ = false;
}

// Compacts in place: r reads, w writes and never passes r. Points before from are neither read nor
// changed, so a caller can merge just the tail of a list.
void MergeCollinear(std::vector<PixelPoint>& points, std::size_t from) {
  if (points.size() <= from + 2) return;
  std::size_t w = from + 1;  // the next place to write; points[from] stays
  for (std::size_t r = from + 1; r < points.size(); ++r) {
    const PixelPoint c = points[r];
    if (c == points[w - 1]) continue;  // coinciding points merge
    if (w >= from + 2) {
      const PixelPoint a = points[w - 2], b = points[w - 1];
      const long long dx1 = b.x - a.x, dy1 = b.y - a.y, dx2 = c.x - b.x, dy2 = c.y - b.y;
      // A segment longer than 32767 in either direction is not merged further, so a long straight
      // line may keep a few inner points.
      const bool small = std::llabs(dx1) <= 32767 && std::llabs(dy1) <= 32767 && std::llabs(dx2) <= 32767 &&
                         std::llabs(dy2) <= 32767;
      // Equal cross products mean equal slope: for (0,0), (1,2), (2,4) both are 2 and the middle
      // point goes. The signs must agree too, since (0,0), (0,9), (0,4) also gives equal products,
      // yet dropping (0,9) would lose the peak of a vertical stroke.
      if (small && dx1 * dy2 == dx2 * dy1 && Sign(dx1) == Sign(dx2) && Sign(dy1) == Sign(dy2)) {
        points[w - 1] = c;  // b lies on the line from a to c
        continue;
      }
    }
    points[w++] = c;
  }
  points.resize(w);
}

// Blocks that are already there are not read again, so repeated calls with a growing last cost
// only the new values. With last = 200, 201 / 64 gives 3 blocks covering indices 0 to 191; the
// rest waits until its block is full.
void ColumnSummaries::Extend(const CAPDoc& doc, int column, int last) {
  const int complete = (last + 1) / kSummaryBlock;
  if (static_cast<int>(blocks.size()) >= complete) return;
  int block = static_cast<int>(blocks.size());
  blocks.resize(static_cast<std::size_t>(complete));
  ValueBlockSummary* summary = nullptr;
  int lowAt = 0, highAt = 0, k = 0;
  // The range starts on a block boundary, so summary is set before it is first used. The vector
  // was resized beforehand and does not move while the pointer is held.
  ForEachStoredValue(doc, column, block * kSummaryBlock, complete * kSummaryBlock - 1, [&](int i, double v) {
    if (i % kSummaryBlock == 0) {
      summary = &blocks[static_cast<std::size_t>(i / kSummaryBlock)];
      *summary = ValueBlockSummary{v, v, v, v, true};
      lowAt = highAt = k = 0;
      return true;
    }
    ++k;
    if (v < summary->low) summary->low = v, lowAt = k;
    if (v > summary->high) summary->high = v, highAt = k;
    summary->last = v;
    summary->lowFirst = lowAt <= highAt;
    return true;
  });
}

std::vector<PixelPoint> BuildBranchPolyline(const CAPDoc& doc, const PlotPanel& panel, int branch,
                                            const ColumnSummaries* xSummaries, const ColumnSummaries* ySummaries) {
  std::vector<PixelPoint> out;
  const int start = doc.BranchStart(panel, branch), end = doc.BranchEnd(panel, branch);
  if (start < 0 || end < start) return out;
  const AxisMap mx = MapOf(panel, kAxisX), my = MapOf(panel, kAxisY);
  const bool logY = !panel.linear[kAxisY];
  ColumnDecimator decimator;
  const int first = start + panel.firstPlottedPoint;
  if (mx.linear && my.linear) {
    // Linear axes: the mapping inlined, rounded half away from zero without branches.
    auto pixel = [](double v, double scale, double offset) {
      double p = v * scale + offset;
      p = p < kLowest ? kLowest : p;  // compiles to min and max, no calls
      p = p > kHighest ? kHighest : p;
      return static_cast<int>(p + std::copysign(0.5, p));
    };
    auto points = [&](int from, int to) {
      ForEachStoredPoint(doc, panel.xColumn, panel.yColumn, from, to, [&](int, double x, double y) {
        decimator.Add(pixel(x, mx.scale, mx.offset), pixel(y, my.scale, my.offset), out);
        return true;
      });
    };
    const bool summarized = xSummaries && ySummaries;
    int i = first;
    while (i <= end) {
      const int block = i / kSummaryBlock;
      const int blockEnd = (block + 1) * kSummaryBlock - 1;
      // A block is taken whole when i stands on its first index, it ends within the branch and
      // both columns have a summary for it. A branch that starts at index 70 reads 70 to 127 point
      // by point and can use summaries from 128 on.
      const bool whole = summarized && i % kSummaryBlock == 0 && blockEnd <= end &&
                         block < static_cast<int>(xSummaries->blocks.size()) &&
                         block < static_cast<int>(ySummaries->blocks.size());
      if (whole) {
        const ValueBlockSummary& xs = xSummaries->blocks[static_cast<std::size_t>(block)];
        const int column = pixel(xs.first, mx.scale, mx.offset);
        // The mapping is monotone, so if the lowest and highest X share the first value's column,
        // all X values between them do too. If they fall into columns 40 and 41, the block is read
        // point by point.
        if (pixel(xs.low, mx.scale, mx.offset) == column && pixel(xs.high, mx.scale, mx.offset) == column) {
          const ValueBlockSummary& ys = ySummaries->blocks[static_cast<std::size_t>(block)];
          int lowPixel = pixel(ys.low, my.scale, my.offset), highPixel = pixel(ys.high, my.scale, my.offset);
          bool lowFirst = ys.lowFirst;
          // With values 1 to 5 mapped to pixels 300 to 100, the lowest pixel belongs to 5.
          // Swapping the pixels alone would reverse the order in which the extremes are drawn, so
          // the flag flips with them.
          if (lowPixel > highPixel) {  // a downward axis: the highest value is the lowest pixel
            std::swap(lowPixel, highPixel);
            lowFirst = !lowFirst;
          }
          decimator.AddRun(column, pixel(ys.first, my.scale, my.offset), lowPixel, highPixel, lowFirst,
                           pixel(ys.last, my.scale, my.offset), out);
          i = blockEnd + 1;
          continue;
        }
      }
      // With summaries the single points stop at the block's end, so the next round starts aligned
      // and can try a whole block. Without them the rest of the branch goes in one pass.
      const int to = summarized ? std::min(end, blockEnd) : end;
      points(i, to);
      i = to + 1;
    }
    decimator.Finish(out);
    MergeCollinear(out);
    return out;
  }
  ForEachStoredPoint(doc, panel.xColumn, panel.yColumn, first, end, [&](int, double x, double y) {
    // Returning true skips the point and goes on. The decimator sees no gap, so the neighbours on
    // both sides are joined by a line.
    if (logY && (y == 0.0 || y == 1e-50)) return true;
    decimator.Add(mx(x), my(y), out);
    return true;
  });
  decimator.Finish(out);
  MergeCollinear(out);
  return out;
}

std::vector<PixelPoint> BuildChartPolyline(const CAPDoc& doc, const PlotPanel& panel, int branch) {
  std::vector<PixelPoint> out;
  const int start = doc.BranchStart(panel, branch), end = doc.BranchEnd(panel, branch);
  if (start < 0 || end < start) return out;
  // Chart parts are mapped linearly whatever the panel's axis flags say, and the curve starts at
  // the branch start without the first plotted point offset.
  const AxisMap mx = MapOf(panel, kAxisX, true), my = MapOf(panel, kAxisY, true);
  ColumnDecimator decimator;
  ForEachStoredPoint(doc, panel.xColumn, panel.yColumn, start, end, [&](int, double re, double im) {
    // A chart curve may come back to a column it has left. That opens a new column, so both passes
    // of a loop stay in the polyline.
    decimator.Add(mx(re), my(im), out);
    return true;
  });
  decimator.Finish(out);
  MergeCollinear(out);
  return out;
}

std::vector<PixelPoint> BranchMarkerPoints(const CAPDoc& doc, const PlotPanel& panel, int branch) {
  std::vector<PixelPoint> out;
  const int start = doc.BranchStart(panel, branch), end = doc.BranchEnd(panel, branch);
  if (start < 0 || end < start) return out;
  const RectValue& r = panel.layout.plot;
  const int w = r.right - r.left, h = r.bottom - r.top;
  const AxisMap mx = MapOf(panel, kAxisX), my = MapOf(panel, kAxisY);
  ForEachStoredPoint(doc, panel.xColumn, panel.yColumn, start + panel.firstPlottedPoint, end,
                     [&](int, double x, double y) {
                       const PixelPoint p{mx(x), my(y)};
                       // A plot from 100 to 500 is 400 wide and keeps x from -300 to 900.
                       if (p.x < r.left - w || p.x > r.right + w || p.y < r.top - h || p.y > r.bottom + h) return true;
                       // Compares with the last kept point, so a device point that comes up again
                       // later in the branch is added again.
                       if (out.empty() || !(out.back() == p)) out.push_back(p);
                       return true;
                     });
  return out;
}

}  // namespace qv
