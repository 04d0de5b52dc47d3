// The analysis set-up windows (analysis/ui) joined to the program: the links they read
// the current analysis through, the run's hooks that reach them (each accepted point, a
// breakpoint's pause, the end-of-run point count question), the write-back of the limits
// through the SPICE text window's editor, and the set-up errors that open the limits
// window at the offending field.
#include "app/ui/analysis_window_links.h"

#include <QApplication>
#include <QTimer>
#include <fstream>

#include "app/run_warnings.h"
#include "circuit/cct_doc.h"
#include "core/paths.h"
#include "sweep/user_waveform_file.h"
#include "core/analysis_kind.h"
#include "analysis/default_limits.h"
#include "analysis/limits_parse.h"
#include "analysis/limits_row.h"
#include "analysis/ui/analysis_window_links.h"
#include "analysis/ui/analysis_windows.h"
#include "analysis/ui/data_point_reduction_dialog.h"
#include "analysis/ui/limits_window.h"
#include "analysis/ui/run_pause.h"
#include "app/app_state.h"
#include "core/document_types.h"
#include "app/limits_write_back.h"
#include "app/preferences.h"
#include "app/run_entry.h"
#include "app/ui/document_views.h"
#include "app/ui/file_commands.h"
#include "app/ui/main_window.h"
#include "app/ui/run_animation.h"
#include "circuit/cct_doc.h"
#include "circuit/electrical_types.h"
#include "core/analysis_errors.h"
#include "core/analysis_kind.h"
#include "core/message_hooks.h"
#include "core/text_buffer.h"
#include "core/text_utils.h"
#include "devices/device_list.h"
#include "editor/text_editor.h"
#include "editor/ui/spice_text_view.h"
#include "editor/ui/text_edit_window.h"
#include "devices/model_records.h"
#include "devices/model_type_table.h"
#include "netlist/circuit_compile.h"
#include "netlist/expansion/expand_records.h"
#include "netlist/expansion/expand_scopes.h"
#include "netlist/expansion/expand_state.h"
#include "netlist/models/model_document.h"
#include "platform/main_frame.h"
#include "platform/qt_text.h"
#include "platform/window_hooks.h"
#include "platform/window_layer.h"
#include "plot/distortion_setup.h"
#include "plot/distortion_titles.h"
#include "plot/ui/g2d_view.h"
#include "plot/ui/plot_properties_sheet.h"
#include "app/ui/analysis_modes.h"
#include "plot/g2d_doc.h"
#include "plot/run_state.h"
#include "plot/run_step.h"
#include "plot/state_file.h"
#include "plot/state_variables.h"
#include "plot/watch_values.h"
#include "solver/solver_hooks.h"
#include "solver/transient_state.h"

