/*
 * Builds the 3D surface by resampling run results onto a regular grid. ComputeSurface settles the
 * axis variables and the source curve, then collects one row of samples per Z value, ordered by Z
 * and, within the row, by X. Interpolate reads a row at the grid's X positions, and each grid row
 * blends the two sample rows around its Z. The grid is cleared at the start and filled only once
 * samples exist, so an early return leaves it empty. The window is written to as well, where an
 * axis variable or curve text has to be replaced.
 */
#include "perf/surface_grid.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "core/guarded_math.h"
#include "core/report_message.h"
#include "perf/run_expression.h"
#include "perf/run_table.h"
#include "plot/derived_windows.h"
#include "plot/g2d_doc.h"
#include "plot/nice_scale.h"
#include "plot/stored_points.h"

namespace qv {
namespace {

constexpr MessageId kMsgIllegalPlotExpression = 15052;

// Zero gives -50 instead of minus infinity, which keeps the interpolation finite. The sign is
// dropped: -100 gives 2, as 100 does.
double Log10OrFloor(double v) { return v == 0.0 ? -50.0 : std::log10(std::fabs(v)); }

// Samples (x, y) of one row, in rising x.
struct Row {
  std::vector<double> x, y;
  bool xRising = true;
};

// Y at x along a row: linear between the neighbouring samples (on log10 where an axis is
// logarithmic); outside the samples the end sample. False without samples.
bool Interpolate(const Row& row, double x, bool linearX, bool linearY, double& out) {
  const std::size_t n = row.x.size();
  if (n == 0) return false;
  if (n == 1 || x <= row.x.front()) return out = row.y.front(), true;
  if (x >= row.x.back()) return out = row.y.back(), true;
  // Finds the last sample not above x. The two returns before it ensure that a sample i + 1
  // exists. For samples at x 1 and 100 with y 0 and 10, x = 10 on a logarithmic X gives t = 0.5
  // and, with linear Y, 5.
  const std::size_t i = static_cast<std::size_t>(std::upper_bound(row.x.begin(), row.x.end(), x) - row.x.begin()) - 1;
  const double x0 = linearX ? row.x[i] : Log10OrFloor(row.x[i]), x1 = linearX ? row.x[i + 1] : Log10OrFloor(row.x[i + 1]);
  const double xv = linearX ? x : Log10OrFloor(x);
  const double t = x1 == x0 ? 0.0 : (xv - x0) / (x1 - x0);
  if (linearY) out = row.y[i] + (row.y[i + 1] - row.y[i]) * t;
  else out = SafePow10(Log10OrFloor(row.y[i]) + (Log10OrFloor(row.y[i + 1]) - Log10OrFloor(row.y[i])) * t);
  return true;
}

void SortRow(Row& row) {
  std::vector<std::size_t> order(row.x.size());
  std::iota(order.begin(), order.end(), 0);
  // The binary search in Interpolate needs rising x. Samples with equal x keep their stored order.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return row.x[a] < row.x[b]; });
  Row sorted;
  for (std::size_t i : order) sorted.x.push_back(row.x[i]), sorted.y.push_back(row.y[i]);
  row.x.swap(sorted.x);
  row.y.swap(sorted.y);
}

// The index is the position of the value within its run range, not a run number.
void SetChoice(BranchChoices& c, int variable, int index) {
  if (variable == kRunVariableTemperature) c.temperature = index;
  else if (variable == kRunVariableCase) c.monteCarloCase = index;
  else if (variable >= kRunVariableEntry) c.stepping[static_cast<std::size_t>(variable - kRunVariableEntry)] = index;
}

void Range(const std::vector<double>& values, double& low, double& high) {
  low = *std::min_element(values.begin(), values.end());
  high = *std::max_element(values.begin(), values.end());
  // A single value still needs a span: 27 becomes 27 to 54, and 0 becomes 0 to 1. For -5 the
  // doubled end is -10, so the ends are swapped below. The list must not be empty.
  if (low == high) high = high == 0.0 ? 1.0 : 2.0 * high;
  if (low > high) std::swap(low, high);
}

}  // namespace

std::vector<double> GridValues(double low, double high, int n, bool linear) {
  std::vector<double> v(static_cast<std::size_t>(n) + 1);
  if (linear || low <= 0.0 || high <= 0.0) {
    for (int j = 0; j <= n; ++j) v[static_cast<std::size_t>(j)] = low + j * (high - low) / n;
  } else {
    // Equal ratios give equal steps on a logarithmic axis: 1 to 1000 in 3 steps has ratio 10 and
    // gives 1, 10, 100, 1000. A range end at or below zero has no such ratio and takes the linear
    // branch.
    const double r = std::pow(high / low, 1.0 / n);
    v[0] = low;
    for (int j = 1; j <= n; ++j) v[static_cast<std::size_t>(j)] = v[static_cast<std::size_t>(j) - 1] * r;
  }
  // Repeated multiplication gathers rounding error, so the last value is set to high exactly.
  v.back() = high;
  return v;
}

MessageId ComputeSurface(CG2DDoc& source, int kind, Graph3DWindow& window, SurfaceGrid& grid) {
  grid = SurfaceGrid{};
  if (source.PanelCount() == 0) return kMsgOk;
  const RunLayout layout = RunLayoutOf(source, kind);
  DerivedPlotSpec& spec = window.spec;
  const bool performance = window.performance != 0;
  if (!performance) spec.xData = kRunVariableCurveX;
  // spec refers into the window, so a replaced variable stays replaced there after the call. X is
  // settled first because Z must differ from it.
  if (IsAxisVariableIdle(layout, spec.xData)) spec.xData = FirstAxisVariable(layout);
  if (IsAxisVariableIdle(layout, spec.zData) || spec.zData == spec.xData) spec.zData = SecondAxisVariable(layout);
  if (spec.xData == kRunVariableNone || spec.zData == kRunVariableNone) return kMsgAlreadyReported;

  // The source curve: the curve the expression measures, or the one plotted.
  const std::string& text = performance ? spec.expression : window.expressionText;
  int sourcePanel = FindSourcePanel(source, text, !performance);
  if (sourcePanel < 0) {
    if (performance) {
      ReportMessage("dE", text.c_str(), kMsgIllegalPlotExpression, text.c_str());
      return kMsgAlreadyReported;
    }
    // In curve mode an unmatched text falls back to the first curve, and the window takes over
    // that curve's text.
    sourcePanel = 0;
    window.expressionText = source.Panel(0).yText;
  }
  const PlotPanel& curve = source.Panel(sourcePanel);
  RunExpression expression;
  if (performance)
    if (MessageId r = expression.Compile(source, kind, spec.expression)) return r;

  // The runs along Z, sorted by their Z value.
  BranchChoices choices = ChoicesOf(spec.cases);
  const RunRange zRange = GetRunRange(layout, choices, spec.zData);
  if (zRange.cut || zRange.step <= 0) return kMsgOk;
  std::vector<int> zRuns;
  for (int r = zRange.first; r <= zRange.last; r += zRange.step) zRuns.push_back(r);
  // Sorts positions in zRuns rather than the runs, because SetChoice needs the original position
  // later. Temperatures 100, 27, 50 give the order 1, 2, 0.
  std::vector<int> zIndex(zRuns.size());
  std::iota(zIndex.begin(), zIndex.end(), 0);
  std::stable_sort(zIndex.begin(), zIndex.end(), [&](int a, int b) {
    return RunVariableValue(source, zRuns[static_cast<std::size_t>(a)], spec.zData) <
           RunVariableValue(source, zRuns[static_cast<std::size_t>(b)], spec.zData);
  });

  // One row of samples per run along Z.
  std::vector<Row> rows(zRuns.size());
  std::vector<double> zValues, xAll;
  for (std::size_t s = 0; s < zIndex.size(); ++s) {
    const int zi = zIndex[s];
    const int run = zRuns[static_cast<std::size_t>(zi)];
    zValues.push_back(RunVariableValue(source, run, spec.zData));
    Row& row = rows[s];
    if (performance) {
      // Holds Z at this value in a copy of the choices, so that the X range covers just the runs
      // that belong to this row.
      BranchChoices c = choices;
      SetChoice(c, spec.zData, zi);
      const RunRange xRange = GetRunRange(layout, c, spec.xData);
      for (int r = xRange.first; r <= xRange.last && xRange.step > 0; r += xRange.step) {
        double y = 0;
        // A run without a value is left out, and Interpolate bridges the gap from its neighbours.
        if (!expression.Evaluate(r, y)) continue;
        row.x.push_back(RunVariableValue(source, r, spec.xData));
        row.y.push_back(y);
      }
    } else {
      const int first = source.BranchStart(curve, run), last = source.BranchEnd(curve, run);
      ForEachStoredPoint(source, curve.xColumn, curve.yColumn, first, last, [&](int, double x, double y) {
        row.x.push_back(x);
        row.y.push_back(y);
        return true;
      });
    }
    SortRow(row);
    // All rows share one X range. A row that covers less of it is extended with its end samples.
    xAll.insert(xAll.end(), row.x.begin(), row.x.end());
  }
  if (xAll.empty()) return kMsgOk;

  // GridValues divides by the patch count, so at least one patch is needed.
  grid.patchesX = std::max(window.patchesX, 1);
  grid.patchesZ = std::max(window.patchesZ, 1);
  grid.linear[0] = performance ? !RunVariableLogarithmic(source, kind, spec.xData) : curve.linear[kAxisX];
  grid.linear[1] = curve.linear[kAxisY];
  grid.linear[2] = !RunVariableLogarithmic(source, kind, spec.zData);
  Range(xAll, grid.low[0], grid.high[0]);
  Range(zValues, grid.low[2], grid.high[2]);
  grid.x = GridValues(grid.low[0], grid.high[0], grid.patchesX, grid.linear[0]);
  grid.z = GridValues(grid.low[2], grid.high[2], grid.patchesZ, grid.linear[2]);
  grid.titles[0] = performance ? RunVariableName(source, kind, spec.xData) : curve.xText;
  grid.titles[1] = performance ? spec.expression : curve.yText;
  grid.titles[2] = RunVariableName(source, kind, spec.zData);

  const int columns = grid.Columns();
  grid.y.assign(static_cast<std::size_t>(columns * (grid.patchesZ + 1)), 0.0);
  grid.valid.assign(grid.y.size(), 0);
  const std::size_t count = rows.size();
  std::vector<double> a(static_cast<std::size_t>(columns)), b(static_cast<std::size_t>(columns));
  std::vector<unsigned char> fa(a.size()), fb(b.size());
  // A flag is 0 only if the row has no samples at all, so it is the same across a row.
  auto evaluateRow = [&](std::size_t slot, std::vector<double>& out, std::vector<unsigned char>& flags) {
    for (int j = 0; j < columns; ++j)
      flags[static_cast<std::size_t>(j)] =
          Interpolate(rows[slot], grid.x[static_cast<std::size_t>(j)], grid.linear[0], grid.linear[1], out[static_cast<std::size_t>(j)]);
  };
  // Blending needs two rows; with fewer, every point stays marked as having no Y.
  for (int k = 0; k <= grid.patchesZ && count >= 2; ++k) {
    const double zk = grid.z[static_cast<std::size_t>(k)];
    // The slot whose Z value is the last not above zk (the last slot beyond the range).
    std::size_t d = 0;
    while (d + 1 < count && zValues[d + 1] <= zk) ++d;
    const bool last = d + 1 >= count;
    evaluateRow(d, a, fa);
    // f is the weight of row d. For Z values 10 and 20 and a grid Z of 12.5, t is 0.25 and f 0.75,
    // so Y values 4 and 8 blend to 5.
    double f = 1.0;
    if (!last) {
      evaluateRow(d + 1, b, fb);
      const double z0 = zValues[d], z1 = zValues[d + 1];
      // Equal Z values do reach this point: two runs at -5 get the range -10 to -5, and the grid
      // starts below both. Row d is then used unblended.
      if (z1 != z0) {
        const double t = grid.linear[2] ? (zk - z0) / (z1 - z0)
                                        : (Log10OrFloor(zk) - Log10OrFloor(z0)) / (Log10OrFloor(z1) - Log10OrFloor(z0));
        f = 1.0 - t;
      }
    }
    for (int j = 0; j < columns; ++j) {
      const std::size_t at = static_cast<std::size_t>(k * columns + j), c = static_cast<std::size_t>(j);
      // With full weight, row d is copied even if the next row is empty. A real blend needs both,
      // otherwise the point stays invalid.
      if (last || f == 1.0) {
        grid.y[at] = a[c];
        grid.valid[at] = fa[c];
      } else if (fa[c] && fb[c]) {
        grid.valid[at] = 1;
        grid.y[at] = grid.linear[1] ? b[c] + (a[c] - b[c]) * f
                                    : SafePow10(Log10OrFloor(b[c]) + (Log10OrFloor(a[c]) - Log10OrFloor(b[c])) * f);
      }
    }
  }
  // The Y range: every stored value, rounded.
  grid.yMin = *std::min_element(grid.y.begin(), grid.y.end());
  grid.yMax = *std::max_element(grid.y.begin(), grid.y.end());
  // A flat surface gets a span of 1 for the scale, while yMin and yMax keep the true values.
  double lo = grid.yMin, hi = grid.yMax == grid.yMin ? grid.yMin + 1.0 : grid.yMax;
  double rl = 0, rh = 0, step = 0;
  // A result of 0 means a scale was found; otherwise the unrounded ends stay. On a logarithmic
  // axis the exponents are rounded and then converted back.
  if (grid.linear[1]) {
    if (ChooseNiceScale(5, &rl, lo, hi, &rh, &step) == 0) lo = rl, hi = rh;
  } else if (ChooseNiceScale(5, &rl, Log10OrFloor(lo), Log10OrFloor(hi), &rh, &step) == 0) {
    lo = SafePow10(rl), hi = SafePow10(rh);
  }
  grid.low[1] = lo, grid.high[1] = hi;
  return kMsgOk;
}

}  // namespace qv
