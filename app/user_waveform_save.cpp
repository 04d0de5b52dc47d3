/*
 * Turns one branch of a plotted panel into a block of rows for a user waveform file. The branch
 * and panel are checked first, the block gets its labels and a format chosen from the analysis
 * kind and X column, and its rows are then gathered either as stored or by linear interpolation.
 * Both ways build rows in the same column order, run variable first, and the finished block goes
 * to the file writer in one call.
 */
#include "app/user_waveform_save.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/report_message.h"
#include "core/text_utils.h"
#include "plot/g2d_doc.h"
#include "sweep/user_waveform_file.h"

namespace qv {
namespace {

constexpr MessageId kMsgNoSuchRun = 24423;  // "There is no run %d of that curve to save."

// The stored columns of one point: the run's variable, then X and Y (real and imaginary
// parts in AC).
std::vector<double> StoredRow(const CG2DDoc& doc, const PlotPanel& panel, int index, bool ac) {
  const double main = doc.PointValue(0, index);
  if (ac)
    return {main, doc.PointValue(panel.acColumns[0], index), doc.PointValue(panel.acColumns[3], index),
            doc.PointValue(panel.acColumns[4], index), doc.PointValue(panel.acColumns[5], index)};
  // X must stay second here: the caller drops that column by its position when X is the run's
  // variable.
  return {main, doc.PointValue(panel.xColumn, index), doc.PointValue(panel.yColumn, index)};
}

}  // namespace

std::string UserWaveformMainX(const CG2DDoc& doc) {
  switch (doc.analysisKind) {
    case kLimitsAc: return "F";
    case kLimitsDc: {
      const DcSweepVariable& v = doc.dcSweep.variables[0];
      if (v.kind == kDcKindTemp) return "TEMP";
      // A swept input named vin becomes V(VIN).
      std::string name = v.name;
      return "V(" + MakeUpper(name) + ")";
    }
    default: return "T";
  }
}

MessageId SaveCurveToUserFile(CG2DDoc& doc, const std::string& path, int branch, int panelIndex,
                              const std::string& label, int pointCount, bool exact) {
  const int points = doc.BranchPointCount(panelIndex, branch);
  if (branch < 0 || branch >= doc.BranchCount() || panelIndex < 0 || panelIndex >= doc.PanelCount() || points == 0) {
    // Branches count from 0 inside and from 1 in the message, so branch 0 is reported as run 1.
    ReportMessage("E", kMsgNoSuchRun, branch + 1);
    return kMsgAlreadyReported;
  }
  const PlotPanel& panel = doc.Panel(panelIndex);
  const bool ac = doc.analysisKind == kLimitsAc;
  const int start = doc.BranchStart(panel, branch);
  UserWaveformBlock block;
  block.label = label;
  block.mainX = UserWaveformMainX(doc);
  block.labelX = panel.xText;
  block.labelY = panel.yText;
  const bool xIsMain = !ac && (panel.xLetter == 'T' || EqualNoCase(panel.xText, "DCINPUT1") ||
                               EqualNoCase(panel.xText, block.mainX));
  block.format = ac ? "Complex" : xIsMain ? "SimpleNoX" : "Simple";
  auto add = [&](std::vector<double> row) {
    if (xIsMain) row.erase(row.begin() + 1);  // the X column is the run's variable itself
    block.rows.push_back(std::move(row));
  };
  if (exact) {
    for (int i = 0; i < points; ++i) add(StoredRow(doc, panel, start + i, ac));
  } else if (points >= 2 && pointCount > 0) {
    const double first = doc.PointValue(0, start), last = doc.PointValue(0, start + points - 1);
    // The ratio and power need both ends above zero. From 1 to 10000 with 5 points the positions
    // are 1, 10, 100, 1000 and 10000.
    const bool geometric = ac && first > 0.0 && last > 0.0 && !(panel.linear[kAxisX]);
    int at = 0;  // the stored interval the last position fell in
    for (int k = 0; k < pointCount; ++k) {
      // A single point would divide by zero, so it takes the start of the range.
      const double f = pointCount == 1 ? 0.0 : static_cast<double>(k) / (pointCount - 1);
      const double position = geometric ? first * std::pow(last / first, f) : first + (last - first) * f;
      while (at < points - 2 && doc.PointValue(0, start + at + 1) < position) ++at;
      const std::vector<double> a = StoredRow(doc, panel, start + at, ac), b = StoredRow(doc, panel, start + at + 1, ac);
      const double span = b[0] - a[0];
      // Position 2.5 between stored points 2 and 4 gives t = 0.25. Two points at the same place
      // give 0, and the clamp keeps values from running past the stored ones.
      const double t = span == 0.0 ? 0.0 : std::clamp((position - a[0]) / span, 0.0, 1.0);
      std::vector<double> row(a.size());
      for (std::size_t c = 0; c < a.size(); ++c) row[c] = a[c] + t * (b[c] - a[c]);
      row[0] = position;
      add(std::move(row));
    }
  }
  // A branch with one stored point has no interval to interpolate in, so asking for two or more
  // points succeeds without a write.
  if (!exact && block.rows.size() < 2 && pointCount >= 2) return kMsgOk;  // nothing to write
  return SaveUserWaveform(path, block) == kMsgOk ? kMsgOk : kMsgAlreadyReported;
}

}  // namespace qv