namespace qv {
namespace {

// The editor of a page of the circuit's open text window, null when no window shows it.
TextEditor* OpenPageEditor(CCTDoc& circuit, int page) {
  CTxtView* view = TextViewOf(&circuit);
  CTxtEditWnd* window = view ? view->PageEditor(page) : nullptr;
  return window ? &window->Editor() : nullptr;
}

constexpr int kSpiceTextKind = 2;

// A current circuit counts only while an analysis is on, that is, while the kind is not negative.
// The links below that go through here or through Analysis() therefore answer with an empty or
// neutral value between analyses.
CCTDoc* Circuit() {
  return CurrentAnalysis().g_analysisKind >= 0 ? CurrentCircuit().g_currentCircuitDoc : nullptr;
}

CG2DDoc* Analysis() {
  CCTDoc* circuit = Circuit();
  return circuit ? &AnalysisDocumentOf(*circuit) : nullptr;
}

// The scoped names of the parts of every built device whose electrical type passes.
template <class Pass>
std::vector<std::string> PartNames(Pass pass) {
  // The names keep the order in which the devices are walked. Several devices can lead to the same
  // scoped name, so each name is looked up in the list first and entered once; parts with an empty
  // name are left out.
  std::vector<std::string> names;
  const ExpansionCircuit* circuit = Expansion().g_currentCircuitDoc;
  for (int kind = 0; kind < kDeviceKindCount; ++kind) {
    for (DeviceInstance* d : Devices<DeviceInstance>(static_cast<DeviceKind>(kind))) {
      const CircuitElement* part = d->part;
      if (!part || !pass(*part)) continue;
      std::string name = GetScopedPartName(circuit, part);
      bool seen = false;
      for (const std::string& n : names) seen = seen || n == name;
      if (!seen && !name.empty()) names.push_back(name);
    }
  }
  return names;
}

// Answers the set-up windows' questions about the current analysis. The object holds no state of
// its own: each call looks up the circuit, the analysis document or the run afresh, so one
// instance serves successive circuits and no pointer is kept from one analysis to the next.
class ProgramAnalysisLinks final : public AnalysisWindowLinks {
 public:
  AnalysisLimitsData* Limits() override {
    CG2DDoc* analysis = Analysis();
    return analysis ? &analysis->limits : nullptr;
  }
  // -1 stands for no analysis. Code that uses the kind as an index must first know that there is
  // one, as DisplayEvery and SaveEvery do through Analysis().
  int Kind() override { return Circuit() ? CurrentAnalysis().g_analysisKind : -1; }
  bool ProbeMode() override { return Analysis() && Analysis()->probeMode != 0; }
  bool RunInProgress() override { return PlotRun().g_runActive != 0; }
  // Either of two stop flags counts. The qv:: is needed: without it the name would find this
  // member and the call would recurse without end.
  bool RunStopRequested() override { return qv::RunStopRequested() || IsRunStopped(); }
  bool BatchMode() override { return App().g_batchMode != kBatchNone || RunEntry().batchOrDemo; }
  void MarkCircuitChanged() override {
    if (CCTDoc* circuit = Circuit()) circuit->MarkEdited();
  }
  void LimitsFieldChanged(int) override {}
  void StateChoiceChanged() override { Transient().g_stateRunCount = 0; }
  void OperatingPointChanged() override { Transient().g_stateRunCount = 0; }
  // Panels refer to their limits row by number, so the numbers must follow when a row goes. With
  // row 1 removed, a panel on row 1 gets -1 (no row), one on row 3 moves to 2 and one on row 0
  // stays.
  void LimitsRowRemoved(int row) override {
    CG2DDoc* analysis = Analysis();
    if (!analysis) return;
    for (auto& panel : analysis->panels) {
      if (panel->limitsRow == row) panel->limitsRow = -1;
      else if (panel->limitsRow > row) --panel->limitsRow;
    }
  }
  void RebuildDistortionRows() override {
    if (CG2DDoc* analysis = Analysis()) SetUpDistortionLimits(*analysis, true);
  }
  void PlaceDistortionTitles() override {
    CG2DDoc* analysis = Analysis();
    if (!analysis) return;
    qv::PlaceDistortionTitles(*analysis);
    // The titles change in the document; a view that is open has to be told to draw them.
    if (CG2DView* view = AnalysisViewOf(*analysis)) view->update();
  }

  bool HasLossyLines() override { return DeviceCount(DeviceKind::LossyLine) > 0; }

