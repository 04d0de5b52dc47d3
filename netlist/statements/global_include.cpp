/*
 * Reads the statements of the program's global include file into the circuit being expanded.
 * ReadGlobalIncludeStep leads to ReadGlobalIncludeFile, which opens the source and lets
 * ReadIncludeStatements pass one statement at a time to ReadOneStatement. Definitions, arrays and
 * warnings are parsed at once, while other dot commands outside subcircuits become records of the
 * circuit. ReadGlobalIncludeFile reports the codes that are still unreported, so it returns only
 * kMsgOk or kMsgAlreadyReported.
 */
#include "netlist/statements/global_include.h"

#include <memory>
#include <new>
#include <string>

#include "core/char_class.h"
#include "core/paths.h"
#include "core/report_message.h"
#include "netlist/reader/compile_document.h"
#include "netlist/reader/compile_state.h"
#include "netlist/statements/definition_statements.h"
#include "netlist/expansion/expand_definitions.h"
#include "netlist/expansion/expand_finish.h"
#include "netlist/expansion/expand_scopes.h"
#include "netlist/reader/netlist_reader.h"
#include "netlist/reader/netlist_text.h"
#include "netlist/reader/statement_scan.h"
#include "netlist/reader/statement_tables.h"
#include "netlist/statements/text_pages.h"

