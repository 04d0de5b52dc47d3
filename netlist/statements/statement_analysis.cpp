/*
 * Carries analysis statements of a SPICE text over into the settings of the circuit being
 * compiled. Installation enters the handlers in the dot-command table; a handler then finds its
 * target through the current circuit document and, in most cases, splits the statement into the
 * compile state's token list, which the Tok helpers and the list and sweep parsers read by index.
 * That list is shared, so a handler must split its own statement before using an index. Numbers
 * are mostly stored as text, with ranges written stop first. A handler without a target returns
 * kMsgOk and changes no settings.
 */
#include "netlist/statements/statement_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "analysis/limits_data.h"
#include "circuit/circuit_settings.h"
#include "circuit/transfer_function_block.h"
#include "core/char_class.h"
#include "core/history_list.h"
#include "core/number_eval.h"
#include "core/state_registry.h"
#include "core/text_utils.h"
#include "netlist/reader/compile_document.h"
#include "netlist/reader/compile_state.h"
#include "devices/model_type_table.h"
#include "netlist/reader/netlist_include_stack.h"
#include "netlist/statements/statement_analysis_common.h"
#include "netlist/reader/statement_tables.h"
#include "solver/solver_state.h"
#include "core/analysis_kind.h"

namespace qv {
namespace {

AnalysisStatementState g_state;
void ResetState() { g_state = AnalysisStatementState{}; }
// The initialiser exists for its side effect, registering ResetState; AnalysisStatements mentions
// the constant so that it counts as used.
const bool g_registered = RegisterStateReset(&ResetState);

// The reader state goes with every reader reset; the results for the run stay.
void ResetReaderState() {
  g_state.g_printRowCounters = {};
  g_state.g_printPlotStatements = 0;
  g_state.g_deferredStatements.clear();
}


// The value of a token, or nothing when it is not a number (or an expression the
// evaluator knows).
bool TokenValue(const char* text, double& value) {
  // Null or empty text returns before value is written, whereas a failed evaluation has already
  // overwritten it. Callers must therefore test the result, not the value.
  if (!text || !*text) return false;
  MessageId error = kMsgOk;
  value = EvaluateNumberText(text, &error);
  return error == kMsgOk;
}

std::string FormatG(double value) {
  char text[64];
  // Six significant digits are kept, so a count of 1234567 is written as 1.23457e+06.
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

std::string FormatFull(double value) {
  char text[64];
  // Sixteen digits keep the factor of a logarithmic sweep accurate: 10 to the power 1/10 is
  // written 1.258925411794167, where FormatG would give 1.25893.
  std::snprintf(text, sizeof text, "%.16g", value);
  return text;
}

// The text after the command word, trimmed.
std::string TextAfterCommand(const char* statement) {
  // Null counts as an empty statement, and a command word with nothing after it gives an empty
  // string.
  const char* p = statement ? statement : "";
  while (IsInClass(*p, kClassWhiteSpace)) ++p;
  while (*p && !IsInClass(*p, kClassWhiteSpace)) ++p;
  std::string rest(p);
  TrimSpace(rest);
  return rest;
}

// The words of a text separated by white space.
std::vector<std::string> SplitWords(const std::string& text) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsInClass(text[i], kClassWhiteSpace)) ++i;
    std::size_t start = i;
    while (i < text.size() && !IsInClass(text[i], kClassWhiteSpace)) ++i;
    // Trailing white space ends the scan with an empty span, which must not become a word.
    if (i > start) words.emplace_back(text, start, i - start);
  }
  return words;
}

}  // namespace

AnalysisStatementState& AnalysisStatements() {
  (void)g_registered;
  return g_state;
}

AnalysisStatementTarget* CurrentAnalysisTarget() {
  CompileDocument* document = Compile().g_currentCircuitDoc;
  return document ? document->analysis : nullptr;
}