  // Collects a fresh snapshot for the expression menus: node names, parts with the type data that
  // goes with them, the circuit's symbolic definitions and the curve files on the data path. The
  // caller owns the result, so it does not follow later changes of the circuit.
  ExpressionMenuCircuit MenuCircuit() override {
    ExpressionMenuCircuit menu;
    const StateVariableNames names = CollectStateVariableNames();
    menu.analogNodes = names.nodes;
    const ExpansionCircuit* circuit = Expansion().g_currentCircuitDoc;
    for (int kind = 0; kind < kDeviceKindCount; ++kind) {
      for (DeviceInstance* d : Devices<DeviceInstance>(static_cast<DeviceKind>(kind))) {
        const CircuitElement* part = d->part;
        // The electrical type indexes ElectricalTypeTable below, so a part whose type is out of
        // range must be dropped here.
        if (!part || !IsValidElectricalType(part->deviceKind)) continue;
        const std::string name = GetScopedPartName(circuit, part);
        bool seen = false;
        for (const ExpressionMenuCircuit::Part& p : menu.parts) seen = seen || p.name == name;
        if (!seen && !name.empty()) menu.parts.push_back({name, ElectricalTypeTable[part->deviceKind].deviceKinds});
      }
    }
    if (circuit) {
      ExpressionMenuCircuit::Scope top;
      top.name = circuit->title.empty() ? std::string("Circuit") : circuit->title;
      for (const auto& entry : circuit->expander.Entries(1)) {
        if (!entry) continue;
        // A definition with parameters is listed with their names: f with x and y becomes
        // "f(x,y)", while one without parameters stays a plain name.
        std::string text = entry->name;
        if (entry->HasParameters()) {
          text += "(";
          for (std::size_t i = 0; i < entry->parameterNames.size(); ++i)
            text += (i ? "," : "") + entry->parameterNames[i];
          text += ")";
        }
        top.definitions.push_back(text);
      }
      // A circuit without definitions adds no scope, so the menu gets no empty group.
      if (!top.definitions.empty()) menu.symbolics.push_back(top);
    }
    menu.curveFiles = UserCurveFilesOnPath(GetPathList(kPathData));
    return menu;
  }

  // "None" comes first, ahead of the circuit's sources. The accepted types are given by name and
  // looked up, so the list does not depend on the numbers of the type table.
  std::vector<std::string> NoiseInputSources() override {
    std::vector<std::string> names{"None"};
    for (const std::string& n : PartNames([](const CircuitElement& p) {
           static const char* const kTypes[] = {"ISpice", "Pulse source", "User source", "Sine source", "VSpice"};
           for (const char* type : kTypes)
             if (p.deviceKind == FindElectricalTypeByName(type)) return true;
           return false;
         }))
      names.push_back(n);
    return names;
  }

  // Offers what a DC sweep can step, in a fixed order: temperature, sources, models, then
  // parameters. Models and parameters carry a leading word, so a model M1 of keyword NPN reads
  // "NPN M1". ModelParameters takes that form apart again at the first blank, so the two must
  // change together.
  std::vector<std::string> DcSweepNames() override {
    std::vector<std::string> names{"TEMP"};
    for (const std::string& n : PartNames([](const CircuitElement& p) { return IsSweepableSourceType(p.deviceKind); }))
      names.push_back(n);
    if (CCTDoc* circuit = Circuit()) {
      const ModelDocument& models = CompileDataOf(*circuit).models;
      for (const ModelEntry& entry : models.modelTable) {
        const ModelTypeEntry* type = GetModelTypeEntry(entry.type);
        if (!type || !type->keyword) continue;
        const std::string text = std::string(type->keyword) + " " + entry.name;
        bool seen = false;
        // The comparison ignores case and covers the names entered before the models as well; the
        // first spelling found is the one kept.
        for (const std::string& n : names) seen = seen || EqualNoCase(n, text);
        if (!seen) names.push_back(text);
      }
    }
    // A definition with parameters has no single value to step, so only plain ones are offered.
    if (const ExpansionCircuit* circuit = Expansion().g_currentCircuitDoc)
      for (const auto& entry : circuit->expander.Entries(1))
        if (entry && entry->kind == kParamKind && !entry->HasParameters()) names.push_back("PARAM " + entry->name);
    return names;
  }

  std::vector<std::string> ModelParameters(const std::string& name) override {
    std::vector<std::string> parameters;
    // The word before the first blank is the model type's keyword. A name without a blank, such as
    // "TEMP" or a source, is no model and gives an empty list.
    const std::size_t blank = name.find(' ');
    if (blank == std::string::npos) return parameters;
    const int type = FindModelType(name.substr(0, blank));
    const ModelTypeEntry* entry = GetModelTypeEntry(type);
    if (!entry || !entry->parameters || type < 0) return parameters;
    for (int i = 0; i < entry->namedCount; ++i) {
      const ModelParameterEntry& p = entry->parameters[i];
      // Table slots without a name and parameters flagged as never offered are passed over, so
      // positions in the returned list need not match those in the table.
      if (p.name && !(p.flags[1] & kParamNeverOffered)) parameters.push_back(p.name);
    }
    return parameters;
  }

