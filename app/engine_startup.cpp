#include "app/engine_startup.h"

#include "app/run_entry.h"
#include "plot/cir_sections_stepping.h"

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/cct_doc.h"
#include "circuit/circuit_settings.h"
#include "core/message_hooks.h"
#include "netlist/statements/text_node.h"
#include "core/document_list.h"
#include "core/number_eval.h"
#include "expr/compiler.h"
#include "expr/device_read_flags.h"
#include "expr/math_errors.h"
#include "models/linear_devices.h"
#include "netlist/circuit_compile.h"
#include "netlist/compile_pipeline.h"
#include "netlist/builders/component_loop.h"
#include "netlist/checks/controlled_device_checks.h"
#include "netlist/dc_sweep_targets.h"
#include "netlist/statements/definition_statements.h"
#include "netlist/statements/element_statements.h"
#include "netlist/expr_circuit.h"
#include "netlist/reader/netlist_source.h"
#include "netlist/statements/statement_analysis.h"
#include "plot/curve_references.h"
#include "plot/run_random_values.h"
#include "devices/device_list.h"
#include "solver/initial_conditions.h"
#include "solver/solver_hooks.h"
#include "core/analysis_kind.h"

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
  name = GetAttributeValue(element, kAttrPart);
  const TextPartOrigin* origin = FindTextPartOrigin(element);
  line = origin ? origin->line : -1;
  return !name.empty();
}

bool AnalysisActive() { return CurrentAnalysis().g_analysisKind != -1; }

}  // namespace

void InstallEngine() {
  // Expression engine: number texts, floating-point faults.
  InstallExpressionNumberEvaluator();
  Hooks().reportMathError = ReportMathError;

  // Device models, and the .IC/.NODESET constraints as the last device of every pass (the
  // run entry prepares the solver before a driver would install them).
  InstallLinearDevices();
  InstallInitialConditionRoutines();

  // Compiler: statements of SPICE text, the document steps of the pipeline.
  InstallElementHandlers();
  InstallDefinitionStatementHandlers();
  InstallStatementCompileSteps();
  InstallComponentBuilders();
  InstallControlledDeviceChecks();
  InstallDocumentCompileSteps();
  InstallDcSweepTargets();
  PipelineHooks().clearDeviceFlags = ClearAllDeviceFlags;
  NetlistDocumentHooks documents;
  documents.windowKind = CircuitWindowKind;
  documents.spiceDialect = CircuitSpiceDialect;
  SetNetlistDocumentHooks(documents);
  MessageHooks().partNameAndLine = PartNameAndLine;
  MessageHooks().analysisActive = AnalysisActive;
  SetCircuitDocumentReleaseHook(ReleaseCompileData);
  SetAnalysisDocumentFactory(MakeAnalysisDocument);
  InstallSteppingSections();

  // Number texts of the current circuit (FFT parameters) see its definitions; plotted
  // curves in expressions: performance functions and their conditions.
  SetCircuitTextExpander(ExpandCurrentCircuitText);
  InstallPlotCurveHooks();

  // Random values of the run's expressions: RND at every point, RNDI at its instants.
  InstallRunRandomValueHooks();
}

}  // namespace qv
