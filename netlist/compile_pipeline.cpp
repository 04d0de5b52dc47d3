#include "netlist/compile_pipeline.h"

#include <algorithm>

#include <new>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/circuit_model.h"
#include "circuit/compiler_node_names.h"
#include "circuit/electrical_types.h"
#include "circuit/node_numbering.h"
#include "core/last_error.h"
#include "core/report_message.h"
#include "core/ui_services.h"
#include "core/zero_pages.h"
#include "netlist/compile_reset.h"
#include "netlist/expr_circuit.h"
#include "netlist/schematic_node_names.h"
#include "netlist/reader/compile_settings.h"
#include "netlist/reader/compile_state.h"
#include "netlist/checks/dc_path.h"
#include "netlist/builders/device_expressions.h"
#include "netlist/builders/device_instance.h"
#include "netlist/expansion/expand_attribute.h"
#include "netlist/expansion/expand_records.h"
#include "netlist/expansion/expand_scopes.h"
#include "netlist/expansion/expand_state.h"
#include "netlist/models/model_statement.h"
#include "netlist/reader/netlist_include_stack.h"
#include "netlist/checks/post_build.h"
#include "devices/device_list.h"
#include "expr/math_errors.h"
#include "solver/newton.h"
#include "solver/solver_state.h"
#include "solver/stamping.h"
#include "netlist/expansion/expand_report.h"
#include "netlist/expansion/expand_finish.h"

