/*
 * Turns analysis settings into SPICE statement lines and puts them in place of the old ones in an
 * existing text. WriteBackAnalysisLimits groups the text into statements, erases those of the
 * current kind outside .SUBCKT, gets the new lines from AnalysisStatementsText and inserts them
 * before .END. AnalysisStatementsText runs one formatter per statement; a formatter that has
 * nothing to say returns an empty string, which gives no line. Output expressions are expanded,
 * cut into tokens, renamed for the dialect and folded into suffix forms before they reach .PRINT
 * or .PLOT. Line numbers go stale whenever the text changes, so the text is scanned again after
 * erasing.
 */
#include "netlist/statements/statement_analysis_write.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <vector>

#include "analysis/limits_data.h"
#include "core/number_eval.h"
#include "core/text_buffer.h"
#include "core/text_utils.h"
#include "netlist/expansion/expand_attribute.h"
#include "netlist/expansion/expand_state.h"
#include "netlist/reader/netlist_source.h"
#include "netlist/reader/statement_scan.h"
#include "sweep/stepping_entry.h"

namespace qv {
namespace {

// Both name tables are indexed by the analysis kind, so their order must follow the kLimits
// constants.
constexpr const char* kWatchNames[kLimitsKindCount] = {"TRAN", "AC", "DC", "DISTO"};
// Each name carries its own trailing blank because the variable is appended directly to the
// prefix. The distortion entry is empty: AnalysisStatementsText writes no .PRINT or .PLOT for that
// kind.
constexpr const char* kPrintNames[kLimitsKindCount] = {"TRAN ", "AC ", "DC ", ""};

// For these dialects FormatDcVariable writes neither a LIN or DEC word nor a LIST.
bool IsLinearOnlyDialect(int dialect) {
  return dialect == kDialectSpice2G || dialect == kDialectSpice3 || dialect == kDialectHSpice;
}
// Asked in two places that must agree: AnalysisStatementsText then leaves out .TEMP, and
// WriteBackAnalysisLimits sets the .OPTIONS value instead.
bool KeepsTemperatureInOptions(int dialect) { return dialect == kDialectSpice3 || dialect == kDialectHSpice; }

// %g keeps six significant digits, so 1234567 prints as 1.23457e+06 and two close values can print
// alike. FormatTempStatement checks for that.
std::string FormatG(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// Empty text counts as 0, which the callers take as "not given" for point counts and steps and
// replace by a default.
double Value(const std::string& text) { return text.empty() ? 0.0 : EvaluateNumberTextOrZero(text.c_str()); }

// The parts of a range text "high,low[,step]" at the commas outside parentheses, trimmed.
std::vector<std::string> SplitRange(const std::string& text) {
  // Starting with one empty part means the result has at least one element even for empty text, so
  // parts[0] can be read without a check.
  std::vector<std::string> parts(1);
  int depth = 0;
  for (char c : text) {
    // The depth keeps commas of function arguments inside their part: "max(1,2),0" splits into
    // "max(1,2)" and "0".
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if (c == ',' && depth == 0) {
      parts.emplace_back();
      continue;
    }
    parts.back() += c;
  }
  for (std::string& part : parts) TrimSpace(part);
  return parts;
}
// A missing or empty bound is written as "0" so that the positional fields of a statement do not
// shift.
std::string Part(const std::vector<std::string>& parts, std::size_t i) {
  return i < parts.size() && !parts[i].empty() ? parts[i] : std::string("0");
}

// A list "a,b,,c" as "a b c": commas become blanks, runs of blanks one.
std::string ListAsWords(const std::string& list) {
  std::string out;
  for (char c : list) {
    const bool blank = c == ',' || c == ' ' || c == '\t';
    // A blank is dropped at the start of the output or after another blank, so ", a,,b" gives "a
    // b".
    if (blank && (out.empty() || out.back() == ' ')) continue;
    out += blank ? ' ' : c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// FormatTranStatement puts a blank after each field, which leaves one at the end when UIC is not
// written.
std::string TrimRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The count of a sweep, rounded up (a count that is whole up to rounding stays whole).
int CeilCount(double count) { return static_cast<int>(std::ceil(count - 1e-9 * std::max(1.0, std::fabs(count)))); }

// ---- Expression tokens ------------------------------------------------------------------

bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }
// The point, # and @ continue a name but cannot start one, so a dotted name stays a single token.
bool IsNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '.' || c == '#' || c == '@';
}

// Cuts an expression into names, numbers and single characters: "V(out)+1e-3" becomes V ( out ) +
// 1e-3. Blanks separate tokens and are lost, so text joined from the tokens has none.
std::vector<std::string> Tokens(const std::string& text) {
  std::vector<std::string> tokens;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == ' ' || c == '\t') {
      ++i;
      continue;
    }
    // Any character that starts neither a name nor a number is a token of its own; beginning at i
    // + 1 also guarantees that the outer loop moves on.
    std::size_t j = i + 1;
    if (IsNameStart(c)) {
      while (j < text.size() && IsNameChar(text[j])) ++j;
    } else if (std::isdigit(static_cast<unsigned char>(c)) || (c == '.' && i + 1 < text.size() &&
                                                                std::isdigit(static_cast<unsigned char>(text[i + 1])))) {
      // Letters stay with the number, which keeps "10k" whole. A sign belongs to it only right
      // after an E: "1e-3" is one token, "2-3" is three.
      while (j < text.size() && (std::isalnum(static_cast<unsigned char>(text[j])) || text[j] == '.' ||
                                 ((text[j] == '+' || text[j] == '-') && (text[j - 1] == 'E' || text[j - 1] == 'e'))))
        ++j;
    }
    tokens.emplace_back(text, i, j - i);
    i = j;
  }
  return tokens;
}

// Works on a copy, so names can be compared without regard to case while the token keeps its
// spelling.
std::string Upper(std::string text) {
  MakeUpper(text);
  return text;
}

bool IsName(const std::string& token) { return !token.empty() && IsNameStart(token[0]); }

// The index of the ")" that closes the "(" at open; the last index when none does.
std::size_t Closing(const std::vector<std::string>& tokens, std::size_t open) {
  // Counting starts at the token at open itself, which must be a "(" within the list. The fallback
  // to the last index keeps the callers' loops in bounds when a parenthesis is not closed.
  int depth = 0;
  for (std::size_t i = open; i < tokens.size(); ++i) {
    if (tokens[i] == "(") ++depth;
    else if (tokens[i] == ")" && --depth == 0) return i;
  }
  return tokens.size() - 1;
}

// Expects the name in upper case; null means that the function has no suffix form.
const char* SuffixOf(const std::string& function) {
  static const char* const kPairs[][2] = {{"RE", "R"}, {"IM", "I"}, {"MAG", "M"}, {"PH", "P"}, {"GD", "G"}, {"DB", "DB"}};
  for (const auto& pair : kPairs)
    if (function == pair[0]) return pair[1];
  return nullptr;
}

// FN(V(nodes)) -> V<suffix>(nodes); false when nothing changed.
bool FoldSuffixes(std::vector<std::string>& t) {
  // Each call makes at most one fold. DB ( V ( 2 ) ) has the inner ")" at index 5 and the outer
  // one at 6; dropping token 6, renaming V to VDB and dropping tokens 0 and 1 leaves VDB ( 2 ).
  for (std::size_t i = 0; i + 4 < t.size(); ++i) {
    const char* suffix = SuffixOf(Upper(t[i]));
    const std::string inner = Upper(t[i + 2]);
    if (!suffix || t[i + 1] != "(" || (inner != "V" && inner != "I") || t[i + 3] != "(") continue;
    const std::size_t innerClose = Closing(t, i + 3);
    // The inner reference must be the whole argument of the outer call: in DB(V(2)+1) a "+"
    // follows the inner parenthesis, so the expression is left as it is.
    if (innerClose + 1 >= t.size() || t[innerClose + 1] != ")" || Closing(t, i + 1) != innerClose + 1) continue;
    // The rear token goes first, so that the indices i and i + 2 used next still point at the same
    // tokens.
    t.erase(t.begin() + static_cast<long>(innerClose) + 1);
    t[i + 2] = inner + suffix;
    t.erase(t.begin() + static_cast<long>(i), t.begin() + static_cast<long>(i) + 2);
    return true;
  }
  return false;
}

// Null means that the name stays. A name may be looked up only once: outside SPICE3, LN becomes
// LOG and LOG becomes LOG10, so a second round would turn a natural logarithm into a decimal one.
const char* DialectFunctionName(const std::string& name, int dialect) {
  static const char* const kSpice3[][2] = {{"ATN", "ATAN"}, {"LOG10", "LOG"}, {"PI", "3.14159"}, {"T", "TIME"},
                                           {"POW", "PWR"},  {"VAP", "VA"},    {"VAM", "VA"},      {"VBP", "VB"},
                                           {"VBM", "VB"}};
  static const char* const kOthers[][2] = {{"ATN", "ATAN"}, {"LOG", "LOG10"}, {"LN", "LOG"},  {"PI", "3.14159"},
                                           {"T", "TIME"},   {"POW", "PWR"},   {"VAP", "VA"},  {"VAM", "VA"},
                                           {"VBP", "VB"},   {"VBM", "VB"}};
  if (dialect == kDialectSpice3) {
    for (const auto& pair : kSpice3)
      if (name == pair[0]) return pair[1];
  } else {
    for (const auto& pair : kOthers)
      if (name == pair[0]) return pair[1];
  }
  return nullptr;
}

// One output variable is one call: after its leading name, nothing at the top level but
// its parenthesised arguments.
bool IsOneCall(const std::string& text) {
  // "V(1)-V(2)" fails at the minus sign, where the depth is 0, while "V(1,2)" and a bare name such
  // as TIME pass.
  std::size_t i = 0;
  while (i < text.size() && IsNameChar(text[i])) ++i;
  int depth = 0;
  for (; i < text.size(); ++i) {
    if (text[i] == '(') ++depth;
    else if (text[i] == ')') --depth;
    else if (depth == 0) return false;
  }
  return true;
}

// The expression with the circuit's definitions expanded in scope 1, when a dialect wants
// it and a circuit is given; as written otherwise (or when it cannot be expanded).
std::string Expanded(const std::string& expression, const AnalysisWriteContext& context) {
  // SPICE 2G is not in this list, so its expressions go on as written. FormatOutputVariable tests
  // the same three dialects to choose the form of a noise variable.
  const bool expands = context.dialect == kDialectPSpice || context.dialect == kDialectSpice3 ||
                       context.dialect == kDialectHSpice;
  if (!expands || !context.circuit || !context.circuit->expander.HasTables()) return expression;
  std::string out;
  if (ExpandAttribute(context.circuit->expander, out, 1, expression, false, kExpandDropMarkers) != kMsgOk)
    return expression;
  return out;
}

}  // namespace

