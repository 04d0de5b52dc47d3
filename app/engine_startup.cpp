#include "app/engine_startup.h"
#include "app/circuit_document_release.h"
#include "app/optimizer_run.h"

#include "app/analysis_preference_colours.h"
#include "app/analysis_run_context.h"
#include "app/app_state.h"
#include "app/batch_report.h"
#include "app/compile_settings_binding.h"
#include "app/output_test_source.h"
#include "app/text_document_links.h"
#include "app/preferences.h"
#include "app/run_entry.h"
#include "app/sensitivity.h"
#include "app/startup_log.h"
#include "app/stepped_runs.h"
#include "app/user_sources.h"
#include "app/user_waveform_save.h"
#include "plot/plot_properties.h"
#include "plot/cir_sections_analysis.h"
#include "plot/cir_sections_derived.h"
#include "plot/cir_sections_limits.h"
#include "plot/cir_sections_optimize.h"
#include "plot/cir_sections_stepping.h"
#include "plot/cir_sections_watch.h"
#include "plot/old_circuit_file.h"
#include "plot/g2d_doc.h"
#include "plot/probe_curves.h"
#include "plot/state_file.h"
#include "solver/transient_run.h"

#include "app/print_macros.h"
#include "circuit/attribute_names.h"
#include "circuit/cir_doc.h"
#include "circuit/circuit_model.h"
#include "editor/editor_settings.h"
#include "editor/schematic_changes.h"
#include "app/dynamic_mode.h"
#include "editor/wire_index.h"
#include "circuit/attribute_ops.h"
#include "circuit/cct_doc.h"
#include "circuit/component_library_file.h"
#include "core/history_list.h"
#include "circuit/circuit_settings.h"
#include "core/message_hooks.h"
#include "netlist/statements/text_node.h"
#include "core/document_list.h"
#include "core/number_eval.h"
#include "core/report_message.h"
#include "core/run_keyboard.h"
#include "app/calculator_context.h"
#include "editor/text_search.h"
#include "expr/calculator.h"
#include "expr/compiler.h"
#include "expr/device_read_flags.h"
#include "analysis/numeric_output.h"
#include "netlist/device_names.h"
#include "models/behavioural_sources_install.h"
#include "models/linear_devices.h"
#include "models/device_noise.h"
#include "models/mosfet/mosfet_install.h"
#include "models/mosfet/mosfet_noise.h"
#include "models/opamps.h"
#include "models/semiconductor_devices.h"
#include "netlist/circuit_compile.h"
#include "netlist/compile_pipeline.h"
#include "netlist/builders/component_loop.h"
#include "netlist/checks/behavioural_device_checks.h"
#include "netlist/checks/controlled_device_checks.h"
#include "netlist/dc_sweep_targets.h"
#include "netlist/digital_build.h"
#include "digital/digital_install.h"
#include "digital/digital_store.h"
#include "netlist/statements/definition_statements.h"
#include "netlist/statements/element_statements.h"
#include "netlist/statements/macro_parameter_header.h"
#include "netlist/expr_circuit.h"
#include "netlist/reader/netlist_source.h"
#include "netlist/statements/statement_analysis.h"
#include "plot/curve_references.h"
#include "plot/dc_sweep_models.h"
#include "plot/run_random_values.h"
#include "devices/device_list.h"
#include "solver/initial_conditions.h"
#include "solver/solver_hooks.h"
#include "core/analysis_kind.h"
#include "core/clock_text.h"
#include "analysis/limits_parse.h"
#include "solver/run_log.h"
#include "netlist/expansion/expand_definitions.h"
#include "netlist/expansion/expand_scopes.h"
#include "netlist/expansion/expand_state.h"
#include "netlist/reader/netlist_text.h"
#include "plot/run_state.h"
#include "expr/running_functions.h"
#include "solver/event_list.h"
#include "netlist/builders/device_instance.h"
#include "core/keyed_file.h"
#include "netlist/models/model_document.h"
#include "translate/nport_device.h"
#include "app/ibis_simulation_run.h"
#include "editor/part_placement.h"
#include "libedit/package_library.h"
#include "app/component_buttons.h"
#include "app/run_warnings.h"
#include "app/warning_sections.h"
#include "editor/title_block_defaults.h"
#include "netlist/statements/text_pages.h"

