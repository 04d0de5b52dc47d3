/*
 * Replaces a macro part by the contents of another circuit file, placed in a scope of its own.
 * ExpandMacro opens the scope, finds and loads the file (directly or through an alias), copies its
 * parts, reads its statements and pin labels, defines the parameters and finally translates the
 * node numbers. The steps build on one another: the copies keep the macro's own node numbers until
 * MapMacroPins rewrites them. g_macros holds the loaded documents and the scope of each copied
 * part, so ForgetMacroExpansions has to run before a new flattening.
 */
#include "netlist/statements/macro_expand.h"

#include <algorithm>
#include <map>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/cir_doc.h"
#include "circuit/circuit_file.h"
#include "circuit/circuit_model.h"
#include "circuit/component_definition.h"
#include "circuit/electrical_types.h"
#include "circuit/load_circuit.h"
#include "circuit/node_numbering.h"
#include "core/file_base.h"
#include "core/last_error.h"
#include "core/paths.h"
#include "core/report_message.h"
#include "core/state_registry.h"
#include "core/text_utils.h"
#include "expr/symbol_table.h"
#include "netlist/expansion/expand_attribute.h"
#include "netlist/expansion/expand_definitions.h"
#include "netlist/expansion/expand_finish.h"
#include "netlist/expansion/expand_scopes.h"
#include "netlist/expansion/expand_state.h"
#include "netlist/models/model_statement.h"
#include "netlist/reader/compile_document.h"
#include "netlist/reader/compile_state.h"
#include "netlist/reader/netlist_source.h"
#include "netlist/reader/netlist_text.h"
#include "netlist/reader/statement_tables.h"
#include "netlist/statements/definition_statements.h"
#include "netlist/statements/global_include.h"
#include "netlist/statements/library_lookup.h"
#include "netlist/statements/macro_call.h"
#include "netlist/statements/node_aliases.h"
#include "netlist/statements/scope_include.h"
#include "netlist/statements/text_pages.h"