// Works in three steps whose order matters: nodes are marked, the remaining names renamed,
// suffixes folded. isNode runs parallel to the tokens and folding removes tokens, so folding comes
// last. Thanks to the marks a node T in V(T) keeps its name, while a T outside a node list becomes
// TIME.
std::string TranslateExpressionForDialect(const std::string& expression, int dialect, bool bracketNodes) {
  std::vector<std::string> t = Tokens(expression);
  // Node names inside the parentheses of voltage and digital references.
  std::vector<bool> isNode(t.size(), false);
  for (std::size_t i = 0; i + 1 < t.size(); ++i) {
    const std::string name = Upper(t[i]);
    const bool reference = IsName(t[i]) && t[i + 1] == "(" && (name == "V" || name == "D");
    if (!reference) continue;
    const bool digital = name == "D";
    const std::size_t close = Closing(t, i + 1);
    for (std::size_t k = i + 2; k < close; ++k) {
      if (t[k] == "," || t[k] == "[" || t[k] == "]") continue;
      // The mark is set before the test for $ATOD and $DTOA endings, so those names are neither
      // bracketed here nor renamed later.
      isNode[k] = true;
      const std::string upper = Upper(t[k]);
      if (upper.size() > 5 && (upper.ends_with("$ATOD") || upper.ends_with("$DTOA"))) continue;
      const bool numeric = std::isdigit(static_cast<unsigned char>(t[k][0])) != 0;
      // std::atoi reads the leading digits only, so node 007 becomes 7 in SPICE 2G. PSpice gets
      // brackets around names that do not start with a digit, but not inside D( ).
      if (dialect == kDialectSpice2G && numeric) t[k] = std::to_string(std::atoi(t[k].c_str()));
      else if (dialect == kDialectPSpice && bracketNodes && !numeric && !digital) t[k] = "[" + t[k] + "]";
    }
    // Continues behind the node list, so a node called V or D is not taken for another reference.
    i = close;
  }
  // Function and variable names of the dialect, outside node lists.
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (isNode[i] || !IsName(t[i])) continue;
    if (const char* renamed = DialectFunctionName(Upper(t[i]), dialect)) t[i] = renamed;
  }
  // Every fold takes three tokens away, so the loop comes to an end.
  while (FoldSuffixes(t)) {
  }
  // Joining without blanks matters because FormatPrintPlotStatement separates the variables of a
  // line by blanks.
  std::string out;
  for (const std::string& token : t) out += token;
  if (dialect == kDialectSpice2G) MakeUpper(out);
  return out;
}

