// .STEP: one stepping entry of the current analysis kind per statement.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/char_class.h"
#include "core/number_eval.h"
#include "core/text_utils.h"
#include "netlist/reader/compile_state.h"
#include "devices/model_type_table.h"
#include "netlist/statements/statement_analysis.h"
#include "netlist/statements/statement_analysis_common.h"
#include "netlist/reader/statement_scan.h"
#include "sweep/monte_carlo.h"
#include "sweep/stepping_entry.h"

namespace qv {
namespace {

using namespace analysis_statement;

constexpr const char* kExtensionMarker = ";$QVE";

std::string NextStepWord(const char*& p) { return NextValueWordToString(p, true); }

// Ten (decade) or two (octave) to the power 1/n, as the step factor; the word as written
// when it gives no point count.
std::string LogStepText(const std::string& pointsWord, double base) {
  MessageId error = kMsgOk;
  const double points = EvaluateNumberText(pointsWord.c_str(), &error);
  if (error || points == 0.0) return pointsWord;
  char text[64];
  std::snprintf(text, sizeof text, "%.16g", std::pow(base, 1.0 / points));
  return text;
}

// The rest of a statement as a list: blanks trimmed, each run of blanks one ",".
std::string ListFromRest(const char* p) {
  std::string rest(p);
  TrimSpace(rest);
  std::string list;
  bool inBlanks = false;
  for (char c : rest) {
    if (IsInClass(c, kClassWhiteSpace)) {
      if (!inBlanks) list += ',';
      inBlanks = true;
    } else {
      list += c;
      inBlanks = false;
    }
  }
  return list;
}

}  // namespace

MessageId HandleMonteCarloStatement(const char* statement) {
  AnalysisStatementTarget* target = CurrentAnalysisTarget();
  if (!target || target->regenerating || !target->monteCarloFlags) return kMsgOk;
  // REPORT takes the rest of the statement as the condition, as written.
  std::string text = statement ? statement : "";
  std::string report;
  for (std::size_t at = 0; (at = text.find("REPORT", at)) != std::string::npos; ++at) {
    const bool word = (at == 0 || text[at - 1] == ' ' || text[at - 1] == '\t') &&
                      (at + 6 >= text.size() || text[at + 6] == ' ' || text[at + 6] == '\t');
    if (!word) continue;
    report = text.substr(at + 6);
    TrimSpace(report);
    text.resize(at);
    break;
  }
  // Words separated by blanks or "=" (SEED=5, SEED = 5 and SEED 5 alike), each with
  // where it starts in the statement.
  const std::string written = text;
  for (char& c : text) c = c == '=' ? ' ' : UpperChar(c);
  std::vector<std::string> words;
  std::vector<std::size_t> starts;
  const char* p = text.c_str();
  for (;;) {
    while (*p == ' ' || *p == '\t') ++p;
    const std::size_t start = static_cast<std::size_t>(p - text.c_str());
    const std::string word = NextStepWord(p);
    if (word.empty()) {
      // Text that is no word (a parenthesis) ends the statement: what follows it is refused.
      if (*p) words.emplace_back(), starts.push_back(start);
      break;
    }
    words.push_back(word);
    starts.push_back(start);
  }
  const std::string runs = words.size() > 1 ? words[1] : "1";
  int distribution = 2;  // uniform unless the statement names another
  std::string seed = "0";
  int zero = 0;
  for (std::size_t i = 2; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word == "GAUSS") distribution = 1;
    else if (word == "UNIFORM") distribution = 2;
    else if (word == "WCASE") distribution = 3;
    else if (word == "ZERO") zero = 1;
    else if (word == "SEED" && i + 1 < words.size() && !words[i + 1].empty()) seed = words[++i];
    else {
      // A word this statement does not take (another program's form, such as an analysis
      // and a measured output) would otherwise drop silently what follows it, SEED too.
      std::string rest = written.substr(starts[i]);
      TrimSpace(rest);
      return ReportWithStatement(statement, kMsgExtraText, rest.c_str());
    }
  }
  for (std::size_t kind = 0; kind < target->monteCarloFlags->size(); ++kind) {
    (*target->monteCarloFlags)[kind] = distribution | kMonteCarloOn;
    if (target->monteCarloRuns) (*target->monteCarloRuns)[kind] = runs;
    if (target->monteCarloSeed) (*target->monteCarloSeed)[kind] = seed;
    if (target->monteCarloZeroTolerance) (*target->monteCarloZeroTolerance)[kind] = zero;
    if (target->monteCarloReportWhen) (*target->monteCarloReportWhen)[kind] = report;
  }
  return kMsgOk;
}

MessageId HandleStepStatement(const char* statement) {
  AnalysisStatementTarget* target = CurrentAnalysisTarget();
  if (!target || target->regenerating || !target->stepping) return kMsgOk;
  if (MessageId split = Compile().g_statementTokens.Split(statement, 2)) return split;

  // ";$QVE name" carries the attribute a component entry steps.
  std::string text = statement ? statement : "";
  std::string attribute = "Value";
  const std::size_t marker = text.find(kExtensionMarker);
  if (marker != std::string::npos) {
    std::string name = text.substr(marker + std::char_traits<char>::length(kExtensionMarker));
    TrimSpace(name);
    if (!name.empty()) attribute = name;
    text.resize(marker);
  }

  SteppingEntry* entry = target->stepping->FirstFreeEntry(CurrentKind());
  if (!entry) return kMsgOk;  // all 20 entries are in use

  const char* p = text.c_str();
  NextStepWord(p);  // .STEP
  std::uint32_t flags = kStepEnabled;
  std::string word = NextStepWord(p);
  double logBase = 0.0;
  if (word == "LIN") {
    flags |= kStepLinear;
    word = NextStepWord(p);
  } else if (word == "DEC" || word == "OCT") {
    flags |= kStepLog;
    logBase = word == "DEC" ? 10.0 : 2.0;
    word = NextStepWord(p);
  } else {
    flags |= kStepLinear;
  }

  std::string name, parameter;
  if (word == "PARAM") {
    flags |= kStepSymbolic;
    name = NextStepWord(p);
  } else if (word == "TEMP") {
    // The temperature: no name.
  } else if (!word.empty() && FindModelType(word) != -1) {
    flags |= kStepModel;
    name = word + " " + NextStepWord(p);
    SkipBlanks(p, true);
    if (*p == '(') ++p;
    parameter = NextStepWord(p);
    SkipBlanks(p, true);
    if (*p == ')') ++p;
  } else {
    flags |= kStepComponent;
    name = word;
    parameter = attribute;
  }

  entry->name = name;
  entry->parameter = parameter;
  entry->toText.clear();
  entry->stepText.clear();
  const char* before = p;
  if (NextStepWord(p) == "LIST") {
    flags = (flags & ~(kStepLog | kStepLinear)) | kStepList;
    entry->fromText = ListFromRest(p);
  } else {
    p = before;
    entry->fromText = NextStepWord(p);
    entry->toText = NextStepWord(p);
    const std::string step = NextStepWord(p);
    entry->stepText = logBase != 0.0 ? LogStepText(step, logBase) : step;
  }
  entry->flags = flags;
  return kMsgOk;
}

}  // namespace qv
