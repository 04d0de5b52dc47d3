// The value tables of the numeric output: at the end of every run branch, the curves that
// ask for numeric output are printed at evenly spaced X values of the run's own domain
// (and the Fourier-domain curves point by point in a second table). Each table is
// written twice, measuring the column widths first.
#include <cmath>

#include "analysis/limits_parse.h"
#include "analysis/numeric_output_curves.h"
#include "core/run_keyboard.h"
#include "core/text_utils.h"
#include "expr/run_data.h"
#include "plot/g2d_doc.h"
#include "plot/run_state.h"
#include "solver/solver_hooks.h"
#include "solver/solver_state.h"

namespace qv {
namespace {

// Where a curve's search of the current table stands.
struct TableCurve {
  PlotPanel* panel = nullptr;
  int first = 0;        // first point of the branch
  int last = -1;        // last point of the branch
  int searchStart = 0;
  int lowerBound = 0;
  int leadingRows = 0;  // rows before the curve's data ("N/A")
  bool fromRunStart = false;  // its leading rows lie before the run's first stored point
};

std::string WithoutBlanks(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != ' ') out += c;
  return out;
}

std::string CellText(const PlotPanel& panel, int axis, double value) {
  if (axis == kAxisY && panel.digital) return panel.FormatAxisValue(kAxisY, value);
  const NumberFormat& format = axis == kAxisX ? panel.formats.valueX : panel.formats.valueY;
  const bool unscaled = EqualNoCase(panel.ScaleFactorText(axis), "None");
  char text[80];
  format.FormatValue(text, sizeof text, value, unscaled ? 0 : kFormatValueScaledNoSuffix, 0);
  return text;
}

int ColumnOf(const PlotPanel& panel, int axis) { return axis == kAxisX ? panel.xColumn : panel.yColumn; }

// A curve's value at x before its first stored point: the line through its first two
// points (a digital curve holds its first state).
double ValueBeforeFirstPoint(const PointValueSource& source, const TableCurve& curve, double x) {
  const PlotPanel& panel = *curve.panel;
  const double x0 = source.PointValue(panel.xColumn, curve.first), y0 = source.PointValue(panel.yColumn, curve.first);
  if (panel.digital || curve.last <= curve.first) return y0;
  const double x1 = source.PointValue(panel.xColumn, curve.first + 1);
  const double y1 = source.PointValue(panel.yColumn, curve.first + 1);
  return x1 > x0 ? y0 + (y1 - y0) * (x - x0) / (x1 - x0) : y0;
}

}  // namespace

void CG2DDoc::GetValueTableRange(double& low, double& high) const {
  const ExprRunVariables& v = RunData().vars;
  switch (analysisKind) {
    case kLimitsTransient:
      low = v.tmin;
      high = v.tmax;
      break;
    case kLimitsAc:
      low = acSweep.FMIN;
      high = acSweep.FMAX;
      break;
    case kLimitsDc:
      low = dcSweep.variables[0].low;
      high = dcSweep.variables[0].high;
      break;
    default:
      break;
  }
}

void CG2DDoc::WriteValueTables(int pointCount) {
  if (LimitsGlobals().g_dynamicMode != kDynamicNone || analysisKind < 0 || analysisKind >= kLimitsKindCount) return;
  const NumericOutputSettings& settings = numericOutput[static_cast<std::size_t>(analysisKind)];
  if (!settings.write || !settings.writeValues || !NumericOutputOpen() || !NumericOutput().g_numericOutputValuesPending)
    return;
  const int branch = BranchCount() - 1;
  if (panels.empty() || BranchPointCount(0, branch) == 0) return;
  int fourier = 0, runDomain = 0;
  for (auto& panel : panels) {
    if (!panel->FeedsNumericOutput()) continue;
    if (panel->IsFourierDomain(analysisKind)) ++fourier;
    else ++runDomain;
  }
  if (runDomain) WriteValueTable(false, pointCount, true);
  if (fourier) WriteValueTable(true, pointCount, true);
  if (runDomain) WriteValueTable(false, pointCount, false);
  if (fourier) WriteValueTable(true, pointCount, false);
}

