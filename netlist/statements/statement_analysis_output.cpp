// .PRINT, .PLOT and .WATCH: curve rows and watch expressions of the current analysis kind.
#include <cstring>
#include <string>
#include <vector>

#include "analysis/limits_data.h"
#include "core/char_class.h"
#include "netlist/reader/compile_state.h"
#include "netlist/reader/netlist_text.h"
#include "netlist/statements/spice_text_pass.h"
#include "netlist/statements/statement_analysis.h"
#include "netlist/statements/statement_analysis_common.h"
#include "netlist/reader/statement_scan.h"

namespace qv {
namespace {

using namespace analysis_statement;

constexpr int kMaxPlotRowsPerStatement = 80;

bool IsOperatorChar(char c) { return IsInClass(c, kClassOperator); }

bool StartsWithOperator(const std::string& token) {
  return !token.empty() && IsOperatorChar(token[0]);
}

bool IsPureOperator(const std::string& token) {
  if (token.empty()) return false;
  for (char c : token)
    if (!IsOperatorChar(c)) return false;
  return true;
}

// The index after the group that opens at index ("(" ... matching ")"); the token count
// when it never closes.
int SkipGroup(int index) {
  int depth = 0;
  for (int i = index; i < TokCount(); ++i) {
    if (TokIs(i, "(")) ++depth;
    else if (TokIs(i, ")") && --depth == 0) return i + 1;
  }
  return TokCount();
}

// Where the output variable that starts at index ends: terms (a name or number, a call
// with its parenthesised arguments, a parenthesised group) joined by operators.
int VariableEnd(int index) {
  enum { kOperand, kAfterName, kAfterTerm } state = kOperand;
  int i = index;
  while (i < TokCount()) {
    const std::string token = Tok(i);
    if (state == kAfterName && token == "(") {
      i = SkipGroup(i);
      state = kAfterTerm;
      continue;
    }
    if (state != kOperand) {
      if (!StartsWithOperator(token)) break;
      ++i;
      state = IsPureOperator(token) ? kOperand : kAfterName;
      continue;
    }
    if (token == "(") {
      i = SkipGroup(i);
      state = kAfterTerm;
    } else {
      ++i;
      if (!IsPureOperator(token)) state = kAfterName;
    }
  }
  return i;
}

// "R" RE, "I" IM, "M" MAG, "P" PH, "G" GD, "DB" DB; null for another suffix.
const char* SuffixFunction(const std::string& suffix) {
  static const char* const kPairs[][2] = {{"R", "RE"}, {"I", "IM"}, {"M", "MAG"},
                                          {"P", "PH"}, {"G", "GD"}, {"DB", "DB"}};
  for (const auto& pair : kPairs)
    if (suffix == pair[0]) return pair[1];
  return nullptr;
}

// The tokens of a variable with the operators before a name split off as tokens of their
// own, so that "+VDB" reads as "+" and "VDB".
std::vector<std::string> VariableTokens(int begin, int end) {
  std::vector<std::string> tokens;
  for (int i = begin; i < end; ++i) {
    std::string token = Tok(i);
    std::size_t name = token.size();
    while (name > 0 && !IsOperatorChar(token[name - 1])) --name;
    if (name > 0 && name < token.size()) {
      tokens.push_back(token.substr(0, name));
      token.erase(0, name);
    }
    tokens.push_back(token);
  }
  return tokens;
}

// The index of the ")" closing the "(" at open, or the last index.
std::size_t ClosingParen(const std::vector<std::string>& tokens, std::size_t open) {
  int depth = 0;
  for (std::size_t i = open; i < tokens.size(); ++i) {
    if (tokens[i] == "(") ++depth;
    else if (tokens[i] == ")" && --depth == 0) return i;
  }
  return tokens.size() - 1;
}

// VDB(2) -> DB(V(2)), IP(R1) -> PH(I(R1)); IMPORT groups are left alone.
void RewriteSuffixedOutputs(std::vector<std::string>& tokens) {
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i] == "IMPORT" && i + 1 < tokens.size() && tokens[i + 1] == "(") {
      i = ClosingParen(tokens, i + 1);
      continue;
    }
    const std::string& token = tokens[i];
    if (token.size() < 2 || (token[0] != 'V' && token[0] != 'I') || token == "IG") continue;
    if (i + 1 >= tokens.size() || tokens[i + 1] != "(") continue;
    const bool endsInDb = token.size() >= 3 && token.compare(token.size() - 2, 2, "DB") == 0;
    const char* function = SuffixFunction(endsInDb ? std::string("DB") : token.substr(1));
    if (!function) continue;
    const std::size_t close = ClosingParen(tokens, i + 1);
    tokens.insert(tokens.begin() + static_cast<long>(close) + 1, ")");
    tokens[i].resize(1);
    tokens.insert(tokens.begin() + static_cast<long>(i), {function, "("});
    i += 2;
  }
}

// "(" number "," number ")" and nothing after it: the Y range of a .PLOT statement.
bool IsRangeTrailer(int i) {
  return TokIs(i, "(") && StartsWithNumber(Tok(i + 1)) && TokIs(i + 2, ",") &&
         StartsWithNumber(Tok(i + 3)) && TokIs(i + 4, ")") && i + 5 == TokCount();
}

