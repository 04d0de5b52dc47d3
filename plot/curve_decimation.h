#pragma once
// Curves reduced to what the pixels show. Per pixel column a curve keeps its first, lowest,
// highest and last point (the lowest and highest in the order they came), so every
// extreme stays visible however many points fall into one column: a one-sample spike in
// ten million points is drawn as it would be by a line through every point. Runs of
// points on one straight line merge into one segment. Used for the live curve during a
// run and for the per-branch polyline of a stored curve.
#include <cstdint>
#include <vector>

#include "plot/analysis_doc.h"

namespace qv {

struct PixelPoint {
  int x = 0, y = 0;
  bool operator==(const PixelPoint&) const = default;
};

// Feeds device points one by one; whenever a column is complete its points go out. The
// lowest and highest are kept without branches (the hot loop of every redraw).
class ColumnDecimator {
 public:
  void Reset() { open_ = false; }
  bool Open() const { return open_; }
  // A point of the curve; the points of a completed column are appended to out.
  void Add(int x, int y, std::vector<PixelPoint>& out) {
    if (!open_ || x != x_) {
      Start(x, y, out);
      return;
    }
    ++count_;
    lowAt_ = y < low_ ? count_ : lowAt_;
    low_ = y < low_ ? y : low_;
    highAt_ = y > high_ ? count_ : highAt_;
    high_ = y > high_ ? y : high_;
    last_ = y;
  }
  // A run of points known only by its summary, all in column x: its first and last point
  // and its lowest and highest (lowFirst: the lowest came first).
  void AddRun(int x, int first, int low, int high, bool lowFirst, int last, std::vector<PixelPoint>& out) {
    if (!open_ || x != x_) Start(x, first, out);
    const int a = count_ + 1, b = count_ + 2;
    count_ += 2;
    const int lowAt = lowFirst ? a : b, highAt = lowFirst ? b : a;
    if (low < low_) low_ = low, lowAt_ = lowAt;
    if (high > high_) high_ = high, highAt_ = highAt;
    last_ = last;
  }
  // The open column's points (the curve's end, or a pause in a live run).
  void Finish(std::vector<PixelPoint>& out);
  // The open column's last point (valid while Open()).
  PixelPoint Last() const { return {x_, last_}; }

 private:
  void Start(int x, int y, std::vector<PixelPoint>& out);
  void Emit(std::vector<PixelPoint>& out) const;
  bool open_ = false;
  int x_ = 0, first_ = 0, low_ = 0, high_ = 0, last_ = 0;
  int count_ = 0, lowAt_ = 0, highAt_ = 0;  // when the lowest and the highest came
};

// Drops points that lie on the straight line of their neighbours (same direction, exact
// integer slope) and repeated points, from index `from` on.
void MergeCollinear(std::vector<PixelPoint>& points, std::size_t from = 0);

// Summaries of a stored column in blocks of kSummaryBlock values (aligned to the store's
// indices): each block's first, last, lowest and highest value and which extreme came
// first. A redraw takes a block whose X values all fall into one pixel column in one
// step instead of point by point. Valid while the column's values up to `upTo` stay as
// they are (the window drops them at every run and normalization).
inline constexpr int kSummaryBlock = 64;
struct ValueBlockSummary {
  double first = 0, last = 0, low = 0, high = 0;
  bool lowFirst = true;
};
struct ColumnSummaries {
  std::vector<ValueBlockSummary> blocks;  // block k: indices k * kSummaryBlock ...
  // Summarizes the complete blocks of the column up to index last that are not yet.
  void Extend(const CAPDoc& doc, int column, int last);
};

// The device polyline of one branch of a stored curve with the panel's current mapping:
// from the branch's first plotted point, decimated per column and merged. Points on a log
// Y axis whose stored Y is 0 are left out. With the summaries of its X and Y columns,
// blocks that fall into one pixel column are taken whole.
std::vector<PixelPoint> BuildBranchPolyline(const CAPDoc& doc, const PlotPanel& panel, int branch,
                                            const ColumnSummaries* xSummaries = nullptr,
                                            const ColumnSummaries* ySummaries = nullptr);
// The same for a polar or Smith chart curve: its real and imaginary parts.
std::vector<PixelPoint> BuildChartPolyline(const CAPDoc& doc, const PlotPanel& panel, int branch);
// The device points of a branch (markers of data points), one per distinct device point
// inside the plot rectangle grown by its own size.
std::vector<PixelPoint> BranchMarkerPoints(const CAPDoc& doc, const PlotPanel& panel, int branch);

// The live path of one panel during a run: the points mapped and decimated as they come.
struct LiveCurve {
  ColumnDecimator decimator;
  std::vector<PixelPoint> pending;  // polyline points not drawn yet
  PixelPoint lastDrawn{};          // where the drawn polyline ends
  bool started = false;            // a point of the branch was drawn
  int branch = -1;
  void Reset() {
    decimator.Reset();
    pending.clear();
    started = false;
    branch = -1;
  }
};

}  // namespace qv