std::string FormatOutputVariable(bool first, const std::string& expression, const std::string& prefix,
                                 const AnalysisWriteContext& context, bool noise) {
  // Only the first variable carries the prefix, so the caller gets the start of the statement
  // together with it.
  std::string text = first ? prefix : std::string();
  const bool expands = context.dialect == kDialectPSpice || context.dialect == kDialectSpice3 ||
                       context.dialect == kDialectHSpice;
  const std::string expanded = Expanded(expression, context);
  const std::vector<std::string> tokens = Tokens(expanded);
  // For a noise run, INOISE(M) stays INOISE(M) in the dialects that expand and turns into
  // M(INOISE) in SPICE 2G. A noise name without an argument, or one inside another function, takes
  // the general path below.
  if (noise && tokens.size() >= 4 && (Upper(tokens[0]) == "INOISE" || Upper(tokens[0]) == "ONOISE") && tokens[1] == "(") {
    const std::string name = Upper(tokens[0]);
    const std::string argument = tokens[2];
    return text + (expands ? name + "(" + argument + ")" : argument + "(" + name + ")");
  }
  std::string variable = TranslateExpressionForDialect(expanded, context.dialect, true);
  if (!IsOneCall(variable)) variable = "(" + variable + ")";
  return text + variable;
}

bool RowsNameNoise(const AnalysisLimitsData& limits, int kind, const AnalysisWriteContext& context) {
  if (kind != kLimitsAc) return false;
  for (const LimitsRow& row : limits.kinds[kind].rows) {
    if (row.plotGroup == '\0' || row.plotGroup == ' ' || row.yExpression.empty()) continue;
    const std::vector<std::string> t = Tokens(Expanded(row.yExpression, context));
    // Token 0 covers a bare INOISE or INOISE(...), token 2 covers the name as the first argument
    // of a function, as in DB(INOISE). Deeper positions are not looked at.
    for (std::size_t i : {std::size_t{0}, std::size_t{2}})
      if (i < t.size() && (Upper(t[i]) == "INOISE" || Upper(t[i]) == "ONOISE")) return true;
  }
  return false;
}

