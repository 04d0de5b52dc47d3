/*
 * Tables that let a check ask, row by row, whether each listed engine hook is set now and whether
 * each listed compile setting follows the program value said to feed it. A row pairs a name with a
 * function without captures, so nothing is evaluated until the caller runs it. The hook tests read
 * the hook in place or from a freshly made document; the setting tests change a value or compile a
 * small circuit and watch what the compiler's side answers. The names are also the keys of the
 * lookup functions at the end, which compare them exactly.
 */
#include "app/hook_inventory.h"

#include <cstring>
#include <string>
#include <vector>

#include "analysis/limits_parse.h"
#include "app/app_state.h"
#include "app/digital_path_listing.h"
#include "app/dynamic_mode.h"
#include "app/limits_write_back.h"
#include "app/preferences.h"
#include "app/run_entry.h"
#include "app/startup_log.h"
#include "circuit/attribute_ops.h"
#include "circuit/cct_doc.h"
#include "circuit/cir_doc.h"
#include "circuit/circuit_file.h"
#include "circuit/compiler_node_names.h"
#include "circuit/macro_value_text.h"
#include "circuit/part_naming.h"
#include "circuit/protected_circuit_file.h"
#include "circuit/component_library_file.h"
#include "circuit/selection_ops.h"
#include "filter/filter_documents.h"
#include "editor/editor_settings.h"
#include "editor/part_placement.h"
#include "editor/schematic_view_link.h"
#include "editor/title_block_defaults.h"
#include "core/clock_text.h"
#include "core/document_list.h"
#include "core/history_list.h"
#include "core/keyed_file.h"
#include "core/message_hooks.h"
#include "core/number_eval.h"
#include "core/analysis_kind.h"
#include "core/run_keyboard.h"
#include "core/settings_table.h"
#include "core/text_utils.h"
#include "devices/device_list.h"
#include "expr/calculator.h"
#include "expr/compiler.h"
#include "expr/plot_curves.h"
#include "plot/case_pass_over.h"
#include "plot/cir_sections_limits.h"
#include "plot/plot_properties.h"
#include "plot/plot_window_hooks.h"
#include "plot/run_cases.h"
#include "plot/run_step.h"
#include "expr/running_expressions.h"
#include "expr/running_functions.h"
#include "models/device_values.h"
#include "models/temperature_update.h"
#include "netlist/builders/device_instance.h"
#include "netlist/checks/post_build.h"
#include "netlist/circuit_compile.h"
#include "netlist/expansion/expand_state.h"
#include "netlist/expansion/part_name_check.h"
#include "netlist/models/model_instance.h"
#include "netlist/models/model_library_doc.h"
#include "netlist/models/model_statement.h"
#include "netlist/reader/compile_document.h"
#include "netlist/reader/compile_state.h"
#include "netlist/reader/compile_settings.h"
#include "netlist/reader/netlist_source.h"
#include "netlist/reader/netlist_text.h"
#include "netlist/statements/definition_statements.h"
#include "netlist/statements/text_pages.h"
#include "digital/digital_store.h"
#include "solver/dc_sweep.h"
#include "solver/digital_run_hooks.h"
#include "solver/initial_conditions.h"
#include "solver/integration.h"
#include "solver/run_log.h"
#include "solver/solver_hooks.h"
#include "solver/transient_run.h"
#include "translate/ibis_simulation_hook.h"