namespace analysis_statement {

// Token 0 is the command word, so a statement's own values start at index 1.
const char* Tok(int i) { return Compile().g_statementTokens.Token(i); }
int TokCount() { return Compile().g_statementTokens.TokenCount(); }
bool TokIs(int i, const char* text) { return std::strcmp(Tok(i), text) == 0; }

// Null means there is nothing to change: no target, a target without limits, or a circuit being
// regenerated for a stepped run. The last case keeps a stepped run from overwriting the settings
// it is working with.
AnalysisLimitsData* SettingsToChange() {
  AnalysisStatementTarget* target = CurrentAnalysisTarget();
  if (!target || target->regenerating) return nullptr;
  return target->limits;
}

int CurrentKind() { return CurrentAnalysis().g_analysisKind; }

constexpr MessageId kMsgEmptyList = 11906;
constexpr MessageId kMsgPointsNotPositive = 11907;
constexpr MessageId kMsgTooManySensOutputs = 11908;

MessageId ReportWithStatement(const char* statement, MessageId id, const char* a1, const char* a2) {
  // Null arguments are passed on as empty strings, so a caller with one argument can give nullptr
  // for the other.
  ReportMessage("tE", statement ? statement : "", id, a1 ? a1 : "", a2 ? a2 : "");
  return kMsgAlreadyReported;
}

}  // namespace analysis_statement

using namespace analysis_statement;

std::string JoinListValues(int index, int* end) {
  std::string joined;
  int i = index;
  for (; i < TokCount(); ++i) {
    const char* token = Tok(i);
    // A leading letter ends the list, which is how a second sweep variable after LIST is found.
    // The tokens 1 , 2 , 5k R1 give "1,2,5k" with end at R1; 5k stays in because it starts with a
    // digit.
    if (IsInClass(*token, kClassUpper | kClassLower)) break;
    if (std::strcmp(token, ",") == 0) continue;
    if (!joined.empty()) joined += ",";
    joined += token;
  }
  if (end) *end = i;
  return joined;
}

// Reads the parts strictly in order, moving i past each one: method word, variable, then LIST
// values or three numbers. The caller uses the returned index to tell whether a second variable
// follows.
int ParseDcSweepVariable(int index, std::string& name, std::string& range, std::int32_t& method,
                         bool firstVariable) {
  int i = index;
  bool decade = false, octave = false;
  if (TokIs(i, "DEC") || TokIs(i, "OCT")) {
    decade = TokIs(i, "DEC");
    octave = !decade;
    method = kSweepLog;
    ++i;
  } else {
    // LIN is optional, as a linear sweep is also the default.
    if (TokIs(i, "LIN")) ++i;
    method = kSweepLinear;
  }

  // The variable's tokens, joined with single blanks except around "(".
  std::vector<std::string> variable;
  if (TokIs(i, "PARAM")) {
    variable = {Tok(i), Tok(i + 1)};
    i += 2;
  } else if (*Tok(i) && FindModelType(Tok(i)) != -1) {
    // A known model type takes the model name with it, and a following "(" brings two more tokens,
    // the parameter and the closing bracket. Tokens RES RMOD ( R ) are joined to "RES RMOD(R)".
    variable = {Tok(i), Tok(i + 1)};
    i += 2;
    if (TokIs(i, "(")) {
      variable.insert(variable.end(), {Tok(i), Tok(i + 1), Tok(i + 2)});
      i += 3;
    }
  } else {
    variable = {Tok(i)};
    ++i;
  }
  name.clear();
  for (const std::string& token : variable) {
    const bool glue = name.empty() || token == "(" || name.back() == '(' || token == ")";
    if (!glue) name += ' ';
    name += token;
  }

  if (TokIs(i, "LIST")) {
    // LIST replaces the method chosen above, even after DEC or OCT.
    method = kSweepList;
    int end = i + 1;
    range = JoinListValues(i + 1, &end);
    return end;
  }
  const std::string start = Tok(i), stop = Tok(i + 1), third = Tok(i + 2);
  // The limits text runs stop, start, step, so V1 0 5 0.5 gives "5,0,0.5". If the start is
  // missing, the stop stands alone.
  range = stop;
  if (!start.empty()) range += "," + start;
  double count = 0.0;
  const bool haveThird = TokenValue(third.c_str(), count);
  // For DEC and OCT the third number is points per decade or octave and is turned into the ratio
  // between neighbouring points: 10 per decade gives 10^(1/10). A zero or unreadable count leaves
  // the ratio out, since 1 / count needs a usable number.
  if (decade || octave) {
    if (haveThird && count != 0.0)
      range += "," + FormatFull(std::pow(decade ? 10.0 : 2.0, 1.0 / count));
  } else if (!third.empty()) {
    range += "," + third;
  }
  double startValue = 0.0, stopValue = 0.0;
  // If one of the numbers cannot be evaluated, the point count keeps its former text. A linear
  // sweep from 0 to 5 by 0.5 gives 5 / 0.5 + 1 = 11 rows.
  if (firstVariable && haveThird && count != 0.0 && TokenValue(start.c_str(), startValue) &&
      TokenValue(stop.c_str(), stopValue)) {
    // One printed row per swept value, both ends included (as .TRAN and .AC count them),
    // so the rows land on the values the sweep computes instead of between them.
    if (AnalysisLimitsData* limits = SettingsToChange())
      limits->kinds[kLimitsDc].fields[kDcPointCount] = FormatG((stopValue - startValue) / count + 1.0);
  }
  // Capped at the token count, so a statement with missing values does not appear to have a second
  // variable.
  return std::min(i + 3, TokCount());
}

