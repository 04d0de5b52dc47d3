/*
 * Cuts value tokens out of netlist text, matches command keywords, tidies text and evaluates
 * analysis limits. ScanValueToken drives the token work: it alternates operands, which ScanOperand
 * measures, with the operators that join them, and returns a length so that the caller can step on
 * through its own text. Two file-wide hooks, both null until installed, link to other layers: one
 * tells which names are callable, the other is called when an evaluated number depends on changing
 * quantities.
 */
#include "netlist/reader/netlist_text.h"

#include <cstring>

#include "core/char_class.h"
#include "core/number_eval.h"
#include "expr/symbol_table.h"
#include "netlist/reader/statement_report.h"
#include "netlist/reader/statement_scan.h"
#include "netlist/reader/statement_tables.h"

namespace qv {
namespace {

FunctionNameTest g_functionNameTest = nullptr;
AnalysisNumberFlagHook g_analysisNumberFlagHook = nullptr;

constexpr std::size_t kRememberedNameMax = 99;

bool IsWhite(char c) { return IsInClass(c, kClassWhiteSpace); }
bool IsDigit(char c) { return IsInClass(c, kClassDigit); }
bool IsLetter(char c) { return IsInClass(c, kClassUpper | kClassLower); }
bool IsNameChar(char c) { return IsInClass(c, kClassIdentChar | kClassDot); }
bool IsOperatorChar(char c) { return IsInClass(c, kClassOperator | kClassCompare); }
bool IsEndOfWord(char c) { return IsInClass(c, kClassSpaceNulParen); }

char Upper(char c) { return UpperChar(c); }

// Past the group that opens at p, counting only its own kind of bracket; the end of the
// text when it never closes.
const char* GroupEnd(const char* p) {
  char open = *p, close = open == '(' ? ')' : '}';
  int depth = 0;
  for (; *p; ++p) {
    if (*p == open) ++depth;
    else if (*p == close && --depth == 0) return p + 1;
  }
  return p;
}

const char* SkipWhite(const char* p) {
  while (IsWhite(*p)) ++p;
  return p;
}

// A built-in function of the expression language or a function the circuit defines.
bool IsCallableName(std::string_view name, int scope) {
  // The name is folded to upper case in a fixed buffer, so only its first 99 characters take part
  // in either test.
  char upper[kRememberedNameMax + 1];
  std::size_t n = name.size() < kRememberedNameMax ? name.size() : kRememberedNameMax;
  for (std::size_t i = 0; i < n; ++i) upper[i] = UpperChar(name[i]);
  upper[n] = '\0';
  if (IsFunctionName(upper)) return true;
  return g_functionNameTest && g_functionNameTest(std::string_view(upper, n), scope);
}

// One operand at p; returns the position after it (p itself when there is none).
const char* ScanOperand(const char* p, int scope) {
  if (*p == '(' || *p == '{') return GroupEnd(p);
  if (IsDigit(*p) || *p == '.') {
    while (IsDigit(*p) || *p == '.') ++p;
    // The exponent's sign belongs to the number, so 1E-3 is one operand; in 2.5MEG the
    // name-character loop below takes the letters.
    if (*p == 'E' || *p == 'e') {
      ++p;
      if (*p == '+' || *p == '-') ++p;
    }
    while (IsNameChar(*p)) ++p;  // scale suffix and units
    return p;
  }
  if (IsLetter(*p) || *p == '_') {
    const char* start = p;
    while (IsNameChar(*p)) ++p;
    std::size_t length = static_cast<std::size_t>(p - start);
    // For a name that is not callable the operand ends before its "(", which stays unread.
    if (*p == '(' && IsCallableName(std::string_view(start, length), scope)) p = GroupEnd(p);
    return p;
  }
  return p;
}

int MatchRow(const char* text, int row, bool exact) {
  if (!text || row < 0 || row >= kTextCommandCount) return 0;
  const TextCommandPrefix& prefix = TextCommandPrefixTable[row];
  for (int i = 0; i < prefix.length; ++i) {
    char c = exact ? text[i] : Upper(text[i]);
    if (c != prefix.text[i]) return 0;  // also stops at the text's end
  }
  // The character after the keyword must end the word, so a longer word that merely begins with
  // the keyword gives 0.
  return IsEndOfWord(text[prefix.length]) ? prefix.length : 0;
}

int TextCommand(const char* text, int row, bool exact) {
  int length = MatchRow(text, row, exact);
  if (length) return length;
  // These four rely on the table's order: the row after each holds its alternative keyword. For
  // ".INC file" the .INCLUDE row fails at the L, the next row matches and 4 is returned, so the
  // length shows which form was found.
  switch (row) {
    case kTextCmdInclude:
    case kTextCmdOptions:
    case kTextCmdLibrary:
    case kTextCmdParam:
      return MatchRow(text, row + 1, exact);
    default:
      return 0;
  }
}

}  // namespace

// Hands back the previous test, so a caller can install its own for a while and then restore the
// old one.
FunctionNameTest SetValueTokenFunctionTest(FunctionNameTest test) {
  FunctionNameTest previous = g_functionNameTest;
  g_functionNameTest = test;
  return previous;
}

// With operators allowed, "5 + 3" is one token. Without them, only a + or - that touches the
// operand before it joins another: "5+3" is still one token, but "5 +3" stops after the 5 and
// returns 1.
std::size_t ScanValueToken(const char* text, int scope, std::string* output,
                           bool operatorsAllowed, bool stripBlanks) {
  if (output) output->clear();
  if (!text) return 0;
  const char* p = text + (stripBlanks ? SkipBlanksAndComments(text, true) : 0);
  p = SkipWhite(p);
  const char* start = p;
  if (!operatorsAllowed && (*p == '+' || *p == '-')) ++p;
  for (;;) {
    const char* before = p;
    if (p != start && operatorsAllowed) p = SkipWhite(p);
    if (*p == '+' || *p == '-') ++p;  // a sign of the operand
    const char* operandStart = p;
    p = ScanOperand(p, scope);
    if (p == operandStart) {
      p = before;  // nothing more: leave the blanks and the sign for the caller
      break;
    }
    bool pending = false;
    if (*p == '+' || *p == '-') {
      ++p;
      pending = true;
    } else if (operatorsAllowed) {
      const char* q = SkipWhite(p);
      if (IsOperatorChar(*q)) {
        p = q + 1;
        // Takes <=, >=, !=, == and ** whole. Otherwise the second character would stand where an
        // operand is expected and end the token early.
        if ((*p == '=' && std::strchr("<>!=", *q)) || (*q == '*' && *p == '*')) ++p;
        pending = true;
      }
    }
    if (!pending) break;
  }
  std::size_t length = static_cast<std::size_t>(p - text);
  if (output) {
    // Stripping affects the output only, not the length: "5 + 3" is put out as "5+3" while 5 is
    // returned.
    for (const char* c = start; c < p; ++c)
      if (!stripBlanks || !IsWhite(*c)) output->push_back(*c);
  }
  return length;
}

int IsTextCommand(const char* text, int row) { return TextCommand(text, row, false); }

// Replacing one character by one keeps the length: a CR LF pair becomes two blanks, and offsets
// into the text stay valid.
char* FlattenNewlines(char* text) {
  if (!text) return text;
  for (char* p = text; *p; ++p)
    if (*p == '\r' || *p == '\n') *p = ' ';
  return text;
}

MessageId ReportExtraText(const void* part, const char* text) {
  return ReportStatementError(kMsgExtraText, part, text);
}

bool HasKeywordAssignment(const char* text, const char* keyword) {
  if (!text || !keyword || !*keyword) return false;
  // The search is case-sensitive and does not go on after a rejected match: TEMP in "XTEMP=1
  // TEMP=2" gives false.
  const char* found = std::strstr(text, keyword);
  if (!found) return false;
  if (found != text && found[-1] != ' ') return false;
  const char* p = found + std::strlen(keyword);
  while (*p == ' ') ++p;
  return *p == '=';
}

AnalysisNumberFlagHook SetAnalysisNumberFlagHook(AnalysisNumberFlagHook hook) {
  AnalysisNumberFlagHook previous = g_analysisNumberFlagHook;
  g_analysisNumberFlagHook = hook;
  return previous;
}

double ComputeAnalysisNumber(const char* text, MessageId* error) {
  double value = 0.0;
  int variable = 0;
  MessageId result = EvaluateNumberTextEx(text, &value, &variable);
  if (error) *error = result;
  // The hook runs only after a successful evaluation. IsAnalysisNumber comes through here too, so
  // merely testing a text can trigger it.
  if (result == kMsgOk && variable && g_analysisNumberFlagHook) g_analysisNumberFlagHook();
  return value;
}

bool IsAnalysisNumber(const char* text) {
  MessageId error = kMsgOk;
  ComputeAnalysisNumber(text, &error);
  return error == kMsgOk;
}

}  // namespace qv