std::string FormatTranStatement(const AnalysisKindLimits& transient) {
  // The range is stored as "high,low", so part 0 is the stop time and part 1 the start time, while
  // the statement wants stop before start.
  const std::vector<std::string> range = SplitRange(transient.fields[kTranTimeRange]);
  const std::string stopText = Part(range, 0), startText = Part(range, 1);
  const double stop = Value(stopText), start = Value(startText);
  double points = Value(transient.fields[kTranPointCount]);
  // An empty, unreadable or zero count becomes 51 points, which is 50 intervals.
  if (points == 0.0) points = 51.0;
  std::string text = ".TRAN ";
  // The print step is the stop time over the number of intervals: stop 0.001 with 51 points gives
  // 2e-05. Below 11 points a tenth of the stop time is used, which also keeps points - 1 from
  // being a zero divisor.
  text += stop == start ? "0 " : FormatG(points < 11.0 ? stop / 10.0 : stop / (points - 1.0)) + " ";
  // The bounds go out as their original text rather than as numbers, so a spelling with units or
  // an expression is kept.
  text += stopText + " " + startText + " ";
  if (Value(transient.fields[kTranMaxTimeStep]) > 0.0) text += transient.fields[kTranMaxTimeStep] + " ";
  // UIC is written only when neither operating point flag is set, because it makes the run start
  // without computing that point.
  if (!(transient.optionFlags & (kOptionOperatingPoint | kOptionOperatingPointOnly))) text += "UIC";
  return TrimRight(text);
}

std::string FormatAcStatement(const AnalysisLimitsData& limits) {
  const AnalysisKindLimits& ac = limits.kinds[kLimitsAc];
  const std::vector<std::string> range = SplitRange(ac.fields[kAcFrequencyRange]);
  const std::string stopText = Part(range, 0), startText = Part(range, 1);
  const double stop = Value(stopText), start = Value(startText);
  double points = Value(ac.fields[kAcPointCount]);
  if (points == 0.0) points = 51.0;
  // Every sweep method other than linear is written as DEC.
  const bool linear = limits.acSweepMethod == kSweepLinear;
  // The 11 stands when the start is 0, where the ratio below would divide by zero, and for a DEC
  // sweep whose bounds are equal or differ in sign, which has no usable logarithm. Otherwise 51
  // points give LIN 50; from 1 to 1e6 they give 50 / 6 = 8.33 per decade, rounded up to DEC 9.
  int count = 11;
  if (start != 0.0) {
    if (linear) count = CeilCount(points - 1.0);
    else if (stop / start > 0.0 && stop != start) count = CeilCount((points - 1.0) / std::log10(stop / start));
  }
  return std::string(".AC ") + (linear ? "LIN" : "DEC") + " " + std::to_string(count) + " " + startText + " " +
         stopText;
}

std::string FormatNoiseStatement(const AnalysisLimitsData& limits, int dialect) {
  const AnalysisKindLimits& ac = limits.kinds[kLimitsAc];
  const std::vector<std::string> nodes = SplitRange(ac.fields[kAcNoiseOutput]);
  auto node = [&](const std::string& name) {
    const bool bracket = dialect == kDialectPSpice && !name.empty() && !std::isdigit(static_cast<unsigned char>(name[0]));
    return bracket ? "[" + name + "]" : name;
  };
  // The output is one node or a pair "a,b"; without any node it becomes V(0). The second node is
  // added only when it has text.
  std::string output = node(Part(nodes, 0));
  if (nodes.size() > 1 && !nodes[1].empty()) output += "," + node(nodes[1]);
  return ".NOISE V(" + output + ") " + ac.fields[kAcNoiseInput] + " 10";
}

