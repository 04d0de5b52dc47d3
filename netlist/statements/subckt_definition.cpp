#include "netlist/statements/subckt_definition.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/circuit_element.h"
#include "circuit/circuit_model.h"
#include "core/char_class.h"
#include "core/last_error.h"
#include "core/report_message.h"
#include "core/state_registry.h"
#include "core/text_utils.h"
#include "netlist/expansion/expand_attribute.h"
#include "netlist/expansion/expand_scopes.h"
#include "netlist/expansion/expand_state.h"
#include "netlist/reader/compile_document.h"
#include "netlist/reader/compile_state.h"
#include "netlist/reader/netlist_include_stack.h"
#include "netlist/reader/netlist_reader.h"
#include "netlist/reader/statement_include.h"
#include "netlist/reader/statement_scan.h"
#include "netlist/statements/library_lookup.h"
#include "netlist/statements/macro_expand.h"
#include "netlist/statements/spice_text_pass.h"
#include "netlist/statements/statement_dispatch.h"
#include "netlist/statements/subckt_header.h"
#include "netlist/statements/subckt_tokens.h"

namespace qv {
namespace {

// The top-level definitions of each source read in this compile, by source key (the
// document's address or the file's path), each name's first definition.
using Catalog = std::map<std::string, SubcktPlace>;
struct DefinitionState {
  std::map<std::string, Catalog> catalogs;
  std::string currentDefinitionFile;
  // The line count of the page text last opened for a definition: every subcircuit call
  // reopens the same page, and counting its lines each time made a large hierarchy's
  // flattening grow with the square of its calls. Forgotten with the catalogs.
  const char* countedText = nullptr;
  std::size_t countedLength = 0;
  int countedLines = 0;
};
DefinitionState g_definitions;

void ResetDefinitionState() { g_definitions = DefinitionState(); }
[[maybe_unused]] const bool g_registered = RegisterStateReset(&ResetDefinitionState);

// Names that let the walks up the callers be skipped where they cannot find anything: a
// call whose definition name no subcircuit scope had before has no caller of that name
// (the recursion check), and a name no nested definition was ever noted under has no
// nested definition above it. A chain of distinct definitions thousands of levels deep
// then costs no walk per level. The sets are only added to, never cleared: every name a
// scope row of any circuit holds is in them, and a name left from an earlier compile
// merely costs the walk. Called names are folded as the recursion check compares them.
struct WalkShortcuts {
  std::unordered_set<std::string> calledNames;
  std::unordered_set<std::string> nestedNames;
};
WalkShortcuts g_walkShortcuts;

std::string FoldedName(const std::string& name) {
  std::string folded(name);
  for (char& c : folded) c = static_cast<char>(UpperCaseTable[static_cast<unsigned char>(c)]);
  return folded;
}

MessageId OutOfMemory() {
  ReportMessage("E", kMsgOutOfMemory);
  return kMsgAlreadyReported;
}

// A read failure that no one reported yet (an include file that cannot be opened).
MessageId ReportReadFailure(MessageId result) {
  if (result == kMsgOk || result == kMsgAlreadyReported) return result;
  const LastErrorState& last = LastError();
  ReportMessage("E", result, last.g_lastErrorText.c_str(), last.g_lastErrorText2.c_str());
  return kMsgAlreadyReported;
}

std::string SecondWord(const char* statement) {
  const char* p = statement;
  std::string word;
  NextWordToString(false, p, word);  // .SUBCKT
  NextWordToString(false, p, word);
  return word;
}

SubcktPlace PlaceOf(const NetlistSource& source, std::string name, std::size_t offset, int line) {
  SubcktPlace place;
  place.name = std::move(name);
  place.document = source.sourceDocument;
  place.page = source.page;
  place.file = source.fileName;
  place.offset = offset;
  place.line = line;
  return place;
}

void CloseRows() {
  CompileState& state = Compile();
  while (state.g_includeDepth >= 0) {
    CloseSource(state.g_includeStack[state.g_includeDepth]);
    --state.g_includeDepth;
  }
}

// The text of a document's page: the compiled circuit's own pages, else through the
// file layer's hook (an open document holding an include file).
bool PageText(const CompileDocument& document, void* owner, int page, std::string_view& text) {
  if (owner == document.circuit) {
    const CircuitModel& circuit = *document.circuit;
    if (page < 0 || page >= static_cast<int>(circuit.pages.size()) || !circuit.pages[page].text) return false;
    text = circuit.pages[page].text->Text();
    return true;
  }
  if (MacroDocumentPageText(owner, page, text)) return true;
  const char* data = nullptr;
  std::size_t length = 0;
  if (!GetKeyedFileHooks().pageText || !GetKeyedFileHooks().pageText(owner, page, &data, &length)) return false;
  text = std::string_view(data, length);
  return true;
}

// Opens row 0 of the reader at a place; 0 or the open failure (not reported).
MessageId OpenAtPlace(const CompileDocument& document, const SubcktPlace& place) {
  NetlistSource& row0 = OpenOuterSource();
  if (place.document) {
    std::string_view text;
    if (!PageText(document, place.document, place.page, text)) return kMsgErrorLoadingFile;
    DefinitionState& state = g_definitions;
    if (state.countedText != text.data() || state.countedLength != text.size()) {
      state.countedText = text.data();
      state.countedLength = text.size();
      state.countedLines = CountTextLines(text);
    }
    OpenTextPageSource(row0, text, place.document, place.page, state.countedLines);
    row0.fileName = place.file;
  } else if (place.text) {
    OpenMemorySource(row0, *place.text);
    row0.fileName = place.file;
  } else if (MessageId opened = OpenFileSource(row0, place.file)) {
    return opened;
  }
  row0.sourceOffset = place.offset;
  row0.line = place.line;
  return kMsgOk;
}

// Reads the top-level .SUBCKT names of the source open in row 0, following .INCLUDE
// statements at depth 0 (the searches do not stop at .END). The first line of a SPICE
// text is its title.
void ScanDefinitions(Catalog& catalog, bool titleLine = true) {
  StatementHandle statement;
  int depth = 0;
  bool first = titleLine;
  while (Compile().g_includeDepth >= 0 && HasMoreInput(*CurrentSource())) {
    NetlistSource& source = *CurrentSource();
    const std::size_t offset = source.sourceOffset;
    const int line = source.line;
    const MessageId read = ReadNextStatement(source, statement);
    if (read == kMsgEndOfInput) continue;
    if (read) {  // an include that cannot be read holds nothing to find
      if (Compile().g_includeDepth == 0) break;
      CloseSource(source);
      --Compile().g_includeDepth;
      continue;
    }
    if (!statement) continue;
    const char* text = statement->c_str();
    const bool title = first && Compile().g_includeDepth == 0 && source.sourceDocument && offset == 0;
    first = false;
    if (title) continue;
    if (IsSubcktLine(text)) {
      if (depth++ == 0) catalog.try_emplace(SecondWord(text), PlaceOf(source, SecondWord(text), offset, line));
    } else if (IsEndsLine(text)) {
      if (depth > 0) --depth;
    } else if (depth == 0 && (std::strncmp(text, ".INC ", 5) == 0 || std::strncmp(text, ".INCLUDE ", 9) == 0)) {
      if (HandleIncludeStatement(text) != kMsgOk) break;
    }
  }
  CloseRows();
}

// The catalog of a circuit document's text (a SPICE text, or every text page of a
// schematic, with their include files), made once per compile.
Catalog& DocumentCatalog(const CompileDocument& document, const CircuitModel& model, const std::string& path) {
  const std::string key = "#document" + std::to_string(reinterpret_cast<std::uintptr_t>(&model));
  auto hit = g_definitions.catalogs.find(key);
  if (hit != g_definitions.catalogs.end()) return hit->second;
  Catalog& catalog = g_definitions.catalogs[key];
  SubcktPlace start;
  start.document = const_cast<CircuitModel*>(&model);
  start.file = path;
  if (!model.IsSchematic()) {
    if (OpenAtPlace(document, start) == kMsgOk) ScanDefinitions(catalog);
    CloseRows();
    return catalog;
  }
  for (int page = 0; page < static_cast<int>(model.pages.size()); ++page) {
    if (model.pages[page].type != kPageText) continue;
    start.page = page;
    if (OpenAtPlace(document, start) == kMsgOk) ScanDefinitions(catalog, false);
    CloseRows();
  }
  return catalog;
}
Catalog& CircuitCatalog(const CompileDocument& document) {
  return DocumentCatalog(document, *document.circuit, document.filePath);
}

// The enclosing definitions' nested .SUBCKT lists, innermost first.
std::optional<SubcktPlace> FindNestedDefinition(const ExpansionCircuit& circuit, int scope, const std::string& name) {
  if (!g_walkShortcuts.nestedNames.contains(name)) return std::nullopt;
  for (int guard = 0; scope > 1 && scope <= circuit.LastScope() && guard <= circuit.LastScope(); ++guard) {
    const ScopeEntry& row = circuit.scopeTable[scope];
    for (const SubcktPlace& place : row.nestedDefinitions)
      if (place.name == name) return place;
    scope = circuit.CallerScope(scope);
  }
  return std::nullopt;
}

// The first place that holds the definition: nested in an enclosing definition, the
// circuit's own text, the file named by the part's FILE, the model libraries.
std::optional<SubcktPlace> LocateDefinition(CompileDocument& document, const CircuitElement& part,
                                            int callerScope, const std::string& name) {
  ExpansionCircuit& circuit = *document.expansion;
  if (auto nested = FindNestedDefinition(circuit, callerScope, name)) return nested;
  // A call read from a definition in another file looks in that file first; a call of a
  // macro's part in the macro's text pages.
  const std::string& definitionFile = callerScope > 1 ? circuit.scopeTable[callerScope].definitionPath : std::string();
  if (callerScope > 1 && circuit.scopeTable[callerScope].definitionKind == kScopeMacro) {
    const auto* macro = static_cast<const CircuitModel*>(circuit.scopeTable[callerScope].definingDocument);
    if (macro) {
      Catalog& catalog = DocumentCatalog(document, *macro, definitionFile);
      if (auto hit = catalog.find(name); hit != catalog.end()) return hit->second;
    }
  } else if (!definitionFile.empty() && definitionFile != document.filePath) {
    if (auto place = FindSubcktInFile(definitionFile, name)) return place;
  }
  Catalog& own = CircuitCatalog(document);
  if (auto hit = own.find(name); hit != own.end()) return hit->second;
  MessageId error = kMsgOk;
  const std::string file = ExpandPartAttributeText(circuit.expander, &part, kAttrFile, error);
  if (!file.empty() && file != document.filePath && file != definitionFile)
    if (auto place = FindSubcktInFile(file, name)) return place;
  return FindLibrarySubckt(document, name);
}

// Walks up from the caller's scope: a subcircuit of the same name already open above is
// a recursion that would never end. The steps go by the kept caller index, a few
// instructions each however deep the call.
bool IsRecursiveCall(const ExpansionCircuit& circuit, int scope, const std::string& name) {
  for (int guard = 0; scope > 1 && scope <= circuit.LastScope() && guard <= circuit.LastScope(); ++guard) {
    const ScopeEntry& row = circuit.scopeTable[scope];
    if (row.definitionKind == kScopeSubcircuit && row.definitionName.size() == name.size() &&
        EqualNoCase(row.definitionName, name))
      return true;
    scope = circuit.CallerScope(scope);
  }
  return false;
}

// Reads the definition that the reader's row 0 stands at: the header, then the body's
// statements at its own level; nested definitions are only noted.
MessageId ReadDefinitionBody(CompileDocument& document, CircuitElement& part, int scope, const std::string& name) {
  ExpansionCircuit& circuit = *document.expansion;
  StatementHandle statement;
  int depth = 0;
  while (HasMoreInput(*CurrentSource())) {
    NetlistSource& source = *CurrentSource();
    const std::size_t offset = source.sourceOffset;
    const int line = source.line;
    const MessageId read = ReadNextStatement(source, statement);
    if (read == kMsgEndOfInput) continue;
    if (read) return ReportReadFailure(read);
    if (!statement) continue;
    const char* text = statement->c_str();
    if (IsSubcktLine(text)) {
      ++depth;
      if (depth == 1) {
        if (MessageId r = ReadSubcktHeader(document, part, scope, text)) {
          SetErrorSourceFromInput(&source);
          return r;
        }
      } else if (depth == 2) {
        circuit.scopeTable[scope].nestedDefinitions.push_back(PlaceOf(source, SecondWord(text), offset, line));
        g_walkShortcuts.nestedNames.insert(circuit.scopeTable[scope].nestedDefinitions.back().name);
      }
    } else if (IsEndsLine(text)) {
      if (--depth == 0) return kMsgOk;
    } else if (depth == 1) {
      if (MessageId r = DispatchStatement(text)) return r;
    }
  }
  SetErrorSourceFromInput(CurrentSource());
  ReportMessage("NE", &part, kMsgMissingEnds, name.c_str());
  return kMsgAlreadyReported;
}

// Restores the reader's scope and definition file however the read ends.
class ScopeSwitch {
 public:
  ScopeSwitch(int scope, std::string file)
      : scope_(Compile().g_currentScope), file_(std::move(g_definitions.currentDefinitionFile)) {
    Compile().g_currentScope = scope;
    g_definitions.currentDefinitionFile = std::move(file);
  }
  ~ScopeSwitch() {
    CloseRows();
    Compile().g_currentScope = scope_;
    g_definitions.currentDefinitionFile = std::move(file_);
  }