namespace qv {
namespace {

// A hook held by a record the program makes per circuit: the program's own records of a
// fresh SPICE text document are asked.
template <class Ask>
bool OfCompileData(Ask ask) {
  // The document lives only for this call, so the answer must be a plain value and not a reference
  // into its records. It shows what a new document gets, not what an open one holds.
  CTxtDoc document;
  return ask(CompileDataOf(document));
}
template <class Ask>
bool OfCircuit(Ask ask) {
  CTxtDoc document;
  return ask(document.circuit);
}

// Setters that answer with the previous hook: set it back at once.
bool ValueTokenFunctionTestSet() {
  // Passing null is how the present test is learned, since the setter returns what it replaces.
  // The hook is absent until the next line, so nothing that reads value tokens may run in between.
  const FunctionNameTest previous = SetValueTokenFunctionTest(nullptr);
  SetValueTokenFunctionTest(previous);
  return previous != nullptr;
}
bool AnalysisNumberFlagHookSet() {
  // The same exchange as above: the old hook must be put back before the answer is given, or the
  // question itself would unset it.
  const AnalysisNumberFlagHook previous = SetAnalysisNumberFlagHook(nullptr);
  SetAnalysisNumberFlagHook(previous);
  return previous != nullptr;
}

// The # operator takes the expression as written, so QV_HOOK(Hooks().partName) gets the name
// Hooks().partName. Changing how a row spells its expression changes the key that the window-layer
// list must match.
#define QV_HOOK(expression) HookRow{#expression, [] { return static_cast<bool>(expression); }}
// For hooks reached through a pair of functions: the row carries the setter's name, while the test
// calls the getter.
#define QV_SET(name, getter) HookRow{name, [] { return static_cast<bool>(getter); }}
// A destination counts as installed only when both functions are there; isOpen without write gives
// false. The field sensitivityLog yields the name MessageDestinationHooks().sensitivityLog
// (isOpen, write), suffix included, and a lookup needs the whole text.
#define QV_DESTINATION(field)                                                          \
  HookRow{"MessageDestinationHooks()." #field " (isOpen, write)", [] {                 \
            const MessageDestination& d = MessageDestinationHooks().field;             \
            return d.isOpen != nullptr && d.write != nullptr;                          \
          }}
// The inner lambda names the field and OfCompileData supplies the records. Neither captures
// anything, which the conversion to the plain function pointer in HookRow requires of the outer
// one.
#define QV_MODEL_HOOK(field)                                                                 \
  HookRow{"ModelDocument::hooks." #field,                                                    \
          [] { return OfCompileData([](CircuitCompileData& d) { return static_cast<bool>(d.models.hooks.field); }); }}
// Tests the model a new document receives. For wireCleanup the table has a second row for the
// default services, so a default that is set but does not reach new models shows up as one true
// and one false.
#define QV_CIRCUIT_HOOK(field) \
  HookRow{"CircuitModel::" #field, [] { return OfCircuit([](CircuitModel& c) { return static_cast<bool>(c.field); }); }}

// Each row is asked at the time of the call, so the same table gives different answers before and
// after the hooks are installed. A new hook needs a row here, and also an entry in kWindowLayer
// with the identical text if only the window layer sets it; otherwise InstalledByWindowLayer()
// says false for it.
const HookRow kHooks[] = {
    // core
    QV_HOOK(MessageHooks().activeWindow),
    QV_HOOK(MessageHooks().mainWindow),
    QV_HOOK(MessageHooks().activateViewFrame),
    QV_HOOK(MessageHooks().viewFilePath),
    QV_HOOK(MessageHooks().frameFilePath),
    QV_HOOK(MessageHooks().partNameAndLine),
    QV_HOOK(MessageHooks().statementFields),
    QV_HOOK(MessageHooks().lineScopeAndFile),
    QV_HOOK(MessageHooks().autoCloseDelay),
    QV_HOOK(MessageHooks().soundEnabled),
    QV_HOOK(MessageHooks().analysisActive),
    QV_HOOK(MessageHooks().recordErrorLocation),
    QV_DESTINATION(sensitivityLog),
    QV_DESTINATION(numericOutput),
    QV_DESTINATION(modelLimitsReport),
    QV_DESTINATION(batchReport),
    QV_HOOK(GetKeyedFileHooks().pageText),
    QV_HOOK(GetKeyedFileHooks().findDocumentForPath),
    QV_HOOK(GetKeyedFileHooks().findOpenDocumentByPath),
    QV_HOOK(GetKeyedFileHooks().mainViewOf),
    QV_HOOK(GetKeyedFileHooks().reloadTextDocument),
    QV_HOOK(RunKeyboardHookTable().internalRunActive),
    QV_HOOK(RunKeyboardHookTable().optimizerRunning),
    QV_HOOK(RunKeyboardHookTable().probeWaiting),
    QV_HOOK(RunKeyboardHookTable().pauseRun),
    QV_HOOK(RunKeyboardHookTable().inAttributeDialog),
    QV_HOOK(RunKeyboardHookTable().togglePrintValues),
    QV_HOOK(PlotWindowHookTable().analysisEnded),
    QV_HOOK(PlotWindowHookTable().runStarted),
    QV_HOOK(PlotWindowHookTable().branchStarted),
    QV_HOOK(PlotWindowHookTable().pointAccepted),
    QV_HOOK(PlotWindowHookTable().branchEnded),
    QV_HOOK(PlotWindowHookTable().runEnded),
    QV_HOOK(PlotWindowHookTable().analysisOpened),
    QV_HOOK(PlotWindowHookTable().storeDerivedWindows),
    QV_HOOK(ClockTextHookTable().showDate),
    QV_HOOK(ClockTextHookTable().showTime),
    QV_SET("SetRecentFileBlocker", GetRecentFileBlocker()),
    QV_SET("SetNumberTextEvaluator", GetNumberTextEvaluator()),
    QV_SET("SetCircuitTextExpander", GetCircuitTextExpander()),
    // devices
    QV_HOOK(g_clearElementInstanceLinks),
    // expr
    QV_HOOK(PlotCurves().resolvePlotCurve),
    QV_HOOK(PlotCurves().checkPhaseMargin),
    QV_HOOK(PlotCurves().curveValue),
    QV_HOOK(PlotCurves().evaluatePerformance),
    QV_SET("SetScheduleBreakpointHook", GetScheduleBreakpointHook()),
    QV_SET("SetExpandExpressionTextHook", GetExpandExpressionTextHook()),
    // circuit
    QV_CIRCUIT_HOOK(wireCleanup),
    QV_HOOK(DefaultCircuitModelServices().wireCleanup),
    QV_SET("SetSchematicChangedHook", GetSchematicChangedHook()),
    QV_SET("SetCircuitDocumentReleaseHook", GetCircuitDocumentReleaseHook()),
    QV_HOOK(PackageFinderSlot()),
    QV_SET("SetAnalysisDocumentFactory", GetAnalysisDocumentFactory()),
    QV_SET("SetRunCaseControl", GetRunCaseControl() != nullptr),
    QV_SET("SetPassOverCase", GetPassOverCase()),
    QV_HOOK(LibraryFileHooks().promptSaveFileName),
    QV_HOOK(LibraryFileHooks().setUserPaletteName),
    QV_HOOK(LibraryFileHooks().writeStartupLog),
    QV_SET("SetNodeNameTest", GetNodeNameTest()),
    QV_HOOK(CompilerNodes().nameIndex),
    QV_HOOK(CircuitFileOperations().removeFile),
    QV_HOOK(CircuitFileOperations().renameFile),
    QV_HOOK(CircuitFileOperations().canWrite),
    QV_SET("SetOldCircuitFormatReader", GetOldCircuitFormatReader()),
    QV_SET("SetPreferenceColoursHook", GetPreferenceColoursHook()),
    QV_SET("SetCircuitPasswordPrompt", GetCircuitPasswordPrompt()),
    QV_HOOK(MacroHeaderHookTable().readHeader),
    QV_HOOK(MacroHeaderHookTable().splitArguments),
    QV_HOOK(CircuitAnalysisHooks().beforeSections),
    QV_HOOK(CircuitAnalysisHooks().afterSections),
    QV_SET("SetAttributeNumberFunction", GetAttributeNumberFunction()),
    // analysis
    QV_HOOK(LimitsHookTable().nodeKind),
    QV_HOOK(PlotPropertiesHookTable().saveCurve),
    // solver
    QV_HOOK(TransientHooks().evaluateSourceValues),
    QV_HOOK(TransientHooks().sourceTimeStepLimit),
    QV_HOOK(TransientHooks().applyInductorInitialCurrent),
    QV_HOOK(TransientHooks().applyDeviceInitialConditions),
    QV_HOOK(TransientHooks().initDigitalDevices),
    QV_HOOK(TransientHooks().applyInitialDigitalEvents),
    QV_HOOK(TransientHooks().acceptDevicePoint),
    QV_HOOK(TransientHooks().restoreDevicePoint),
    QV_HOOK(TransientHooks().readStateFile),
    QV_HOOK(TransientHooks().limitTruncationStep),
    QV_HOOK(Hooks().settleDigitalOperatingPoint),
    QV_HOOK(Hooks().processDigitalEvents),
    QV_HOOK(Hooks().refreshRandomValues),
    QV_HOOK(Hooks().refreshPeriodicRandomValues),
    QV_HOOK(Hooks().writeReportLine),
    QV_HOOK(Hooks().partName),
    QV_HOOK(Hooks().statusBarVisible),
    QV_HOOK(Hooks().nonConvergenceValues),
    QV_HOOK(DcSweepHookTable().findSource),
    QV_HOOK(DcSweepHookTable().findParameter),
    QV_HOOK(DcSweepHookTable().regenerateCircuit),
    QV_HOOK(DcSweepHookTable().runTemperature),
    QV_HOOK(DcSweepHookTable().findModelParameter),
    QV_HOOK(DcSweepHookTable().applyModels),
    QV_HOOK(RunLogHookTable().dynamicModeActive),
    QV_HOOK(RunLogHookTable().documentLogs),
    QV_HOOK(RunLogHookTable().writeNumericOutput),
    QV_HOOK(RunLogHookTable().appendToInfoPage),
    QV_HOOK(IntegrationHookTable().bsim4TestedStates),
    QV_HOOK(IntegrationHookTable().acceptMosfetHistory),
    QV_HOOK(IntegrationHookTable().acceptBsim4History),
    QV_HOOK(IntegrationHookTable().acceptEkvHistory),
    QV_HOOK(IntegrationHookTable().acceptIgbtHistory),
    QV_HOOK(InitialConditions().setDigitalNodeState),
    QV_HOOK(DigitalRunHooks().replayChanges),
    QV_HOOK(DigitalRunHooks().forgetChanges),
    QV_HOOK(DigitalRunHooks().acceptPoint),
    QV_HOOK(DigitalRunHooks().rejectPoint),
    QV_HOOK(DigitalRunHooks().endRun),
    // digital
    QV_HOOK(DigitalRun().inertialCancellation),
    // models
    QV_HOOK(ModelHookTable().isValueStepped),
    QV_HOOK(ModelHookTable().userSourceValue),
    QV_HOOK(TemperatureHookTable().modelSteps),
    QV_HOOK(TemperatureHookTable().deviceSteps),
    // netlist
    QV_HOOK(GetNetlistDocumentHooks().windowKind),
    QV_HOOK(GetNetlistDocumentHooks().spiceDialect),
    QV_HOOK(GetNetlistDocumentHooks().selectStatementLines),
    QV_SET("SetValueTokenFunctionTest", ValueTokenFunctionTestSet()),
    QV_SET("SetAnalysisNumberFlagHook", AnalysisNumberFlagHookSet()),
    QV_SET("SetTransferFunctionTestPart", GetTransferFunctionTestPart()),
    QV_HOOK(Expansion().hooks.steppedParameterValue),
    QV_HOOK(Expansion().hooks.runDefinitionValue),
    QV_HOOK(Expansion().hooks.loadLibraryDefinitions),
    QV_HOOK(Expansion().hooks.runInProgress),
    HookRow{"ExpansionCircuit::partScope",
            [] { return OfCompileData([](CircuitCompileData& d) { return static_cast<bool>(d.expansion.partScope); }); }},
    QV_MODEL_HOOK(parentScope),
    QV_MODEL_HOOK(findLibraryDefinition),
    QV_MODEL_HOOK(findBinnedLibraryDefinition),
    QV_MODEL_HOOK(markRunTimeDependent),
    QV_MODEL_HOOK(applyStepping),
    QV_MODEL_HOOK(applyMonteCarlo),
    QV_MODEL_HOOK(applySweep),
    QV_MODEL_HOOK(checkModelLimits),
    QV_HOOK(LibraryFileOperations().renameFile),
    QV_HOOK(LibraryFileOperations().removeFile),
    QV_HOOK(PipelineHooks().readTextPageStatements),
    QV_HOOK(PipelineHooks().readGlobalIncludeFile),
    QV_HOOK(PipelineHooks().applyGlobalSettings),
    QV_HOOK(PipelineHooks().clearDeviceFlags),
    QV_HOOK(PipelineHooks().readSpiceText),
    QV_HOOK(PipelineHooks().applyOptionsFirst),
    QV_HOOK(PipelineHooks().flattenCircuit),
    QV_HOOK(PipelineHooks().applyOptionsSecond),
    QV_HOOK(PipelineHooks().applyIcNodesetStatements),
    QV_HOOK(PipelineHooks().buildComponents),
    QV_HOOK(PipelineHooks().checkFunctionSources),
    QV_HOOK(ibis::IbisSimulation().runTransient),
    QV_HOOK(PipelineHooks().insertTransferFunctionSource),
    QV_HOOK(PipelineHooks().buildInductorCouplings),
    QV_HOOK(PipelineHooks().buildDigitalPrimitives),
    QV_HOOK(PipelineHooks().resolvePolySourceControls),
    QV_HOOK(PipelineHooks().compileDeviceExpressions),
    QV_HOOK(PipelineHooks().storePassiveNominalValues),
    QV_HOOK(PipelineHooks().checkCoreTurns),
    QV_HOOK(PipelineHooks().processInitialConditions),
    QV_HOOK(PipelineHooks().freePolySourceControls),
    QV_HOOK(PipelineHooks().prepareFunctionSourceDerivatives),
    QV_HOOK(PipelineHooks().writeCircuitReport),
    QV_HOOK(PipelineHooks().isScopeProtected),
    QV_HOOK(DefinitionHooks().parseOptions),
    QV_HOOK(CalculatorHookTable().expandText),
    QV_HOOK(TitleBlockDefaults().read),
    QV_HOOK(TitleBlockDefaults().write),
    QV_HOOK(TitleBlockDefaults().macroHelp),
    QV_HOOK(CalculatorHookTable().seedOption),
    QV_HOOK(DefinitionHooks().addLibraryFile),
    QV_HOOK(TextPageHookTable().parseWarning),
    QV_HOOK(DeviceHooks().checkPartName),
    QV_HOOK(DeviceHooks().registerPartName),
    QV_HOOK(PostBuildKinds().switchControl),
    QV_HOOK(PostBuildKinds().currentSwitchSource),
    QV_HOOK(PostBuildKinds().nextLossyLine),
    QV_HOOK(PostBuildKinds().firstLossyLine),
    QV_HOOK(PostBuildKinds().isLosslessModel),
    QV_HOOK(PostBuildKinds().hasAcExpression),
    QV_HOOK(ProgramCompileSettings().batchRunActive),
    QV_HOOK(ProgramCompileSettings().demoPlaying),
    // plot: what a run tells the windows
    QV_HOOK(RunStepHookTable().pointAccepted),
    QV_HOOK(RunStepHookTable().pauseAtBreakpoint),
    QV_HOOK(RunStepHookTable().askReduceDataPoints),
    // editor
    QV_HOOK(EditorServiceTable().expandTitleField),
    QV_HOOK(PartPlacedHookSlot()),
    QV_HOOK(SchematicViewLinkTable().update),
    // filter
    QV_HOOK(FilterDocumentHookTable().newSchematic),
    QV_HOOK(FilterDocumentHookTable().close),
    // app
    QV_SET("SetVerboseLogViewer", GetVerboseLogViewer()),
    QV_SET("SetPlotDefaultsKeeper", GetPlotDefaultsKeeper()),
    QV_SET("SetDynamicRerunPoster", GetDynamicRerunPoster()),
    QV_HOOK(LimitsWriteBackHookTable().replaceText),
};

#undef QV_HOOK
#undef QV_SET
#undef QV_DESTINATION
#undef QV_MODEL_HOOK
#undef QV_CIRCUIT_HOOK

// ---- The hooks that wait, by the feature they wait for ----

constexpr const char* kWindowLayer[] = {"SchematicViewLinkTable().update",
                                        "FilterDocumentHookTable().newSchematic", "FilterDocumentHookTable().close",
                                        "MessageHooks().activeWindow", "MessageHooks().mainWindow",
                                        "MessageHooks().activateViewFrame", "MessageHooks().viewFilePath",
                                        "MessageHooks().frameFilePath",
                                        "SetVerboseLogViewer", "SetCircuitPasswordPrompt", "SetDynamicRerunPoster",
                                        "SetPlotDefaultsKeeper",
                                        "RunKeyboardHookTable().pauseRun", "RunKeyboardHookTable().togglePrintValues",
                                        "PlotWindowHookTable().analysisEnded",
                                        "PlotWindowHookTable().runStarted", "PlotWindowHookTable().branchStarted",
                                        "PlotWindowHookTable().pointAccepted", "PlotWindowHookTable().branchEnded",
                                        "PlotWindowHookTable().runEnded",
                                        "PlotWindowHookTable().analysisOpened",
                                        "PlotWindowHookTable().storeDerivedWindows",
                                        "RunStepHookTable().pointAccepted", "RunStepHookTable().pauseAtBreakpoint",
                                        "RunStepHookTable().askReduceDataPoints",
                                        "LimitsWriteBackHookTable().replaceText", "Hooks().statusBarVisible",
                                        "LibraryFileHooks().promptSaveFileName"};

// No engine hook waits for a feature today: every one is set at start-up or by the window
// layer.

// ---- Compile settings ----

// Whether the compile reads the value the preference key stores: the key's row of the
// settings file's preference table points at the very int the setting points at, and a
// "Yes" and a "No" read for the key reach the compile.
template <int* CompileSettings::*field>
bool FollowsPreference(const char* key) {
  std::vector<std::string> names;
  int legacyWord = 0;
  std::vector<SettingsItem> rows = BuildPreferenceKeyTable(true, names, &legacyWord);
  int* const read = ProgramCompileSettings().*field;
  for (const SettingsItem& row : rows) {
    // Key case is ignored, and a row of another type with the same key is passed over, so a
    // preference that is no longer a yes/no row ends in the false at the bottom.
    if (!EqualNoCase(row.key, key) || row.type != kSetYesNo) continue;
    // Compares addresses, not values: two separate ints that both hold 1 would look alike and
    // still drift apart at the next change. Leaving here also means that nothing has been written
    // yet.
    if (row.value != read) return false;
    // Kept because the trial reads overwrite the live preference; it is written back through the
    // same pointer before the result is returned.
    const int kept = *read;
    const int count = static_cast<int>(rows.size());
    // The read goes through the whole table by key, not through the row just found, and the value
    // is then fetched through ProgramCompileSettings() again. Yes must give exactly 1 and No
    // exactly 0.
    ReadSettingsItem(rows.data(), count, key, "Yes");
    const bool yes = *(ProgramCompileSettings().*field) == 1;
    // Both answers are needed: a setting stuck at 1 passes the Yes and fails here.
    ReadSettingsItem(rows.data(), count, key, "No");
    const bool no = *(ProgramCompileSettings().*field) == 0;
    *read = kept;
    return yes && no;
  }
  return false;
}

// Whether a state hook's answer follows the application's fact.
template <class Fact>
bool FollowsFact(bool (*answer)(), Fact& fact, Fact on, Fact off) {
  // An unset hook follows nothing. This also keeps the null pointer from being called below.
  if (!answer) return false;
  const Fact kept = fact;
  fact = on;
  const bool seesOn = answer();
  fact = off;
  // Negated, so that true means the answer went off. A hook that says true at all times gives
  // seesOn true and seesOff false, and the row fails.
  const bool seesOff = !answer();
  fact = kept;
  return seesOn && seesOff;
}

// An edit in a dynamic mode marks the re-runs that follow; leaving the mode clears the mark.
// (The re-run itself is held back: the document is a bare schematic.)
bool DynamicEditMarksReRuns() {
  DynamicModeState& mode = DynamicMode();
  // A mode of 0 or more is taken as one in progress. The test then gives false without touching
  // it, because ExitDynamicMode() below would end that mode.
  if (mode.mode >= 0) return false;
  CCirDoc schematic;
  mode.mode = 5;
  mode.rerunning = true;
  OnSchematicChangedInDynamicMode(schematic);
  // Read now, while the mode is still on: ExitDynamicMode() is expected to clear the flag, and the
  // return line tests just that.
  const bool marked = ProgramCompileSettings().dynamicRerun;
  mode.rerunning = false;
  ExitDynamicMode();
  return marked && !ProgramCompileSettings().dynamicRerun;
}

// The compile is strict outside the part attribute dialog (the flag is clear after a
// run), and its model reader follows the flag the dialog sets: a model statement keeps
// the case it was written in and one given as AKO of another is read alone.
bool ModelReadKeepsCaseInTheAttributeDialog() {
  bool& flag = Compile().g_keepStatementCase;
  // A flag that is already set fails the test and stays as it was found, so the plain false
  // written at the end does restore the earlier state.
  if (flag) return false;
  flag = true;
  ModelDocument models;
  // LocalD is defined nowhere in this empty ModelDocument, so success shows that the AKO base is
  // not demanded. The name must stay Slow, not SLOW, and the emptiness test has to come before
  // modelTable[0] is read.
  const bool read = ParseModelStatement(models, ".MODEL Slow AKO:LocalD D(BV=50)", ModelSourceLocation{}, 0, "") == kMsgOk &&
                    !models.modelTable.empty() && models.modelTable[0].name == "Slow" &&
                    GetModelInstance(models, -1, 0) != nullptr;
  flag = false;
  return read;
}

// The path listing compiles a circuit whose voltage loop stops a run.
bool PathListingSkipsLoopCheck() {
  CTxtDoc document;
  // V1 and L1 both join nodes 1 and 0, which makes the loop. The first line is the title, as in
  // any SPICE deck, so V1 has to stand on the second.
  document.PageText(0)->SetText("paths\r\nV1 1 0 1\r\nL1 1 0 1U\r\n.TRAN 1N 10N\r\n.END\r\n");
  const bool listed = CompileCircuitForPaths(document) == kMsgOk;
  // Released on failure too, and before the flag is read: the last line asks that pathsCompile is
  // off again, so that a later ordinary compile of the document has its loop check.
  ReleaseCircuitForPaths();
  return listed && !CompileDataOf(document).compile.pathsCompile;
}

// The field goes in twice, as text for the name and as a member pointer for the template. The key
// is a literal inside the lambda, so nothing is captured and the lambda converts to the function
// pointer of the row.
#define QV_PREFERENCE(field, key)                                                              \
  CompileSettingRow {                                                                          \
    "ProgramCompileSettings()." #field, key, [] { return FollowsPreference<&CompileSettings::field>(key); } \
  }

// The second column is only descriptive, except in the QV_PREFERENCE rows, where the same text is
// the key searched for in the preference table. The tests write to live settings and state for a
// moment, so an analysis under way could see the trial values.
const CompileSettingRow kSettings[] = {
    QV_PREFERENCE(checkDcPathToGround, "Check DC Path To Ground"),
    QV_PREFERENCE(addDcPathToGround, "Add DC Path To Ground"),
    QV_PREFERENCE(addDcPathWarning, "Add DC Path To Ground Warning"),
    QV_PREFERENCE(floatingNodesCheck, "Floating Nodes Check"),
    QV_PREFERENCE(addParenthesesToDefine, "Add Parentheses To Define"),
    QV_PREFERENCE(acSignalWarning, "AC Signal Warning"),
    QV_PREFERENCE(partNodeSameWarning, "Part Node The Same Warning"),
    {"ProgramCompileSettings().batchRunActive", "a batch list runs (App().g_batchMode)",
     [] { return FollowsFact(ProgramCompileSettings().batchRunActive, App().g_batchMode, kBatchList, kBatchNone); }},
    {"ProgramCompileSettings().demoPlaying", "the demo player runs (App().g_demoPlaying)",
     [] { return FollowsFact(ProgramCompileSettings().demoPlaying, App().g_demoPlaying, 1, 0); }},
    {"CompilingForAcAnalysis()", "the analysis kind the run entry sets",
     [] {
       const int kept = CurrentAnalysis().g_analysisKind;
       SetAnalysisKind(1, 1.0);
       // Asked between the two sets: kind 1 must read as AC and kind 0 as not AC. A function that
       // ignored the kind would fail one of the two.
       const bool ac = CompilingForAcAnalysis();
       SetAnalysisKind(0, 0.0);
       const bool transient = !CompilingForAcAnalysis();
       SetAnalysisKind(kept, kept);
       return ac && transient;
     }},
    {"ProgramCompileSettings().dynamicRerun", "an edit of a schematic in Dynamic DC or AC, until the mode ends",
     DynamicEditMarksReRuns},
    // Compile state that windows set around their own compiles.
    {"Compile().g_keepStatementCase", "the part attribute dialog while it is open (statements keep their case, no strict rules)",
     ModelReadKeepsCaseInTheAttributeDialog},
    {"CompileDocument::pathsCompile", "Options > Show All Paths (no loop and DC path checks)",
     PathListingSkipsLoopCheck},
};

#undef QV_PREFERENCE


}  // namespace

// The span refers to a static table, so it may be kept for the whole run of the program; running a
// row's test is left to the caller.
std::span<const CompileSettingRow> CompileSettingRows() { return kSettings; }

// No compile setting waits for a feature today.
std::span<const WaitingHooks> SettingsWaitingForFeatures() { return {}; }

// Gives null both for a setting that waits for nothing and for a name that is in no table, so it
// cannot serve to check spelling. With the list empty, as now, every name gives null.
const char* FeatureAwaitedBySetting(std::string_view setting) {
  for (const WaitingHooks& w : SettingsWaitingForFeatures())
    for (const char* name : w.hooks)
      if (setting == name) return w.feature;
  return nullptr;
}

// Hands out the tests unrun. A caller that wants the hooks missing without a display has to leave
// out the names for which InstalledByWindowLayer() is true.
std::span<const HookRow> EngineHooks() { return kHooks; }

// An entry added here makes FeatureAwaitedBy() return its feature for each name in it, without
// other changes. The arrays behind the spans need static storage, since only spans are returned.
std::span<const WaitingHooks> HooksWaitingForFeatures() { return {}; }

std::span<const char* const> HooksInstalledByWindowLayer() { return kWindowLayer; }

// Compares the text exactly and with case, so the spelling must be that of the row:
// Hooks().statusBarVisible is found, statusBarVisible alone is not.
bool InstalledByWindowLayer(std::string_view hook) {
  for (const char* name : kWindowLayer)
    if (hook == name) return true;
  return false;
}

// Null does not by itself mean that a headless start must set the hook: window-layer hooks give
// null here as well, so both lookups are needed to decide.
const char* FeatureAwaitedBy(std::string_view hook) {
  for (const WaitingHooks& w : HooksWaitingForFeatures())
    for (const char* name : w.hooks)
      if (hook == name) return w.feature;
  return nullptr;
}

}  // namespace qv