namespace {

std::string FormatDcVariable(const std::string& nameText, const std::string& range, int method, int dialect) {
  // The placeholder keeps the bounds that follow from being read as the name of the source.
  const std::string name = nameText.empty() ? std::string("0") : nameText;
  if (method == kSweepList) {
    if (IsLinearOnlyDialect(dialect)) {
      // A dialect without lists gets the span of the list in 50 steps: "1,5,3" becomes 1 5 0.08.
      double low = 0, high = 0;
      bool any = false;
      for (const std::string& item : SplitRange(range)) {
        if (item.empty()) continue;
        const double v = Value(item);
        // The first item sets both bounds; otherwise the initial 0 would widen a list such as
        // "3,5" down to 0.
        low = any ? std::min(low, v) : v;
        high = any ? std::max(high, v) : v;
        any = true;
      }
      return " " + name + " " + FormatG(low) + " " + FormatG(high) + " " + FormatG((high - low) * 0.02);
    }
    return " " + name + " LIST " + ListAsWords(range);
  }
  const std::vector<std::string> parts = SplitRange(range);
  const std::string stopText = Part(parts, 0), startText = Part(parts, 1);
  std::string stepText = parts.size() > 2 && !parts[2].empty() ? parts[2] : std::string();
  double step = Value(stepText);
  // A step that is missing, zero or unreadable becomes a fiftieth of the span: "10,0" is swept
  // from 0 to 10 by 0.2.
  if (step == 0.0) {
    step = (Value(stopText) - Value(startText)) * 0.02;
    stepText = FormatG(step);
  }
  std::string word;
  if (!IsLinearOnlyDialect(dialect)) {
    word = method == kSweepLog ? " DEC" : " LIN";
    // The stored log step is the factor between neighbouring values, whereas DEC wants points per
    // decade, ln(10) / ln(step): a factor of 10 gives 1, a factor of 2 gives 3.32193. A step of 1
    // would divide by zero and one of 0 or less has no logarithm, so those keep their text.
    if (method == kSweepLog && step > 0.0 && step != 1.0) stepText = FormatG(std::log(10.0) / std::log(step));
  }
  return word + " " + name + " " + startText + " " + stopText + " " + stepText;
}

}  // namespace

std::string FormatDcStatement(const AnalysisLimitsData& limits, int dialect) {
  const AnalysisKindLimits& dc = limits.kinds[kLimitsDc];
  // The result of FormatDcVariable starts with a blank, so a second sweep can follow the first on
  // the same statement. In PSpice, source V1 with the linear range "10,0" gives ".DC LIN V1 0 10
  // 0.2".
  std::string text = ".DC" + FormatDcVariable(dc.fields[kDcName1], dc.fields[kDcRange1], limits.dcSweep1Method, dialect);
  if (limits.dcSweep2Method != kSweepNone)
    text += FormatDcVariable(dc.fields[kDcName2], dc.fields[kDcRange2], limits.dcSweep2Method, dialect);
  return text;
}

// A range is spelled out as single values, from low to high: "75,25,25" gives ".TEMP 25 50 75".
// With two values only the bounds are written, with one only that value.
std::string FormatTempStatement(bool list, const std::string& text) {
  if (list) return ".TEMP " + ListAsWords(text);
  std::vector<double> values;
  for (const std::string& part : SplitRange(text))
    if (!part.empty() && values.size() < 3) values.push_back(Value(part));
  // 27 degrees Celsius is the usual SPICE default temperature.
  if (values.empty()) return ".TEMP 27";
  if (values.size() == 1) return ".TEMP " + FormatG(values[0]);
  if (values.size() == 2) return ".TEMP " + FormatG(values[1]) + " " + FormatG(values[0]);
  double high = values[0], low = values[1];
  if (high < low) std::swap(high, low);
  // The values go upward from the lower bound whatever the step's sign; a step of 0 (or
  // none that can be read) would never reach the higher bound: the bounds only.
  const double step = std::fabs(values[2]);
  if (!(step > 0.0)) return ".TEMP " + FormatG(low) + " " + FormatG(high);
  std::string out = ".TEMP";
  std::string previous;
  // The bound limits the length of the line when the step is tiny against the span. Each value is
  // computed from n instead of by repeated adding, so rounding errors do not pile up.
  for (int n = 0; n < 10000; ++n) {
    double v = low + n * step;
    if (v > high + step) break;
    const bool last = v >= high;
    // The last value is cut back to the upper bound: "60,25,25" gives 25 50 60, not 75.
    if (last) v = high;
    const std::string printed = FormatG(v);
    // Two values that print alike mean that the step is finer than FormatG can show; going on
    // would only repeat the same number.
    if (printed == previous) break;
    out += " " + printed;
    previous = printed;
    if (last) break;
  }
  return out;
}