MessageId HandleTranStatement(const char* statement) {
  CompileState& c = Compile();
  // .TRAN is seen, and UIC applied, also while a stepped run regenerates the circuit:
  // the regeneration clears the solver's UIC flag before it compiles again.
  c.g_tranStatementSeen = true;
  if (MessageId split = c.g_statementTokens.Split(statement, 2)) return split;
  AnalysisLimitsData* limits = SettingsToChange();
  // Stays null during a regeneration, so each write to the limits below is guarded while the UIC
  // test still runs.
  AnalysisKindLimits* tran = limits ? &limits->kinds[kLimitsTransient] : nullptr;
  const int count = TokCount();
  // Counts the tokens ahead of UIC, so the keyword is not taken for a time when optional values
  // are left out.
  int values = 0;
  while (1 + values < count && !TokIs(1 + values, "UIC")) ++values;
  if (tran && values == 1) tran->fields[kTranTimeRange] = Tok(1);
  // The first value is the print step and the second the stop time: 1u 100u sets the range to 100u
  // and the point count to 100 + 1 = 101. A zero or unreadable step leaves the count as it was.
  if (tran && values >= 2) {
    double step = 0.0, stop = 0.0;
    if (TokenValue(Tok(1), step) && step != 0.0 && TokenValue(Tok(2), stop))
      tran->fields[kTranPointCount] = FormatG(stop / step + 1.0);
    tran->fields[kTranTimeRange] = Tok(2);
    if (values >= 4) tran->fields[kTranMaxTimeStep] = Tok(4);
  }
  // The token right after the values: .TRAN 1u 100u UIC has two values, so UIC is looked for at
  // index 3.
  const int uicIndex = 1 + std::min(values, 4);
  if (TokIs(uicIndex, "UIC")) {
    Solver().g_useInitialConditions = 1;
    // With UIC the run starts from the given initial conditions, so both operating point options
    // are switched off.
    if (tran) tran->optionFlags &= ~(kOptionOperatingPoint | kOptionOperatingPointOnly);
  }
  return kMsgOk;
}

