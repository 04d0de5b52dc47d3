/*
 * Selects the handler for one statement by its first character, or by its command word after a
 * dot, and maps text lines to help topics. Both dispatch functions end in the same unknown-word
 * report when nothing takes the statement. The help lookups share the dot command table but run no
 * handler, and they accept lower case.
 */
#include "netlist/statements/statement_dispatch.h"

#include <cstring>

#include "core/char_class.h"
#include "circuit/electrical_types.h"
#include "netlist/reader/compile_state.h"
#include "netlist/statements/spice_text_pass.h"
#include "netlist/reader/statement_report.h"
#include "netlist/reader/statement_scan.h"
#include "netlist/reader/statement_tables.h"

namespace qv {
namespace {

bool IsWhite(char c) { return IsInClass(c, kClassWhiteSpace); }
char Upper(char c) { return UpperChar(c); }

MessageId ReportUnknownWord(const char* word) {
  ReportStatementWord(kMsgUnknownCommand, Compile().g_currentScope, word);
  SetErrorSourceFromInput(CurrentSource());
  return kMsgAlreadyReported;
}

}  // namespace

MessageId DispatchStatement(const char* statement) {
  CompileState& state = Compile();
  state.g_currentStatementPart = nullptr;
  const char* p = statement ? statement : "";
  while (IsWhite(*p)) ++p;
  char first = *p;
  if (first >= 'A' && first <= 'Z') {
    // 'A' is row 0, so 'R' picks row 17. A letter whose row has no handler falls through to the
    // unknown-word report.
    StatementHandler handler = ElementHandlerTable[first - 'A'].handler;
    if (handler) return handler(statement);
  }
  if (first == '.') return DispatchDotCommand(statement);
  if (first == '\0' || first == '*') return kMsgOk;
  // The split serves only the error report, which needs the first word as token 0.
  if (MessageId split = state.g_statementTokens.Split(p, 2)) return split;
  return ReportUnknownWord(state.g_statementTokens.Token(0));
}

MessageId DispatchDotCommand(const char* statement) {
  char word[kWordBufferSize];
  const char* p = statement ? statement : "";
  NextWord(word, p, false);
  // The table is compared without the dot, while word keeps it for the .MACRO test and the report.
  const char* name = word[0] == '.' ? word + 1 : word;
  for (const DotCommandEntry& row : DotCommandTable) {
    if (!(row.flags & kDotInSpiceText) || std::strcmp(name, row.name) != 0) continue;
    // A matching row without a handler accepts the command silently.
    if (!row.handler) return kMsgOk;
    if (Compile().g_currentScope != 1 && !(row.flags & kDotInBodies)) return kMsgOk;
    MessageId result = row.handler(statement);
    if (result == kMsgAlreadyReported) SetErrorSourceFromInput(CurrentSource());
    return result;
  }
  if (std::strcmp(word, ".MACRO") == 0) return kMsgOk;
  return ReportUnknownWord(word);
}

int DotCommandHelpTopic(const char* line, int windowKind) {
  if (!line) return 0;
  while (IsWhite(*line)) ++line;
  if (*line != '.') return 0;
  const char* text = line + 1;
  for (const DotCommandEntry& row : DotCommandTable) {
    if (windowKind == 1 && !(row.flags & kDotForTextPages)) continue;
    if (windowKind == 2 && !(row.flags & kDotInSpiceText)) continue;
    std::size_t n = std::strlen(row.name);
    // The scan cannot run past the line's end, because the terminator differs from every name
    // character. A row named TRAN would match ".tran 1n" but not ".TRANS".
    std::size_t i = 0;
    while (i < n && Upper(text[i]) == row.name[i]) ++i;
    if (i == n && (text[n] == '\0' || text[n] == '(' || IsWhite(text[n]))) return row.helpId;
  }
  return 0;
}

int StatementHelpTopic(const char* line, int windowKind, bool circuitView) {
  if (!line) return 0;
  while (IsWhite(*line)) ++line;
  if (*line == '.') return DotCommandHelpTopic(line, windowKind);
  if (!circuitView || !IsInClass(*line, kClassUpper | kClassLower)) return 0;
  const char letter[2] = {UpperChar(*line), '\0'};
  // Comparing whole strings lets only one-letter prefixes match; row 3 would give 6003.
  for (int row = 0; row < kElectricalTypeCount; ++row)
    if (std::strcmp(ElectricalTypeTable[row].prefix, letter) == 0) return 6000 + row;
  return 0;
}

}  // namespace qv