void CG2DDoc::WriteValueHeadings(bool fourier, bool measure) {
  KeyedFile& file = NumericOutputFile();
  const int branch = BranchCount() - 1;
  const char delimiter = numericOutput[static_cast<std::size_t>(analysisKind)].delimiter;
  for (int line = 0; line < 2; ++line) {
    if (!measure) file.Printf(" ");
    bool firstCell = true;
    for (auto& p : panels) {
      PlotPanel& panel = *p;
      if (BranchPointCount(static_cast<int>(&p - panels.data()), branch) == 0) continue;
      if (panel.IsFourierDomain(analysisKind) != fourier) continue;
      for (int axis = kAxisX; axis <= kAxisY; ++axis) {
        if (!panel.uniqueColumn[axis]) continue;
        std::string text;
        if (line == 0) {
          text = WithoutBlanks(axis == kAxisX ? panel.xText : panel.yText);
        } else {
          const std::string unit = panel.GetUnitText(axis);
          if (!unit.empty()) text = "(" + unit + ")";
        }
        int& width = panel.columnWidth[axis];
        if (measure) {
          width = std::max(width, static_cast<int>(text.size()));
        } else {
          file.Printf("%c%*s", firstCell ? ' ' : delimiter, width, text.c_str());
        }
        firstCell = false;
      }
    }
    if (!measure && file.Printf("\n")) NumericOutput().g_numericOutputValuesPending = false;
  }
}

