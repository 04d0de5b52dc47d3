#include "app/ui/analysis_modes.h"

#include <QMdiArea>
#include <QTimer>
#include <vector>

#include "analysis/ui/analysis_windows.h"
#include "app/dynamic_mode.h"
#include "app/run_entry.h"
#include "app/run_value_labels.h"
#include "circuit/cir_doc.h"
#include "core/analysis_kind.h"
#include "core/document_list.h"
#include "editor/probe_target.h"
#include "editor/schematic_view_link.h"
#include "editor/ui/schematic_area.h"
#include "editor/ui/schematic_run_hooks.h"
#include "editor/ui/schematic_view.h"
#include "platform/main_frame.h"
#include "plot/g2d_doc.h"
#include "plot/probe_curves.h"
#include "plot/run_state.h"
#include "plot/ui/analysis_window.h"
#include "solver/newton.h"

namespace qv {
namespace {

std::vector<CCirDoc*> OpenSchematics() {
  std::vector<CCirDoc*> list;
  for (CDoc* d = g_documentList.head; d; d = d->docNext)
    if (auto* schematic = dynamic_cast<CCirDoc*>(d); schematic && SchematicViewOf(schematic)) list.push_back(schematic);
  return list;
}

void RepaintSchematics() {
  for (CCirDoc* document : OpenSchematics())
    if (CCirView* view = SchematicViewOf(document)) view->Area()->update();
}

// The probe run of the current analysis, framed as the Run command frames a run.
template <class Run>
MessageId ProbeRun(CG2DDoc& analysis, Run&& run) {
  ResetRunCounters();
  const MessageId result = run();
  analysis.CloseNumericOutput();
  AnalysisRunEnded();
  return result;
}

bool ProbeClickOnSchematic(CCirView& view, int page, GridPoint fine, Qt::KeyboardModifiers modifiers) {
  CCTDoc* circuit = CurrentCircuit().g_currentCircuitDoc;
  if (circuit != &view.Doc() || !circuit->analysisDocument) return false;
  CG2DDoc& analysis = AnalysisDocumentOf(*circuit);
  const int kind = CurrentAnalysis().g_analysisKind;
  if (!analysis.probeMode || kind < 0 || kind > 2) return false;
  // Clicks wait while a run is under way.
  if (PlotRun().g_runActive || PlotRun().g_runPaused) return true;
  const ProbeTarget target = ProbeTargetAt(view.Doc(), page, fine, view.Measure());
  ProbeRun(analysis, [&] {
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
    if (CCirView* view = SchematicViewOf(changed)) view->Area()->update();
  });
}

}  // namespace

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
  const MessageId result = ProbeRun(analysis, [&] { return StartProbe(analysis, kind); });
  if (result != kMsgOk) EndProbe(analysis);
}

void EndProbeOfCircuit(CCTDoc* circuit) {
  if (circuit && circuit->analysisDocument) EndProbe(AnalysisDocumentOf(*circuit));
}

void DynamicModeCommand(int command) {
  ToggleDynamicMode(command, OpenSchematics());
  RepaintSchematics();
}

void RepaintValueLabels(CCTDoc& circuit) {
  if (auto* schematic = dynamic_cast<CCirDoc*>(&circuit))
    if (CCirView* view = SchematicViewOf(schematic)) view->UpdateView(kViewUpdateRepaint);
}

void LeaveDynamicMode() {
  if (DynamicMode().mode < 0) return;
  ExitDynamicMode();
  RepaintSchematics();
}

bool DynamicModeOn(int command) {
  return DynamicMode().mode == (command == kDynamicAcCommand ? 4 : 5);
}

void InstallAnalysisModeHooks(bool install) {
  SchematicRunHooks& hooks = RunHooksOfSchematics();
  hooks.probeClick = install ? ProbeClickOnSchematic : nullptr;
  hooks.valueLabels = install ? LabelsOf : nullptr;
  hooks.valueDisplay = install ? ValueDisplaySwitch : nullptr;
  SetDynamicRerunPoster(install ? PostDynamicRerun : nullptr);
}

}  // namespace qv
