/*
 * Handles the definition statements of a SPICE text. A dot-command handler receives the statement,
 * works out its source from the compile state, and hands it to the model parser, the expander or
 * an installed hook. For .PARAM, .FUNC and .OPTIONS a record is first stored in the current
 * circuit, and ParseParamOrFuncRecord can parse such a record again later. The handlers depend on
 * the current circuit, scope and netlist source being set before they run.
 */
#include "netlist/statements/definition_statements.h"

#include <cstring>
#include <string>

#include "core/char_class.h"
#include "core/state_registry.h"
#include "netlist/reader/compile_state.h"
#include "netlist/expansion/expand_definitions.h"
#include "netlist/expansion/expand_report.h"
#include "netlist/expansion/expand_state.h"
#include "netlist/models/model_document.h"
#include "netlist/models/model_statement.h"
#include "netlist/reader/statement_include.h"
#include "netlist/reader/statement_scan.h"
#include "netlist/reader/statement_tables.h"

namespace qv {
namespace {

DefinitionStatementHooks g_hooks;

// Reports a .PARAM list error for the record's statement; 15055.
MessageId ReportParamError(const TextStatementRecord& record, MessageId id, const char* argument) {
  return ReportStatementMessage(id, RecordSource(record), record.text.c_str(), argument);
}

// The value of an assignment: a brace group through its matching "}", or a run of word
// characters. Sets p past it; an unclosed group gives npos in closed.
std::string TakeParamValue(const char*& p, bool& unclosed) {
  // Braces are counted so that nested groups stay whole. For "{A*2} C 3" the depth goes to 1 and
  // back to 0, giving "{A*2}" with p at the blank before C. Without a closing brace p ends at the
  // terminator.
  unclosed = false;
  const char* start = p;
  if (*p == '{') {
    int depth = 0;
    for (; *p; ++p) {
      if (*p == '{') ++depth;
      else if (*p == '}' && --depth == 0) {
        ++p;
        return std::string(start, p);
      }
    }
    unclosed = true;
    return std::string(start, p);
  }
  while (*p && IsStatementWordChar(*p)) ++p;
  return std::string(start, p);
}

ExpansionCircuit* CurrentCircuit() { return Expansion().g_currentCircuitDoc; }

// Line and page keep their defaults when no netlist source is open; the scope is still taken from
// the compile state.
SourceRef CurrentStatementSource() {
  SourceRef source;
  source.kind = kSourceLine;
  source.scope = Compile().g_currentScope;
  if (const NetlistSource* current = CurrentSource()) {
    source.line = current->statementLine;
    source.page = current->page;
  }
  return source;
}

}  // namespace

DefinitionStatementHooks& DefinitionHooks() { return g_hooks; }

// The result points at the record itself, so the record must outlive any use of that reference.
SourceRef RecordSource(const TextStatementRecord& record) {
  SourceRef source;
  source.kind = kSourceLine;
  source.scope = record.scope;
  source.reference = &record;
  source.line = record.line;
  source.page = record.page;
  return source;
}

// The circuit owns the record. Each one is allocated on its own, so the returned pointer stays
// valid when the list grows.
TextStatementRecord* NewTextStatementRecord(const char* statement) {
  ExpansionCircuit* circuit = CurrentCircuit();
  if (!circuit) return nullptr;
  auto record = std::make_unique<TextStatementRecord>();
  record->text = statement ? statement : "";
  const SourceRef source = CurrentStatementSource();
  record->line = source.line;
  record->page = source.page;
  record->scope = source.scope;
  circuit->statementRecords.push_back(std::move(record));
  return circuit->statementRecords.back().get();
}

// Reads name and value pairs until the text ends. In "A=1, B={A*2} C 3" the third pair has no "="
// and still gives C the value 3. A failure stops at the bad pair, and pairs added before it stay
// in the expander.
MessageId ParseParamAssignments(ExpansionCircuit& circuit, const TextStatementRecord& record,
                                const char* statement) {
  const char* p = statement ? statement : "";
  char word[kWordBufferSize];
  NextWord(word, p, true);  // the command word
  const SourceRef source = RecordSource(record);
  for (;;) {
    SkipBlanks(p, true);
    if (!*p) return kMsgOk;
    const char* nameStart = p;
    while (*p && IsStatementWordChar(*p)) ++p;
    if (p == nameStart) return ReportParamError(record, kMsgExtraText, nameStart);
    const std::string name(nameStart, p);
    SkipBlanks(p, true);
    if (*p == '=') {
      ++p;
      SkipBlanks(p, true);
    }
    // A name with nothing after it, as in "A=", is an error, as is a value that starts with
    // neither a word character nor "{".
    if (!*p || (!IsStatementWordChar(*p) && *p != '{'))
      return ReportParamError(record, kMsgExtraText, p);
    bool unclosed = false;
    const std::string value = TakeParamValue(p, unclosed);
    if (unclosed) return ReportParamError(record, kMsgExpecting, "}");
    if (AddDefinition(circuit.expander, name, "", value, source, kParamKind, nullptr))
      return kMsgAlreadyReported;
    SkipBlanks(p, true);
    // The comma is consumed after a value, so a trailing one before the end of the text is
    // accepted.
    if (*p == ',') ++p;
  }
}

// Works on a copy, because the record's own text is what error reports quote and what a later pass
// reads again.
MessageId ParseParamOrFuncRecord(ExpansionCircuit& circuit, const TextStatementRecord& record) {
  std::string text = record.text;
  JoinContinuationLines(text.data());
  // Joining lines edits the buffer in place and can leave it shorter, so the string is cut back to
  // its terminator before further use.
  text.resize(std::strlen(text.c_str()));
  text = UpperOutsideQuotes(text);
  const char* p = text.c_str();
  char word[kWordBufferSize];
  NextWord(word, p, true);
  if (std::strcmp(word, ".FUNC") == 0) {
    MessageId result = ParseDefineStatement(circuit.expander, text.c_str(), RecordSource(record),
                                            kFuncKind);
    return result ? kMsgAlreadyReported : kMsgOk;
  }
  return ParseParamAssignments(circuit, record, text.c_str());
}

// Leaves no statement record: the model goes straight into the circuit's model document, and
// without one the statement is ignored.
MessageId HandleModelStatement(const char* statement) {
  ExpansionCircuit* circuit = CurrentCircuit();
  if (!circuit || !circuit->models) return kMsgOk;
  const SourceRef source = CurrentStatementSource();
  ModelSourceLocation location;
  location.kind = kSourceLine;
  location.scope = source.scope;
  location.position[0] = source.line;
  location.position[1] = source.page;
  // Inside an include the file is the one being read. At depth 0, scope 3 would take
  // scopeTable[3].definitionPath, while scope 1 leaves the name empty; the range test protects the
  // table index.
  const int depth = Compile().g_includeDepth;
  std::string file;
  if (depth > 0) {
    if (const NetlistSource* current = CurrentSource()) file = current->fileName;
  } else if (source.scope != 1 && source.scope >= 0 && source.scope <= circuit->LastScope()) {
    // The outer text of another scope: that scope's file (the global include file, a
    // subcircuit's file); the circuit's own pages keep an empty name.
    file = circuit->scopeTable[source.scope].definitionPath;
  }
  MessageId result = ParseModelStatement(*circuit->models, statement ? statement : "", location,
                                         depth > 0 ? 1 : 0, file);
  return result ? kMsgAlreadyReported : kMsgOk;
}

MessageId HandleParamStatement(const char* statement) {
  ExpansionCircuit* circuit = CurrentCircuit();
  TextStatementRecord* record = NewTextStatementRecord(statement);
  // A missing circuit also gives a null record, so the circuit is tested again to tell an ignored
  // statement from a failed one.
  if (!circuit || !record) return circuit ? kMsgOutOfMemory : kMsgOk;
  return ParseParamAssignments(*circuit, *record, statement);
}

MessageId HandleFuncStatement(const char* statement) {
  ExpansionCircuit* circuit = CurrentCircuit();
  TextStatementRecord* record = NewTextStatementRecord(statement);
  if (!circuit || !record) return circuit ? kMsgOutOfMemory : kMsgOk;
  MessageId result =
      ParseDefineStatement(circuit->expander, statement, RecordSource(*record), kFuncKind);
  return result ? kMsgAlreadyReported : kMsgOk;
}

// Unlike .FUNC, a .DEFINE leaves no record, so its source carries only scope, line and page.
MessageId HandleDefineStatement(const char* statement) {
  ExpansionCircuit* circuit = CurrentCircuit();
  if (!circuit) return kMsgOk;
  MessageId result =
      ParseDefineStatement(circuit->expander, statement, CurrentStatementSource(), kDefineKind);
  return result ? kMsgAlreadyReported : kMsgOk;
}

MessageId HandleOptionsStatement(const char* statement) {
  TextStatementRecord* record = NewTextStatementRecord(statement);
  if (!record) return CurrentCircuit() ? kMsgOutOfMemory : kMsgOk;
  // Only a statement containing SPICE_FORMAT in upper case is parsed at once, from the text after
  // the command word; other options just wait in the record.
  if (statement && std::strstr(statement, "SPICE_FORMAT") && g_hooks.parseOptions) {
    const char* p = statement;
    char word[kWordBufferSize];
    NextWord(word, p, true);
    return g_hooks.parseOptions(p, 1, record);
  }
  return kMsgOk;
}

MessageId HandleLibStatement(const char* statement) {
  ExpansionCircuit* circuit = CurrentCircuit();
  const char* p = statement ? statement : "";
  char word[kWordBufferSize];
  NextWord(word, p, true);
  SkipBlanks(p, true);
  std::string name;
  // p only shows whether anything follows the command word; the path parser gets the whole
  // statement. With no argument the name stays empty, which the hook takes as its default library.
  if (*p) {
    MessageId result = ParsePathStatement(name, nullptr, statement);
    if (result) return result;
  }
  if (!circuit || !g_hooks.addLibraryFile) return kMsgOk;
  return g_hooks.addLibraryFile(*circuit, name);
}

void InstallDefinitionStatementHandlers() {
  SetDotCommandHandler("MODEL", &HandleModelStatement);
  SetDotCommandHandler("PARAM", &HandleParamStatement);
  SetDotCommandHandler("FUNC", &HandleFuncStatement);
  SetDotCommandHandler("DEFINE", &HandleDefineStatement);
  SetDotCommandHandler("OPTIONS", &HandleOptionsStatement);
  SetDotCommandHandler("OPT", &HandleOptionsStatement);
  SetDotCommandHandler("LIB", &HandleLibStatement);
  SetDotCommandHandler("LIBRARY", &HandleLibStatement);
}

}  // namespace qv
