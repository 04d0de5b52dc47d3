#include "netlist/circuit_compile.h"

#include "models/temperature_update.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "circuit/cct_doc.h"
#include "circuit/circuit_element.h"
#include "devices/device_list.h"
#include "netlist/reader/compile_state.h"
#include "netlist/builders/device_instance.h"
#include "netlist/circuit_report.h"
#include "netlist/compile_reset.h"
#include "netlist/statements/macro_expand.h"
#include "netlist/library_check.h"
#include "netlist/models/model_limits.h"
#include "netlist/expansion/part_name_check.h"
#include "netlist/reader/part_name_index.h"
#include "netlist/expansion/expand_state.h"
#include "netlist/expr_circuit.h"
#include "core/message_hooks.h"
#include "netlist/statements/statement_analysis.h"
#include "netlist/statements/definition_statements.h"
#include "netlist/statements/library_lookup.h"
#include "netlist/statements/subckt_flatten.h"
#include "netlist/statements/text_node.h"
#include "netlist/statements/text_node_numbering.h"
#include "netlist/reader/compile_state.h"

namespace qv {
namespace {

// Installation-lifetime table: documents are few and live long.
std::unordered_map<const CCTDoc*, std::unique_ptr<CircuitCompileData>>& Table() {
  static std::unordered_map<const CCTDoc*, std::unique_ptr<CircuitCompileData>> table;
  return table;
}

// Binds the records to the document's present state (path, title, kind).
void Bind(CCTDoc& document, CircuitCompileData& data) {
  CircuitModel& circuit = document.circuit;
  circuit.windowKind = document.windowKind;
  data.expansion.model = &circuit;
  data.expansion.models = &data.models;
  data.models.expansion = &data.expansion;
  // A part read from SPICE text is in the scope its statement stood in.
  data.expansion.partScope = FlattenedPartScope;
  // A model is looked up in the scope of its part, then in the scopes that called it.
  data.models.hooks.parentScope = [expansion = &data.expansion](int scope) {
    if (scope <= 1 || scope > expansion->LastScope()) return scope == 1 ? 0 : 1;
    return expansion->CallerScope(scope);
  };
  // Models the circuit does not define are read from its libraries through their indexes.
  data.models.hooks.findLibraryDefinition = [compile = &data.compile](ModelDocument& models, int type,
                                                                      std::string_view name, int* outFlag) {
    MessageId error = kMsgOk;
    const int row = FindLibraryModel(*compile, models, type, name, error);
    if (error && outFlag) *outFlag = error;
    return row;
  };
  data.models.hooks.findBinnedLibraryDefinition = [compile = &data.compile](ModelDocument& models, int type,
                                                                            std::string_view name, double w,
                                                                            double l) {
    return FindBinnedLibraryModel(*compile, models, type, name, w, l);
  };
  // Given values outside the model limits files become warnings of the numeric output.
  data.models.hooks.checkModelLimits = CheckModelLimits;
  const ModelHooks& run = RunModelHooks();
  data.models.hooks.markRunTimeDependent = run.markRunTimeDependent;
  data.models.hooks.applyStepping = run.applyStepping;
  data.models.hooks.applyMonteCarlo = run.applyMonteCarlo;
  data.models.hooks.applySweep = run.applySweep;
  data.expansion.windowKind = document.windowKind;
  data.expansion.filePath = document.PathName();
  data.expansion.title = document.fileName;
  data.compile.circuit = &circuit;
  data.compile.owner = &document;
  data.compile.expansion = &data.expansion;
  data.compile.models = &data.models;
  data.compile.filePath = document.PathName();
  data.compile.title = document.fileName;
  data.compile.hasFrame = document.view != nullptr;
  data.compile.analysis = data.analysisTarget.limits ? &data.analysisTarget : nullptr;
}

// The statements step reads the text; a node named "0" in it is the circuit's ground.
MessageId ReadDocumentSpiceText(CompileDocument& compile) {
  const MessageId result = ReadSpiceTextWithAnalysis(compile);
  if (TextNodes().g_groundSeen) Compile().g_groundFound = true;
  return result;
}

MessageId FlattenDocument(CompileDocument& compile) { return FlattenCircuit(compile); }

}  // namespace

ModelHooks& RunModelHooks() {
  static ModelHooks hooks;
  return hooks;
}

CircuitCompileData& CompileDataOf(CCTDoc& document) {
  std::unique_ptr<CircuitCompileData>& slot = Table()[&document];
  if (!slot) slot = std::make_unique<CircuitCompileData>();
  Bind(document, *slot);
  return *slot;
}

CircuitCompileData* FindCompileData(const CCTDoc& document) {
  auto it = Table().find(&document);
  return it == Table().end() ? nullptr : it->second.get();
}

void ReleaseCompileData(const CCTDoc& document) {
  if (CircuitCompileData* data = FindCompileData(document)) ForgetPublishedParts(data->compile);
  Table().erase(&document);
}

MessageId CompileCircuitDocument(CCTDoc& document, bool expandMacros) {
  CircuitCompileData& data = CompileDataOf(document);
  Expansion().g_currentCircuitDoc = &data.expansion;
  const MessageId result = CompileCircuit(data.compile, expandMacros);
  if (result == kMsgOk) {
    PublishCircuitToExpressions(data.compile);
    // The temperature update reads the compiled model table (AKO bases) and its TNOM.
    Temperatures().modelTable = &data.models.modelTable;
    Temperatures().nominalTemperature = Models().optionTnom;
  } else {
    WithdrawCircuitFromExpressions();
  }
  return result;
}

// Freed devices must not stay linked from their parts (an analysis that ends frees the
// simulation data outside any compile).
static void ClearDocumentDeviceLinks() {
  for (auto& [document, data] : Table())
    if (data->compile.circuit)
      for (CircuitElement& element : data->compile.circuit->elements) element.device = nullptr;
}

std::string RecordedErrorFile() {
  const ErrorSourceRecord& source = Compile().g_errorSource;
  // A part read from an included file stands in that file.
  if (source.kind == 1) return TextPartFile(static_cast<const CircuitElement*>(source.part));
  return source.kind == 3 && !source.document ? source.fileName : std::string();
}

int RecordedErrorLine() {
  const ErrorSourceRecord& source = Compile().g_errorSource;
  if (source.kind == 3) return source.line;
  if (source.kind == 1 && source.part)
    if (const std::optional<TextPartOrigin> origin = FindTextPartOrigin(static_cast<const CircuitElement*>(source.part)))
      return origin->line;
  return -1;
}

// The part-name services of the device builders: the name check (reserved symbols,
// illegal characters, duplicates in the part's scope) and the part-name index.
static MessageId CheckBuiltPartName(const CircuitElement& part, std::string_view name, int mask) {
  ExpansionCircuit* expansion = Expansion().g_currentCircuitDoc;
  const int scope = expansion ? expansion->ScopeOfPart(&part) : 1;
  return CheckPartName(expansion, name, scope, static_cast<unsigned>(mask), const_cast<CircuitElement*>(&part))
             ? kMsgAlreadyReported
             : kMsgOk;
}
static MessageId RegisterBuiltPartName(CircuitElement& part, const ExpansionCircuit* expansion, int scope,
                                       std::string_view name) {
  return InsertPartNameInScope(PartScopesOf(expansion), scope, name, &part);
}

// The current circuit's line table: the line of the statement being read names its file
// (a statement of a subcircuit body stands in the definition's file). Parts name their
// scope themselves (X1.R1), so the scope text stays empty.
static bool CurrentLineScopeAndFile(int line, std::string& scope, std::string& file) {
  const NetlistSource* source = CurrentSource();
  if (!source || line < 0 || line != source->statementLine) return false;
  scope.clear();
  file = source->fileName;
  return true;
}

// A scope is protected when it, or a scope that called it, was read from a protected
// circuit; its parts stay out of counts and lists. The callers' part is kept in the row
// when it is made, so this is asked per part at the same cost at any depth.
static bool IsScopeOrCallerProtected(const CompileDocument& document, int scope) {
  const ExpansionCircuit* expansion = document.expansion;
  if (!expansion || scope <= 1 || scope > expansion->LastScope()) return false;
  const ScopeEntry& row = expansion->scopeTable[static_cast<std::size_t>(scope)];
  return row.hidden || row.callerProtected;
}

void InstallDocumentCompileSteps() {
  MessageHooks().lineScopeAndFile = CurrentLineScopeAndFile;
  PipelineHooks().isScopeProtected = IsScopeOrCallerProtected;
  DefinitionHooks().addLibraryFile = [](ExpansionCircuit&, const std::string& name) {
    CompileDocument* document = Compile().g_currentCircuitDoc;
    return document ? AddLibraryFile(*document, name) : kMsgOk;
  };
  g_clearElementInstanceLinks = ClearDocumentDeviceLinks;
  DeviceHooks().checkPartName = CheckBuiltPartName;
  DeviceHooks().registerPartName = RegisterBuiltPartName;
  CompilePipelineHooks& hooks = PipelineHooks();
  hooks.readSpiceText = ReadDocumentSpiceText;
  hooks.flattenCircuit = FlattenDocument;
  hooks.writeCircuitReport = WriteCircuitReport;
  InstallLibraryCheckReport();
  // Parts copied from macros go with the compile's generated parts: their scopes and the
  // macro documents are forgotten with them (once, however often the engine is installed).
  static const bool macroReset =
      (AddDerivedDataResetHook(kResetGenerated, [](CompileDocument&) { ForgetMacroExpansions(); }), true);
  (void)macroReset;
  // Global .PARAM and .FUNC statements of the libraries, read when a name is first looked up.
  Expansion().hooks.loadLibraryDefinitions = [](ExpansionCircuit& circuit, int scope, int kind) {
    CompileDocument* document = Compile().g_currentCircuitDoc;
    return document ? LoadLibraryDefinitions(*document, circuit, scope, kind) : kMsgOk;
  };
}

}  // namespace qv
