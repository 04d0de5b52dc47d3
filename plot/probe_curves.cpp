#include "plot/probe_curves.h"

#include <utility>

#include "analysis/limits_fields.h"
#include "circuit/cct_doc.h"
#include "plot/g2d_doc.h"
#include "plot/saved_data_settings.h"

namespace qv {
namespace {

ProbeSession g_probe;

int KindIndex(int kind) { return kind >= 0 && kind < 3 ? kind : 0; }

// The first Y item of each kind and its letters in item order.
constexpr int kFirstYItem[3] = {kProbeTransientVoltage, kProbeAcVoltage, kProbeDcVoltage};
constexpr const char* kYLetters[3] = {"VIEPRQCXLBHT", "VIP12F", "VIP"};
constexpr const char* kFunctionNames[] = {"MAG", "DB", "PH", "GD", "RE", "IM"};

std::string NodeText(int node, const std::string& name) {
  return name.empty() ? std::to_string(node) : name;
}

// The rows a re-plot runs with: one per curve, in the curve's plot group.
std::vector<LimitsRow> CurveRows(int kind) {
  std::vector<LimitsRow> rows(Probe().curves.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    LimitsRow& row = rows[i];
    const ProbeCurve& curve = Probe().curves[i];
    row.Init();
    row.xExpression = curve.xExpression;
    row.yExpression = curve.yExpression;
    row.xRange = "Auto";
    row.yRange = "Auto";
    row.plotGroup = static_cast<char>('0' + (curve.plotGroup >= 1 && curve.plotGroup <= 9 ? curve.plotGroup : 1));
    row.aliasId = static_cast<std::int32_t>(i + 1);
    row.options = kRowLinearY;
    if (kind != kLimitsAc) row.options |= kRowLinearX;
    row.SetDefaultStyle(static_cast<int>(i));
  }
  return rows;
}

// The curves' rows stand in for the kind's limits rows while the re-plot runs.
MessageId Replot(CG2DDoc& document, int kind) {
  if (Probe().curves.empty()) {
    document.FreePlotData();
    document.NotifyWindow(CG2DDoc::WindowEvent::RunEnded);
    document.probeState = kProbeIdle;
    return kMsgOk;
  }
  AnalysisKindLimits& limits = document.limits.kinds[static_cast<std::size_t>(kind)];
  std::vector<LimitsRow> kept = std::move(limits.rows);
  limits.rows = CurveRows(kind);
  document.probeState = kProbeReplot;
  const MessageId result = document.ExecuteRun(kind);
  limits.rows = std::move(kept);
  document.probeState = kProbeIdle;
  return result;
}

bool SameCurve(const ProbeCurve& a, const ProbeCurve& b) {
  return a.xExpression == b.xExpression && a.yExpression == b.yExpression;
}

}  // namespace

ProbeSession& Probe() { return g_probe; }

char ProbeLetter(int kind) {
  const int k = KindIndex(kind);
  const int index = Probe().settings[static_cast<std::size_t>(k)].yItem - kFirstYItem[k];
  const std::string letters = kYLetters[k];
  return index >= 0 && index < static_cast<int>(letters.size()) ? letters[static_cast<std::size_t>(index)] : 'V';
}

std::string ProbeYExpression(int kind, const ProbeCurve& curve) {
  const char letter = ProbeLetter(kind);
  std::string text;
  if (letter == '1') {
    text = "inoise";
  } else if (letter == '2') {
    text = "onoise";
  } else if (letter == 'F' || letter == 'T') {
    text = std::string(1, letter);
  } else if (curve.partName.empty()) {
    if (curve.node < 0) return "";
    text = std::string(1, letter) + "(" + NodeText(curve.node, curve.nodeName);
    if (curve.secondNode >= 0) text += "," + NodeText(curve.secondNode, curve.secondNodeName);
    text += ")";
  } else {
    text = std::string(1, letter) + "(" + curve.partName + ")";
  }
  const int function = Probe().settings[static_cast<std::size_t>(KindIndex(kind))].yFunction;
  if (kind == kLimitsAc && function >= kProbeFunctionFirst && function < kProbeFunctionFirst + 6)
    text = std::string(kFunctionNames[function - kProbeFunctionFirst]) + "(" + text + ")";
  return text;
}

std::string ProbeXExpression(const CG2DDoc& document, int kind) {
  if (kind == kLimitsAc) return "F";
  if (kind != kLimitsDc) return "T";
  // A DC sweep of a source plots against the source's voltage or current.
  const AnalysisKindLimits& limits = document.limits.kinds[kLimitsDc];
  const std::string& name = limits.fields[kDcName1];
  if (!name.empty() && (name[0] == 'V' || name[0] == 'v')) return "V(" + name + ")";
  if (!name.empty() && (name[0] == 'I' || name[0] == 'i')) return "I(" + name + ")";
  return "DCINPUT1";
}

MessageId RunProbeAnalysis(CG2DDoc& document, int kind) {
  if (document.probeState == kProbeNewRun) document.probeState = kProbeRunAndWrite;
  if (document.probeState == kProbeRunAndWrite) {
    const MessageId result = document.ExecuteRun(kind);
    Probe().dataStamp = CircuitTextStamp(document);
    document.probeState = kProbeIdle;
    if (result != kMsgOk) return result;
  }
  return Replot(document, kind);
}

MessageId StartProbe(CG2DDoc& document, int kind) {
  ClearProbeCurves(document);
  document.probeMode = 1;
  document.probeState = kProbeRunAndWrite;
  return RunProbeAnalysis(document, kind);
}

MessageId ProbeClick(CG2DDoc& document, int kind, const ProbeTarget& target, bool shift, bool ctrl) {
  ProbeSession& probe = Probe();
  if (target.Empty()) return kMsgOk;
  // A node picked with Shift waits for the second node of a two-node voltage.
  if (shift && probe.pendingNode < 0 && target.partName.empty()) {
    probe.pendingNode = target.node;
    probe.pendingNodeName = target.nodeName;
    return kMsgOk;
  }
  // The data file is of the circuit as it was: after an edit the circuit is solved anew.
  if (probe.dataStamp != CircuitTextStamp(document)) document.probeState = kProbeNewRun;
  const ProbeSettings& settings = probe.settings[static_cast<std::size_t>(KindIndex(kind))];
  std::vector<ProbeCurve> before = probe.curves;
  if (settings.traceMode == kProbeOneCurve && !ctrl) probe.curves.clear();
  ProbeCurve curve;
  curve.plotGroup = settings.plotGroup;
  if (target.partName.empty()) {
    if (probe.pendingNode >= 0) {
      curve.node = probe.pendingNode;
      curve.nodeName = probe.pendingNodeName;
      curve.secondNode = target.node;
      curve.secondNodeName = target.nodeName;
    } else {
      curve.node = target.node;
      curve.nodeName = target.nodeName;
    }
  } else {
    curve.partName = target.partName;
  }
  probe.pendingNode = -1;
  probe.pendingNodeName.clear();
  curve.xExpression = ProbeXExpression(document, kind);
  curve.yExpression = ProbeYExpression(kind, curve);
  // Clicking a plotted variable again removes its curve.
  bool removed = false;
  for (auto it = probe.curves.begin(); it != probe.curves.end(); ++it)
    if (SameCurve(*it, curve)) {
      probe.curves.erase(it);
      removed = true;
      break;
    }
  if (!removed) probe.curves.push_back(curve);
  MessageId result = RunProbeAnalysis(document, kind);
  if (result != kMsgOk && !removed) {
    // A curve the run could not plot goes again; the others are plotted as they were.
    probe.curves = std::move(before);
    Replot(document, kind);
  }
  return result;
}

void ClearProbeCurves(CG2DDoc& document) {
  Probe().curves.clear();
  Probe().pendingNode = -1;
  Probe().pendingNodeName.clear();
  if (document.probeState == kProbeIdle) document.FreePlotData();
}

void EndProbe(CG2DDoc& document) {
  ClearProbeCurves(document);
  document.probeState = kProbeOff;
  document.probeMode = 0;
}

}  // namespace qv
