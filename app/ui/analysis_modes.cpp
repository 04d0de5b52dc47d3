#include "app/ui/analysis_modes.h"

#include "platform/shared_cursors.h"

#include <QMdiArea>
#include <QTimer>
#include <vector>

#include "analysis/ui/analysis_windows.h"
#include "app/dynamic_mode.h"
#include "app/run_entry.h"
#include "app/ui/motor_timer.h"
#include "app/ui/probe_menus.h"
#include "app/run_value_labels.h"
#include "circuit/cir_doc.h"
#include "core/analysis_kind.h"
#include "core/document_list.h"
#include "circuit/selection_ops.h"
#include "editor/probe_target.h"
#include "editor/probe_text_words.h"
#include "editor/ui/text_edit_window.h"
#include "editor/schematic_services.h"
#include "editor/schematic_view_link.h"
#include "editor/ui/schematic_area.h"
#include "editor/ui/schematic_run_hooks.h"
#include "editor/ui/schematic_view.h"
#include "platform/main_frame.h"
#include "platform/window_hooks.h"
#include "plot/g2d_doc.h"
#include "plot/probe_commands.h"
#include "plot/probe_curves.h"
#include "plot/run_state.h"
#include "plot/ui/analysis_window.h"
#include "solver/newton.h"

namespace qv {
namespace {

// The help topic a click in Help mode shows during a probe run.
constexpr int kProbeHelpTopic = 903;

std::vector<CCirDoc*> OpenSchematics() {
  std::vector<CCirDoc*> list;
  for (CDoc* d = g_documentList.head; d; d = d->docNext)
    if (auto* schematic = dynamic_cast<CCirDoc*>(d); schematic && SchematicViewOf(schematic)) list.push_back(schematic);
  return list;
}

// A run changes the drawing itself (a lit LED, a meter's needle), not only the labels
// over it: the views' kept pane pictures are stale.
void RepaintSchematics() {
  for (CCirDoc* document : OpenSchematics())
    if (CCirView* view = SchematicViewOf(document)) view->UpdateView(0);
}

bool ProbeClickOnSchematic(CCirView& view, int page, GridPoint fine, Qt::KeyboardModifiers modifiers) {
  CCTDoc* circuit = CurrentCircuit().g_currentCircuitDoc;
  if (circuit != &view.Doc() || !circuit->analysisDocument) return false;
  CG2DDoc& analysis = AnalysisDocumentOf(*circuit);
  const int kind = CurrentAnalysis().g_analysisKind;
  if (!analysis.probeMode || kind < 0 || kind > 2) return false;
  // Help mode: the probe's own help topic instead of a curve.
  if (view.Mode() == cirview::kModeHelp) {
    RequestHelp(kProbeHelpTopic);
    return true;
  }
  // Clicks wait while a run is under way.
  if (PlotRun().g_runActive || PlotRun().g_runPaused) return true;
  ProbeTarget target = ProbeTargetAt(view.Doc(), page, fine, view.Measure());
  // Power and energy come in several kinds: the Power dialog asks which.
  if (ProbePowerDialogAxis(kind) >= 0) {
    RunProbePowerDialog(analysis, kind, target);
    return true;
  }
  // A digital part, macro or subcircuit: the user picks among its nodes.
  if (target.listPart) {
    RunSelectNodesDialog(analysis, kind, view.Doc(), *static_cast<const CircuitElement*>(target.listPart),
                         modifiers & Qt::ControlModifier);
    return true;
  }
  const bool shift = modifiers & Qt::ShiftModifier, ctrl = modifiers & Qt::ControlModifier;
  const bool firstOfPair = shift && Probe().pendingNode < 0 && target.partName.empty() && !target.digital;
  MessageId result = RunProbeStep(analysis, [&] { return ProbeClick(analysis, kind, target, shift, ctrl); });
  // A pin's node that cannot be plotted: the click means what lies under it instead.
  if (result != kMsgOk && result != 1 && target.pinHit) {
    target = ProbeTargetAt(view.Doc(), page, fine, view.Measure(), false);
    result = RunProbeStep(analysis, [&] { return ProbeClick(analysis, kind, target, shift, ctrl); });
  }
  // The first node of a two-node voltage stays selected until the second is clicked.
  SetSelection(view.Doc().circuit, ~0u, false);
  if (firstOfPair && Probe().pendingNode >= 0) SelectNodeElements(view.Doc(), Probe().pendingNode);
  view.Area()->update();
  return true;
}

// The letter of the Y item while the view's circuit is probed.
char ProbeLetterOfView(const CCirView& view) {
  const CCTDoc* circuit = CurrentCircuit().g_currentCircuitDoc;
  if (circuit != &view.Doc() || !circuit->analysisDocument) return 0;
  const int kind = CurrentAnalysis().g_analysisKind;
  if (!static_cast<const CG2DDoc*>(circuit->analysisDocument)->probeMode || kind < 0 || kind > 2) return 0;
  return ProbeLetter(kind);
}

bool ProbeKeyOnSchematic(CCirView&, int key) {
  if (key != Qt::Key_Space) return false;
  RunProbeMenuCommand(kProbeToggleVoltageCurrent);
  return true;
}

// A click in the running circuit's SPICE text: the statement's part or the node of the
// pin that the clicked word names.
bool ProbeClickInText(CTxtEditWnd& window, Qt::KeyboardModifiers modifiers) {
  CCTDoc* circuit = CurrentCircuit().g_currentCircuitDoc;
  if (!circuit || window.Document() != circuit || !circuit->analysisDocument) return false;
  CG2DDoc& analysis = AnalysisDocumentOf(*circuit);
  const int kind = CurrentAnalysis().g_analysisKind;
  if (!analysis.probeMode || kind < 0 || kind > 2) return false;
  if (PlotRun().g_runActive || PlotRun().g_runPaused) return false;
  const TextEditor& editor = window.Editor();
  std::vector<std::string> lines;
  for (int i = 0; i < editor.GetLineCount(); ++i) lines.push_back(editor.GetLineText(i, 1047));
  const int line = editor.LineFromOffset(editor.Caret());
  const ProbeTextWords words = ProbeWordsAt(lines, line, editor.Caret() - editor.LineStartOffset(line));
  if (!words.taken) return false;
  ProbeTarget target = ProbeTextTarget(*circuit, words.statement, words.word, words.onName);
  if (ProbePowerDialogAxis(kind) >= 0) {
    if (!target.partName.empty()) RunProbePowerDialog(analysis, kind, target);
    return true;
  }
  auto* schematic = dynamic_cast<CCirDoc*>(circuit);
  if (target.listPart && schematic) {
    RunSelectNodesDialog(analysis, kind, *schematic, *static_cast<const CircuitElement*>(target.listPart),
                         modifiers & Qt::ControlModifier);
    return true;
  }
  RunProbeStep(analysis, [&] {
    return ProbeClick(analysis, kind, target, modifiers & Qt::ShiftModifier, modifiers & Qt::ControlModifier);
  });
  return true;
}

const std::vector<ValueLabel>* LabelsOf(const CCirDoc& document) { return DrawnRunValueLabels(document); }

int ValueDisplaySwitch(CCirDoc& document, int command, int action) {
  if (command != kShowCurrentCommand && command != kShowPowerCommand && command != kShowConditionCommand &&
      command != kShowNodeVoltagesCommand)
    return -1;
  if (action == 1) return ValueDisplayChecked(document, command) ? 1 : 0;
  if (action == 2) ToggleValueDisplay(document, command);
  return ValueDisplayEnabled(document, command) ? 1 : 0;
}

// A schematic edit re-runs the schematic once the edit is finished and drawn.
void PostDynamicRerun(CCirDoc& document) {
  CCirDoc* changed = &document;
  QTimer::singleShot(0, [changed] {
    if (!g_documentList.Contains(changed) || DynamicMode().mode < 0) return;
    RerunDynamicAnalysis(*changed);
    if (CCirView* view = SchematicViewOf(changed)) view->UpdateView(0);  // the drawing changed too
  });
}

}  // namespace

MessageId RunProbeStep(CG2DDoc& analysis, const std::function<MessageId()>& step) {
  // The schematic and text windows show the wait cursor while the probe's run computes.
  WaitCursor wait;
  ResetRunCounters();
  const MessageId result = step();
  analysis.CloseNumericOutput();
  AnalysisRunEnded();
  return result;
}

void StartProbeCommand(CCTDoc* circuit, int command) {
  const int kind = command - 17623;
  LeaveDynamicMode();
  if (!circuit || kind < 0 || kind > 2 || CurrentAnalysis().g_analysisKind != kNoAnalysis) return;
  if (RunAnalysis(*circuit, kind, true) != kMsgOk) return;
  CG2DDoc& analysis = AnalysisDocumentOf(*circuit);
  if (CurrentAnalysis().g_analysisKind == kind) OpenAnalysisWindow(analysis, kind);
  if (CurrentAnalysis().g_analysisKind == kNoAnalysis) return;
  // The schematic and the plot side by side.
  if (MainFrame()) MainFrame()->MdiArea()->tileSubWindows();
  const MessageId result = RunProbeStep(analysis, [&] { return StartProbe(analysis, kind); });
  if (result != kMsgOk) EndProbe(analysis);
  else InsertProbeMenus(kind);
}

void EndProbeOfCircuit(CCTDoc* circuit) {
  RemoveProbeMenus();
  if (circuit && circuit->analysisDocument) EndProbe(AnalysisDocumentOf(*circuit));
}

void DynamicModeCommand(int command) {
  ToggleDynamicMode(command, OpenSchematics());
  SyncMotorTimer();
  RepaintSchematics();
  if (MainFrame()) MainFrame()->UpdateModePane();  // "DC Operating point", "Dynamic AC" or the mode
}

void RepaintValueLabels(CCTDoc& circuit) {
  if (auto* schematic = dynamic_cast<CCirDoc*>(&circuit))
    if (CCirView* view = SchematicViewOf(schematic)) view->UpdateView(kViewUpdateRepaint);
}

void LeaveDynamicMode() {
  if (DynamicMode().mode < 0) return;
  ExitDynamicMode();
  RepaintSchematics();
  if (MainFrame()) MainFrame()->UpdateModePane();
}

void RerunDynamicSchematics() {
  if (DynamicMode().mode < 0) return;
  for (CCirDoc* document : OpenSchematics()) RerunDynamicAnalysis(*document);
  RepaintSchematics();
}

bool DynamicModeOn(int command) {
  return DynamicMode().mode == (command == kDynamicAcCommand ? 4 : 5);
}

void InstallAnalysisModeHooks(bool install) {
  SchematicRunHooks& hooks = RunHooksOfSchematics();
  hooks.probeClick = install ? ProbeClickOnSchematic : nullptr;
  hooks.valueLabels = install ? LabelsOf : nullptr;
  hooks.probeLetter = install ? ProbeLetterOfView : nullptr;
  hooks.probeKey = install ? ProbeKeyOnSchematic : nullptr;
  CTxtEditWnd::ProbeClick() = install ? ProbeClickInText : nullptr;
  hooks.valueDisplay = install ? ValueDisplaySwitch : nullptr;
  hooks.partValueLabels = nullptr;
  if (install) hooks.partValueLabels = [](CCirDoc& document) { return &RunValueLabelsOf(document).parts; };
  SetDynamicRerunPoster(install ? PostDynamicRerun : nullptr);
}

}  // namespace qv