namespace qv {
namespace {

CompilePipelineHooks g_hooks;
FlattenRequest g_flatten;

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

int StateCount() { return ComputeStateLayout().totalSlots / kHistorySlots; }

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

// A solution-sized vector: only the real run's N + 3 doubles are touched now; the complex
// pairs' room beyond them stays zero without holding memory until an AC or noise run
// writes it (six vectors of a 100 000-node circuit: 4.8 MB).
bool AllocateSolutionVector(std::vector<double>& vector, std::size_t size, int equations) {
  if (!AllocateVector(vector, size)) return false;
  const std::size_t used = std::min(vector.size(), static_cast<std::size_t>(equations) + 3);
  ReleaseZeroedPages(vector.data() + used, (vector.size() - used) * sizeof(double));
  return true;
}

MessageId AllocateRunVectors(CompileDocument& document, int equations) {
  SolverState& s = Solver();
  const std::size_t size = RunVectorSize(equations);
  for (std::vector<double>* v : {&s.g_solution, &s.g_acceptedSolution, &s.g_previousSolution})
    if (!AllocateSolutionVector(*v, size, equations)) return OutOfMemory(document);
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
    if (!AllocateSolutionVector(*v, size, equations)) return OutOfMemory(document);
  return kMsgOk;
}

// Frees the devices and vectors; no part may keep pointing at a freed device. The parts'
// instance data go too: kept by part address, entries of generated parts that are about
// to be removed would otherwise outlive them.
void FreeCompiledDevices(CompileDocument& document) {
  FreeSimulationData();
  ForgetCompiledDeviceExpressions();
  for (CircuitElement& element : document.circuit->elements) element.device = nullptr;
  ClearPartInstanceData();
}

// The previous compile's generated parts, statements, temporary attributes and devices
// go before anything is read again, so a compile run twice builds the same devices.
void ReleasePreviousCompile(CompileDocument& document) {
  if (AnyDevices()) FreeCompiledDevices(document);
  ClearPartInstanceData();
  ResetDerivedData(document, kResetGenerated | kResetTemporaryAttributes);
  // A SPICE text names all its nodes itself: names left in the table by an earlier
  // compile (of this or another circuit) hold final numbers that the text reader would
  // take for provisional ones and merge unrelated nodes.
  if (!document.IsSchematic()) {
    CompilerNodes().g_nodeNames.clear();
    document.nodeNameMark.reset();
  }
}

void RecordGeneratedMarks(CompileDocument& document) {
  document.elementMark = document.circuit->elements.size();
  document.gridTextMark = document.circuit->gridTexts.size();
  document.nodeCountMark = document.circuit->nodeCount;
  document.nodeNameMark = CompilerNodes().g_nodeNames.size();
}

// A failed compile keeps nothing it made: devices, vectors, generated parts and
// statements, temporary attributes and the statement-derived tables.
void ReleaseFailedCompile(CompileDocument& document) {
  FreeCompiledDevices(document);
  ResetDerivedData(document, kResetOutOfMemory | kResetGenerated | kResetTemporaryAttributes);
}

// The schematic's node numbering is brought up to date first, so a hidden node that went
// missing since the last numbering stops the compile.
MessageId RenumberAndCheckHiddenNodes(CircuitModel& circuit) {
  if (!circuit.IsSchematic()) return kMsgOk;
  if (RenumberNodesIfDirty(circuit, true) != kMsgOk) return kMsgAlreadyReported;
  if (circuit.unresolvedHiddenName.empty()) return kMsgOk;
  ReportMessage("NE", circuit.unresolvedHiddenPart, kMsgHiddenNodeMissing, circuit.unresolvedHiddenName.c_str());
  return kMsgAlreadyReported;
}

// A failure of a step that does not report itself: such ids name their subject through
// the last-error texts, which are passed for every "%s" the message may hold.
MessageId ReportUnreported(MessageId result) {
  if (result == kMsgOk || result == kMsgAlreadyReported) return result;
  const LastErrorState& last = LastError();
  ReportMessage("E", result, last.g_lastErrorText.c_str(), last.g_lastErrorText2.c_str());
  return kMsgAlreadyReported;
}

MessageId ReadSpiceTextReported(CompileDocument& document) {
  return ReportUnreported(Run(g_hooks.readSpiceText, document));
}

int ScopeOfPart(const CompileDocument& document, const CircuitElement& part) {
  return document.expansion ? document.expansion->ScopeOfPart(&part) : 1;
}

// Per electrical type, the parts the translation sees; those of protected or hidden
// scopes stay out of every count and list.
void CountTranslatedParts(const CompileDocument& document) {
  for (const CircuitElement& part : document.circuit->elements) {
    const int type = part.ElectricalType();
    if (part.kind != kElementPart || !IsValidElectricalType(type)) continue;
    if (g_hooks.isScopeProtected && g_hooks.isScopeProtected(document, ScopeOfPart(document, part))) continue;
    ++ElectricalTypeTable[type].partCount;
  }
}

// The model named by one of the part's attributes, expanded in the part's scope and
// looked up in the circuit's models and libraries; a missing model is reported.
MessageId ResolveAttributeModel(CompileDocument& document, const CircuitElement& part, int attribute,
                                int modelType) {
  std::string name;
  if (document.expansion) {
    MessageId error = kMsgOk;
    name = ExpandPartAttributeText(document.expansion->expander, &part, attribute, error);
    if (error != kMsgOk) {
      if (error != kMsgAlreadyReported) ReportMessage("NE", &part, error);
      return kMsgAlreadyReported;
    }
  } else {
    name = GetAttributeValue(&part, attribute);
  }
  ModelPartRef ref;
  ref.scope = ScopeOfPart(document, part);
  ref.modelType = modelType;
  return ResolveModelOrReport(*document.models, ref, modelType, ref.scope, name) < 0 ? kMsgAlreadyReported
                                                                                      : kMsgOk;
}

bool HasDefaultAttribute(const ElectricalTypeEntry& row, int attribute) {
  for (int id : row.defaultAttributes)
    if (id == attribute) return true;
  return false;
}

// Resolves the models of every part, or of the one part given; the first failure ends it.
MessageId ResolveTranslationModels(CompileDocument& document, const CircuitElement* only) {
  if (!document.models) return kMsgOk;  // a document without models has none to resolve
  for (const CircuitElement& part : document.circuit->elements) {
    const int type = part.ElectricalType();
    if (part.kind != kElementPart || !IsValidElectricalType(type) || (only && &part != only)) continue;
    const ElectricalTypeEntry& row = ElectricalTypeTable[type];
    if (row.modelType >= 0) {
      // Digital primitives name a timing model; the digital input and output parts a model.
      const bool timing = row.kind == 1 && type != kTypeDigitalInput && type != kTypeDigitalOutput;
      const int attribute = timing ? kAttrTimingModel : kAttrModel;
      const bool skip = GetAttributeValue(&part, attribute).empty() && (row.flags & kTypeModelOptional);
      if (!skip)
        if (MessageId result = ResolveAttributeModel(document, part, attribute, row.modelType)) return result;
    }
    if (HasDefaultAttribute(row, kAttrIoModel))
      if (MessageId result = ResolveAttributeModel(document, part, kAttrIoModel, kModelUio)) return result;
  }
  return kMsgOk;
}

MessageId CompileForTranslationSteps(CompileDocument& document, CircuitElement* part, int flags) {
  CircuitModel& circuit = *document.circuit;
  if (MessageId result = RenumberAndCheckHiddenNodes(circuit)) return result;
  ReleasePreviousCompile(document);
  if (circuit.IsSchematic()) NameSchematicNodes(circuit);
  MessageId result = PrepareCircuit(document, false, 0);
  if (circuit.IsSchematic()) document.nodesDirty = true;
  ClearElectricalTypePartCounts();
  if (result == kMsgOk) {
    RecordGeneratedMarks(document);
    if (!circuit.IsSchematic()) result = ReadSpiceTextReported(document);
  }
  if (result == kMsgOk) result = Run(g_hooks.applyOptionsFirst, document);
  if (result == kMsgOk) {
    g_flatten = FlattenRequest{(flags & kTranslateExpandMacros) != 0, part, (flags & kTranslateFinishFlattening) != 0};
    result = Run(g_hooks.flattenCircuit, document);
  }
  if (result == kMsgOk) CountTranslatedParts(document);
  if (result == kMsgOk && (flags & kTranslateResolveModels)) result = ResolveTranslationModels(document, part);
  if (result == kMsgOk) result = Run(g_hooks.applyOptionsSecond, document);
  return result;
}

MessageId CompileCircuitSteps(CompileDocument& document, bool expandMacros) {
  CompileState& c = Compile();
  CircuitModel& circuit = *document.circuit;
  const bool servesDialog = document.ServesDialog();
  c.g_maxTimeStep = 0.0;
  c.g_labelsRenamed = false;

  if (MessageId result = RenumberAndCheckHiddenNodes(circuit)) return result;
  c.g_groundFound = false;
  // A floating-point fault the compile reports is one of its own: what a run before it
  // left in the status flags (an underflow of a solve) is no fault of the circuit.
  ResetMathErrors();

  ReleasePreviousCompile(document);
  if (circuit.IsSchematic()) NameSchematicNodes(circuit);
  MessageId result = PrepareCircuit(document, false, 0);
  if (result == kMsgOk) {
    RecordGeneratedMarks(document);
    if (!circuit.IsSchematic()) result = ReadSpiceTextReported(document);
    if (result == kMsgOk) {
      result = Run(g_hooks.applyOptionsFirst, document);
      const double gmin = g_hooks.gmin > 0 ? g_hooks.gmin : 1e-12;
      c.g_gminResistance = 1.0 / gmin;
      Prompt(kPromptProcessingMacros);
      g_flatten = FlattenRequest{expandMacros, nullptr, true};
      if (result == kMsgOk) result = Run(g_hooks.flattenCircuit, document);
      if (result == kMsgOk) result = Run(g_hooks.applyOptionsSecond, document);
      Prompt(0);
    }
    document.savedNodeCount = circuit.nodeCount;
    document.savedDigitalNodeCount = document.digitalNodeCount;
    if (result == kMsgOk) result = Run(g_hooks.applyIcNodesetStatements, document);
    // The strict rules are the preference's, except while the part attribute dialog computes values.
    const bool strict = *ProgramCompileSettings().floatingNodesCheck && !c.g_keepStatementCase;
    if (result == kMsgOk) result = CheckNodeConnections(document, strict);
  }

  int equations = 0;
  if (result == kMsgOk) {
    result = Run(g_hooks.buildComponents, document);
    c.g_currentCompilePart = nullptr;
    // The function sources' expressions read the names of this circuit's nodes and parts:
    // those are published to the expressions first (the solution vectors follow later).
    // A circuit without function sources publishes nothing here (large netlists).
    if (result == kMsgOk && g_hooks.checkFunctionSources && DeviceCount(DeviceKind::FunctionSource) > 0) {
      PublishCircuitNamesToExpressions(document);
      result = Run(g_hooks.checkFunctionSources, document);
    }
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
  // Device expressions read nodes and parts by name: the circuit is published to the
  // expression engine before they compile (and again, complete, when the compile ends).
  if (result == kMsgOk) PublishCircuitToExpressions(document);
  DeviceExpressionFlags().passiveValuesStored = false;
  if (result == kMsgOk) result = Run(g_hooks.compileDeviceExpressions, document);
  Prompt(0);
  // A pass over every passive device, unless the expression compile just made it.
  if (result == kMsgOk && !DeviceExpressionFlags().passiveValuesStored)
    result = Run(g_hooks.storePassiveNominalValues, document);
  if (result == kMsgOk) result = Run(g_hooks.checkCoreTurns, document);
  if (result == kMsgOk) result = WarnPartNodeSameName(document);
  if (result == kMsgOk) result = Run(g_hooks.processInitialConditions, document);

  if (!document.pathsCompile && !servesDialog) {
    Prompt(kPromptVoltageLoops);
    if (result == kMsgOk) result = CheckVoltageLoops(document, circuit.nodeCount);
    Prompt(0);
    if (result == kMsgOk && *ProgramCompileSettings().checkDcPathToGround)
      result = CheckDcPathToGround(document, circuit.nodeCount);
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
const FlattenRequest& PipelineFlattenRequest() { return g_flatten; }

MessageId PrepareCircuit(CompileDocument& document, bool skipGlobalInclude, int mode) {
  CompileState& c = Compile();
  c.g_loadOperatingPoint = false;
  c.g_skipInductorLoopCheck = false;
  c.g_currentCircuitDoc = &document;
  c.g_prepareMode = mode;
  ClearErrorSource();
  if (mode == 0 && g_hooks.clearDeviceFlags) g_hooks.clearDeviceFlags();
  document.compiled = false;

  MessageId result = ReportUnreported(ResetNetlistReader());
  if (result != kMsgOk) return result;
  // The text pages' .LIB statements add to the list before the circuit's own file and the
  // default library are registered, so it is emptied first (not after them).
  document.libraryFiles.clear();
  document.libraryMemo = LibraryLookupMemo();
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
    ReleaseFailedCompile(document);
  } else {
    ResetDerivedData(document, kResetAfterSuccess);
    if (CompilingForAcAnalysis()) WarnZeroAcSources(document);
    document.compiled = true;
  }
  c.g_noAnalogNodes = document.circuit->nodeCount == 0;
  // The values of the definitions the circuit used, for reports and stepping.
  if (result == kMsgOk && document.expansion) RecordDefineValues(*document.expansion);
  Prompt(0);
  return result;
}

MessageId CompileForTranslation(CompileDocument& document, CircuitElement* part, int flags) {
  if (!document.circuit) return kMsgAlreadyReported;
  CompileState& c = Compile();
  c.g_lookupCompile = true;
  c.g_currentCircuitDoc = &document;
  // The document is the current circuit: scoped names of its instances (X1.R1, X1.OUT)
  // are made from its scope table.
  if (document.expansion) Expansion().g_currentCircuitDoc = document.expansion;
  MessageId result;
  try {
    result = CompileForTranslationSteps(document, part, flags);
  } catch (const std::bad_alloc&) {
    result = OutOfMemory(document);
  }
  if (result != kMsgOk) ReleaseFailedCompile(document);
  c.g_lookupCompile = false;
  return result;
}

MessageId PrepareCircuitForLookup(CompileDocument& document) {
  if (document.IsSchematic()) RenumberNodesIfDirty(*document.circuit, true);
  Compile().g_lookupCompile = true;
  const MessageId result = PrepareCircuit(document, false, 0);
  Compile().g_lookupCompile = false;
  return result;
}

}  // namespace qv