MessageId HandlePrintOrPlot(const char* statement, bool plot) {
  AnalysisLimitsData* limits = SettingsToChange();
  if (!limits) return kMsgOk;
  if (MessageId split = Compile().g_statementTokens.Split(statement, 2)) return split;
  const char* word = Tok(1);
  if (std::strcmp(word, "DISTO") == 0) {
    ReportWithStatement(statement, kMsgDistoInPrint);
    SetErrorSourceFromInput(CurrentSource());
    return kMsgOk;
  }
  const int kind = AnalysisKindFromName(word);
  if (kind < 0) return ReportWithStatement(statement, kMsgIllegalAnalysisType, word);
  if (kind != CurrentKind()) return kMsgOk;

  AnalysisStatementState& state = AnalysisStatements();
  AnalysisKindLimits& k = limits->kinds[kind];
  int& counter = state.g_printRowCounters[kind];
  // Provisional group of the statement; MergeDuplicateLimitsRows turns these into digits.
  // The byte runs 1..255 and round again, so the 256th statement's rows never get group 0
  // (not plotted) and neighbouring statements always differ.
  const char group = static_cast<char>(state.g_printPlotStatements % 255 + 1);
  std::vector<int> plotRows;
  for (int i = 2; i < TokCount();) {
    if (plot && IsRangeTrailer(i)) {
      const std::string range = std::string(Tok(i + 3)) + "," + Tok(i + 1);
      for (int row : plotRows) k.rows[row].yRange = range;
      break;
    }
    if (counter >= static_cast<int>(k.rows.size())) {
      if (MessageId grown = limits->SetLimitsRowCount(kind, counter + 1)) return grown;
      if (kind == kLimitsTransient || kind == kLimitsDc)
        k.rows[counter].options |= kRowLinearX | kRowLinearY;
    }
    LimitsRow& row = k.rows[counter];
    row.SetDefaultStyle(counter);
    const int next = ParseOutputVariable(row.yExpression, i);
    i = next > i ? next : i + 1;
    row.plotGroup = group;
    if (plot) {
      row.options |= kRowGroupFromText;
      if (static_cast<int>(plotRows.size()) < kMaxPlotRowsPerStatement) plotRows.push_back(counter);
    } else {
      row.options |= kRowNumericOutput;
    }
    ++counter;
  }
  ++state.g_printPlotStatements;
  return kMsgOk;
}

// A parenthesised token whose top level holds a comma (a range such as (0,5)).
bool IsParenthesisedRange(const std::string& token) {
  if (token.size() < 2 || token.front() != '(' || token.back() != ')') return false;
  int depth = 0;
  for (char c : token) {
    if (c == '(') ++depth;
    else if (c == ')') --depth;
    else if (c == ',' && depth == 1) return true;
  }
  return false;
}

std::string CollapseBlanks(const std::string& text) {
  std::string out;
  bool blank = false;
  for (char c : text) {
    const bool white = IsInClass(c, kClassWhiteSpace);
    if (white && blank) continue;
    out += white ? ' ' : c;
    blank = white;
  }
  return out;
}

}  // namespace

int ParseOutputVariable(std::string& result, int index) {
  result.clear();
  if ((TokIs(index, "INOISE") || TokIs(index, "ONOISE")) && TokIs(index + 1, "(")) {
    result = std::string(Tok(index + 2)) + "(" + Tok(index) + ")";
    int i = index + 2;
    while (i < TokCount() && !TokIs(i, ")")) ++i;
    return i < TokCount() ? i + 1 : i;
  }
  const int end = VariableEnd(index);
  std::vector<std::string> tokens = VariableTokens(index, end);
  RewriteSuffixedOutputs(tokens);
  for (const std::string& token : tokens)
    if (token != "[" && token != "]") result += token;
  return end;
}

MessageId HandlePrintStatement(const char* statement) { return HandlePrintOrPlot(statement, false); }
MessageId HandlePlotStatement(const char* statement) { return HandlePrintOrPlot(statement, true); }

MessageId HandleWatchStatement(const char* statement) {
  AnalysisLimitsData* limits = SettingsToChange();
  if (!limits) return kMsgOk;
  if (MessageId split = Compile().g_statementTokens.Split(statement, 2)) return split;
  const int kind = AnalysisKindFromName(Tok(1));
  if (kind < 0) return ReportWithStatement(statement, kMsgIllegalAnalysisType, Tok(1));
  if (kind != CurrentKind()) return kMsgOk;

  std::vector<std::string>& watch = limits->kinds[kind].watchExpressions;
  const char* p = statement;
  char word[kWordBufferSize];
  NextWord(word, p, true);  // .WATCH
  NextWord(word, p, true);  // the analysis
  for (;;) {
    SkipBlanks(p, true);
    if (*p == ',') {
      ++p;
      continue;
    }
    if (!*p) break;
    std::string token;
    const std::size_t length = ScanValueToken(p, Compile().g_currentScope, &token, true, false);
    if (length == 0 || token.empty()) {
      ReportMessage("tE", statement, kMsgIllegalWatchChar, static_cast<int>(*p));
      return kMsgAlreadyReported;
    }
    p += length;
    token = CollapseBlanks(token);
    if (!IsParenthesisedRange(token)) watch.push_back(token);
  }
  return kMsgOk;
}

}  // namespace qv
