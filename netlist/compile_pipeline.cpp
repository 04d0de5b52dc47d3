#include "netlist/compile_pipeline.h"

#include <algorithm>

#include <new>

#include "circuit/circuit_model.h"
#include "circuit/compiler_node_names.h"
#include "circuit/node_numbering.h"
#include "core/report_message.h"
#include "core/ui_services.h"
#include "netlist/compile_reset.h"
#include "netlist/compile_state.h"
#include "netlist/dc_path.h"
#include "netlist/expand_records.h"
#include "netlist/expand_scopes.h"
#include "netlist/netlist_include_stack.h"
#include "netlist/post_build.h"
#include "solver/device_list.h"
#include "solver/newton.h"
#include "solver/solver_state.h"
#include "solver/stamping.h"

namespace qv {
namespace {

CompilePipelineHooks g_hooks;
bool g_expandMacros = true;

// Titles are kept to this many characters when they name the library.
constexpr std::size_t kTitleLibraryChars = 46;

MessageId Run(CompileStep step, CompileDocument& document) {
  return step ? step(document) : kMsgOk;
}

void Prompt(int id) { Ui().ShowStatusText(id ? LoadStringShared(id) : ""); }

bool AllocateVector(std::vector<double>& vector, std::size_t size) {
  if (g_hooks.allocateVector) return g_hooks.allocateVector(vector, size);
  try {
    vector.assign(size, 0.0);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// The out-of-memory path of the pipeline's own allocations.
MessageId OutOfMemory(CompileDocument& document) {
  ResetDerivedData(document, kResetOutOfMemory);
  ReportMessage("E", kMsgOutOfMemory);
  return kMsgAlreadyReported;
}

int StateCount() {
  return kStatesPerMosfet * DeviceCount(DeviceKind::Mosfet) +
         kStatesPerBsim4 * DeviceCount(DeviceKind::Bsim4Mosfet) +
         kStatesPerEkv * DeviceCount(DeviceKind::EkvMosfet) +
         kStatesPerBjt * DeviceCount(DeviceKind::Bjt) +
         kStatesPerGaasFet * DeviceCount(DeviceKind::GaasFet) +
         kStatesPerIgbt * DeviceCount(DeviceKind::Igbt) +
         kStatesPerJfet * DeviceCount(DeviceKind::Jfet) + DeviceCount(DeviceKind::Diode) +
         DeviceCount(DeviceKind::Inductor) + DeviceCount(DeviceKind::Capacitor);
}

bool AnyDevices() {
  for (DeviceList* list : DeviceListTable)
    if (list->count) return true;
  return false;
}

// Vectors sized by the equation count, allocated right after the devices are built.
// The first failure stops: allocating on after memory ran out would only fail again and
// report the same failure once more.
// Solution-sized vectors get N + 3 doubles, and at least the complex pairs an AC run
// needs: the drivers then never reallocate them, so the expressions compiled against
// the solution keep their operand addresses for the whole run.
std::size_t RunVectorSize(int equations) {
  const std::size_t n = static_cast<std::size_t>(equations);
  return std::max(n + 3, 2 * (n + 1));
}

MessageId AllocateRunVectors(CompileDocument& document, int equations) {
  SolverState& s = Solver();
  const std::size_t size = RunVectorSize(equations);
  for (std::vector<double>* v : {&s.g_solution, &s.g_acceptedSolution, &s.g_previousSolution})
    if (!AllocateVector(*v, size)) return OutOfMemory(document);
  s.g_vectorBytes = static_cast<int>((static_cast<std::size_t>(equations) + 3) * sizeof(double));
  Compile().g_stateCount = StateCount();
  if (Compile().g_stateCount > 0) {
    const std::size_t states = static_cast<std::size_t>(kHistorySlots) * Compile().g_stateCount;
    if (!AllocateVector(s.g_chargeHistory, states) || !AllocateVector(s.g_currentHistory, states))
      return OutOfMemory(document);
  }
  return kMsgOk;
}

MessageId AllocateFinalVectors(CompileDocument& document, int equations) {
  SolverState& s = Solver();
  const std::size_t size = RunVectorSize(equations);
  for (std::vector<double>* v : {&s.g_rhsVector, &s.g_acSolution, &s.g_priorAcceptedSolution})
    if (!AllocateVector(*v, size)) return OutOfMemory(document);
  return kMsgOk;
}

// The previous compile's generated parts, statements, temporary attributes and devices
// go before anything is read again, so a compile run twice builds the same devices.
void ReleasePreviousCompile(CompileDocument& document) {
  if (AnyDevices()) FreeSimulationData();
  ResetDerivedData(document, kResetGenerated | kResetTemporaryAttributes);
}

void RecordGeneratedMarks(CompileDocument& document) {
  document.elementMark = document.circuit->elements.size();
  document.gridTextMark = document.circuit->gridTexts.size();
  document.nodeCountMark = document.circuit->nodeCount;
  document.nodeNameMark = CompilerNodes().g_nodeNames.size();
}

MessageId CompileCircuitSteps(CompileDocument& document, bool expandMacros) {
  CompileState& c = Compile();
  CircuitModel& circuit = *document.circuit;
  const bool servesDialog = document.ServesDialog();
  c.g_maxTimeStep = 0.0;
  c.g_labelsRenamed = false;

  if (circuit.IsSchematic()) {
    MessageId renumbered = RenumberNodesIfDirty(circuit, true);
    if (renumbered != kMsgOk) return kMsgAlreadyReported;
    if (!circuit.unresolvedHiddenName.empty()) {
      ReportMessage("NE", circuit.unresolvedHiddenPart, kMsgHiddenNodeMissing,
                    circuit.unresolvedHiddenName.c_str());
      return kMsgAlreadyReported;
    }
  }
  c.g_groundFound = false;

  ReleasePreviousCompile(document);
  MessageId result = PrepareCircuit(document, false, 0);
  if (result == kMsgOk) {
    RecordGeneratedMarks(document);
    if (!circuit.IsSchematic()) {
      result = Run(g_hooks.readSpiceText, document);
      if (result != kMsgOk && result != kMsgAlreadyReported) {
        ReportMessage("E", result);
        result = kMsgAlreadyReported;
      }
    }
    if (result == kMsgOk) {
      result = Run(g_hooks.applyOptionsFirst, document);
      const double gmin = g_hooks.gmin > 0 ? g_hooks.gmin : 1e-12;
      c.g_gminResistance = 1.0 / gmin;
      Prompt(kPromptProcessingMacros);
      g_expandMacros = expandMacros;
      if (result == kMsgOk) result = Run(g_hooks.flattenCircuit, document);
      if (result == kMsgOk) result = Run(g_hooks.applyOptionsSecond, document);
      Prompt(0);
    }
    document.savedNodeCount = circuit.nodeCount;
    document.savedDigitalNodeCount = document.digitalNodeCount;
    if (result == kMsgOk) result = Run(g_hooks.applyIcNodesetStatements, document);
    if (result == kMsgOk) result = CheckNodeConnections(document, g_hooks.strictConnectionCheck);
  }

  int equations = 0;
  if (result == kMsgOk) {
    result = Run(g_hooks.buildComponents, document);
    c.g_currentCompilePart = nullptr;
    if (result == kMsgOk) result = Run(g_hooks.checkFunctionSources, document);
    if (result == kMsgOk && servesDialog) result = Run(g_hooks.insertTransferFunctionSource, document);
    if (result == kMsgOk) result = Run(g_hooks.buildInductorCouplings, document);
    if (result == kMsgOk) result = LinkCurrentSwitchInductors(document);
    if (result == kMsgOk && g_hooks.groundCheck && !c.g_groundFound && circuit.nodeCount > 0) {
      ReportMessage("E", circuit.IsSchematic() ? kMsgMissingGround : kMsgMissingSpiceGround);
      result = kMsgAlreadyReported;
    }
    if (result == kMsgOk) {
      Prompt(kPromptDigitalComponents);
      result = Run(g_hooks.buildDigitalPrimitives, document);
      Prompt(0);
      Solver().g_nodeCount = circuit.nodeCount;
      equations = EquationCount();
      if (result == kMsgOk) result = Run(g_hooks.resolvePolySourceControls, document);
      if (result == kMsgOk) {
        GroupLossyLinesByModel();
        result = ResolveCurrentSwitchSources(document);
      }
      if (result == kMsgOk) result = AllocateRunVectors(document, equations);
    }
  }

  Prompt(kPromptDeviceExpressions);
  if (result == kMsgOk) result = Run(g_hooks.compileDeviceExpressions, document);
  Prompt(0);
  if (result == kMsgOk) result = Run(g_hooks.storePassiveNominalValues, document);
  if (result == kMsgOk) result = Run(g_hooks.checkCoreTurns, document);
  if (result == kMsgOk) result = WarnPartNodeSameName(document);
  if (result == kMsgOk) result = Run(g_hooks.processInitialConditions, document);

  if (!document.pathsCompile && !servesDialog) {
    Prompt(kPromptVoltageLoops);
    if (result == kMsgOk) result = CheckVoltageLoops(document, circuit.nodeCount);
    Prompt(0);
    if (result == kMsgOk && g_hooks.checkDcPath) result = CheckDcPathToGround(document, circuit.nodeCount);
  }
  if (g_hooks.freePolySourceControls) g_hooks.freePolySourceControls(document);

  if (result == kMsgOk) {
    const MessageId derivatives = Run(g_hooks.prepareFunctionSourceDerivatives, document);
    if (derivatives == kMsgOutOfMemory)
      result = OutOfMemory(document);
    else if (derivatives != kMsgOk)
      result = derivatives;
    else if (!servesDialog)
      result = AllocateFinalVectors(document, equations);
  }
  return result;
}

}  // namespace

bool CompileDocument::IsSchematic() const { return circuit && circuit->IsSchematic(); }

CompilePipelineHooks& PipelineHooks() { return g_hooks; }
bool PipelineExpandMacros() { return g_expandMacros; }

MessageId PrepareCircuit(CompileDocument& document, bool skipGlobalInclude, int mode) {
  CompileState& c = Compile();
  c.g_loadOperatingPoint = false;
  c.g_skipInductorLoopCheck = false;
  c.g_currentCircuitDoc = &document;
  c.g_prepareMode = mode;
  ClearErrorSource();
  if (mode == 0 && g_hooks.clearDeviceFlags) g_hooks.clearDeviceFlags();
  document.compiled = false;

  MessageId result = ResetNetlistReader();
  if (result != kMsgOk) {
    ReportMessage("E", result);
    return kMsgAlreadyReported;
  }
  if (document.expansion) {
    document.expansion->model = document.circuit;
    document.expansion->models = document.models;
    document.expansion->expander.Clear();
    document.expansion->arrays.clear();
    document.expansion->expander.Init(document.expansion);
    InitScopeTable(*document.expansion, "");
  }
  result = Run(g_hooks.readTextPageStatements, document);
  if (result != kMsgOk) return result;
  if (!skipGlobalInclude) {
    result = Run(g_hooks.readGlobalIncludeFile, document);
    if (result != kMsgOk) return result;
  }
  // The circuit's own file is searched by its full path: a title alone names no file
  // unless the current folder happens to hold it, so the title serves only an unsaved
  // document.
  document.libraryFiles.clear();
  if (!document.filePath.empty())
    document.libraryFiles.push_back(document.filePath);
  else if (!document.title.empty())
    document.libraryFiles.push_back(document.title.substr(0, kTitleLibraryChars));
  if (document.IsSchematic()) document.libraryFiles.push_back("");  // NOM.LIB
  return Run(g_hooks.applyGlobalSettings, document);
}

MessageId CompileCircuit(CompileDocument& document, bool expandMacros) {
  if (!document.circuit) return kMsgAlreadyReported;
  CompileState& c = Compile();
  MessageId result;
  try {
    result = CompileCircuitSteps(document, expandMacros);
  } catch (const std::bad_alloc&) {
    result = OutOfMemory(document);
  }
  c.g_currentCompilePart = nullptr;

  if (document.IsSchematic()) document.nodesDirty = true;
  if (g_hooks.writeCircuitReport) g_hooks.writeCircuitReport(document);
  if (result != kMsgOk) {
    // A failed compile keeps nothing it made: devices, vectors, generated parts and
    // statements, temporary attributes and the statement-derived tables.
    FreeSimulationData();
    ResetDerivedData(document, kResetOutOfMemory | kResetGenerated | kResetTemporaryAttributes);
  } else {
    ResetDerivedData(document, kResetAfterSuccess);
    if (g_hooks.acAnalysis) WarnZeroAcSources(document);
    document.compiled = true;
  }
  c.g_noAnalogNodes = document.circuit->nodeCount == 0;
  if (result == kMsgOk) result = Run(g_hooks.recordDefineValues, document);
  Prompt(0);
  return result;
}

MessageId PrepareCircuitForLookup(CompileDocument& document) {
  if (document.IsSchematic()) RenumberNodesIfDirty(*document.circuit, true);
  Compile().g_lookupCompile = true;
  const MessageId result = PrepareCircuit(document, false, 0);
  Compile().g_lookupCompile = false;
  return result;
}

MessageId PrepareCircuitForEvaluation(CompileDocument& document, bool report) {
  if (document.IsSchematic()) RenumberNodesIfDirty(*document.circuit, true);
  CompileState& c = Compile();
  c.g_lookupCompile = true;
  c.g_quietPrepare = !report;
  const MessageId result = PrepareCircuit(document, false, 2);
  c.g_quietPrepare = false;
  c.g_lookupCompile = false;
  return result;
}

}  // namespace qv
