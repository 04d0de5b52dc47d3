/*
 * Builds the probe menus, tells which commands are enabled and checked, and carries them out on
 * the per-kind settings and the curve list of the shared Probe() session. The id ranges from
 * DefaultProbeSettings sort a menu id into items and functions, and its offset in the range picks
 * the name. Choosing an item, function, scale or plot group only stores values, which later clicks
 * and replots read. Commands that need the curves drawn again go on to RunProbeAnalysis or
 * ReplotProbeCurves. Curves are addressed by their index in Probe().curves, which the plotted
 * panels carry as limitsRow.
 */
#include "plot/probe_commands.h"

#include <algorithm>

#include "analysis/limits_fields.h"
#include "core/floating_point_scope.h"
#include "core/text_utils.h"
#include "expr/compiler.h"
#include "expr/normalize_text.h"
#include "plot/plot_compile_context.h"
#include "plot/g2d_doc.h"
#include "plot/probe_curves.h"

namespace qv {
namespace {

constexpr const char* kTransientItems[] = {"Voltage",  "Current", "Energy",     "Power",  "Resistance", "Charge",
                                           "Capacitance", "Flux", "Inductance", "B Field", "H Field",   "Time"};
// Both axis menus of a kind list their items in the same order, so one table serves Y and X: in
// AC, 16034 - 16032 and 16047 - 16045 are both 2, Power.
constexpr const char* kAcItems[] = {"Voltage", "Current", "Power", "Inoise", "Onoise", "Frequency"};
constexpr const char* kDcItems[] = {"Voltage", "Current", "Power"};
// Indexed by the offset from the first function id, so the order must stay that of the function
// ids.
constexpr const char* kFunctions[] = {"Magnitude", "Magnitude(dB)", "Phase", "Group Delay", "Real Part", "Imaginary Part"};

// A kind outside 0..2 uses slot 0 instead of indexing past the three kinds.
int KindIndex(int kind) { return kind >= 0 && kind < 3 ? kind : 0; }
ProbeSettings& SettingsOf(int kind) { return Probe().settings[static_cast<std::size_t>(KindIndex(kind))]; }

const char* ItemName(int kind, int index) {
  // The bounds below are the table sizes and must change with them. A null result lets
  // ProbeItemText go on to the function ranges.
  if (index < 0) return nullptr;
  if (kind == kLimitsAc) return index < 6 ? kAcItems[index] : nullptr;
  if (kind == kLimitsDc) return index < 3 ? kDcItems[index] : nullptr;
  return index < 12 ? kTransientItems[index] : nullptr;
}

// A first id of 0 marks a range the kind does not have, so nothing matches it, not even the
// separator id 0.
bool InRange(int id, int first, int last) { return first != 0 && id >= first && id <= last; }

// Ids of the kind's axis menus: items, then (AC) functions.
bool IsYItem(int kind, int id) { return InRange(id, DefaultProbeSettings(kind).yItemFirst, DefaultProbeSettings(kind).yItemLast); }
bool IsXItem(int kind, int id) { return InRange(id, DefaultProbeSettings(kind).xItemFirst, DefaultProbeSettings(kind).xItemLast); }
bool IsYFunction(int kind, int id) {
  return InRange(id, DefaultProbeSettings(kind).yFunctionFirst, DefaultProbeSettings(kind).yFunctionLast);
}
bool IsXFunction(int kind, int id) {
  return InRange(id, DefaultProbeSettings(kind).xFunctionFirst, DefaultProbeSettings(kind).xFunctionLast);
}

// Items that need more than the states, voltages and currents of a V and I only file.
bool NeedsWholeFile(int kind, int id) {
  if (kind == kLimitsTransient) return (id >= 16010 && id <= 16018) || (id >= 16022 && id <= 16030);
  // In AC and DC these ids are the Power items of the two axis menus: 16059 is 16057 + 2 and 16062
  // is 16060 + 2, the third name of kDcItems.
  if (kind == kLimitsAc) return id == 16034 || id == 16047;
  return id == 16059 || id == 16062;
}

bool IsNoiseCurve(const ProbeCurve& curve) {
  return curve.yExpression.find("noise") != std::string::npos || curve.yExpression.find("NOISE") != std::string::npos;
}

const ProbeCurve* FirstCurveOfGroup(int group) {
  for (const ProbeCurve& curve : Probe().curves)
    if (curve.plotGroup == group) return &curve;
  return nullptr;
}

// In Many Curves mode the curves of a plot group share their X axis: the X item follows
// the group's first curve.
void FollowGroupXItem(int kind) {
  ProbeSettings& settings = SettingsOf(kind);
  if (settings.traceMode != kProbeManyCurves) return;
  // While the group has no curve the settings stay as chosen, so the next curve decides the
  // group's X axis.
  if (const ProbeCurve* curve = FirstCurveOfGroup(settings.plotGroup); curve && curve->xItem != 0) {
    settings.xItem = curve->xItem;
    settings.xFunction = curve->xFunction;
  }
}

// Drops the curves and a node still waiting for its second one, then solves the circuit. After a
// successful run Replot finds no curves, frees the plot data and sets the state back to idle,
// ready for new clicks.
MessageId NewRun(CG2DDoc& document, int kind) {
  Probe().curves.clear();
  Probe().pendingNode = -1;
  Probe().pendingNodeName.clear();
  document.probeState = kProbeNewRun;
  return RunProbeAnalysis(document, kind);
}

}  // namespace

std::vector<ProbeMenuEntry> ProbeMenu() {
  std::vector<ProbeMenuEntry> menu = {{kProbeAddCurveCommand, "&Add Curve..."},
                                      {kProbeNewRunCommand, "&New Run\tF2"},
                                      {kProbeDeleteCurvesCommand, "Delete Curves..."},
                                      {kProbeDeleteAllCommand, "Delete All Curves\tCtrl+F9"},
                                      {0, ""},
                                      {kProbeSeparateCommand, "Separate Analog and Digital"},
                                      {0, ""},
                                      {kProbeSaveAll, "Save All"},
                                      {kProbeSaveVandI, "Save V and I Only"},
                                      {0, ""},
                                      {kProbeOneCurve, "One Curve"},
                                      {kProbeManyCurves, "Many Curves"},
                                      {0, ""},
                                      {-1, "Plot Group"}};
  for (int group = 1; group <= 9; ++group) menu.push_back({kProbePlotGroupFirst + group - 1, std::to_string(group)});
  menu.push_back({-2, ""});
  return menu;
}

// Tries the Y items, the X items and then the functions of both axes. In AC, 16050 - 16045 = 5
// gives "Frequency" and 16039 - 16038 = 1 gives "Magnitude(dB)".
std::string ProbeItemText(int kind, int id) {
  const ProbeSettings d = DefaultProbeSettings(kind);
  const char* name = nullptr;
  if (IsYItem(kind, id)) name = ItemName(kind, id - d.yItemFirst);
  else if (IsXItem(kind, id)) name = ItemName(kind, id - d.xItemFirst);
  if (name) return name;
  if (IsYFunction(kind, id)) return kFunctions[id - d.yFunctionFirst];
  if (IsXFunction(kind, id)) return kFunctions[id - d.xFunctionFirst];
  return "";
}

std::vector<ProbeMenuEntry> ProbeAxisMenu(int kind, bool vertical) {
  const ProbeSettings d = DefaultProbeSettings(kind);
  std::vector<ProbeMenuEntry> menu;
  const int first = vertical ? d.yItemFirst : d.xItemFirst, last = vertical ? d.yItemLast : d.xItemLast;
  for (int id = first; id <= last; ++id) menu.push_back({id, ProbeItemText(kind, id)});
  const int functionFirst = vertical ? d.yFunctionFirst : d.xFunctionFirst;
  const int functionLast = vertical ? d.yFunctionLast : d.xFunctionLast;
  // A first id of 0 means the kind has no functions, so neither the entries nor their separator
  // are added.
  if (functionFirst != 0) {
    menu.push_back({0, ""});
    for (int id = functionFirst; id <= functionLast; ++id) menu.push_back({id, ProbeItemText(kind, id)});
  }
  menu.push_back({0, ""});
  menu.push_back({vertical ? kProbeYLinear : kProbeXLinear, "Linear"});
  menu.push_back({vertical ? kProbeYLog : kProbeXLog, "Log"});
  return menu;
}

std::string ProbeModePaneText(int kind) {
  const ProbeSettings& settings = SettingsOf(kind);
  return ProbeItemText(kind, settings.yItem) + " vs. " + ProbeItemText(kind, settings.xItem);
}


// Works from the specific to the general: fixed commands in the switch, then plot groups, X
// entries, Y entries and the rest. Each group returns its own state, so a later test sees only ids
// that no earlier one took.
ProbeCommandState ProbeCommandStateOf(const CG2DDoc* document, int kind, int id, bool runActive, bool mixedCircuit) {
  ProbeCommandState state;
  const bool probe = document && document->probeMode;
  // The default state is disabled and unchecked. It is the answer without a document, outside
  // probe mode and while a run is active.
  if (!probe || runActive) return state;
  const ProbeSettings& s = SettingsOf(kind);
  const std::vector<ProbeCurve>& curves = Probe().curves;
  const bool haveCurves = !curves.empty();
  state.enabled = true;
  switch (id) {
    case kProbeDeleteCurvesCommand:
    case kProbeDeleteAllCommand: state.enabled = haveCurves; return state;
    case kProbeSeparateCommand:
      state.enabled = mixedCircuit;
      state.checked = s.separate != 0;
      return state;
    case kProbeSaveAll:
    case kProbeSaveVandI: state.checked = s.saveMode == id; return state;
    case kProbeOneCurve:
    case kProbeManyCurves: state.checked = s.traceMode == id; return state;
    // Scales are stored as 1 for log and 2 for linear, and CurveRows treats every value but 1 as
    // linear.
    case kProbeYLinear: state.checked = s.yScale == 2; return state;
    case kProbeYLog: state.checked = s.yScale == 1; return state;
    case kProbeXLinear: state.checked = s.xScale == 2; return state;
    case kProbeXLog: state.checked = s.xScale == 1; return state;
    default: break;
  }
  if (id >= kProbePlotGroupFirst && id < kProbePlotGroupFirst + 9) {
    state.checked = s.plotGroup == id - kProbePlotGroupFirst + 1;
    return state;
  }
  const bool vAndIOnly = Probe().fileSaveKind[static_cast<std::size_t>(KindIndex(kind))] == 1;
  if (IsXItem(kind, id) || IsXFunction(kind, id)) {
    state.checked = s.xItem == id || s.xFunction == id;
    // The curves of a plot group share the X axis of its first curve.
    if (s.traceMode == kProbeManyCurves && FirstCurveOfGroup(s.plotGroup)) state.enabled = false;
    if (vAndIOnly && NeedsWholeFile(kind, id)) state.enabled = false;
    return state;
  }
  if (IsYItem(kind, id) || IsYFunction(kind, id)) {
    state.checked = s.yItem == id || s.yFunction == id;
    if (kind == kLimitsAc && s.traceMode == kProbeManyCurves && haveCurves && IsYItem(kind, id)) {
      // Noise curves and the other curves do not share a plot.
      const bool noiseItem = id == 16035 || id == 16036;
      // The first curve stands for all of them. With DB(V(1)) plotted, Inoise (16035) and Onoise
      // (16036) are disabled; with a noise curve plotted, the other Y items are.
      const bool noiseCurves = IsNoiseCurve(curves.front());
      if (noiseItem != noiseCurves) state.enabled = false;
    }
    if (vAndIOnly && NeedsWholeFile(kind, id)) state.enabled = false;
    return state;
  }
  if (id == kProbeToggleVoltageCurrent) return state;
  // An id that matched none of the groups above is disabled, apart from these two commands, which
  // need no curves to be present.
  state.enabled = id == kProbeNewRunCommand || id == kProbeAddCurveCommand;
  return state;
}

// Settings are changed through a reference into the session, so a new value is in force before a
// run or replot that follows in the same case. An id that matches nothing changes nothing and
// returns kMsgOk.
MessageId OnProbeCommand(CG2DDoc& document, int kind, int id) {
  ProbeSettings& s = SettingsOf(kind);
  const std::size_t k = static_cast<std::size_t>(KindIndex(kind));
  switch (id) {
    case kProbeNewRunCommand: return NewRun(document, kind);
    case kProbeDeleteAllCommand:
      ClearProbeCurves(document);
      // ClearProbeCurves frees the plot data only in the idle state, so it is freed here for the
      // other states too, before the window is told.
      document.FreePlotData();
      document.NotifyWindow(CG2DDoc::WindowEvent::RunEnded);
      return kMsgOk;
    case kProbeSeparateCommand:
      s.separate = !s.separate;
      return ReplotProbeCurves(document, kind);
    case kProbeOneCurve:
    case kProbeManyCurves:
      s.traceMode = id;
      FollowGroupXItem(kind);
      return kMsgOk;
    case kProbeSaveAll:
    case kProbeSaveVandI: {
      // Stored first, because ProbeRequestedSaveKind below reads the mode from the settings.
      s.saveMode = id;
      // The data file must hold what the new mode promises: a new run when it does not.
      const int fileKind = Probe().fileSaveKind[k];
      // A file kind of 0 counts as no file yet and needs no run. Otherwise a difference in either
      // direction starts one: a full file (2) is also written anew when V and I Only (1) is
      // chosen.
      if (fileKind != 0 && fileKind != ProbeRequestedSaveKind(kind)) {
        // The curves are set aside so that the run only solves and saves; they are put back and
        // drawn once the new data exists.
        std::vector<ProbeCurve> kept = Probe().curves;
        document.probeState = kProbeNewRun;
        Probe().curves.clear();
        MessageId result = RunProbeAnalysis(document, kind);
        if (result != kMsgOk || kept.empty()) return result;
        Probe().curves = std::move(kept);
        // Noise curves cause one more run here: the run above had no curves, so it left
        // fileHoldsNoise false, and ReplotProbeCurves asks for the noise solution.
        return ReplotProbeCurves(document, kind);
      }
      return kMsgOk;
    }
    case kProbeYLinear: s.yScale = 2; return kMsgOk;
    case kProbeYLog: s.yScale = 1; return kMsgOk;
    case kProbeXLinear: s.xScale = 2; return kMsgOk;
    case kProbeXLog: s.xScale = 1; return kMsgOk;
    case kProbeToggleVoltageCurrent: {
      const ProbeSettings d = DefaultProbeSettings(kind);
      // Flips between the first two items, Voltage and Current. From another item it goes to
      // Voltage: in AC 16032 becomes 16033, while 16034 becomes 16032.
      s.yItem = s.yItem == d.yItemFirst ? d.yItemFirst + 1 : d.yItemFirst;
      return kMsgOk;
    }
    default: break;
  }
  if (id >= kProbePlotGroupFirst && id < kProbePlotGroupFirst + 9) {
    s.plotGroup = id - kProbePlotGroupFirst + 1;
    // Comes after the group is stored, because the first curve is looked up in the new group.
    FollowGroupXItem(kind);
  } else if (IsYItem(kind, id)) {
    s.yItem = id;
  } else if (IsYFunction(kind, id)) {
    s.yFunction = id;
  } else if (IsXItem(kind, id)) {
    s.xItem = id;
  } else if (IsXFunction(kind, id)) {
    s.xFunction = id;
  }
  return kMsgOk;
}

MessageId AddProbeExpressionCurve(CG2DDoc& document, int kind, const std::string& expression, bool xAxis,
                                  const ProbeTarget& target) {
  if (expression.empty()) return kMsgOk;
  ProbeCurve curve = NewProbeCurve(kind);
  // Set before the expressions, because the axis that was not typed is generated from the node or
  // the part.
  curve.node = target.node;
  curve.nodeName = target.nodeName;
  curve.partName = target.partName;
  if (xAxis) {
    curve.xExpression = expression;
    curve.userX = true;
    curve.yExpression = ProbeYExpression(kind, curve);
  } else {
    curve.yExpression = expression;
    curve.userY = true;
    curve.xExpression = ProbeXExpression(document, kind, curve);
  }
  // AddProbeCurve toggles, so adding an expression whose X and Y texts are both already plotted
  // removes that curve.
  return AddProbeCurve(document, kind, curve);
}

MessageId DeleteProbeCurves(CG2DDoc& document, int kind, std::vector<int> indices) {
  std::vector<ProbeCurve>& curves = Probe().curves;
  // Each index must appear once: a repeated one would erase the curve that moved into the freed
  // place. Indices outside the list are skipped.
  std::sort(indices.begin(), indices.end());
  // From the last, so the earlier indices stay valid.
  for (auto it = indices.rbegin(); it != indices.rend(); ++it)
    if (*it >= 0 && *it < static_cast<int>(curves.size())) curves.erase(curves.begin() + *it);
  // Handled here rather than in ReplotProbeCurves, which would solve an edited circuit again
  // although nothing is left to plot.
  if (curves.empty()) {
    document.FreePlotData();
    document.NotifyWindow(CG2DDoc::WindowEvent::RunEnded);
    return kMsgOk;
  }
  return ReplotProbeCurves(document, kind);
}

MessageId CheckProbeExpression(const CG2DDoc& document, int kind, const std::string& text) {
  // The Properties sheet checks a typed text when its field is left, in the window thread:
  // flags the toolkit left raised there are not this text's faults (its expansion and
  // compile judge only their own).
  const FloatingPointScope ownFaults;
  std::string normalized = text;
  NormalizeExpressionText(normalized);
  // Text that normalizes to nothing is refused before expansion and compiling.
  if (normalized.empty()) return kMsgAlreadyReported;
  std::string expanded = normalized;
  // The hook may be unset; then the normalized text is compiled as it stands, without expansion.
  if (ExpandExpressionTextFunction expand = GetExpandExpressionTextHook()) {
    if (MessageId r = expand(document.circuit, normalized, expanded)) return r;
  }
  CompiledExpression compiled;
  CompileContext context;
  InitPlotCompileContext(context, expanded, &compiled, kind);
  context.owner = document.circuit;
  const MessageId r = CompileExpression(context);
  // Only the result code is wanted, so the compiled form is released after success and failure
  // alike.
  FreeExpression(compiled);
  return r;
}

MessageId EditProbeCurves(CG2DDoc& document, int kind, const std::vector<ProbeCurveEdit>& edits) {
  std::vector<ProbeCurve>& curves = Probe().curves;
  // A full copy, so that one failing expression undoes the edits of all curves together.
  const std::vector<ProbeCurve> before = curves;
  bool changed = false;
  // Panels and edits are paired by position, and surplus entries on either side are ignored.
  const int count = std::min(document.PanelCount(), static_cast<int>(edits.size()));
  for (int i = 0; i < count; ++i) {
    // The window's curves are the probe curves' rows: the row index is the curve's.
    const int row = document.Panel(i).limitsRow;
    if (row < 0 || row >= static_cast<int>(curves.size())) continue;
    ProbeCurve& curve = curves[static_cast<std::size_t>(row)];
    const ProbeCurveEdit& edit = edits[static_cast<std::size_t>(i)];
    // A text that differs only in letter case is no edit: it neither marks the expression as the
    // user's nor causes a replot.
    if (!edit.xText.empty() && !EqualNoCase(edit.xText, curve.xExpression)) {
      curve.xExpression = edit.xText;
      curve.userX = true;
      changed = true;
    }
    if (!edit.yText.empty() && !EqualNoCase(edit.yText, curve.yExpression)) {
      curve.yExpression = edit.yText;
      curve.userY = true;
      changed = true;
    }
    if (edit.plotGroup >= 1 && edit.plotGroup <= 9 && edit.plotGroup != curve.plotGroup) {
      curve.plotGroup = edit.plotGroup;
      changed = true;
    }
  }
  if (!changed) return kMsgOk;
  const MessageId result = ReplotProbeCurves(document, kind);
  if (result != kMsgOk) {
    // Restored before the second replot so that the window shows the old curves again. The result
    // of that replot is dropped, and the caller gets the error of the edit.
    curves = before;
    ReplotProbeCurves(document, kind);
  }
  return result;
}

// For AC and DC the ids are those of NeedsWholeFile, but for transient they are just four out of
// its two ranges.
bool ProbeItemNeedsPowerDialog(int kind, int item) {
  if (kind == kLimitsTransient) return item == 16010 || item == 16011 || item == 16022 || item == 16023;
  if (kind == kLimitsAc) return item == 16034 || item == 16047;
  return item == 16059 || item == 16062;
}

int ProbePowerDialogAxis(int kind) {
  const ProbeSettings& s = SettingsOf(kind);
  // Y is asked first, so when both axis items need the dialog it opens for the vertical axis.
  if (ProbeItemNeedsPowerDialog(kind, s.yItem)) return 1;
  if (ProbeItemNeedsPowerDialog(kind, s.xItem)) return 0;
  return -1;
}

namespace {
// The letter that starts the dialog's entries: E when the axis item's letter is E, otherwise P.
// The AC and DC letter tables hold no E, so those kinds offer power alone.
char PowerLetter(int kind, int axis) {
  const ProbeSettings& s = SettingsOf(kind);
  return ProbeItemLetter(kind, axis == 1 ? s.yItem : s.xItem) == 'E' ? 'E' : 'P';
}
}  // namespace

std::string ProbePowerCaption(int kind, int axis) {
  return std::string(PowerLetter(kind, axis) == 'E' ? "Energy" : "Power") + (axis == 1 ? " Vertical" : " Horizontal");
}

// The order is stored, dissipated by letter D, then G. With letter E and a part C1 that stores
// energy, a transient list is ES(C1), ED(C1), EG(C1); without a part it is EST, EDT, EGT.
std::vector<std::string> ProbePowerEntries(int kind, int axis, const std::string& partName, bool storesEnergy) {
  const std::string l(1, PowerLetter(kind, axis));
  std::vector<std::string> entries;
  if (partName.empty()) {
    if (kind != kLimitsDc) entries.push_back(l + "ST");
    entries.push_back(l + "DT");
    entries.push_back(l + "GT");
    return entries;
  }
  if (storesEnergy && kind != kLimitsDc) entries.push_back(l + "S(" + partName + ")");
  entries.push_back(l + "D(" + partName + ")");
  entries.push_back(l + "G(" + partName + ")");
  return entries;
}

}  // namespace qv
