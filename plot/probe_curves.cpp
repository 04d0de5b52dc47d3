/*
 * Keeps the probe session, writes the X and Y expressions of probed curves, and solves or replots
 * the circuit for them. A click becomes a ProbeCurve, gets its expressions from the kind's
 * settings and passes through AddProbeCurve to RunProbeAnalysis, which solves first if
 * document.probeState asks for it and then draws through Replot. Functions that find the data
 * outdated set kProbeNewRun beforehand, and a run or replot ends in kProbeIdle. The session's
 * dataStamp and fileHoldsNoise record what was last solved and decide whether it can be drawn
 * again.
 */
#include "plot/probe_curves.h"

#include <cctype>
#include <utility>

#include "analysis/limits_fields.h"
#include "circuit/cct_doc.h"
#include "plot/g2d_doc.h"
#include "plot/saved_data_settings.h"

namespace qv {
namespace {

// One session serves the whole program: settings are kept per kind, while the curve list, the
// pending node and the data stamp are shared by all kinds.
ProbeSession g_probe;

int KindIndex(int kind) { return kind >= 0 && kind < 3 ? kind : 0; }

// The Y item letters of each kind, in item order.
constexpr const char* kYLetters[3] = {"VIEPRQCXLBHT", "VIP12F", "VIP"};
// In the order of the function ids, for both axes: offset 1 is DB, offset 2 is PH.
constexpr const char* kFunctionNames[] = {"MAG", "DB", "PH", "GD", "RE", "IM"};

std::string NodeText(int node, const std::string& name) {
  return name.empty() ? std::to_string(node) : name;
}

// The rows a re-plot runs with: one per curve, in the curve's plot group.
std::vector<LimitsRow> CurveRows(int kind) {
  const ProbeSettings& settings = Probe().settings[static_cast<std::size_t>(KindIndex(kind))];
  bool analog = false, digital = false;
  for (const ProbeCurve& curve : Probe().curves) (curve.digital ? digital : analog) = true;
  // Separation takes effect only when curves of both sorts are present; otherwise the curves keep
  // their own groups.
  const bool separate = settings.separate && analog && digital;
  // Row i must stay curve i, because EditProbeCurves uses a panel's limitsRow as an index into the
  // curves.
  std::vector<LimitsRow> rows(Probe().curves.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    LimitsRow& row = rows[i];
    const ProbeCurve& curve = Probe().curves[i];
    row.Init();
    row.xExpression = curve.xExpression;
    row.yExpression = curve.yExpression;
    row.xRange = "Auto";
    row.yRange = "Auto";
    // A group outside 1..9 becomes 1, which also keeps the value a single digit for the character
    // stored below: 3 becomes '3'.
    int group = curve.plotGroup >= 1 && curve.plotGroup <= 9 ? curve.plotGroup : 1;
    if (separate) group = curve.digital ? 2 : 1;
    row.plotGroup = static_cast<char>('0' + group);
    row.aliasId = static_cast<std::int32_t>(i + 1);
    row.options = 0;
    if (settings.yScale != 1) row.options |= kRowLinearY;
    if (settings.xScale != 1) row.options |= kRowLinearX;
    row.SetDefaultStyle(static_cast<int>(i));
  }
  return rows;
}

// Whether the curves plot the AC noise spectra. An AC run solves either the noise or the
// node values, and its data file holds what it solved.
bool CurvesPlotNoise(int kind) {
  if (kind != kLimitsAc) return false;
  for (const ProbeCurve& curve : Probe().curves)
    for (const std::string* text : {&curve.xExpression, &curve.yExpression}) {
      // Lowered first and searched as a substring, so a typed INOISE and a wrapped DB(onoise) both
      // count.
      std::string lower = *text;
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (lower.find("inoise") != std::string::npos || lower.find("onoise") != std::string::npos) return true;
    }
  return false;
}

// The data file holds other values than the curves need (noise or node values): the
// circuit is solved anew.
void RequestRunForNoise(CG2DDoc& document, int kind) {
  if (kind != kLimitsAc || Probe().curves.empty()) return;
  // Works both ways: node curves on a noise file ask for a run just as noise curves on a node file
  // do. It only sets the state, and the caller has to start the run.
  if (CurvesPlotNoise(kind) != Probe().fileHoldsNoise) document.probeState = kProbeNewRun;
}

// The curves' rows stand in for the kind's limits rows while the re-plot runs.
MessageId Replot(CG2DDoc& document, int kind) {
  if (Probe().curves.empty()) {
    document.FreePlotData();
    document.NotifyWindow(CG2DDoc::WindowEvent::RunEnded);
    document.probeState = kProbeIdle;
    return kMsgOk;
  }
  // The kind indexes directly here, without the fallback of KindIndex, so it must be a valid one.
  AnalysisKindLimits& limits = document.limits.kinds[static_cast<std::size_t>(kind)];
  // Moved out rather than copied, so the document has no limits rows of its own until they are
  // moved back, which happens whether or not the run succeeds.
  std::vector<LimitsRow> kept = std::move(limits.rows);
  limits.rows = CurveRows(kind);
  document.probeState = kProbeReplot;
  const MessageId result = document.ExecuteRun(kind);
  limits.rows = std::move(kept);
  document.probeState = kProbeIdle;
  return result;
}

// Compares the expression texts alone. The same variable in another plot group is therefore the
// same curve.
bool SameCurve(const ProbeCurve& a, const ProbeCurve& b) {
  return a.xExpression == b.xExpression && a.yExpression == b.yExpression;
}

}  // namespace

ProbeSession& Probe() { return g_probe; }

// Tries the Y range, then the X range, with one letter table for both. In AC, 16050 - 16032 = 18
// lies past the six letters, then 16050 - 16045 = 5 gives F. An item in neither range counts as V.
char ProbeItemLetter(int kind, int item) {
  const int k = KindIndex(kind);
  const ProbeSettings defaults = DefaultProbeSettings(k);
  const std::string letters = kYLetters[k];
  for (int first : {defaults.yItemFirst, defaults.xItemFirst}) {
    const int index = item - first;
    if (index >= 0 && index < static_cast<int>(letters.size())) return letters[static_cast<std::size_t>(index)];
  }
  return 'V';
}

char ProbeLetter(int kind) {
  return ProbeItemLetter(kind, Probe().settings[static_cast<std::size_t>(KindIndex(kind))].yItem);
}

std::string ProbeFunctionName(int function) {
  // The X and Y functions share the names. An id in neither range gives an empty name, which
  // leaves the expression unwrapped.
  for (int first : {kProbeFunctionFirst, kProbeXFunctionFirst})
    if (function >= first && function < first + 6) return kFunctionNames[function - first];
  return "";
}

// Noise and the sweep variable are settled first because they need no node or part. Then comes a
// node or node pair, then a part without pins, then a part with pins.
std::string ProbeAxisExpression(int kind, char letter, int function, const ProbeCurve& curve) {
  const std::string l(1, letter);
  std::string text;
  if (letter == '1') {
    text = "inoise";
  } else if (letter == '2') {
    text = "onoise";
  } else if (letter == 'F' || letter == 'T') {
    return l;  // the sweep variable itself
  } else if (curve.partName.empty()) {
    // Without a node or a part there is nothing to plot, and the empty text says so.
    if (curve.node < 0) return "";
    text = l + "(" + NodeText(curve.node, curve.nodeName);
    if (curve.secondNode >= 0) text += "," + NodeText(curve.secondNode, curve.secondNodeName);
    text += ")";
  } else if (curve.pinLetters[0] == ' ') {
    text = l + "(" + curve.partName + ")";
  } else {
    const char first = curve.pinLetters[0], second = curve.pinLetters[1];
    const bool sign = second == '-' || second == '+';
    if (letter == 'C' || letter == 'Q' || letter == 'V')
      text = l + first + (sign ? std::string() : std::string(1, second)) + "(" + curve.partName + ")";
    else if (letter == 'I')
      text = std::string(second == '-' ? "-I" : "I") + first + "(" + curve.partName + ")";
    else
      text = l + "(" + curve.partName + ")";
  }
  // Only AC wraps the text, so DB turns V(OUT) into DB(V(OUT)). F has already returned above and
  // stays bare.
  const std::string name = kind == kLimitsAc ? ProbeFunctionName(function) : std::string();
  return name.empty() ? text : name + "(" + text + ")";
}

std::string ProbeYExpression(int kind, const ProbeCurve& curve) {
  const ProbeSettings& settings = Probe().settings[static_cast<std::size_t>(KindIndex(kind))];
  return ProbeAxisExpression(kind, ProbeItemLetter(kind, settings.yItem), settings.yFunction, curve);
}

std::string ProbeXExpression(const CG2DDoc& document, int kind, const ProbeCurve& curve) {
  const ProbeSettings& settings = Probe().settings[static_cast<std::size_t>(KindIndex(kind))];
  const char letter = ProbeItemLetter(kind, settings.xItem);
  if (kind == kLimitsDc) {
    // A DC sweep of a source plots against the source's voltage or current.
    const AnalysisKindLimits& limits = document.limits.kinds[kLimitsDc];
    const std::string& name = limits.fields[kDcName1];
    const char c = name.empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    // The letter comes from the X item, not from the source's name: for source V1 the X axis is
    // V(V1) or I(V1). Other names, and an empty one, use DCINPUT1.
    if (c == 'V' || c == 'I') return std::string(1, letter) + "(" + name + ")";
    return "DCINPUT1";
  }
  if (kind == kLimitsAc && letter == 'F') return "F";
  return ProbeAxisExpression(kind, letter, settings.xFunction, curve);
}

int ProbeRequestedSaveKind(int kind) {
  return Probe().settings[static_cast<std::size_t>(KindIndex(kind))].saveMode == kProbeSaveAll ? 2 : 1;
}

ProbeCurve NewProbeCurve(int kind) {
  const ProbeSettings& settings = Probe().settings[static_cast<std::size_t>(KindIndex(kind))];
  ProbeCurve curve;
  curve.plotGroup = settings.plotGroup;
  // The X choice is stored with the curve so that FollowGroupXItem can bring it back when its plot
  // group is selected again.
  curve.xItem = settings.xItem;
  curve.xFunction = settings.xFunction;
  return curve;
}

// Gives the starting values and is also the table of menu id ranges that the lookups consult.
// Kinds other than AC and DC get the struct's own defaults. AC starts with the last X item, F, on
// a log scale and with a linear Y scale.
ProbeSettings DefaultProbeSettings(int kind) {
  ProbeSettings s;
  if (kind == kLimitsAc) {
    s.menuLevels = 2;
    s.xItem = 16050, s.xFunction = 16051, s.xScale = 1;
    s.xItemFirst = 16045, s.xFunctionFirst = 16051, s.xItemLast = 16050, s.xFunctionLast = 16056;
    s.yItem = kProbeAcVoltage, s.yFunction = kProbeFunctionDb, s.yScale = 2;
    s.yItemFirst = 16032, s.yFunctionFirst = 16038, s.yItemLast = 16037, s.yFunctionLast = 16043;
  } else if (kind == kLimitsDc) {
    s.xItem = 16060, s.xItemFirst = 16060, s.xItemLast = 16062;
    s.yItem = kProbeDcVoltage, s.yItemFirst = 16057, s.yItemLast = 16059;
  }
  return s;
}

MessageId RunProbeAnalysis(CG2DDoc& document, int kind) {
  // A new run is carried out as run-and-write. In other states, such as idle, the solving is
  // skipped and the existing data is only drawn.
  if (document.probeState == kProbeNewRun) document.probeState = kProbeRunAndWrite;
  if (document.probeState == kProbeRunAndWrite) {
    // Noise is solved only when a plotted row asks for it: the noise curves' rows run.
    const bool noise = CurvesPlotNoise(kind);
    AnalysisKindLimits& limits = document.limits.kinds[static_cast<std::size_t>(kind)];
    std::vector<LimitsRow> kept;
    // Without noise curves the kind's own limits rows go into the run. Replot puts the curves'
    // rows in place for the drawing in either case.
    if (noise) {
      kept = std::move(limits.rows);
      limits.rows = CurveRows(kind);
    }
    const MessageId result = document.ExecuteRun(kind);
    if (noise) limits.rows = std::move(kept);
    // Set only after a successful noise run, so RequestRunForNoise asks again when such a run
    // failed.
    Probe().fileHoldsNoise = noise && result == kMsgOk;
    Probe().dataStamp = CircuitTextStamp(document);
    Probe().fileSaveKind[static_cast<std::size_t>(KindIndex(kind))] = ProbeRequestedSaveKind(kind);
    document.probeState = kProbeIdle;
    if (result != kMsgOk) return result;
  }
  return Replot(document, kind);
}

MessageId StartProbe(CG2DDoc& document, int kind) {
  ClearProbeCurves(document);
  document.probeMode = 1;
  document.probeState = kProbeRunAndWrite;
  // The curve list was just emptied, so a successful run ends with no plot data and an idle state,
  // waiting for the first click.
  return RunProbeAnalysis(document, kind);
}

MessageId ReplotProbeCurves(CG2DDoc& document, int kind) {
  RequestRunForNoise(document, kind);
  // RequestRunForNoise may have set the state just before, and the stamp catches edits of the
  // circuit. If neither applies, the data at hand is drawn without solving.
  if (document.probeState == kProbeNewRun || Probe().dataStamp != CircuitTextStamp(document)) {
    document.probeState = kProbeNewRun;
    return RunProbeAnalysis(document, kind);
  }
  return Replot(document, kind);
}

MessageId AddProbeCurve(CG2DDoc& document, int kind, const ProbeCurve& curve) {
  ProbeSession& probe = Probe();
  // The data file is of the circuit as it was: after an edit the circuit is solved anew.
  if (probe.dataStamp != CircuitTextStamp(document)) document.probeState = kProbeNewRun;
  std::vector<ProbeCurve> before = probe.curves;
  // Clicking a plotted variable again removes its curve.
  bool removed = false;
  for (auto it = probe.curves.begin(); it != probe.curves.end(); ++it)
    if (SameCurve(*it, curve)) {
      probe.curves.erase(it);
      removed = true;
      break;
    }
  if (!removed) probe.curves.push_back(curve);
  RequestRunForNoise(document, kind);
  MessageId result = RunProbeAnalysis(document, kind);
  // Only a failed addition is undone; a removal stands even when the run after it fails.
  if (result != kMsgOk && !removed) {
    // A curve the run could not plot goes again; the others are plotted as they were.
    probe.curves = std::move(before);
    // Its result is dropped, so the caller receives the error of the curve that failed.
    Replot(document, kind);
  }
  return result;
}

// Appends the curves as one batch, without the toggling of AddProbeCurve: a curve that is already
// plotted is added a second time.
MessageId AddProbeCurves(CG2DDoc& document, int kind, const std::vector<ProbeCurve>& curves) {
  ProbeSession& probe = Probe();
  if (curves.empty()) return kMsgOk;
  if (probe.dataStamp != CircuitTextStamp(document)) document.probeState = kProbeNewRun;
  const std::size_t before = probe.curves.size();
  probe.curves.insert(probe.curves.end(), curves.begin(), curves.end());
  RequestRunForNoise(document, kind);
  const MessageId result = RunProbeAnalysis(document, kind);
  if (result != kMsgOk) {
    // The new curves are at the end, so cutting back to the old size takes away the whole batch
    // and leaves the earlier ones.
    probe.curves.resize(before);
    Replot(document, kind);
  }
  return result;
}

bool IsNoiseProbe(int kind) {
  if (kind != kLimitsAc) return false;
  const ProbeSettings& settings = Probe().settings[1];
  return settings.xItem == kProbeXInputNoise || settings.xItem == kProbeXOutputNoise ||
         settings.yItem == kProbeAcInputNoise || settings.yItem == kProbeAcOutputNoise;
}

MessageId ProbeClick(CG2DDoc& document, int kind, const ProbeTarget& target, bool shift, bool ctrl) {
  ProbeSession& probe = Probe();
  // The circuit's noise spectra belong to no node or part: any click plots them.
  const bool noise = IsNoiseProbe(kind);
  if (target.Empty() && !noise) return kMsgOk;
  // A node picked with Shift waits for the second node of a two-node voltage.
  if (!noise && shift && probe.pendingNode < 0 && target.partName.empty() && !target.digital) {
    // The click ends here without touching the plotted curves. Shift-clicking node 3 and then
    // clicking node 5 gives V(3,5), with the first node picked in front.
    probe.pendingNode = target.node;
    probe.pendingNodeName = target.nodeName;
    return kMsgOk;
  }
  const ProbeSettings& settings = probe.settings[static_cast<std::size_t>(KindIndex(kind))];
  // With One Curve a plain click starts over, so clicking the plotted variable again draws it anew
  // instead of removing it; Ctrl keeps the curves and with them the toggling.
  if (settings.traceMode == kProbeOneCurve && !ctrl) probe.curves.clear();
  ProbeCurve curve = NewProbeCurve(kind);
  curve.digital = target.digital;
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
    curve.pinLetters[0] = target.pinLetters[0];
    curve.pinLetters[1] = target.pinLetters[1];
  }
  // Cleared after a part was clicked as well, so a waiting node does not reach into a later click.
  probe.pendingNode = -1;
  probe.pendingNodeName.clear();
  // Built last, since both expressions read the node, part and pins set above. A digital node gets
  // D(...) whatever Y item is chosen.
  curve.xExpression = ProbeXExpression(document, kind, curve);
  curve.yExpression = curve.digital && target.partName.empty() ? "D(" + NodeText(curve.node, curve.nodeName) + ")"
                                                               : ProbeYExpression(kind, curve);
  return AddProbeCurve(document, kind, curve);
}

void ClearProbeCurves(CG2DDoc& document) {
  Probe().curves.clear();
  Probe().pendingNode = -1;
  Probe().pendingNodeName.clear();
  // In the other states the plot data is left alone.
  if (document.probeState == kProbeIdle) document.FreePlotData();
}

void EndProbe(CG2DDoc& document) {
  // Must come before the state is set to kProbeOff, because the plot data is freed only while the
  // state is idle.
  ClearProbeCurves(document);
  document.probeState = kProbeOff;
  document.probeMode = 0;
}

}  // namespace qv