std::string FormatStepStatement(const SteppingEntry& entry) {
  if (!(entry.flags & kStepEnabled)) return {};
  std::string target;
  // The flags are tested in a fixed order and the first one that is set decides; an entry with
  // none of them steps the temperature.
  if (entry.flags & kStepSymbolic) target = "PARAM " + entry.name;
  else if (entry.flags & kStepModel) target = entry.name + "(" + entry.parameter + ")";
  else if (entry.flags & kStepComponent) target = entry.name;
  else target = "TEMP";  // the temperature, named so that it reads back as itself
  std::string text;
  if (entry.flags & kStepList) {
    // A list entry keeps all its values in fromText; toText and stepText play no part in it.
    text = ".STEP " + target + " LIST " + ListAsWords(entry.fromText);
  } else {
    const char* word = (entry.flags & kStepLog) ? "DEC " : (entry.flags & kStepLinear) ? "LIN " : "";
    double step = Value(entry.stepText);
    // The same rules as in FormatDcVariable: no step means a fiftieth of the span, and a log
    // factor is turned into points per decade.
    if (step == 0.0) step = (Value(entry.toText) - Value(entry.fromText)) * 0.02;
    if ((entry.flags & kStepLog) && step > 0.0 && step != 1.0) step = std::log(10.0) / std::log(step);
    text = ".STEP " + std::string(word) + target + " " + entry.fromText + " " + entry.toText + " " + FormatG(step);
  }
  // The attribute a component entry steps, unless it is the value (the reader's default).
  if ((entry.flags & kStepComponent) && !entry.parameter.empty() && !EqualNoCase(entry.parameter, "Value"))
    text += " ;$QVE " + entry.parameter;
  return text;
}

std::string FormatWatchStatement(const AnalysisLimitsData& limits, int kind) {
  // The kind is used as an index without a check; WriteBackAnalysisLimits turns values outside the
  // range away before it gets here.
  const std::vector<std::string>& watch = limits.kinds[kind].watchExpressions;
  if (watch.empty()) return {};
  std::string text = std::string(".WATCH ") + kWatchNames[kind];
  for (const std::string& expression : watch) text += " " + expression;
  return text;
}

std::string FormatPrintPlotStatement(const AnalysisLimitsData& limits, int kind, const AnalysisWriteContext& context,
                                     bool print, int& lineCounter, char group) {
  const AnalysisKindLimits& k = limits.kinds[kind];
  const bool noise = RowsNameNoise(limits, kind, context);
  const std::string prefix = std::string(print ? ".PRINT " : ".PLOT ") + (noise ? "NOISE " : kPrintNames[kind]);
  std::string text;
  std::size_t lineStart = 0;
  const LimitsRow* last = nullptr;
  for (const LimitsRow& row : k.rows) {
    if (row.xExpression.empty() && row.yExpression.empty()) continue;
    if (row.yExpression.empty()) continue;
    const bool numeric = (row.options & kRowNumericOutput) != 0;
    const bool noGroup = row.plotGroup == '\0' || row.plotGroup == ' ';
    // .PLOT needs only the matching group, .PRINT also the numeric output option, so a numeric row
    // of group 2 appears in both. Numeric rows without a group are collected under '0'.
    const bool written = print ? ((row.plotGroup == group && numeric) || (group == '0' && noGroup && numeric))
                               : row.plotGroup == group;
    if (!written) continue;
    // The prefix is written with the first accepted row, so a group without rows returns an empty
    // text instead of a bare .PRINT or .PLOT.
    const std::string variable = FormatOutputVariable(text.empty(), row.yExpression, prefix, context, noise);
    if (text.empty()) {
      text = variable;
    } else if (text.size() - lineStart + 1 + variable.size() > static_cast<std::size_t>(std::max(context.lineWidth, 10))) {
      // The break comes before the variable that would pass the width, so an expression is not
      // split; one wider than the whole line still gets a line to itself.
      text += "\r\n+ ";
      // Set back by 2 so that the "+ " counts towards the width of the new line.
      lineStart = text.size() - 2;
      ++lineCounter;
      text += variable;
    } else {
      text += " " + variable;
    }
    // One .PLOT carries one range, taken from the last row that was written.
    last = &row;
  }
  if (!print && last) {
    const std::string range = Upper(last->yRange);
    if (!range.empty() && range != "AUTO" && range != "AUTOALWAYS" && range != "N/A" &&
        !(k.optionFlags & kOptionAutoScaleRanges)) {
      // yRange is stored as "high,low" and written with the low end first: "5,-5" becomes "
      // (-5,5)".
      const std::vector<std::string> parts = SplitRange(last->yRange);
      // In parentheses, as the .PLOT reader takes a range (bare numbers would be read as
      // more output variables).
      text += " (" + Part(parts, 1) + "," + parts[0] + ")";
    }
  }
  return text;
}