  std::vector<std::string> DistortionSources() override {
    return PartNames([](const CircuitElement& p) { return IsDistortionInputSource(&p); });
  }

  std::string WatchValue(const std::string& expression, const NumberFormat& format) override {
    return expression.empty() ? std::string() : EvaluateWatchExpression(expression, Kind(), format);
  }
  bool PrintValues() override { return Analysis() && Analysis()->printValues != 0; }
  void SetPrintValues(bool on) override {
    if (CG2DDoc* analysis = Analysis()) analysis->printValues = on ? 1 : 0;
  }
  MessageId CompileBreakpoints() override {
    CG2DDoc* analysis = Analysis();
    if (!analysis) return kMsgOk;
    // The document gets the current kind before it compiles, so that its breakpoints are not
    // compiled under the kind of an earlier analysis.
    analysis->analysisKind = Kind();
    return analysis->CompileBreakpoints();
  }

  int StateRowCount() override { return Circuit() ? StateVariableRowCount() : 0; }
  std::vector<std::string> StateNodeNames() override { return CollectStateVariableNames().nodes; }
  std::vector<std::string> StateInductorNames() override { return CollectStateVariableNames().inductors; }
  bool StateNodeVoltage(int node, double& value) override { return GetStateNodeVoltage(node, value); }
  bool StateInductorCurrent(int inductor, double& value) override { return GetStateInductorCurrent(inductor, value); }
  bool SetStateNodeVoltage(int node, double value, bool& changed) override {
    return qv::SetStateNodeVoltage(node, value, &changed);
  }
  bool SetStateInductorCurrent(int inductor, double value, bool& changed) override {
    return qv::SetStateInductorCurrent(inductor, value, &changed);
  }
  std::string StateTitle() override { return StateVariablesTitle(); }
  bool DcSweepAnalysis() override { return Kind() == kLimitsDc; }
  MessageId ClearState() override { return ClearSimulationState(); }
  MessageId ReadStateFile(const std::string& path) override { return ReadStateVariablesFile(path); }
  // The step stored with the state comes from the transient limits, whichever analysis is running.
  // It is 0 when there is no analysis or the field yields no positive number.
  MessageId WriteStateFile(const std::string& path) override {
    double maxStep = 0.0;
    if (AnalysisLimitsData* limits = Limits())
      maxStep = EvaluateStep(limits->kinds[kLimitsTransient].fields[kTranMaxTimeStep]);
    return WriteStateVariablesFile(path, maxStep);
  }
  std::string StateFileName() override {
    CCTDoc* circuit = Circuit();
    // A circuit that has no path yet lends its file name instead, so the state file still gets a
    // name.
    return circuit ? StateFilePath(circuit->PathName().empty() ? circuit->fileName : circuit->PathName()) : std::string();
  }
  std::string PrintState() override {
    CCTDoc* circuit = Circuit();
    if (!circuit) return {};
    const std::string path = StateVariablesPrintPath(circuit->PathName());
    // The stream is a temporary, closed at the end of this statement. The file is therefore
    // complete before the next line opens it in a window; a named stream would still be open there
    // and could hold unwritten text.
    std::ofstream(path, std::ios::binary) << StateVariablesTable();
    if (CDoc* document = OpenWrittenFileInWindow(path, kDocumentSpiceText))
      if (CTxtView* view = TextViewOf(document)) view->SetReadOnly(true);
    return path;
  }
  // Adds the .IC statements at the end of the circuit's text page, or of page 0 when no text page
  // is found. An open editor takes them as its own edit; otherwise the stored text is changed
  // directly. False means that nothing was added: no circuit, no such page or no statements.
  bool AppendInitialConditions() override {
    CCTDoc* circuit = Circuit();
    if (!circuit || !circuit->PageText(circuit->FindTextPage() < 0 ? 0 : circuit->FindTextPage())) return false;
    const int width = Models().optionWidth;
    std::string lines;
    for (const std::string& statement : InitialConditionStatements(width)) lines += statement + "\r\n";
    if (lines.empty()) return false;
    const int page = circuit->FindTextPage() < 0 ? 0 : circuit->FindTextPage();
    // While a window shows the page the change has to pass through its editor, whose Undo then
    // knows of it. Read-only mode is lifted for the edit and put back as it was.
    if (TextEditor* editor = OpenPageEditor(*circuit, page)) {
      // Added at the end of the text as one step, which the editor's Undo takes back.
      const bool readOnly = editor->SetReadOnly(false);
      const int end = editor->GetLength();
      // If the last line has no line end, one is added first, or the first .IC statement would
      // continue that line. The test of end keeps CharAt from being asked for position -1 in an
      // empty text.
      const bool lineOpen = end > 0 && editor->CharAt(end - 1) != '\n';
      editor->ReplaceAsOneStep(end, end, (lineOpen ? "\r\n" : "") + lines, "Create .IC");
      editor->SetReadOnly(readOnly);
      return true;
    }
    // The undo copy must be taken before the text changes, or it would hold the new text.
    circuit->SaveTextPageUndo(page, "Create .IC");
    TextBuffer* text = circuit->PageText(page);
    std::string all = text->Text();
    if (!all.empty() && all.back() != '\n') all += "\r\n";
    text->SetText(all + lines);
    circuit->MarkEdited();
    return true;
  }

