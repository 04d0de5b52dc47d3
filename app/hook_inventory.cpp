#include "app/hook_inventory.h"

#include <cstring>

#include "analysis/limits_parse.h"
#include "app/startup_log.h"
#include "circuit/attribute_ops.h"
#include "circuit/cct_doc.h"
#include "circuit/cir_doc.h"
#include "circuit/circuit_file.h"
#include "circuit/compiler_node_names.h"
#include "circuit/macro_value_text.h"
#include "circuit/protected_circuit_file.h"
#include "circuit/component_library_file.h"
#include "circuit/selection_ops.h"
#include "circuit/shape_library.h"
#include "core/clock_text.h"
#include "core/document_list.h"
#include "core/history_list.h"
#include "core/keyed_file.h"
#include "core/message_hooks.h"
#include "core/number_eval.h"
#include "core/run_keyboard.h"
#include "devices/device_list.h"
#include "expr/compiler.h"
#include "expr/plot_curves.h"
#include "plot/cir_sections_limits.h"
#include "plot/run_cases.h"
#include "expr/running_expressions.h"
#include "expr/running_functions.h"
#include "models/device_values.h"
#include "models/temperature_update.h"
#include "netlist/builders/device_instance.h"
#include "netlist/checks/post_build.h"
#include "netlist/circuit_compile.h"
#include "netlist/expansion/expand_state.h"
#include "netlist/expansion/part_name_check.h"
#include "netlist/models/model_library_doc.h"
#include "netlist/reader/compile_document.h"
#include "netlist/reader/netlist_source.h"
#include "netlist/reader/netlist_text.h"
#include "netlist/statements/definition_statements.h"
#include "netlist/statements/text_pages.h"
#include "solver/dc_sweep.h"
#include "solver/initial_conditions.h"
#include "solver/integration.h"
#include "solver/run_log.h"
#include "solver/solver_hooks.h"
#include "solver/transient_run.h"