MessageId HandleAcStatement(const char* statement) {
  AnalysisLimitsData* limits = SettingsToChange();
  if (!limits) return kMsgOk;
  if (MessageId split = Compile().g_statementTokens.Split(statement, 2)) return split;
  int i = 1;
  enum { kNone, kDecade, kOctave, kLinear } word = kNone;
  if (TokIs(1, "DEC")) word = kDecade;
  else if (TokIs(1, "OCT")) word = kOctave;
  else if (TokIs(1, "LIN")) word = kLinear;
  // The method word moves the point count from token 1 to token 2, and the two frequencies follow
  // it in either case.
  if (word != kNone) i = 2;
  limits->acSweepMethod = word == kLinear ? kSweepLinear : kSweepLog;

  AnalysisKindLimits& ac = limits->kinds[kLimitsAc];
  const std::string fstart = Tok(i + 1), fstop = Tok(i + 2);
  double n = 0.0, start = 0.0, stop = 0.0;
  // The negated comparison rejects NaN as well as zero and negative counts. Text that is not a
  // number passes this test and leaves the point count unchanged.
  if (TokenValue(Tok(i), n) && !(n > 0.0)) return ReportWithStatement(statement, kMsgPointsNotPositive, Tok(i), nullptr);
  if (TokenValue(Tok(i), n)) {
    if (word == kDecade || word == kOctave) {
      // A zero start would divide by zero, and a ratio that is not positive has no logarithm. DEC
      // 10 1 1000 spans three decades and gives 10 * 3 + 1 = 31 points.
      if (TokenValue(fstart.c_str(), start) && TokenValue(fstop.c_str(), stop) && start != 0.0 &&
          stop / start > 0.0) {
        const double span = word == kDecade ? std::log10(stop / start) : std::log2(stop / start);
        ac.fields[kAcPointCount] = FormatG(n * span + 1.0);
      }
    } else {
      ac.fields[kAcPointCount] = FormatG(n + 1.0);
    }
  }
  // Stop comes first, as in the DC range: 1 to 1000 is stored as "1000,1".
  if (!fstop.empty()) ac.fields[kAcFrequencyRange] = fstart.empty() ? fstop : fstop + "," + fstart;
  return kMsgOk;
}

MessageId HandleNoiseStatement(const char* statement) {
  AnalysisLimitsData* limits = SettingsToChange();
  if (!limits) return kMsgOk;
  if (MessageId split = Compile().g_statementTokens.Split(statement, 2)) return split;
  // The output must be written as V(...); for other forms the noise fields keep their contents and
  // no message is given.
  if (!TokIs(1, "V") || !TokIs(2, "(")) return kMsgOk;
  std::string output;
  int i = 3;
  // Node brackets are dropped and the rest is joined without blanks, so the tokens 3 , 0 become
  // "3,0". The token count ends the loop if the closing bracket is missing.
  for (; i < TokCount() && !TokIs(i, ")"); ++i)
    if (!TokIs(i, "[") && !TokIs(i, "]")) output += Tok(i);
  AnalysisKindLimits& ac = limits->kinds[kLimitsAc];
  ac.fields[kAcNoiseOutput] = output;
  const int after = i + 1;
  // The input source may stand alone or inside brackets: both VIN and I(VIN) store VIN.
  ac.fields[kAcNoiseInput] = TokIs(after + 1, "(") ? Tok(after + 2) : Tok(after);
  return kMsgOk;
}

MessageId HandleDcStatement(const char* statement) {
  AnalysisLimitsData* limits = SettingsToChange();
  if (!limits) return kMsgOk;
  if (MessageId split = Compile().g_statementTokens.Split(statement, 2)) return split;
  AnalysisKindLimits& dc = limits->kinds[kLimitsDc];
  // The parser writes straight into the settings, so the name and method have already changed when
  // an empty list is reported below.
  int next = ParseDcSweepVariable(1, dc.fields[kDcName1], dc.fields[kDcRange1],
                                  limits->dcSweep1Method, true);
  if (limits->dcSweep1Method == kSweepList && dc.fields[kDcRange1].empty())
    return ReportWithStatement(statement, kMsgEmptyList, dc.fields[kDcName1].c_str(), nullptr);
  // Without a second variable its fields are left as they were.
  if (next < TokCount()) {
    ParseDcSweepVariable(next, dc.fields[kDcName2], dc.fields[kDcRange2], limits->dcSweep2Method,
                         false);
    if (limits->dcSweep2Method == kSweepList && dc.fields[kDcRange2].empty())
      return ReportWithStatement(statement, kMsgEmptyList, dc.fields[kDcName2].c_str(), nullptr);
  }
  return kMsgOk;
}