std::string AnalysisStatementsText(const AnalysisLimitsData& limits, const SteppingTable* stepping, int kind,
                                   const AnalysisWriteContext& context, bool noisePresent) {
  std::vector<std::string> lines;
  if (kind == kLimitsTransient) lines.push_back(FormatTranStatement(limits.kinds[kind]));
  if (kind == kLimitsAc) {
    lines.push_back(FormatAcStatement(limits));
    // noisePresent reports a .NOISE found in the old text, so the statement survives even when no
    // plotted row names a noise variable.
    if (noisePresent || RowsNameNoise(limits, kind, context)) lines.push_back(FormatNoiseStatement(limits, context.dialect));
  }
  if (kind == kLimitsDc) lines.push_back(FormatDcStatement(limits, context.dialect));
  if (!KeepsTemperatureInOptions(context.dialect)) {
    const AnalysisKindLimits& k = limits.kinds[kind];
    lines.push_back(FormatTempStatement(k.temperatureMethod == kTemperatureList, k.fields[kTemperatureField[kind]]));
  }
  if (stepping)
    for (int e = 0; e < kSteppingUserEntries; ++e)
      lines.push_back(FormatStepStatement(stepping->entries[static_cast<std::size_t>(kind)][static_cast<std::size_t>(e)]));
  lines.push_back(FormatWatchStatement(limits, kind));
  if (kind != kLimitsDistortion) {
    int lineCounter = 0;
    for (char group = '1'; group <= '9'; ++group)
      lines.push_back(FormatPrintPlotStatement(limits, kind, context, false, lineCounter, group));
    // Printing starts at '0' to take in the numeric rows without a group; plotting has no such
    // group.
    for (char group = '0'; group <= '9'; ++group)
      lines.push_back(FormatPrintPlotStatement(limits, kind, context, true, lineCounter, group));
  }
  std::string text;
  for (const std::string& line : lines)
    if (!line.empty()) text += line + "\r\n";
  return text;
}

namespace {

// Holds line numbers, not text, so it is valid only until the text is changed.
struct TextStatement {
  int first = 0;                // its first line
  std::vector<int> lines;       // its lines, comment and empty lines inside it left out
  std::string command;          // upper case, with its point
  std::string word;             // the second word, upper case
};

bool IsCommentOrEmpty(std::string_view line) {
  const std::size_t k = line.find_first_not_of(" \t\r");
  return k == std::string_view::npos || line[k] == ';' || line[k] == '*';
}
bool IsContinuation(std::string_view line) {
  const std::size_t k = line.find_first_not_of(" \t");
  return k != std::string_view::npos && line[k] == '+';
}

// Moves i past the word, so a second call returns the next one. A "(" also ends a word; at the end
// of the line the result is empty.
std::string WordAt(std::string_view line, std::size_t& i) {
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  const std::size_t start = i;
  while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '(') ++i;
  return Upper(std::string(line.substr(start, i - start)));
}

// The statements of a SPICE text with all their lines (the first line is the title): a
// statement runs over its "+" lines and the comment and empty lines between them; comment
// lines after its last "+" line belong to no statement.
std::vector<TextStatement> TextStatements(const TextBuffer& text) {
  std::vector<TextStatement> statements;
  const int count = text.LineCount();
  for (int i = 1; i < count;) {
    const std::string_view line = text.Line(i);
    // A "+" line met here has no statement before it to continue and is passed over.
    if (IsCommentOrEmpty(line) || IsContinuation(line)) {
      ++i;
      continue;
    }
    TextStatement statement;
    statement.first = i;
    statement.lines.push_back(i);
    std::size_t k = 0;
    statement.command = WordAt(line, k);
    statement.word = WordAt(line, k);
    int j = i + 1;
    while (j < count) {
      int next = j;
      while (next < count && IsCommentOrEmpty(text.Line(next))) ++next;
      if (next >= count || !IsContinuation(text.Line(next))) break;
      statement.lines.push_back(next);
      j = next + 1;
    }
    statements.push_back(std::move(statement));
    i = j;
  }
  return statements;
}

// Whether a statement outside definitions is one the write-back of the kind replaces.
bool IsReplaced(const TextStatement& s, int kind) {
  const std::string& c = s.command;
  // These two name no analysis kind, so they are replaced whichever kind is written back. A .TRAN,
  // in contrast, stays when the kind is AC.
  if (c == ".TEMP" || c == ".STEP") return true;
  if (c == ".WATCH" || c == ".PRINT" || c == ".PLOT") return AnalysisKindFromName(s.word) == kind;
  if (c == ".TRAN") return kind == kLimitsTransient;
  if (c == ".AC" || c == ".NOISE") return kind == kLimitsAc;
  if (c == ".DC") return kind == kLimitsDc;
  return false;
}

// Needs each line number at most once: a repeated one would never match again and would stop all
// later lines from being erased. Sorting allows a single pass over the text.
void EraseLines(TextBuffer& text, std::vector<int> lines) {
  std::sort(lines.begin(), lines.end());
  std::string out;
  std::size_t next = 0;
  const int count = text.LineCount();
  for (int i = 0; i < count; ++i) {
    if (next < lines.size() && lines[next] == i) {
      ++next;
      continue;
    }
    const std::size_t start = text.LineStart(i);
    // A line is copied up to the start of the next one, so the remaining lines keep their own line
    // endings.
    const std::size_t end = i + 1 < count ? text.LineStart(i + 1) : text.Text().size();
    out.append(text.Text(), start, end - start);
  }
  text.SetText(out);
}