namespace qv {
namespace {

constexpr MessageId kMsgHiddenNodeMissing = 10860;  // "%EHidden node %s is missing."
constexpr MessageId kMsgRecursiveMacro = 10878;     // "%ERecursive macro found '%s'."
constexpr MessageId kMsgComponentsMissing = 15080;  // "%EComponent(s) not found.\n%s"
constexpr int kUnboundPin = -1;
// Kept apart from kUnboundPin because a label was found: such a pin passes the check for undefined
// pins, yet it binds no node in MapMacroPins.
constexpr int kPinWithoutNode = -2;  // a pin label that lies on no node of the macro

struct MacroState {
  // The macro documents this compile opened, by path; closed by the next flattening.
  std::map<std::string, std::unique_ptr<CCirDoc>> documents;
  // Keyed by the address of the copy in the compiled circuit. The keys own nothing, so an entry
  // means something only while that element exists and stays where it is.
  std::unordered_map<const CircuitElement*, int> partScopes;
};
MacroState g_macros;

void ResetMacroState() { g_macros = MacroState(); }
// The variable exists for its initializer, which registers the reset when the program starts.
// Resetting assigns an empty state, and that also destroys the documents held by the map.
[[maybe_unused]] const bool g_registered = RegisterStateReset(&ResetMacroState);

// Returns the "already reported" id in place of the original one, so that a caller can pass the
// result up without the message being shown a second time.
MessageId Reported(const CircuitElement& part, MessageId id, const std::string& text = {}) {
  ReportMessage("NE", &part, id, text.c_str());
  return kMsgAlreadyReported;
}

MessageId OutOfMemory() {
  ReportMessage("E", kMsgOutOfMemory);
  return kMsgAlreadyReported;
}

// The macro document of a path: opened hidden once per compile and numbered.
CCirDoc* OpenMacroDocument(const std::string& path, MessageId& error) {
  // The result stays owned by g_macros, and a second call for the same path gets the same
  // document. Callers must neither delete nor change it, since several scopes may refer to it.
  error = kMsgOk;
  auto hit = g_macros.documents.find(path);
  if (hit != g_macros.documents.end()) return hit->second.get();
  CCirDoc* document = nullptr;
  try {
    document = CreateSchematicDocument();
  } catch (const std::bad_alloc&) {
    // This id goes back unreported; ExpandMacro reports it when it sees that no document came
    // back.
    error = kMsgOutOfMemory;
    return nullptr;
  }
  document->SetPathName(path);
  document->circuit.hasView = false;
  // A failed load closes (deletes) the document itself.
  error = LoadCircuitIntoDocument(document, path, kLoadHidden | kLoadSilent | kLoadAsMacro | kLoadNoRenumber);
  if (error != kMsgOk) return nullptr;
  document->circuit.loadedForLookup = true;
  if (NumberNodes(document->circuit) != kMsgOk) {
    // Unlike after a failed load, the document still exists here and is not yet in the map, so it
    // has to be deleted by hand.
    delete document;
    error = kMsgAlreadyReported;
    return nullptr;
  }
  g_macros.documents[path].reset(document);
  return document;
}

// A name of a part's component pin, without case; -1 when none.
int FindComponentPin(const CircuitElement& part, std::string_view name) {
  if (!part.definition) return -1;
  for (int i = 0; i < part.definition->PinCount(); ++i)
    if (EqualNoCase(part.definition->pins[i].name, name)) return i;
  return -1;
}

std::string Upper(std::string_view text) {
  std::string out(text);
  MakeUpper(out);
  return out;
}

// The folders a macro name is also looked for in: the calling file's and the circuit's.
std::vector<std::string> MacroFolders(const CompileDocument& document, int callerScope) {
  std::vector<std::string> folders;
  const ExpansionCircuit& circuit = *document.expansion;
  if (callerScope >= 1 && callerScope <= circuit.LastScope())
    folders.push_back(GetFileDirectory(circuit.scopeTable[callerScope].definitionPath));
  folders.push_back(GetFileDirectory(document.filePath));
  return folders;
}

// The rest of the circuit's ".MACRO NAME ..." statement of the scope (the alias of the
// name); none when the scope has no such statement.
std::optional<std::string> FindMacroStatement(const ExpansionCircuit& circuit, const std::string& name,
                                              int scope) {
  // The name must come in upper case, because the statement text is raised before the comparison.
  // Only records of exactly this scope count; enclosing scopes are not searched.
  for (const auto& record : circuit.statementRecords) {
    if (record->scope != scope || (record->flags & 1)) continue;
    const char* text = StatementText(*record);
    if (!IsTextCommand(text, kTextCmdMacro)) continue;
    // Skips the six characters of ".MACRO". For ".MACRO AMP1 AMP(1K,2)" the rest is "AMP1
    // AMP(1K,2)"; the first word is compared with the name, and "AMP(1K,2)" is returned.
    std::string rest = Upper(std::string_view(text).substr(6));
    TrimSpace(rest);
    std::size_t end = 0;
    while (end < rest.size() && rest[end] != ' ' && rest[end] != '\t') ++end;
    if (rest.substr(0, end) != name) continue;
    rest.erase(0, end);
    TrimSpace(rest);
    return rest;
  }
  return std::nullopt;
}

// Walks up from the caller's scope: a macro row of the same file above is a recursion.
bool IsRecursiveMacro(const ExpansionCircuit& circuit, int callerScope, const std::string& path) {
  // The walk starts at the caller, not at the scope being expanded, whose row already carries the
  // same path and would match itself. Paths are compared without case. The guard bounds the number
  // of rounds by the size of the scope table, so the walk ends even if the caller links formed a
  // ring.
  int scope = callerScope;
  for (int guard = 0; scope >= 1 && scope <= circuit.LastScope() && guard <= circuit.LastScope(); ++guard) {
    const ScopeEntry& row = circuit.scopeTable[scope];
    if (row.definitionKind == kScopeMacro && !row.definitionPath.empty() && EqualNoCase(row.definitionPath, path))
      return true;
    if (scope == 1) break;
    scope = circuit.CallerScope(scope);
  }
  return false;
}

bool TakesPartInMacro(const CircuitElement& part) {
  const int type = part.ElectricalType();
  if (part.kind != kElementPart || type <= 0 || !IsValidElectricalType(type)) return false;
  // Ground is let in by name; any other type is left out when its table entry gives it lettered
  // pin names.
  return type == kTypeGround || ElectricalTypeTable[type].pinNameBase != kPinNamesLettered;
}

// The pin nodes are copied in the macro's own numbering and mean nothing in the compiled circuit
// until MapMacroPins has translated them. The scope is noted for each copy, because that is how
// MapMacroPins finds the elements it has to change. Adding an element must not move earlier ones:
// their addresses are keys, and ExpandMacro goes on using its reference to the calling part.
MessageId CopyMacroParts(CircuitModel& circuit, const CircuitModel& macro, int scope) {
  try {
    for (const CircuitElement& source : macro.elements) {
      if (!TakesPartInMacro(source)) continue;
      CircuitElement* copy = circuit.NewElement();
      if (!copy) return OutOfMemory();
      copy->kind = kElementPart;
      copy->style = source.style;
      copy->x1 = source.x1;
      copy->y1 = source.y1;
      copy->x2 = source.x2;
      copy->y2 = source.y2;
      copy->definition = source.definition;
      copy->styleFlags = source.styleFlags;
      copy->rotation = source.rotation;
      copy->page = source.page;
      copy->pinNodes = source.pinNodes;
      copy->origin = 0;  // made by the compiler
      copy->spiceFormat = source.spiceFormat;
      copy->attributes = source.attributes;
      if (!source.MissingComponentName().empty())
        copy->Extras().missingComponentName = source.MissingComponentName();
      g_macros.partScopes[copy] = scope;
    }
  } catch (const std::bad_alloc&) {
    return OutOfMemory();
  }
  return kMsgOk;
}

// A statement of the macro becomes a statement of the scope; .DEFINE, .ARRAY and
// .WARNING take effect at once, as they do in text pages.
MessageId AddMacroStatement(CompileDocument& document, ExpansionCircuit& circuit, std::string text, int scope,
                            const std::string& path) {
  // Line breaks become blanks, so a statement written over several lines of a grid text is handled
  // as a single line.
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  text = UpperOutsideQuotes(text);
  SourceRef source;
  source.kind = kSourceFile;
  source.scope = scope;
  source.page = -1;
  if (IsTextCommand(text.c_str(), kTextCmdDefine))
    return DefinitionParseResult(ParseDefineStatement(circuit.expander, text.c_str(), source, kDefineKind));
  if (IsTextCommand(text.c_str(), kTextCmdArray)) return ParseArrayStatement(circuit, text.c_str(), source);
  // Without a hook for warnings the statement is dropped and counts as success.
  if (IsTextCommand(text.c_str(), kTextCmdWarning))
    return TextPageHookTable().parseWarning ? TextPageHookTable().parseWarning(document, text.c_str(), source)
                                            : kMsgOk;
  try {
    auto record = std::make_unique<TextStatementRecord>();
    record->text = std::move(text);
    record->page = -1;
    record->scope = scope;
    // The macro's path travels with the record; ParseScopeModels later hands it to the model
    // parser as the source file.
    record->sourceFile = path;
    circuit.statementRecords.push_back(std::move(record));
  } catch (const std::bad_alloc&) {
    return OutOfMemory();
  }
  return kMsgOk;
}

// The statements of the macro's text pages, read into the scope.
MessageId ReadMacroTextPages(ExpansionCircuit& circuit, const CircuitModel& macro, int scope) {
  for (int page = 0; page < static_cast<int>(macro.pages.size()); ++page) {
    const CircuitPage& p = macro.pages[page];
    if (p.type != kPageText || !p.text || p.text->Text().empty()) continue;
    NetlistSource source;
    OpenTextPageSource(source, p.text->Text(), const_cast<CircuitModel*>(&macro), page);
    // The source is closed before the result is looked at, so a failure does not leave it open.
    const MessageId result = ReadIncludeStatements(circuit, source, scope, page);
    CloseSource(source);
    // An id that has not been reported is reported here and replaced, so the caller sees a single
    // kind of failure.
    if (result) return result == kMsgAlreadyReported ? result : (ReportMessage("E", result), kMsgAlreadyReported);
  }
  return kMsgOk;
}

struct MacroParameters {
  std::vector<std::string> declared;  // "NAME" or "NAME=default"
  // Set for an empty "()" list as well, which an empty `declared` alone could not tell from having
  // no list.
  bool listRead = false;
};

// The macro's statements of the new scope from `first` on: includes, .LOADOP, .PARAM and
// .FUNC, .PARAMETERS.
MessageId ReadScopeStatements(CompileDocument& document, ExpansionCircuit& circuit, std::size_t first, int scope,
                              const std::vector<std::string>& folders, MacroParameters& parameters,
                              const CircuitElement& part) {
  // The size is read again in each round, so records appended during the walk are reached too. The
  // reference to the current record outlives growth of the vector, because the vector holds
  // pointers to the records.
  for (std::size_t i = first; i < circuit.statementRecords.size(); ++i) {
    TextStatementRecord& record = *circuit.statementRecords[i];
    if (record.scope != scope || (record.flags & 1)) continue;
    const char* text = StatementText(record);
    MessageId result = kMsgOk;
    if (IsTextCommand(text, kTextCmdInclude)) {
      result = ReadScopeInclude(circuit, record, folders);
    } else if (IsTextCommand(text, kTextCmdLoadop)) {
      Compile().g_loadOperatingPoint = true;
    } else if (IsTextCommand(text, kTextCmdParam)) {
      result = DefinitionParseResult(ParseParamOrFuncRecord(circuit, record));
    } else if (IsTextCommand(text, kTextCmdParameters)) {
      // Skips the eleven characters of ".PARAMETERS".
      std::string rest(text + 11);
      TrimSpace(rest);
      if (!rest.empty() && rest.front() == '(') {
        std::vector<std::string> items;
        if (SplitArgumentList(items, std::string_view(rest).substr(1)) < 0) return Reported(part, kMsgBadStatement, text);
        // A later list replaces an earlier one; the two are not merged.
        parameters.declared = std::move(items);
        parameters.listRead = true;
      } else if (!parameters.listRead) {
        // A statement without a "(" is an error only while no list has been read; after one it is
        // passed over.
        return Reported(part, kMsgBadStatement, text);
      }
    }
    if (result) return result;
  }
  (void)document;
  return kMsgOk;
}

std::string JoinTexts(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) out += (out.empty() ? "" : ",") + item;
  return out;
}

MessageId ReportParameterMismatch(const CircuitElement& part, const MacroParameters& parameters,
                                  const std::string& callText, MessageId id, const std::string& name) {
  const std::string required = parameters.declared.empty() ? "None" : JoinTexts(parameters.declared);
  const std::size_t open = callText.find('(');
  // Shows the list as it was written, parentheses included: "AMP(1K,2)" gives "(1K,2)". A call
  // text without a "(" shows "None".
  const std::string supplied = open == std::string::npos ? "None" : callText.substr(open);
  ReportMessage("NEMM", &part, id, "Parameters required", required.c_str(), "Parameters supplied", supplied.c_str(),
                name.c_str());
  return kMsgAlreadyReported;
}

const AttributeRecord* FindParamAttribute(const CircuitElement& part, const std::string& name) {
  // The six characters skipped are the "Param:" prefix, so the key "Param:R1" is compared as "R1",
  // without case.
  for (const AttributeRecord& attribute : part.attributes)
    if (IsParamAttribute(attribute) && EqualNoCase(std::string_view(GetAttributeKeyName(attribute)).substr(6), name))
      return &attribute;
  return nullptr;
}

void SetTemporaryAttribute(CircuitModel& model, CircuitElement& part, const std::string& key, const std::string& value) {
  if (AttributeRecord* attribute = SetAttributeValue(model, part, std::string_view(key), std::string_view(value)))
    attribute->displayFlags = static_cast<std::uint16_t>(attribute->displayFlags | kAttrTemporary);
}

// Each declared parameter becomes a passed value (kind 23) of the scope: the call list's
// value, the part's "Param:" attribute, else the default.
MessageId DefineMacroParameters(CompileDocument& document, CircuitElement& part, int callerScope, int scope,
                                const MacroParameters& parameters, const MacroCall& call, bool explicitList,
                                const std::string& callText) {
  ExpansionCircuit& circuit = *document.expansion;
  // Counts the declared parameters past the end of an explicit list that were filled from their
  // defaults; the count check after the loop needs it.
  int defaultsBeyondList = 0;
  for (std::size_t i = 0; i < parameters.declared.size(); ++i) {
    const std::string& declared = parameters.declared[i];
    const std::size_t equals = declared.find('=');
    std::string name = declared.substr(0, equals);
    TrimSpace(name);
    MakeUpper(name);
    std::optional<std::string> fallback;
    // "NAME=" gives an empty default, which still counts as one, whereas a bare "NAME" leaves none
    // and makes a missing value an error.
    if (equals != std::string::npos) fallback = declared.substr(equals + 1);
    std::string supplied;
    if (explicitList) {
      // With an explicit list the values go by position and the part's attributes are not
      // consulted, even for parameters past its end.
      if (i < call.values.size()) supplied = call.values[i];
    } else if (const AttributeRecord* attribute = FindParamAttribute(part, name)) {
      supplied = attribute->value;
    }
    if (Compile().g_translationMode) {
      // In translation mode the default, or "0" when there is none or it is empty, is recorded on
      // the part beside any supplied value. This comes before the check for a missing value.
      SetTemporaryAttribute(*document.circuit, part, "$.P " + name, fallback && !fallback->empty() ? *fallback : "0");
      if (!supplied.empty()) SetTemporaryAttribute(*document.circuit, part, "$XP " + name, supplied);
    }
    std::string value = supplied;
    if (value.empty()) {
      if (!fallback) return ReportParameterMismatch(part, parameters, callText, kMsgMissingMacroValue, name);
      value = *fallback;
      // An item left empty inside the list takes its default but is not counted, since the list's
      // size already includes it.
      if (explicitList && i >= call.values.size()) ++defaultsBeyondList;
    }
    std::string expanded;
    // The value is expanded in the caller's scope, because it may use names known there; the
    // result is then defined in the new scope.
    if (MessageId r = ExpandAttribute(circuit.expander, expanded, callerScope, value, false, kExpandParentheses))
      return r == kMsgAlreadyReported ? r : Reported(part, r, value);
    SourceRef source;
    source.kind = kSourceFile;
    source.scope = scope;
    source.page = -1;  // a passed value stands on no page
    if (MessageId r = AddDefinition(circuit.expander, name, "", Upper(expanded), source, kMacroParamKind, nullptr))
      return r == kMsgOutOfMemory ? OutOfMemory() : kMsgAlreadyReported;
  }
  // Catches lists that are too long. With "GAIN=10" and "R=1K" declared, "(5)" gives 1 value and 1
  // default, which matches 2. "(5,2K,7)" gives 3 and 0, which does not.
  if (explicitList &&
      call.values.size() + static_cast<std::size_t>(defaultsBeyondList) != parameters.declared.size())
    return ReportParameterMismatch(part, parameters, callText, kMsgMacroParameterCount, "");
  return kMsgOk;
}

MessageId ParseScopeModels(CompileDocument& document, ExpansionCircuit& circuit, std::size_t first, int scope) {
  // Without a model table there is nowhere to put the models, and the statements are skipped
  // without an error.
  if (!document.models) return kMsgOk;
  for (std::size_t i = first; i < circuit.statementRecords.size(); ++i) {
    const TextStatementRecord& record = *circuit.statementRecords[i];
    if (record.scope != scope || (record.flags & 1) || !IsTextCommand(StatementText(record), kTextCmdModel)) continue;
    ModelSourceLocation location;
    location.kind = kSourceLine;
    location.scope = scope;
    location.position[0] = record.line;
    location.position[1] = record.page;
    if (MessageId r = ParseModelStatement(*document.models, StatementText(record), location, 1, record.sourceFile))
      return r;
  }
  return kMsgOk;
}

// The macro's nodes take provisional numbers: a node bound to a pin the caller's node at
// that pin, every other node a new number. The copied parts' pins follow.
MessageId MapMacroPins(CompileDocument& document, CircuitElement& part, int scope, const CircuitModel& macro,
                       const std::vector<int>& pinMap, int& nextNode) {
  // The table must reach the highest number used anywhere in the macro, so pins and labels are
  // looked at as well as the node count.
  int highest = macro.nodeCount;
  for (const CircuitElement& element : macro.elements)
    for (int node : element.pinNodes) highest = std::max(highest, node);
  for (const GridTextRecord& text : macro.gridTexts) highest = std::max(highest, text.nodeNumber);
  std::vector<int> map(static_cast<std::size_t>(highest) + 1, -1);
  // Ground stays node 0 in every scope, so it is fixed before the rest is numbered.
  map[0] = 0;
  // Pins bound to ground or to no node are passed over here. Suppose the highest node is 4, pinMap
  // is {3,1}, the caller's nodes are {7,12} and nextNode is 20. Then node 3 becomes 7 and node 1
  // becomes 12, while nodes 2 and 4 get 21 and 22 below.
  for (int pin = 0; pin < part.PinCount() && pin < static_cast<int>(pinMap.size()); ++pin)
    if (pinMap[pin] > 0 && pinMap[pin] <= highest) map[pinMap[pin]] = part.pinNodes[pin];
  for (int& node : map)
    if (node < 0) node = ++nextNode;
  // The table holds one caller node per macro node, so of two pins on the same macro node the
  // later one wins above. pinMap still shows both pins, which is why it is passed on here.
  if (MessageId r = AliasShortedPins(part, pinMap)) return r == kMsgOutOfMemory ? OutOfMemory() : r;
  // For a netlist export the copies keep the macro's numbers; the table is still stored in the
  // scope row below.
  if (!document.expansion->netlistExport) {
    for (CircuitElement& element : document.circuit->elements) {
      auto scoped = g_macros.partScopes.find(&element);
      if (scoped == g_macros.partScopes.end() || scoped->second != scope) continue;
      // Negative entries are left as they are, and the bound keeps the index inside the table.
      for (int& node : element.pinNodes)
        if (node >= 0 && node <= highest) node = map[node];
    }
  }
  document.expansion->scopeTable[scope].nodeMap = std::move(map);
  return kMsgOk;
}

}  // namespace

