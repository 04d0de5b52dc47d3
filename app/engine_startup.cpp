#include "app/engine_startup.h"

#include "circuit/cct_doc.h"
#include "expr/compiler.h"
#include "expr/device_list_utils.h"
#include "expr/device_read_flags.h"
#include "expr/math_errors.h"
#include "models/linear_devices.h"
#include "netlist/circuit_compile.h"
#include "netlist/compile_pipeline.h"
#include "netlist/component_loop.h"
#include "netlist/dc_sweep_targets.h"
#include "netlist/definition_statements.h"
#include "netlist/element_statements.h"
#include "netlist/netlist_source.h"
#include "netlist/statement_analysis.h"
#include "solver/device_list.h"
#include "solver/solver_hooks.h"

namespace qv {
namespace {

int CircuitWindowKind(const void* document) {
  return document ? static_cast<const CCTDoc*>(document)->windowKind : 0;
}
int CircuitSpiceDialect(const void* document) {
  return document ? static_cast<const CCTDoc*>(document)->spiceDialect : kDialectUndetermined;
}

}  // namespace

void InstallEngine() {
  // Expression engine: number texts, the device lists it reads, floating-point faults.
  InstallExpressionNumberEvaluator();
  SetDeviceListTable(DeviceListTable);
  Hooks().reportMathError = ReportMathError;

  // Device models.
  InstallLinearDevices();

  // Compiler: statements of SPICE text, the document steps of the pipeline.
  InstallElementHandlers();
  InstallDefinitionStatementHandlers();
  InstallAnalysisStatementHandlers();
  InstallComponentBuilders();
  InstallDocumentCompileSteps();
  InstallDcSweepTargets();
  PipelineHooks().clearDeviceFlags = ClearAllDeviceFlags;
  NetlistDocumentHooks documents;
  documents.windowKind = CircuitWindowKind;
  documents.spiceDialect = CircuitSpiceDialect;
  SetNetlistDocumentHooks(documents);
}

}  // namespace qv