MessageId HandleTfStatement(const char* statement) {
  AnalysisStatementTarget* target = CurrentAnalysisTarget();
  if (!target) return kMsgOk;
  const std::string text = TextAfterCommand(statement);
  // Splitting at the last blank, not into tokens, lets the output contain blanks: V(5, 2) VIN
  // gives the output V(5, 2) and the input VIN. A single word is taken as the input, and no output
  // is added.
  std::size_t last = text.find_last_of(" \t");
  std::string input = last == std::string::npos ? text : text.substr(last + 1);
  std::string output = last == std::string::npos ? std::string() : text.substr(0, last);
  TrimSpace(output);
  // A later .TF replaces the input, while the outputs collect in the history list.
  target->transferFunctionInput = input;
  if (target->transferFunctionOutputs && !output.empty()) target->transferFunctionOutputs->Add(output);
  return kMsgOk;
}

MessageId HandleSensStatement(const char* statement) {
  AnalysisStatementTarget* target = CurrentAnalysisTarget();
  if (!target) return kMsgOk;
  for (const std::string& word : SplitWords(TextAfterCommand(statement))) {
    bool placed = false;
    for (std::string& output : target->sensitivityOutputs) {
      // The first free slot is taken, so several .SENS statements share the ten slots. When a word
      // finds none free, the outputs placed before it stay.
      if (!output.empty()) continue;
      output = word;
      placed = true;
      break;
    }
    // An output beyond the slots would otherwise vanish from the report without a word.
    if (!placed) return ReportWithStatement(statement, kMsgTooManySensOutputs, word.c_str(), nullptr);
  }
  return kMsgOk;
}

MessageId HandleTempStatement(const char* statement) {
  AnalysisStatementTarget* target = CurrentAnalysisTarget();
  if (!target || !target->limits) return kMsgOk;
  if (MessageId split = Compile().g_statementTokens.Split(statement, 2)) return split;
  const std::string list = JoinListValues(1);
  for (int kind : {kLimitsTransient, kLimitsAc, kLimitsDc}) {
    AnalysisKindLimits& k = target->limits->kinds[kind];
    // The temperature has its own field index in each kind, so it is looked up by kind. The
    // statement .TEMP 27 50 100 stores "27,50,100" for all three.
    k.fields[kTemperatureField[kind]] = list;
    k.temperatureMethod = kTemperatureList;
  }
  return kMsgOk;
}

void InstallAnalysisStatementHandlers() {
  // The static makes sure the reset hook is added once, even if this function is called again;
  // setting the handlers is simply repeated.
  static const bool resetHookAdded = (AddNetlistReaderResetHook(&ResetReaderState), true);
  (void)resetHookAdded;
  SetDotCommandHandler("TRAN", &HandleTranStatement);
  SetDotCommandHandler("AC", &HandleAcStatement);
  SetDotCommandHandler("NOISE", &HandleNoiseStatement);
  SetDotCommandHandler("DC", &HandleDcStatement);
  SetDotCommandHandler("TF", &HandleTfStatement);
  SetDotCommandHandler("SENS", &HandleSensStatement);
  SetDotCommandHandler("TEMP", &HandleTempStatement);
  SetDotCommandHandler("STEP", &HandleStepStatement);
  SetDotCommandHandler("MC", &HandleMonteCarloStatement);
  SetDotCommandHandler("WATCH", &HandleWatchStatement);
  SetDotCommandHandler("PRINT", &HandlePrintStatement);
  SetDotCommandHandler("PLOT", &HandlePlotStatement);
  SetDotCommandHandler("TR", &HandleTrStatement);
  SetDotCommandHandler("IC", &HandleIcStatement);
  // Shares its handler with .IC, which receives the whole statement, command word included.
  SetDotCommandHandler("NODESET", &HandleIcStatement);
}

}  // namespace qv