int MacroPartScope(const CircuitElement* part) {
  if (g_macros.partScopes.empty()) return -1;  // no macro copies: asked once per part and pass
  auto hit = g_macros.partScopes.find(part);
  return hit == g_macros.partScopes.end() ? -1 : hit->second;
}

bool MacroDocumentPageText(const void* document, int page, std::string_view& text) {
  for (const auto& [path, open] : g_macros.documents) {
    // The pointer compared is the address of the document's circuit, the same one that ExpandMacro
    // stores in the scope row as definingDocument, not that of the document object.
    if (&open->circuit != document) continue;
    const auto& pages = open->circuit.pages;
    if (page < 0 || page >= static_cast<int>(pages.size()) || !pages[page].text) return false;
    text = pages[page].text->Text();
    return true;
  }
  return false;
}

std::string ScopeDocumentPageName(const void* document, int page) {
  for (const auto& [path, open] : g_macros.documents)
    if (&open->circuit == document)
      return page >= 0 && page < static_cast<int>(open->circuit.pages.size()) ? open->circuit.pages[page].name
                                                                               : std::string();
  return {};
}

// Scope rows point into the documents through definingDocument, so rows of the previous expansion
// must not be followed after this call.
void ForgetMacroExpansions() {
  g_macros.partScopes.clear();
  g_macros.documents.clear();
}

