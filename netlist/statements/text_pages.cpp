/*
 * Gathers a schematic's statements into the circuit's statementRecords and applies them in passes
 * over that list. ReadTextPageStatements clears the list, fills it from the grid texts and then
 * the text pages, and runs the path pass, the definitions pass and, in mode 0, the model and
 * library pass; a failure ends the sequence. ApplyIcNodesetStatements is a separate step over the
 * same records, so the list must be built before it runs. Flags shared with the rest of the
 * compile sit in Compile().
 */
#include "netlist/statements/text_pages.h"

#include <memory>
#include <string>
#include <vector>

#include "circuit/circuit_model.h"
#include "core/char_class.h"
#include "core/paths.h"
#include "core/report_message.h"
#include "core/text_utils.h"
#include "netlist/reader/compile_document.h"
#include "netlist/reader/compile_state.h"
#include "netlist/statements/definition_statements.h"
#include "netlist/expansion/expand_attribute.h"
#include "netlist/expansion/expand_definitions.h"
#include "netlist/expansion/expand_finish.h"
#include "netlist/expansion/expand_report.h"
#include "netlist/expansion/expand_state.h"
#include "netlist/statements/global_include.h"
#include "netlist/models/model_statement.h"
#include "netlist/reader/netlist_text.h"
#include "netlist/statements/options_limits.h"
#include "netlist/statements/scope_include.h"
#include "netlist/expansion/part_name_check.h"
#include "netlist/statements/statement_analysis.h"
#include "netlist/reader/statement_include.h"
#include "netlist/reader/statement_tables.h"