  bool HasPanelsInUse() override {
    CG2DDoc* analysis = Analysis();
    if (!analysis) return false;
    for (auto& panel : analysis->panels)
      if (panel->hasData) return true;
    return false;
  }
  bool AnyTransformedPanel() override { return Analysis() && Analysis()->AnyTransformedPanel(); }
  // The caller gets a reference and may write through it, so there must be a variable even without
  // an analysis: the static one, which starts at 1 and belongs to no document. With an analysis
  // the kind is not negative, which the index relies on.
  int& DisplayEvery() override {
    static int none = 1;
    CG2DDoc* analysis = Analysis();
    return analysis ? analysis->displayEvery[static_cast<std::size_t>(Kind())] : none;
  }
  int& SaveEvery() override {
    static int none = 1;
    CG2DDoc* analysis = Analysis();
    return analysis ? analysis->saveEvery[static_cast<std::size_t>(Kind())] : none;
  }
  void ReduceDataPointsNow(int n) override {
    if (CG2DDoc* analysis = Analysis()) analysis->ReduceDataPoints(n);
  }

 private:
  // Text that is empty, or that parses to zero or less, gives 0; callers see no negative step.
  static double EvaluateStep(const std::string& text) {
    double value = 0.0;
    if (!text.empty()) ParseLimitsNumbers(text, &value, nullptr, nullptr, nullptr);
    return value > 0.0 ? value : 0.0;
  }
};

// Set-up errors of a run open the limits window at the offending field.
class ProgramSetupServices final : public AnalysisSetupServices {
 public:
  void* MainWindow() override { return MainFrame(); }
  void* CurrentAnalysisDoc() override { return Analysis(); }
  bool BatchMode() override { return App().g_batchMode != kBatchNone; }
  int RunState(void*) override { return 0; }
  void OpenLimitsWindow(void*) override { qv::OpenLimitsWindow(true); }
  void* LimitsWindow() override { return qv::LimitsWindow(); }
  void FocusLimitsField(void* window, int kind, int row, int column) override {
    // The handle is only compared with the limits window that is open now, and the call goes
    // through the current pointer. A handle left from a window closed since is thus never
    // followed.
    if (window && window == qv::LimitsWindow()) qv::LimitsWindow()->FocusField(kind, row, column);
  }
};

// Both objects are installed by address, so they have to last as long as the hooks may point to
// them; as statics they live until the program ends.
ProgramAnalysisLinks g_links;
ProgramSetupServices g_setup;
AnalysisSetupServices* g_previousSetup = nullptr;

// The write-back as an edit of the text window's editor (its Undo restores the text); the
// caret stays on its line.
bool ReplaceInTextWindow(CCTDoc& document, const std::string& text, const char* undoLabel) {
  TextEditor* editor = OpenPageEditor(document, 0);
  // False tells the caller that no open window took the text.
  if (!editor) return false;
  const bool readOnly = editor->SetReadOnly(false);
  const int line = editor->LineFromOffset(editor->Caret());
  editor->ReplaceAsOneStep(0, editor->GetLength(), text, undoLabel ? undoLabel : kLimitsChangeLabel);
  const int start = editor->LineStartOffset(std::min(line, editor->GetLineCount() - 1));
  editor->SetSelection(std::max(start, 0), std::max(start, 0));
  editor->SetReadOnly(readOnly);
  return true;
}

int AskReduce(CG2DDoc&, long long total, int proposed) {
  // Batch and demo runs get 0 without a dialog, which would hold them up until somebody answered
  // it.
  if (App().g_batchMode != kBatchNone || App().g_demoPlaying) return 0;
  return AskReduceDataPoints(total, proposed, Preferences().excessiveDataPointsWarning);
}

// Sets or clears every hook from one place. A hook added to the install side needs its counterpart
// on the other, since a pointer left behind would still be called after the removal.
void InstallLinks(bool install) {
  InstallAnalysisWindowLinks(install ? &g_links : nullptr);
  RunStepHooks& run = RunStepHookTable();
  // A lambda and a bare nullptr have no common type for the conditional; the cast gives the null
  // its function pointer type, to which the lambda then converts.
  run.pointAccepted = install ? [](CG2DDoc& document) {
    AnalysisPointAccepted();
    if (CCTDoc* circuit = CurrentCircuit().g_currentCircuitDoc) CheckRunWarnings(*circuit, CurrentAnalysis().g_analysisKind);
    AnimateStep(document);
  } : static_cast<void (*)(CG2DDoc&)>(nullptr);
  run.pauseAtBreakpoint = install ? [](CG2DDoc&) {
    // The schematic is brought to the current point first, so that it shows the values of the
    // breakpoint while the run waits.
    ShowRunPointOnSchematic();
    return PauseRunAtBreakpoint();
  } : static_cast<bool (*)(CG2DDoc&)>(nullptr);
  run.askReduceDataPoints = install ? AskReduce : nullptr;
  LimitsWriteBackHookTable().replaceText = install ? ReplaceInTextWindow : nullptr;
  ProbeStepRunner() = install ? RunProbeStep : nullptr;
  if (install) {
    // The services replaced here are kept, and removal hands them back.
    g_previousSetup = InstallAnalysisSetupServices(&g_setup);
    WindowHooks().postMainCommand = [](int id) {
      // The command runs from the event loop, after the handler that posted it has returned, so a
      // window may post one and still finish its own work. The main window is looked up only then,
      // as it may be gone by that time.
      QTimer::singleShot(0, [id] {
        if (MainWindow* window = MainWindow::Instance()) window->Command(id);
      });
    };
    WindowHooks().runInProgress = [] { return PlotRun().g_runActive != 0; };
    WindowHooks().runPaused = [] { return RunWaitsAtBreakpoint(); };
  } else {
    InstallAnalysisSetupServices(g_previousSetup);
    g_previousSetup = nullptr;
    WindowHooks().postMainCommand = nullptr;
    WindowHooks().runInProgress = nullptr;
    WindowHooks().runPaused = nullptr;
  }
}

}  // namespace

void RegisterAnalysisWindowLinks() {
  RegisterAnalysisWindows();
  AddWindowServiceInstaller(InstallLinks);
  // Window services installed earlier (another main window of the same process) take
  // the links at once.
  if (MessageHooks().mainWindow) InstallLinks(true);
}

}  // namespace qv