namespace qv {
namespace {

// A hook held by a record the program makes per circuit: the program's own records of a
// fresh SPICE text document are asked.
template <class Ask>
bool OfCompileData(Ask ask) {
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
  const FunctionNameTest previous = SetValueTokenFunctionTest(nullptr);
  SetValueTokenFunctionTest(previous);
  return previous != nullptr;
}
bool AnalysisNumberFlagHookSet() {
  const AnalysisNumberFlagHook previous = SetAnalysisNumberFlagHook(nullptr);
  SetAnalysisNumberFlagHook(previous);
  return previous != nullptr;
}

#define QV_HOOK(expression) HookRow{#expression, [] { return static_cast<bool>(expression); }}
#define QV_SET(name, getter) HookRow{name, [] { return static_cast<bool>(getter); }}
#define QV_DESTINATION(field)                                                          \
  HookRow{"MessageDestinationHooks()." #field " (isOpen, write)", [] {                 \
            const MessageDestination& d = MessageDestinationHooks().field;             \
            return d.isOpen != nullptr && d.write != nullptr;                          \
          }}
#define QV_MODEL_HOOK(field)                                                                 \
  HookRow{"ModelDocument::hooks." #field,                                                    \
          [] { return OfCompileData([](CircuitCompileData& d) { return static_cast<bool>(d.models.hooks.field); }); }}
#define QV_CIRCUIT_HOOK(field) \
  HookRow{"CircuitModel::" #field, [] { return OfCircuit([](CircuitModel& c) { return static_cast<bool>(c.field); }); }}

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
    QV_HOOK(GetKeyedFileHooks().outputWidth),
    QV_HOOK(GetKeyedFileHooks().findOpenDocumentByPath),
    QV_HOOK(GetKeyedFileHooks().mainViewOf),
    QV_HOOK(GetKeyedFileHooks().reloadTextDocument),
    QV_HOOK(RunKeyboardHookTable().internalRunActive),
    QV_HOOK(RunKeyboardHookTable().optimizerRunning),
    QV_HOOK(RunKeyboardHookTable().probeWaiting),
    QV_HOOK(RunKeyboardHookTable().pauseRun),
    QV_HOOK(RunKeyboardHookTable().inAttributeDialog),
    QV_HOOK(RunKeyboardHookTable().togglePrintValues),
    QV_HOOK(ClockTextHookTable().showDate),
    QV_HOOK(ClockTextHookTable().showTime),
    QV_SET("SetPlotDocumentChooser", GetPlotDocumentChooser()),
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
    QV_SET("SetConvertBreakpointEventsHook", GetConvertBreakpointEventsHook()),
    QV_SET("SetExpandExpressionTextHook", GetExpandExpressionTextHook()),
    QV_SET("SetApplySteppingValuesHook", GetApplySteppingValuesHook()),
    // circuit
    QV_CIRCUIT_HOOK(wireCleanup),
    QV_CIRCUIT_HOOK(refreshView),
    QV_SET("SetCircuitDocumentReleaseHook", GetCircuitDocumentReleaseHook()),
    QV_SET("SetAnalysisDocumentFactory", GetAnalysisDocumentFactory()),
    QV_SET("SetRunCaseControl", GetRunCaseControl() != nullptr),
    QV_HOOK(LibraryFileHooks().promptSaveFileName),
    QV_HOOK(LibraryFileHooks().setUserPaletteName),
    QV_HOOK(LibraryFileHooks().buildSortedIndex),
    QV_HOOK(LibraryFileHooks().writeStartupLog),
    QV_SET("SetNodeNameTest", GetNodeNameTest()),
    QV_HOOK(GetShapeLibraryFileHandlers().read),
    QV_HOOK(GetShapeLibraryFileHandlers().write),
    QV_HOOK(GetShapeLibraryFileHandlers().openForComponents),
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
    // solver
    QV_HOOK(TransientHooks().evaluateSourceValues),
    QV_HOOK(TransientHooks().sourceTimeStepLimit),
    QV_HOOK(TransientHooks().applyInductorInitialCurrent),
    QV_HOOK(TransientHooks().applyDeviceInitialConditions),
    QV_HOOK(TransientHooks().initDigitalDevices),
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
    QV_HOOK(Hooks().endAnalysisInCircuit),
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
    // app
    QV_SET("SetVerboseLogViewer", GetVerboseLogViewer()),
};

#undef QV_HOOK
#undef QV_SET
#undef QV_DESTINATION
#undef QV_MODEL_HOOK
#undef QV_CIRCUIT_HOOK

// ---- The hooks that wait, by the feature they wait for ----

constexpr const char* kWindowLayer[] = {"MessageHooks().activeWindow", "MessageHooks().mainWindow",
                                        "MessageHooks().activateViewFrame", "MessageHooks().viewFilePath",
                                        "MessageHooks().frameFilePath", "SetPlotDocumentChooser",
                                        "SetVerboseLogViewer", "SetCircuitPasswordPrompt"};

constexpr const char* kWindows[] = {
    "MessageHooks().recordErrorLocation",
    "GetKeyedFileHooks().pageText", "GetKeyedFileHooks().findDocumentForPath",
    "GetKeyedFileHooks().findOpenDocumentByPath", "GetKeyedFileHooks().mainViewOf",
    "GetKeyedFileHooks().reloadTextDocument", "RunKeyboardHookTable().pauseRun",
    "RunKeyboardHookTable().inAttributeDialog", "RunKeyboardHookTable().togglePrintValues",
    "CircuitModel::wireCleanup", "CircuitModel::refreshView",
    "LibraryFileHooks().promptSaveFileName", "LibraryFileHooks().setUserPaletteName",
    "LibraryFileHooks().buildSortedIndex", "Hooks().statusBarVisible", "Hooks().endAnalysisInCircuit",
    "RunLogHookTable().dynamicModeActive", "RunLogHookTable().documentLogs"};
constexpr const char* kSchematicsAsRunInput[] = {
    "MessageHooks().statementFields",
    "TextPageHookTable().parseWarning"};
// The shape library file is read and written without them; the editor's own versions
// (with its upgrade prompts) replace that when it is built.
constexpr const char* kShapeEditor[] = {"GetShapeLibraryFileHandlers().read", "GetShapeLibraryFileHandlers().write",
                                        "GetShapeLibraryFileHandlers().openForComponents"};
// Expressions compiled for one stepped case (the performance and 3D windows' curves).
constexpr const char* kSteppedCaseExpressions[] = {"SetApplySteppingValuesHook"};
constexpr const char* kDigital[] = {"Hooks().settleDigitalOperatingPoint", "Hooks().processDigitalEvents",
                                    "PipelineHooks().buildDigitalPrimitives",
                                    "InitialConditions().setDigitalNodeState", "SetConvertBreakpointEventsHook"};
constexpr const char* kProbe[] = {"RunKeyboardHookTable().probeWaiting"};

const WaitingHooks kWaiting[] = {
    {"windows, views and dialogs", kWindows},
    {"schematics and text pages as run input", kSchematicsAsRunInput},
    {"the shape editor", kShapeEditor},
    {"the performance and 3D windows' stepped-case curves", kSteppedCaseExpressions},
    {"the digital simulator", kDigital},
    {"probe mode", kProbe},
};

}  // namespace

std::span<const HookRow> EngineHooks() { return kHooks; }

std::span<const WaitingHooks> HooksWaitingForFeatures() { return kWaiting; }

std::span<const char* const> HooksInstalledByWindowLayer() { return kWindowLayer; }

bool InstalledByWindowLayer(std::string_view hook) {
  for (const char* name : kWindowLayer)
    if (hook == name) return true;
  return false;
}

const char* FeatureAwaitedBy(std::string_view hook) {
  for (const WaitingHooks& w : kWaiting)
    for (const char* name : w.hooks)
      if (hook == name) return w.feature;
  return nullptr;
}

}  // namespace qv