// The temperature of the kind as an .OPTIONS TEMP= value (SPICE3 and HSPICE): an option
// of an .OPTIONS line at the top level, else a new line before .END.
void WriteTemperatureOption(TextBuffer& text, const std::string& temperature) {
  // The option holds one temperature, so only the first part is used: "75,25" writes TEMP=75.
  const std::vector<std::string> parts = SplitRange(temperature);
  const std::string value = FormatG(Value(Part(parts, 0)));
  for (const TextStatement& s : TextStatements(text)) {
    if (s.command != ".OPTIONS" && s.command != ".OPT") continue;
    for (int line : s.lines) {
      const std::string upper = Upper(std::string(text.Line(line)));
      for (std::size_t at = upper.find("TEMP"); at != std::string::npos; at = upper.find("TEMP", at + 1)) {
        // TEMP must begin a word and be followed by "=", so neither XTEMP=5 nor TEMPX=5 is taken
        // for it.
        const bool wordStart = at == 0 || !IsNameChar(upper[at - 1]);
        std::size_t v = at + 4;
        while (v < upper.size() && upper[v] == ' ') ++v;
        if (!wordStart || v >= upper.size() || upper[v] != '=') continue;
        ++v;
        while (v < upper.size() && upper[v] == ' ') ++v;
        std::size_t end = v;
        while (end < upper.size() && upper[end] != ' ' && upper[end] != '\t' && upper[end] != '\r') ++end;
        std::string whole = text.Text();
        // The position was found in the upper-case copy and is applied to the original, which
        // works because changing the case leaves the length alone. Only the value is replaced;
        // other options on the line keep their spelling.
        whole.replace(text.LineStart(line) + v, end - v, value);
        text.SetText(whole);
        // Returning at once is needed: SetText has changed the text, so the scanned statements may
        // no longer fit it.
        return;
      }
    }
  }
  // Reached when no TEMP= was found; the new line goes before the last .END.
  int end = -1;
  for (const TextStatement& s : TextStatements(text))
    if (s.command == ".END") end = s.first;
  text.InsertLine(end >= 0 ? end : text.LineCount(), ".OPTIONS TEMP=" + value);
}

}  // namespace

MessageId WriteBackAnalysisLimits(TextBuffer& text, const AnalysisLimitsData& limits, const SteppingTable* stepping,
                                  int kind, const AnalysisWriteContext& context) {
  // Any other kind leaves the text untouched and still counts as success. The check also guards
  // the arrays indexed by kind further on.
  if (kind < 0 || kind >= kLimitsKindCount) return kMsgOk;
  std::vector<int> erased;
  bool noise = false;
  int depth = 0;
  for (const TextStatement& s : TextStatements(text)) {
    if (s.command == ".SUBCKT") ++depth;
    if (s.command == ".ENDS") {
      // A stray .ENDS must not take the depth below 0, or the next .SUBCKT would only bring it
      // back to 0 and its contents would be treated as top level.
      if (depth > 0) --depth;
      continue;
    }
    if (depth > 0 || !IsReplaced(s, kind)) continue;
    // Noted before the erasure, since afterwards the text no longer shows that there was a .NOISE.
    if (s.command == ".NOISE") noise = true;
    // Every line of the statement goes, however many it has.
    erased.insert(erased.end(), s.lines.begin(), s.lines.end());
  }
  EraseLines(text, erased);
  // Erasing has moved the lines, so .END is looked up in the new text; the last one at the top
  // level counts.
  int end = -1;
  depth = 0;
  for (const TextStatement& s : TextStatements(text)) {
    if (s.command == ".SUBCKT") ++depth;
    if (s.command == ".ENDS" && depth > 0) --depth;
    if (depth == 0 && s.command == ".END") end = s.first;
  }
  const std::string added = AnalysisStatementsText(limits, stepping, kind, context, noise);
  int at = end >= 0 ? end : text.LineCount();
  // Without .END the statements follow the last line (after it when it holds text).
  if (end < 0 && at > 0 && text.Line(at - 1).empty()) --at;
  // The new text is cut at each CR LF and inserted line by line, with at moving on so the order is
  // kept. A wrapped .PRINT arrives as several lines, its "+" lines right behind it.
  std::size_t start = 0;
  for (std::size_t next; (next = added.find("\r\n", start)) != std::string::npos; start = next + 2)
    text.InsertLine(at++, added.substr(start, next - start));
  if (KeepsTemperatureInOptions(context.dialect))
    WriteTemperatureOption(text, limits.kinds[kind].fields[kTemperatureField[kind]]);
  return kMsgOk;
}

}  // namespace qv