namespace qv {
namespace {

constexpr unsigned kStatementPartNameCheck = 296;
constexpr int kRecordSwitchedOff = 1;

bool IsWhite(char c) { return IsInClass(c, kClassWhiteSpace); }

bool IsCommand(const TextStatementRecord& record, int row) {
  return IsTextCommand(StatementText(record), row) != 0;
}

// Statements written on the schematic's pages as grid texts join the list first, in the
// order of the grid-text list.
void AddPlacedStatements(CompileDocument& document, ExpansionCircuit& circuit) {
  for (const GridTextRecord& grid : document.circuit->gridTexts) {
    const char* text = grid.text.c_str();
    while (IsWhite(*text)) ++text;
    if (*text != '.') continue;
    auto record = std::make_unique<TextStatementRecord>();
    record->text = grid.text;
    record->pagePosition = grid.page;
    record->page = grid.page;
    record->scope = 1;
    // The record points at the grid text itself, so the circuit's gridTexts must stay in place as
    // long as the list is used. StatementSourceOf takes a set placedText as the sign of a placed
    // statement.
    record->placedText = &grid;
    record->sourceFile = circuit.filePath;
    circuit.statementRecords.push_back(std::move(record));
  }
}

// A page that fails does not stop the reading: the pages after it still add their statements. The
// first failure is returned, and ReadTextPageStatements then gives up before its passes.
MessageId ReadTextPages(CompileDocument& document, ExpansionCircuit& circuit) {
  MessageId first = kMsgOk;
  std::vector<CircuitPage>& pages = document.circuit->pages;
  for (int i = 0; i < static_cast<int>(pages.size()); ++i) {
    if (pages[i].type != kPageText || !pages[i].text || pages[i].text->Text().empty()) continue;
    NetlistSource source;
    OpenTextPageSource(source, pages[i].text->Text(), document.circuit, i);
    const MessageId result = ReadIncludeStatements(circuit, source, 1, i);
    CloseSource(source);
    if (result && !first) first = result;
  }
  return first;
}

// .PATH statements of the circuit set the search paths.
MessageId ApplyPathStatements(ExpansionCircuit& circuit) {
  for (const auto& record : circuit.statementRecords) {
    if (record->scope != 1 || (record->flags & kRecordSwitchedOff) || !IsCommand(*record, kTextCmdPath))
      continue;
    const MessageId result = HandlePathStatement(StatementText(*record));
    if (!result) continue;
    SetErrorSource(StatementSourceOf(*record));
    // In a quiet preparation the raw code goes back unreported. Otherwise it is reported here with
    // the statement's line, and the caller gets kMsgAlreadyReported.
    if (Compile().g_quietPrepare) return result;
    ReportMessage("LtE", record->line, StatementText(*record), result);
    return kMsgAlreadyReported;
  }
  return kMsgOk;
}

// One statement of the definitions pass.
MessageId DefineFromStatement(CompileDocument& document, ExpansionCircuit& circuit,
                              TextStatementRecord& record, bool runOnly) {
  // This points into record.text. Statements appended by an include do not move it, because the
  // list holds its records by pointer.
  const char* text = StatementText(record);
  const SourceRef source = StatementSourceOf(record);
  MessageId result = kMsgOk;
  const bool dialogDefinitions =
      Compile().g_keepStatementCase && IsTextCommand(text, kTextCmdParameters);
  if (IsTextCommand(text, kTextCmdDefine) || dialogDefinitions) {
    result = DefinitionParseResult(ParseDefineStatement(circuit.expander, text, source, kDefineKind));
  } else if (IsTextCommand(text, kTextCmdArray)) {
    result = ParseArrayStatement(circuit, text, source);
  } else if (runOnly && IsTextCommand(text, kTextCmdWarning)) {
    if (TextPageHookTable().parseWarning) result = TextPageHookTable().parseWarning(document, text, source);
  } else if (runOnly && IsTextCommand(text, kTextCmdSkipLLoop)) {
    Compile().g_skipInductorLoopCheck = true;
  } else if (runOnly && IsTextCommand(text, kTextCmdLoadop)) {
    Compile().g_loadOperatingPoint = true;
  } else if (runOnly && IsTextCommand(text, kTextCmdTr)) {
    result = ParseTimeStepLimits(text, false);
    if (result) SetErrorSource(source);
  } else if (IsTextCommand(text, kTextCmdParam)) {
    result = ParseParamOrFuncRecord(circuit, record);
  }
  // Runs only when the branches above succeeded. The check sees an upper-case copy of the whole
  // statement, so the record keeps its case for later passes.
  if (!result && runOnly && record.owningPart != -1) {
    std::string name = text;
    MakeUpper(name);
    if (CheckPartName(&circuit, name, record.scope, kStatementPartNameCheck, nullptr))
      result = kMsgAlreadyReported;
  }
  // Scope 1 is written into the record, so later passes see the include in scope 1 too. A record
  // without a source file is looked for in the circuit's folder alone.
  if (!result && IsTextCommand(text, kTextCmdInclude)) {
    // The file is looked for beside the file of the statement, then beside the circuit.
    record.scope = 1;
    std::vector<std::string> folders;
    if (!record.sourceFile.empty()) folders.push_back(GetFileDirectory(record.sourceFile));
    folders.push_back(GetFileDirectory(document.filePath));
    result = ReadScopeInclude(circuit, record, folders);
  }
  return result;
}

// Model statements and library files of the list.
MessageId ReadModelsAndLibraries(CompileDocument& document, ExpansionCircuit& circuit) {
  // With g_keepStatementCase set, a model or library that fails is passed over and the walk goes
  // on; otherwise the first failure ends the pass.
  const bool ignoreFailures = Compile().g_keepStatementCase;
  for (std::size_t i = 0; i < circuit.statementRecords.size(); ++i) {
    const TextStatementRecord& record = *circuit.statementRecords[i];
    if (record.flags & kRecordSwitchedOff) continue;
    MessageId result = kMsgOk;
    if (IsCommand(record, kTextCmdModel) && document.models) {
      ModelSourceLocation location;
      location.kind = record.placedText ? kSourcePart : kSourceLine;
      location.scope = record.scope;
      location.position[0] = record.line;
      location.position[1] = record.page;
      const std::string& file = record.sourceFile.empty() ? document.filePath : record.sourceFile;
      // A negative page stands for a statement read from a file, the same test that sets fromFile
      // in ApplyIcNodesetStatements. A failure here is returned with its own code, while a
      // library's is reported below.
      result = ParseModelStatement(*document.models, StatementText(record), location,
                                   record.page < 0 ? 1 : 0, file);
    } else if (IsCommand(record, kTextCmdLibrary)) {
      std::string expanded = StatementText(record);
      if (circuit.expander.HasTables())
        result = ExpandAttribute(circuit.expander, expanded, record.scope, StatementText(record), false,
                                 kExpandDropMarkers);
      std::string name;
      // The parser for path statements also pulls the file name out of a library statement. With
      // addLibraryFile unset, the name is parsed and then not used.
      if (!result) result = ParsePathStatement(name, nullptr, expanded.c_str());
      if (!result && DefinitionHooks().addLibraryFile) result = DefinitionHooks().addLibraryFile(circuit, name);
      if (result && result != kMsgAlreadyReported && !ignoreFailures) {
        SetErrorSource(StatementSourceOf(record));
        ReportMessage("tE", StatementText(record), result);
        result = kMsgAlreadyReported;
      }
    }
    if (result && !ignoreFailures) return result;
  }
  return kMsgOk;
}

}  // namespace

TextPageHooks& TextPageHookTable() {
  static TextPageHooks hooks;
  return hooks;
}

MessageId DefinitionParseResult(MessageId result) {
  if (result == kMsgOutOfMemory) ReportMessage("E", kMsgOutOfMemory);
  return result ? kMsgAlreadyReported : kMsgOk;
}

// The reference is a bare pointer to the grid text or to the record, so a line's source must not
// be used after the next ReadTextPageStatements has cleared the list.
SourceRef StatementSourceOf(const TextStatementRecord& record) {
  SourceRef source;
  source.scope = record.scope;
  source.line = record.line;
  source.page = record.page;
  if (record.placedText) {
    source.kind = kSourcePart;
    source.reference = record.placedText;
  } else {
    source.kind = kSourceLine;
    source.reference = &record;
  }
  return source;
}

const char* StatementText(const TextStatementRecord& record) {
  const char* text = record.text.c_str();
  while (IsWhite(*text)) ++text;
  return text;
}

MessageId ReadTextPageStatements(CompileDocument& document, int mode) {
  ExpansionCircuit* circuit = document.expansion;
  if (!circuit || !document.circuit) return kMsgOk;
  // The list is rebuilt by every preparation.
  circuit->statementRecords.clear();
  ClearAnalysisStatementTables();
  // For any other document the list stays empty and the passes find no statements, yet
  // FinishScopeDefinitions still runs for scope 1.
  if (document.IsSchematic()) {
    AddPlacedStatements(document, *circuit);
    if (MessageId result = ReadTextPages(document, *circuit)) return result;
  }
  // Paths come first so that they are in force when the definitions pass opens included files.
  if (MessageId result = ApplyPathStatements(*circuit)) return result;

  const bool runOnly = mode == 0;
  MessageId result = kMsgOk;
  // Index walk: an included file appends statements that the pass reads as well.
  for (std::size_t i = 0; i < circuit->statementRecords.size() && !result; ++i) {
    TextStatementRecord& record = *circuit->statementRecords[i];
    if (!(record.flags & kRecordSwitchedOff)) result = DefineFromStatement(document, *circuit, record, runOnly);
  }
  // Runs once the walk has read the whole list, included statements too. Library statements are
  // expanded after it, with the definitions in place.
  if (!result) result = FinishScopeDefinitions(circuit->expander, 1);
  if (!result && runOnly) result = ReadModelsAndLibraries(document, *circuit);
  return result;
}

// Stops at the first failing statement. A code other than kMsgAlreadyReported is reported here, so
// the caller need not report it again.
MessageId ApplyIcNodesetStatements(CompileDocument& document) {
  ExpansionCircuit* circuit = document.expansion;
  if (!circuit) return kMsgOk;
  for (std::size_t i = 0; i < circuit->statementRecords.size(); ++i) {
    const TextStatementRecord& record = *circuit->statementRecords[i];
    if ((record.flags & kRecordSwitchedOff) ||
        !(IsCommand(record, kTextCmdNodeset) || IsCommand(record, kTextCmdIc)))
      continue;
    std::string expanded = StatementText(record);
    MessageId result = kMsgOk;
    if (circuit->expander.HasTables())
      result = ExpandAttribute(circuit->expander, expanded, record.scope, StatementText(record), false,
                               kExpandDropMarkers);
    if (!result) result = ProcessInitialConditions(kIcDefer, expanded.c_str(), record.scope);
    if (result) {
      if (result != kMsgAlreadyReported) ReportMessage("E", result);
      return kMsgAlreadyReported;
    }
    // This relies on the kIcDefer call having just put its entry at the end of the deferred list;
    // the entry's origin is filled in here.
    DeferredStatement& kept = AnalysisStatements().g_deferredStatements.back();
    kept.line = record.line;
    kept.page = record.page;
    kept.fileName = record.sourceFile;
    kept.document = document.circuit;
    kept.fromFile = record.page < 0;
  }
  return kMsgOk;
}

MessageId ReadTextPagesStep(CompileDocument& document) {
  return ReadTextPageStatements(document, Compile().g_prepareMode);
}

MessageId ApplyIcNodesetStep(CompileDocument& document) {
  const MessageId result = ApplyIcNodesetStatements(document);
  if (!result) ApplyNumdgtToLimits(document);
  return result;
}

}  // namespace qv