namespace qv {
namespace {

bool IsWhite(char c) { return IsInClass(c, kClassWhiteSpace); }

// A .LIBRARY statement ends at its first line break, and a ";" after its last double
// quote starts a comment (a quoted file name may hold a ";").
void CutLibraryStatement(std::string& text) {
  // The line is cut first, so that the searches for the quote and the ";" do not see later lines.
  const std::size_t lineBreak = text.find_first_of("\r\n");
  if (lineBreak != std::string::npos) text.resize(lineBreak);
  const std::size_t lastQuote = text.rfind('"');
  // In .LIBRARY "a;b.lib" ; note the search starts at the closing quote, so the file name stays
  // whole and only the note is cut.
  const std::size_t comment = text.find(';', lastQuote == std::string::npos ? 0 : lastQuote);
  if (comment != std::string::npos) text.resize(comment);
  while (!text.empty() && IsWhite(text.back())) text.pop_back();
}

SourceRef LineSource(int scope, int line, int page) {
  SourceRef source;
  source.kind = kSourceLine;
  source.scope = scope;
  source.line = line;
  source.page = page;
  return source;
}

MessageId AddStatementRecord(ExpansionCircuit& circuit, std::string text, int scope, int line,
                             int page) {
  if (IsTextCommand(text.c_str(), kTextCmdLibrary)) CutLibraryStatement(text);
  auto record = std::make_unique<TextStatementRecord>();
  record->text = std::move(text);
  record->line = line;
  record->page = page;
  record->scope = scope;
  // A scope outside the table leaves the record without a source file instead of indexing past the
  // end.
  if (scope >= 0 && scope <= circuit.LastScope()) record->sourceFile = circuit.scopeTable[scope].definitionPath;
  circuit.statementRecords.push_back(std::move(record));
  const TextStatementRecord& added = *circuit.statementRecords.back();
  // Tested on the stored record because text has been moved from. Parameters of scope 0 are parsed
  // right away; those of other scopes are only recorded.
  if (scope == 0 && IsTextCommand(added.text.c_str(), kTextCmdParam))
    return ParseParamOrFuncRecord(circuit, added);
  return kMsgOk;
}

MessageId ReadOneStatement(ExpansionCircuit& circuit, const char* text, int scope, int line,
                           int page, int& depth) {
  // Only dot commands count here; element lines and other text are passed over without a message.
  if (*text != '.') return kMsgOk;
  if (IsEndsLine(text)) {
    // The depth belongs to the caller and lasts from one statement to the next; it tells whether
    // reading is inside a subcircuit definition.
    --depth;
    return kMsgOk;
  }
  if (IsSubcktLine(text)) {
    ++depth;
    return kMsgOk;
  }
  const SourceRef source = LineSource(scope, line, page);
  // While g_keepStatementCase is set, a parameters command is parsed as a definition instead of
  // being recorded.
  const bool dialogDefinitions =
      Compile().g_keepStatementCase && IsTextCommand(text, kTextCmdParameters);
  if (IsTextCommand(text, kTextCmdDefine) || dialogDefinitions)
    return DefinitionParseResult(ParseDefineStatement(circuit.expander, text, source, kDefineKind));
  if (IsTextCommand(text, kTextCmdArray)) return ParseArrayStatement(circuit, text, source);
  if (IsTextCommand(text, kTextCmdWarning)) {
    CompileDocument* document = Compile().g_currentCircuitDoc;
    TextPageHooks& hooks = TextPageHookTable();
    // Without a current document or an installed hook the warning statement is skipped and counts
    // as success.
    return document && hooks.parseWarning ? hooks.parseWarning(*document, text, source) : kMsgOk;
  }
  // Placed after the parsers above, so definitions, arrays and warnings take effect inside
  // subcircuits too, while everything else there is dropped.
  if (depth != 0 || !circuit.expander.owner) return kMsgOk;
  return AddStatementRecord(circuit, text, scope, line, page);
}

}  // namespace

std::string ProgramIncludePath() { return ProgramFilePath(kGlobalIncludeFileName); }

MessageId ReadIncludeStatements(ExpansionCircuit& circuit, NetlistSource& source, int scope,
                                int page) {
  int depth = 0;
  try {
    while (SourceHasMoreLines(source)) {
      StatementHandle statement;
      const MessageId read = ReadStatement(source, statement, 0);
      // The end of input is the normal way out and must be tested before other non-zero codes,
      // which are failures.
      if (read == kMsgEndOfInput) break;
      if (read) return read;
      if (!statement) continue;
      const char* text = statement->c_str();
      while (IsWhite(*text)) ++text;
      // The text pointer refers to the statement handle of this pass of the loop; a record keeps
      // its own copy of the string.
      if (MessageId result = ReadOneStatement(circuit, text, scope, source.statementLine, page, depth))
        return result;
    }
  } catch (const std::bad_alloc&) {
    ReportMessage("E", kMsgOutOfMemory);
    return kMsgAlreadyReported;
  }
  return kMsgOk;
}

MessageId ReadGlobalIncludeFile(ExpansionCircuit& circuit) {
  const std::string path = ProgramIncludePath();
  // The include file is optional, so its absence is no error.
  if (FileExists(path) != kMsgOk) return kMsgOk;
  // Set before reading, because AddStatementRecord copies this path into each record of scope 0.
  if (!circuit.scopeTable.empty()) circuit.scopeTable[0].definitionPath = path;
  NetlistSource source;
  MessageId result = OpenFileSource(source, path);
  if (result) {
    ReportMessage("tE", path.c_str(), result);
    CloseSource(source);
    return kMsgAlreadyReported;
  }
  result = ReadIncludeStatements(circuit, source, 0, -1);
  // Closed whether or not the reading worked. A close error is reported only after a successful
  // read, so it does not hide the first failure.
  const MessageId closed = CloseSource(source);
  if (result == kMsgOk && closed != kMsgOk) {
    ReportMessage("tE", path.c_str(), closed);
    return kMsgAlreadyReported;
  }
  // Codes that nobody has reported yet are reported here together with the file's path.
  if (result != kMsgOk && result != kMsgAlreadyReported) {
    ReportMessage("tE", path.c_str(), result);
    return kMsgAlreadyReported;
  }
  return result;
}

MessageId ReadGlobalIncludeStep(CompileDocument& document) {
  // A document without an expansion has nowhere to put the statements, so the step succeeds
  // without reading.
  return document.expansion ? ReadGlobalIncludeFile(*document.expansion) : kMsgOk;
}

}  // namespace qv