MessageId ExpandMacro(CompileDocument& document, CircuitElement& part, int& nextNode) {
  ExpansionCircuit& circuit = *document.expansion;
  const int callerScope = circuit.ScopeOfPart(&part);
  int scope = 0;
  try {
    scope = circuit.AddCalledScope(part, callerScope, kScopeMacro);
    // The definition tables are indexed by scope, so they need one entry more than the new scope's
    // number.
    EnsureDefinitionScopes(circuit.expander, scope + 1);
  } catch (const std::bad_alloc&) {
    return OutOfMemory();
  }

  MessageId error = kMsgOk;
  const std::string fileText = ExpandPartAttributeText(circuit.expander, &part, kAttrFile, error);
  if (error) return error == kMsgAlreadyReported ? error : Reported(part, error, fileText);
  const std::vector<std::string> folders = MacroFolders(document, callerScope);
  MacroCall call;
  // Parentheses in the FILE attribute are taken as part of the name; a value list is recognised
  // only in an alias.
  if (MessageId r = ResolveMacroCall(&part, fileText, false, folders, call)) return r;
  {
    ScopeEntry& row = circuit.scopeTable[scope];
    SetScopePath(circuit, scope, callerScope, GetPartNameUpper(&part));
    // A first name taken from the attribute, so that the row has one even if the file is not
    // found. An alias replaces it further down.
    row.definitionName = Upper(GetFileBaseName(call.name));
  }
  bool paramAttributes = false;
  for (const AttributeRecord& attribute : part.attributes) paramAttributes = paramAttributes || IsParamAttribute(attribute);

  // The file itself, else an alias: a .MACRO statement of the scope or a library.
  MessageId openError = kMsgFileNotFound;
  CCirDoc* macro = call.path.empty() ? nullptr : OpenMacroDocument(call.path, openError);
  bool explicitList = false;
  std::string callText = fileText;
  // An alias is tried only if it could help: missing components mean that the file itself was
  // found. A part with "Param:" attributes skips the alias as well, so an explicit list and such
  // attributes do not meet in DefineMacroParameters.
  if (!macro && openError != kMsgComponentsMissing && openError != kMsgOutOfMemory && !paramAttributes) {
    // The calling scope's own statement takes precedence over one from a library.
    std::optional<std::string> alias = FindMacroStatement(circuit, Upper(call.name), callerScope);
    if (!alias) alias = FindLibraryMacro(document, Upper(call.name));
    if (alias) {
      if (MessageId r = ResolveMacroCall(&part, *alias, true, folders, call)) return r;
      explicitList = call.valuesGiven;
      callText = *alias;
      circuit.scopeTable[scope].definitionName = Upper(GetFileBaseName(call.name));
      // Reset so that an alias whose file is not found does not keep the error of the first
      // attempt.
      openError = kMsgFileNotFound;
      macro = call.path.empty() ? nullptr : OpenMacroDocument(call.path, openError);
    }
  }
  if (!macro) {
    if (openError == kMsgOutOfMemory) return OutOfMemory();
    if (openError == kMsgAlreadyReported) return openError;
    if (openError == kMsgComponentsMissing) {
      ReportMessage("NE", &part, openError, LastError().g_lastErrorText.c_str());
    } else {
      // The message is given no text of its own, so the path, or the name when no path was found,
      // is put into the last error text first.
      SetLastErrorText(call.path.empty() ? call.name : call.path);
      ReportMessage("NE", &part, kMsgFileNotFound);
    }
    return kMsgAlreadyReported;
  }
  circuit.scopeTable[scope].definitionPath = call.path;
  circuit.scopeTable[scope].definingDocument = &macro->circuit;
  const CircuitModel& model = macro->circuit;
  // Tested before any part is copied; otherwise a macro that contains itself would be expanded
  // without end.
  if (IsRecursiveMacro(circuit, callerScope, call.path)) {
    ReportMessage("NE", &part, kMsgRecursiveMacro, circuit.scopeTable[scope].definitionName.c_str());
    return kMsgAlreadyReported;
  }
  if (!model.unresolvedHiddenName.empty()) return Reported(part, kMsgHiddenNodeMissing, model.unresolvedHiddenName);

  if (MessageId r = CopyMacroParts(*document.circuit, model, scope)) return r;

  // Statements and node labels of the macro's pages; a label named like a pin of the
  // calling part binds that pin to the label's node.
  std::vector<int> pinMap(static_cast<std::size_t>(part.PinCount()), kUnboundPin);
  // Marks where this macro's statements begin. The later passes start here instead of going
  // through the records of earlier scopes again.
  const std::size_t first = circuit.statementRecords.size();
  for (const GridTextRecord& text : model.gridTexts) {
    std::string_view body = text.text;
    while (!body.empty() && (body.front() == ' ' || body.front() == '\t')) body.remove_prefix(1);
    if (!body.empty() && body.front() == '.') {
      if (MessageId r = AddMacroStatement(document, circuit, std::string(body), scope, call.path)) return r;
      continue;
    }
    if (!(text.flags & kGridTextNodeName)) continue;
    const std::string label = Upper(text.text);
    // The check covers each node label of the macro, including those that match no pin of the
    // calling part.
    if (IsReservedSymbol(label.c_str(), false)) return Reported(part, kMsgReservedSymbol, label);
    const int pin = FindComponentPin(part, label);
    // When several labels match the same pin, the last one decides.
    if (pin >= 0 && pin < static_cast<int>(pinMap.size()))
      pinMap[pin] = text.nodeNumber >= 0 ? text.nodeNumber : kPinWithoutNode;
  }
  if (MessageId r = ReadMacroTextPages(circuit, model, scope)) return r;
  MacroParameters parameters;
  if (MessageId r = ReadScopeStatements(document, circuit, first, scope, folders, parameters, part)) return r;

  // The unbound pins are gathered first, so one message names them all.
  std::string undefined;
  for (int pin = 0; pin < static_cast<int>(pinMap.size()); ++pin)
    if (pinMap[pin] == kUnboundPin) {
      const std::string name = part.definition && pin < part.definition->PinCount() ? part.definition->pins[pin].name
                                                                                    : std::to_string(pin);
      undefined += (undefined.empty() ? "" : ", ") + name;
    }
  if (!undefined.empty()) return Reported(part, kMsgMacroPinNotDefined, undefined);

  if (MessageId r = DefineMacroParameters(document, part, callerScope, scope, parameters, call, explicitList, callText))
    return r;
  if (MessageId r = FinishScopeDefinitions(circuit.expander, scope)) return r;
  if (MessageId r = ParseScopeModels(document, circuit, first, scope)) return r;
  // Numbers are handed out last, so a failure in the steps before leaves nextNode unchanged.
  return MapMacroPins(document, part, scope, model, pinMap, nextNode);
}

}  // namespace qv
