#include "plot/fft_preparation.h"

#include <array>
#include <new>
#include <vector>

#include "core/report_message.h"
#include "expr/fft_curves.h"
#include "plot/g2d_doc.h"

namespace qv {
namespace {

constexpr int kOpDb = 86;
constexpr double kStoredLogZero = 1e-50;
constexpr int kAnalysisColumn = 0;  // the run store's column of the analysis variable

// A value as a logarithmic axis keeps it: nothing at or below zero.
double AxisStored(double value, int linear) { return !linear && value <= 0 ? kStoredLogZero : value; }

bool UsesDb(const CompiledExpression& e) {
  for (const ExpressionToken& t : e.tokens)
    if (t.opcode == kOpDb) return true;
  return false;
}

// The points of a panel in one branch, as store indices.
struct BranchPoints {
  int first = -1;
  int count = 0;
};

BranchPoints PointsOf(const CG2DDoc& doc, const PlotPanel& panel, int branch) {
  BranchPoints points;
  points.first = doc.BranchStart(panel, branch);
  const int last = doc.BranchEnd(panel, branch);
  points.count = points.first < 0 || last < points.first ? 0 : last - points.first + 1;
  return points;
}

std::vector<double> ReadColumn(const CG2DDoc& doc, int column, const BranchPoints& points) {
  std::vector<double> values(static_cast<std::size_t>(points.count));
  for (int i = 0; i < points.count; ++i) values[static_cast<std::size_t>(i)] = doc.PointValue(column, points.first + i);
  return values;
}

void Write(CG2DDoc& doc, int column, int index, double value) { doc.SetPointValue(column, index, &value); }

// The panel's points of the branch now end after `count` points.
void SetBranchEnd(PlotPanel& panel, int branch, int first, int count) {
  panel.lastPoint = first + count - 1;
  if (branch >= 0 && branch < static_cast<int>(panel.branchEnds.size()))
    panel.branchEnds[static_cast<std::size_t>(branch)] = panel.lastPoint;
}

// The data extent again from every stored point of the panel.
void RefoldDataExtent(CG2DDoc& doc, PlotPanel& panel) {
  const double kept[2] = {panel.plotValue[kAxisX], panel.plotValue[kAxisY]};
  panel.ResetDataExtent();
  for (std::size_t b = 0; b < panel.branchStarts.size(); ++b) {
    const int first = panel.branchStarts[b], last = panel.branchEnds[b];
    for (int i = first; first >= 0 && i <= last; ++i) {
      panel.plotValue[kAxisX] = doc.PointValue(panel.xColumn, i);
      panel.plotValue[kAxisY] = doc.PointValue(panel.yColumn, i);
      panel.UpdateDataExtent(i, i - first);
    }
  }
  panel.plotValue[kAxisX] = kept[0];
  panel.plotValue[kAxisY] = kept[1];
}

// An ordinary curve of an FFT plot onto the sampling axis: its X and Y values interpolated
// at each grid point along the run's own abscissae.
void ResampleOrdinaryPanel(CG2DDoc& doc, PlotPanel& panel, int branch, const std::vector<double>& sampling) {
  const BranchPoints points = PointsOf(doc, panel, branch);
  if (points.count == 0) return;
  const std::vector<double> abscissae = ReadColumn(doc, kAnalysisColumn, points);
  for (const int column : {panel.xColumn, panel.yColumn}) {
    const std::vector<double> stored = ReadColumn(doc, column, points);
    std::vector<std::array<double, 2>> values(stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i) values[i] = {stored[i], 0.0};
    int position = 0;
    for (std::size_t k = 0; k < sampling.size(); ++k) {
      std::array<double, 2> value{};
      position = ResampleColumn(sampling[k], abscissae, values, position, value);
      Write(doc, column, points.first + static_cast<int>(k), value[0]);
    }
  }
  SetBranchEnd(panel, branch, points.first, static_cast<int>(sampling.size()));
}

// Computes one whole-waveform panel and stores its curve; the grid's axes come back for
// the other curves of an FFT plot.
MessageId PreparePanel(CG2DDoc& doc, PlotPanel& panel, int branch, const FftParameters* grid, PreparedCurve& curve) {
  const BranchPoints points = PointsOf(doc, panel, branch);
  const std::vector<double> abscissae = ReadColumn(doc, kAnalysisColumn, points);
  if (MessageId r = PrepareWaveformCurve(panel.yExpression, panel.waveform, abscissae, grid, doc.analysisKind,
                                         UsesDb(panel.yExpression), curve))
    return r;
  const int n = static_cast<int>(curve.values.size());
  for (int m = 0; m < n; ++m) {
    Write(doc, panel.yColumn, points.first + m, AxisStored(curve.Plotted(m), panel.linear[kAxisY]));
    if (!grid) continue;  // the curve keeps its own X values
    const double x = panel.xLetter == 'F' ? curve.secondAxis[static_cast<std::size_t>(m)]
                                          : curve.firstAxis[static_cast<std::size_t>(m)];
    Write(doc, panel.xColumn, points.first + m, AxisStored(x, panel.linear[kAxisX]));
  }
  if (grid && n > 0) SetBranchEnd(panel, branch, points.first, n);
  return kMsgOk;
}

}  // namespace

int PrepareFftCurves(CG2DDoc& doc) {
  const int kind = doc.analysisKind;
  if (kind < 0 || kind >= kLimitsKindCount || doc.BranchCount() == 0) return 0;
  bool fftPlot = false, wholeWaveform = false;
  for (const auto& panel : doc.panels) {
    fftPlot |= (panel->yExpression.usage & kUsageFftFamily) != 0;
    wholeWaveform |= panel->yExpression.IsWholeWaveform();
  }
  if (!wholeWaveform) return 0;
  const int branch = doc.BranchCount() - 1;
  const FftParameters& parameters = doc.kindSettings[static_cast<std::size_t>(kind)].fft;
  const FftParameters* grid = fftPlot ? &parameters : nullptr;
  int worked = 0;
  try {
    std::vector<double> sampling;
    int runFirst = -1;
    for (auto& p : doc.panels) {
      PlotPanel& panel = *p;
      if (!panel.yExpression.IsWholeWaveform()) continue;
      const BranchPoints points = PointsOf(doc, panel, branch);
      if (points.count <= 2) continue;
      PreparedCurve curve;
      if (MessageId r = PreparePanel(doc, panel, branch, grid, curve)) {
        if (!IsSilentMessage(r))
          ReportMessage("PMME", nullptr, "Curve:", panel.yText.c_str(), "Dialog:", "FFT Parameter", r);
        worked = -1;
        break;
      }
      if (curve.values.empty()) continue;
      worked = 1;
      RefoldDataExtent(doc, panel);
      if (grid && sampling.empty()) {
        sampling = kind == kLimitsAc ? curve.secondAxis : curve.firstAxis;
        runFirst = points.first;
      }
    }
    // Every other curve of an FFT plot shares the grid; the grid becomes the run's abscissae.
    if (worked == 1 && !sampling.empty()) {
      for (auto& p : doc.panels) {
        if (p->yExpression.IsWholeWaveform()) continue;
        ResampleOrdinaryPanel(doc, *p, branch, sampling);
        RefoldDataExtent(doc, *p);
      }
      for (std::size_t k = 0; k < sampling.size(); ++k) Write(doc, kAnalysisColumn, runFirst + static_cast<int>(k), sampling[k]);
    }
  } catch (const std::bad_alloc&) {
    ReportMessage("PMME", nullptr, "Curve:", "", "Dialog:", "FFT Parameter", kMsgOutOfMemory);
    worked = -1;
  }
  // The recorded operands are spent; the next branch records anew.
  for (auto& panel : doc.panels) {
    panel->waveform.FreeBlocks();
    panel->waveform.recordPointIndex = 0;
  }
  return worked;
}

}  // namespace qv