namespace qv {
namespace {

// The netlist reader names a circuit by its circuit model; the dialect is kept by the
// circuit document that holds the model.
const CCTDoc* DocumentOfCircuit(const void* circuit) {
  for (CDoc* d = g_documentList.head; d; d = d->docNext) {
    auto* document = dynamic_cast<const CCTDoc*>(d);
    if (document && &document->circuit == circuit) return document;
  }
  return nullptr;
}
int CircuitWindowKind(const void* circuit) {
  return circuit ? static_cast<const CircuitModel*>(circuit)->windowKind : 0;
}
int CircuitSpiceDialect(const void* circuit) {
  const CCTDoc* document = DocumentOfCircuit(circuit);
  return document ? document->spiceDialect : kDialectUndetermined;
}

// Messages about a part name it ("Part:" row); a part read from a SPICE text also gives
// its statement's line.
bool PartNameAndLine(const void* part, std::string& name, int& line) {
  const auto* element = static_cast<const CircuitElement*>(part);
  // A part of a subcircuit instance is named by its instance path (X1.R1).
  name = Expansion().g_currentCircuitDoc ? GetScopedPartName(Expansion().g_currentCircuitDoc, element)
                                         : GetAttributeValue(element, kAttrPart);
  const std::optional<TextPartOrigin> origin = FindTextPartOrigin(element);
  line = origin ? origin->line : -1;
  return !name.empty();
}

// A grid text named by a message: its text in the message's "Text:" row. A text placed on
// a page comes from no file and stands on no text line.
void GridTextFields(const void* statement, std::string& text, std::string& file, int& line) {
  text = static_cast<const GridTextRecord*>(statement)->text;
  file.clear();
  line = -1;
}

// The run log goes into the Info page of the circuit being run.
bool AppendToCurrentInfoPage(std::string_view text) {
  CCTDoc* document = CurrentCircuit().g_currentCircuitDoc;
  return document && document->WriteRunTextIntoInfoPage(text);
}

// DELAY(y, d) in an expression schedules breakpoints of its delay; the hook has no result,
// so a failure is reported here.
void ScheduleExpressionDelay(double delay) {
  if (MessageId r = ScheduleDelayBreakpoints(delay); r && !IsSilentMessage(r)) ReportMessage("E", r);
}

// A run's cases compile the circuit again with stepped values before and between the
// driver's calls, so a run is in progress for the compiler from the first case's set-up.
bool RunInProgress() { return PlotRun().g_runActive != 0 || SteppedRuns().InProgress(); }

bool AnalysisActive() { return CurrentAnalysis().g_analysisKind != -1; }

// No file joins the recent files while a batch runs or the demo plays.
bool RecentFilesBlocked() { return App().g_batchMode != kBatchNone || App().g_demoPlaying; }

void WriteLibraryLoadToLog(const std::string& line) { WriteVerboseLog("%s", line.c_str()); }

// An old component library names the user palettes it sorts its components into: palette
// n (1 to 8) of the Component menu and the palette bars.
void NameUserPalette(int palette, const std::string& name) {
  if (palette >= 1 && palette <= kComponentPaletteCount)
    ComponentButtons().paletteNames[static_cast<std::size_t>(palette - 1)] = name;
}

// Preferences the message reporter and the clock texts read.
bool SoundOn() { return Preferences().sound != 0; }
double WarningTime() { return Preferences().warningTime; }
bool DateStampOn() { return Preferences().dateStamp != 0; }
bool TimeStampOn() { return Preferences().timeStamp != 0; }

// The window kind of the current run's analysis document; -1 with none. The filter
// designer's response is kind 9, an attribute plot (the part attribute dialog's curve) 10.
int CurrentAnalysisWindowKind() {
  const auto* analysis = dynamic_cast<const CG2DDoc*>(CurrentCircuit().g_currentAnalysisDoc);
  return analysis ? analysis->windowKind : -1;
}

}  // namespace

void InstallEngine() {
  // Expression engine: number texts.
  InstallExpressionNumberEvaluator();
  // What the solver's reports need: the non-convergence report goes into the numeric
  // output, naming parts by their scoped names.
  Hooks().writeReportLine = WriteReportLine;
  Hooks().partName = ScopedPartNameOfDevice;
  RunLogHookTable().appendToInfoPage = AppendToCurrentInfoPage;
  RunLogHookTable().writeNumericOutput = WriteRunLogToNumericOutput;
  // Runs that keep no log: dynamic DC and AC (a re-run at every edit), and the runs of the
  // filter designer's response and of an attribute plot, whose test circuits are not the
  // user's.
  RunLogHookTable().dynamicModeActive = [] { return RunEntry().dynamicMode; };
  RunLogHookTable().documentLogs = [] {
    const int kind = CurrentAnalysisWindowKind();
    return kind != 9 && kind != 10;
  };
  // While the part attribute dialog computes its curve, P stays pending: the dialog's
  // plot has no print-values flag to switch.
  RunKeyboardHookTable().inAttributeDialog = [] { return CurrentAnalysisWindowKind() == 10; };

  // Device models, and the .IC/.NODESET constraints as the last device of every pass (the
  // run entry prepares the solver before a driver would install them).
  InstallLinearDevices();
  InstallSemiconductorDevices();
  InstallOpampDevices();
  InstallBehaviouralSourcesLinesAndIgbts();
  InstallMosfetDevices();
  InstallDeviceNoise();
  InstallMosfetNoise();
  InstallSensitivityReportRouting();
  // The transfer function's output impedance compiles its test source in.
  InstallOutputTestSource();
  // The transfer function's and sensitivity's own runs read no keys of the window.
  RunKeyboardHookTable().internalRunActive = CalculationRunActive;
  // A probe re-plot reads no keys: a click must not start another re-plot inside it.
  RunKeyboardHookTable().probeWaiting = [] {
    const auto* analysis = dynamic_cast<const CG2DDoc*>(CurrentCircuit().g_currentAnalysisDoc);
    return analysis && analysis->probeState == kProbeReplot;
  };
  InstallInitialConditionRoutines();

  // Compiler: statements of SPICE text, the document steps of the pipeline.
  InstallElementHandlers();
  // .WARNING statements become run warnings of their circuit.
  TextPageHookTable().parseWarning = ParseWarningStatement;
  InstallNameIndex();
  InstallDefinitionStatementHandlers();
  InstallStatementCompileSteps();
  InstallComponentBuilders();
  InstallNPortDevices();
  InstallIbisSimulationRun();
  InstallControlledDeviceChecks();
  InstallBehaviouralDeviceChecks();
  InstallDocumentCompileSteps();
  // The preferences and the program's state the compile reads.
  InstallCompileSettings();
  InstallDcSweepTargets();
  InstallDcSweepModelUpdate();
  // A .FUNC call in a value text is one token, as a built-in function's is.
  SetValueTokenFunctionTest(IsCircuitFunction);
  // Definitions take stepped values while a run is in progress.
  Expansion().hooks.runInProgress = RunInProgress;
  PipelineHooks().clearDeviceFlags = ClearAllDeviceFlags;
  KeyedFileHooks files = GetKeyedFileHooks();
  SetKeyedFileHooks(files);
  // Include files read from the windows that hold them; error locations of named parts.
  InstallTextDocumentLinks();
  NetlistDocumentHooks documents;
  documents.windowKind = CircuitWindowKind;
  documents.spiceDialect = CircuitSpiceDialect;
  documents.selectStatementLines = SelectPageStatementLines;
  SetNetlistDocumentHooks(documents);
  CalculatorHookTable().expandText = ExpandCalculatorText;
  CalculatorHookTable().seedOption = CalculatorSeedOption;
  MessageHooks().partNameAndLine = PartNameAndLine;
  MessageHooks().statementFields = GridTextFields;
  MessageHooks().analysisActive = AnalysisActive;
  SetCircuitDocumentReleaseHook(ReleaseCircuitDocument);
  SetAnalysisDocumentFactory(MakeAnalysisDocument);
  InstallSteppingSections();
  InstallLimitsSections();
  InstallWatchSections();
  InstallAnalysisWindowSections();
  InstallDerivedWindowSections();
  InstallWarningSections();
  TitleBlockDefaults().read = [](TitleBlockFields& into) {
    const TitleBlockText& block = Printing().defaultTitleBlock;
    for (int i = 0; i < 5; ++i) into.fields[i] = block.fields[static_cast<std::size_t>(i)];
    into.oneTitle = block.oneTitle;
    into.border = block.border;
    into.titleBlock = block.titleBlock;
  };
  TitleBlockDefaults().write = [](const TitleBlockFields& from) {
    TitleBlockText& block = Printing().defaultTitleBlock;
    for (int i = 0; i < 5; ++i) block.fields[static_cast<std::size_t>(i)] = from.fields[i];
    block.oneTitle = from.oneTitle;
    block.border = from.border;
    block.titleBlock = from.titleBlock;
  };
  TitleBlockDefaults().macroHelp = TitleBlockMacroHelpText;
  InstallOldCircuitFormat();
  InstallAnalysisPreferenceColours();
  InstallMacroHeaderHooks();
  InstallRunMessageRouting();
  TransientHooks().readStateFile = ReadStateFileForRun;
  InstallSteppedRuns();
  InstallUserSources();
  InstallOptimizeSection();
  InstallOptimizerHooks();

  // Number texts of the current circuit (FFT parameters) and expression texts see its
  // definitions; plotted curves in expressions: performance functions and their conditions.
  SetCircuitTextExpander(ExpandCurrentCircuitText);
  SetExpandExpressionTextHook(ExpandExpressionTextOfCircuit);
  SetScheduleBreakpointHook(ScheduleExpressionDelay);
  // Switch parts read their resistances through the compiler's attribute evaluation.
  SetAttributeNumberFunction(EvaluatePartAttribute);
  // Default curve rows tell analog from digital nodes by the compiled node-name table.
  LimitsHookTable().nodeKind = TextNodeKind;
  InstallPlotCurveHooks();

  // The digital simulator: built by the compiler, run inside the analog loops.
  InstallDigitalSimulator();
  InstallDigitalBuild();
  DigitalRun().inertialCancellation = [] { return Preferences().inertialCancellation != 0; };

  // Random values of the run's expressions: RND at every point, RNDI at its instants.
  InstallRunRandomValueHooks();
  // The plot properties' Save Curves page writes through the user waveform files.
  PlotPropertiesHookTable().saveCurve = SaveCurveToUserFile;

  // The application: messages of a batch run go into its report; the start-up log.
  InstallBatchReportDestination();
  SetRecentFileBlocker(RecentFilesBlocked);
  LibraryFileHooks().writeStartupLog = WriteLibraryLoadToLog;
  LibraryFileHooks().setUserPaletteName = NameUserPalette;
  MessageHooks().soundEnabled = SoundOn;
  MessageHooks().autoCloseDelay = WarningTime;
  ClockTextHookTable().showDate = DateStampOn;
  ClockTextHookTable().showTime = TimeStampOn;

  // The schematic editor: wires tidied before numbering, the change notification of
  // schematics, the title block texts of page borders.
  DefaultCircuitModelServices().wireCleanup = CleanUpWiresBeforeNumbering;
  SetSchematicChangedHook(OnSchematicChangedInDynamicMode);
  // The renderer counts pages from 0, the "$page" macro from 1.
  EditorServiceTable().expandTitleField = [](const CCirDoc& d, int field, int page, int pages, int sheet, int sheets) {
    return ExpandTitleField(d, field, page + 1, pages, sheet, sheets);
  };
  // New parts get their package from the package libraries.
  PackageFinderSlot() = FindPackageForNewPart;
  // A placed component goes to the front of the last used components.
  // (not the demo player's parts: its placements are not the user's).
  PartPlacedHookSlot() = [](const ComponentDefinition& component) {
    if (!App().g_demoPlaying) LastUsedComponents().Add(component.name);
  };
}

}  // namespace qv