 private:
  int scope_;
  std::string file_;
};

}  // namespace

std::string CurrentDefinitionFile() { return g_definitions.currentDefinitionFile; }

void ForgetSubcktCatalogs() {
  g_definitions.catalogs.clear();
  g_definitions.countedText = nullptr;
}

std::optional<SubcktPlace> FindSubcktInFile(const std::string& path, std::string_view name) {
  auto hit = g_definitions.catalogs.find(path);
  if (hit == g_definitions.catalogs.end()) {
    Catalog& catalog = g_definitions.catalogs[path];
    NetlistSource& row0 = OpenOuterSource();
    if (OpenFileSource(row0, path) == kMsgOk) {
      row0.dialect = kDialectUndetermined;
      ScanDefinitions(catalog);
    }
    CloseRows();
    hit = g_definitions.catalogs.find(path);
  }
  auto place = hit->second.find(std::string(name));
  if (place == hit->second.end()) return std::nullopt;
  return place->second;
}

MessageId ReadSubcircuitDefinition(CompileDocument& document, CircuitElement& part) {
  if (!document.expansion || !document.circuit) return ReportMessage("NE", &part, kMsgCantFindSubckt, ""), kMsgAlreadyReported;
  ExpansionCircuit& circuit = *document.expansion;
  const int callerScope = circuit.ScopeOfPart(&part);
  std::string name = GetAttributeValue(&part, kAttrName);
  MakeUpper(name);
  int scope = 0;
  bool calledBefore = true;
  try {
    scope = circuit.AddCalledScope(part, callerScope, kScopeSubcircuit);
    EnsureDefinitionScopes(circuit.expander, scope + 1);
    ScopeEntry& row = circuit.scopeTable[scope];
    row.definitionName = name;
    calledBefore = !g_walkShortcuts.calledNames.insert(FoldedName(name)).second;
    SetScopePath(circuit, scope, callerScope, GetPartNameUpper(&part));
  } catch (const std::bad_alloc&) {
    return OutOfMemory();
  }
  if (calledBefore && IsRecursiveCall(circuit, callerScope, name)) {
    ReportMessage("NE", &part, kMsgRecursiveMacro, name.c_str());
    return kMsgAlreadyReported;
  }
  if (MessageId r = ReadCallParameters(document, part, callerScope)) return r;

  std::optional<SubcktPlace> place = LocateDefinition(document, part, callerScope, name);
  if (!place) {
    ReportMessage("NE", &part, kMsgCantFindSubckt, name.c_str());
    return kMsgAlreadyReported;
  }
  circuit.scopeTable[scope].definitionPlace = place;
  circuit.scopeTable[scope].definitionPath = place->file;
  circuit.scopeTable[scope].definingDocument = place->document;

  ScopeSwitch inScope(scope, place->file);
  if (MessageId opened = OpenAtPlace(document, *place)) {
    ReportMessage("NE", &part, kMsgCantFindSubckt, name.c_str());
    return opened == kMsgAlreadyReported ? opened : kMsgAlreadyReported;
  }
  if (MessageId r = ReadDefinitionBody(document, part, scope, name)) return r;
  return CheckCallParametersUsed(part);
}

}  // namespace qv