void CG2DDoc::WriteValueTable(bool fourier, int pointCount, bool measure) {
  KeyedFile& file = NumericOutputFile();
  NumericOutputState& state = NumericOutput();
  const int branch = BranchCount() - 1;
  const char delimiter = numericOutput[static_cast<std::size_t>(analysisKind)].delimiter;
  double low = 0.0, high = 0.0;
  GetValueTableRange(low, high);
  if (state.g_numericOutputValuesPending) WriteValueHeadings(fourier, measure);
  if (file.error) return;

  std::vector<TableCurve> curves;
  for (auto& p : panels) {
    PlotPanel& panel = *p;
    TableCurve curve;
    curve.panel = &panel;
    curve.first = std::max(BranchStart(panel, branch), 0);
    curve.last = BranchEnd(panel, branch);
    curve.searchStart = curve.lowerBound = curve.first;
    curves.push_back(curve);
  }
  const TableCurve& firstCurve = curves.front();
  const bool acLog = analysisKind == kLimitsAc && acSweep.stepMethod == kAcLog;
  const bool listRows = analysisKind == kLimitsAc && acSweep.stepMethod == kAcList;
  double step = 0.0, factor = 1.0;
  if (acLog) {
    const double x0 = PointValue(firstCurve.panel->xColumn, firstCurve.first);
    const double x1 = PointValue(firstCurve.panel->xColumn, firstCurve.first + 1);
    if (!(x0 > 0.0)) return;
    factor = x1 / x0;
  } else if (pointCount >= 2) {
    step = (high - low) / (pointCount - 1);
  }
  int rows = pointCount;
  // A branch of one point (a sweep from a value to itself) prints that point as its one
  // row; otherwise the rows are spaced over the range and need two points to interpolate.
  const bool onePoint = !listRows && !fourier && firstCurve.last == firstCurve.first;
  if (listRows) {
    rows = static_cast<int>(acSweep.frequencyList.size());
  } else if (onePoint) {
    rows = 1;
  } else if (firstCurve.last - firstCurve.first < 1) {
    return;
  }
  auto rowX = [&](int r) { return acLog ? low * std::pow(factor, r) : low + r * step; };
  // Where the run's stored points begin: the earliest first X of a transient's curves.
  double runFirstX = 0.0;
  bool anyFirstX = false;
  for (const TableCurve& curve : curves)
    if (!fourier && curve.last >= curve.first) {
      const double x = PointValue(curve.panel->xColumn, curve.first);
      runFirstX = anyFirstX ? std::min(runFirstX, x) : x;
      anyFirstX = true;
    }
  for (TableCurve& curve : curves) {
    const int points = curve.last - curve.first + 1;
    if (listRows) {
      curve.leadingRows = std::max(0, rows - points);
    } else if (!fourier && points > 0) {
      // Rows before the curve's first stored X (in the direction of the rows).
      const double firstX = PointValue(curve.panel->xColumn, curve.first);
      const double direction = acLog ? (factor >= 1.0 ? 1.0 : -1.0) : (step >= 0.0 ? 1.0 : -1.0);
      while (curve.leadingRows < rows && (rowX(curve.leadingRows) - firstX) * direction < 0.0) ++curve.leadingRows;
      // A transient from initial conditions stores its first point at its first step, not
      // at its start, which it does not solve; a curve that starts with the run takes the
      // line through its first two points there. A curve that starts later (its
      // expression needs earlier points) keeps "N/A".
      curve.fromRunStart = analysisKind == kLimitsTransient && firstX == runFirstX;
    }
  }

  // A digital state is printed as it stands at the end of its row's instant, after the
  // changes at that instant (Verilog's $strobe): the row's X and a change's time are
  // reckoned apart in floating point (the row as a multiple of the print step, the change
  // as a multiple of the digital tick), so a change at the row's own tick is looked up
  // half a tick on, where it counts whichever side of the row's X its time fell.
  const double digitalLookAhead =
      analysisKind == kLimitsTransient && Solver().g_digitalTick > 0.0 ? 0.5 * Solver().g_digitalTick : 0.0;
  for (int r = 0; r < rows; ++r) {
    if (!measure) file.Printf(" ");
    bool firstCell = true;
    for (TableCurve& curve : curves) {
      PlotPanel& panel = *curve.panel;
      if (curve.last < curve.first || panel.IsFourierDomain(analysisKind) != fourier) continue;
      for (int axis = kAxisX; axis <= kAxisY; ++axis) {
        if (!panel.uniqueColumn[axis]) continue;
        std::string text;
        if (r < curve.leadingRows && curve.fromRunStart) {
          text = CellText(panel, axis, axis == kAxisX ? rowX(r) : ValueBeforeFirstPoint(*this, curve, rowX(r)));
        } else if (r < curve.leadingRows) {
          text = "N/A";
        } else if (fourier || listRows || onePoint) {
          text = CellText(panel, axis, PointValue(ColumnOf(panel, axis), curve.first + r - curve.leadingRows));
        } else {
          const double x = rowX(r);
          double value = x;
          if (!(panel.digital && axis == kAxisX)) {
            const int flags = acLog ? kInterpolateLogX : 0;
            const double lookup = panel.digital && step >= 0.0 ? x + digitalLookAhead : x;
            const int end = CurveCrossingIndex(*this, &value, lookup, panel.digital != 0, panel.xColumn,
                                               ColumnOf(panel, axis), curve.last, curve.searchStart, flags);
            curve.searchStart = std::max(end - 1, curve.lowerBound);
          }
          text = CellText(panel, axis, value);
        }
        int& width = panel.columnWidth[axis];
        if (measure) width = std::max(width, static_cast<int>(text.size()) + 1);
        else file.Printf("%c%*s", firstCell ? ' ' : delimiter, width, text.c_str());
        firstCell = false;
      }
    }
    if (!measure && file.Printf("\n")) state.g_numericOutputValuesPending = false;
    if (PollRunKeyboard(nullptr, 1) == kKeyEscape || RunStopRequested()) {
      RequestRunStop();
      PlotRun().g_runStopFlag = 1;
      break;
    }
  }
}

}  // namespace qv
