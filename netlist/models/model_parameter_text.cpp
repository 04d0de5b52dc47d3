/*
 * Reads the NAME=value text of a .MODEL row into an instance and writes a value array back out as
 * statement text. The reader walks a private copy of the text with one position: it cuts a name,
 * cuts or expands its value, then files the pair as a tolerance of an earlier parameter or as a
 * parameter of its own. Once the text is used up, the numbers are checked one by one, then against
 * each other, and last by the limits hook. An error ends the reading with a message id, while
 * unknown and repeated names only add warnings.
 */
#include "netlist/models/model_parameter_text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <new>

#include "circuit/circuit_settings.h"
#include "netlist/reader/compile_state.h"
#include "netlist/models/model_report.h"
#include "netlist/models/model_statement.h"
#include "netlist/reader/value_tolerance.h"
#include "netlist/reader/netlist_text.h"
#include "core/analysis_kind.h"

namespace qv {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string Trimmed(std::string_view text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return std::string(text.substr(begin, end - begin));
}

// An expansion that keeps growing (a definition naming itself) ends here.
constexpr int kMaxExpansions = 1000;

// The callers use the result as a subscript without a test, so the name has to be in the parameter
// list of that type.
int IndexOf(int type, const char* name) { return FindModelParameter(type, name); }

// Two corner times closer than 1e-14 relative count as the same time.
bool NearlyEqual(double a, double b) {
  // Dividing by the larger magnitude makes the test relative, and two zeros are answered first
  // because they would give 0/0. 1e-6 and 1.000000000000001e-6 differ by about 1e-15 of their
  // size, so they match.
  double scale = std::max(std::fabs(a), std::fabs(b));
  return scale == 0 || std::fabs(a - b) / scale < 1e-14;
}

// With P2 and P4 both non-negative the five corners must not decrease. If either is negative,
// neither is compared and only P1 <= P3 <= P5 is required, so 0, -1, 5, -1, 10 passes.
MessageId CheckPulseCorners(std::vector<double>& v) {
  // P1..P5 are slots 2..6 of the pulse model.
  double* p = &v[2];
  if (p[1] >= 0 && p[3] >= 0) {
    // Snapping comes before the order test and changes the stored values: a corner that rounding
    // left a hair below its predecessor takes the predecessor's value instead of failing with
    // 11851.
    for (int i = 1; i < 5; ++i)
      if (p[i] != p[i - 1] && NearlyEqual(p[i], p[i - 1])) p[i] = p[i - 1];
    for (int i = 1; i < 5; ++i)
      if (p[i] < p[i - 1]) return 11851;
  } else if (!(p[0] <= p[2] && p[2] <= p[4])) {
    return 11851;
  }
  return kMsgOk;
}

// Checks that need the whole statement: one temperature form, pulse corner order, GaAsFET
// VMAX below VBI, switch thresholds that differ.
MessageId CheckModelStatementValues(ModelInstance& instance) {
  int type = instance.type;
  const ModelTypeEntry& row = ModelTypeTable[type];
  std::vector<double>& v = instance.working.values;
  if (row.temperatureIndex > 0) {
    int t = row.temperatureIndex;
    // Each flag set by the reader is 1, so the sum counts how many of the three slots after the
    // temperature index were given.
    int count = instance.given[static_cast<std::size_t>(t + 1)] + instance.given[static_cast<std::size_t>(t + 2)] +
                instance.given[static_cast<std::size_t>(t + 3)];
    if (count > 1) return 11854;
  }
  switch (type) {
    case kModelPulse:
      return CheckPulseCorners(v);
    case kModelGasfet:
      return v[static_cast<std::size_t>(IndexOf(type, "VMAX"))] < v[static_cast<std::size_t>(IndexOf(type, "VBI"))]
                 ? kMsgOk
                 : 11856;
    case kModelVswitch:
      return v[static_cast<std::size_t>(IndexOf(type, "VON"))] == v[static_cast<std::size_t>(IndexOf(type, "VOFF"))]
                 ? 11864
                 : kMsgOk;
    case kModelIswitch:
      return v[static_cast<std::size_t>(IndexOf(type, "ION"))] == v[static_cast<std::size_t>(IndexOf(type, "IOFF"))]
                 ? 11865
                 : kMsgOk;
    default:
      return kMsgOk;
  }
}

MessageId ParseUnguarded(ModelDocument& doc, ModelInstance& instance) {
  if (instance.row < 0 || instance.row >= static_cast<int>(doc.modelTable.size())) return kMsgOk;
  const int row = instance.row;
  const int type = instance.type;
  if (!IsModelType(type) || !ModelTypeTable[type].parameters) return kMsgOk;
  const ModelTypeEntry& typeRow = ModelTypeTable[type];
  // Fetches the row by index at each use; a reference held across the calls that receive the whole
  // document would dangle if the table grew.
  auto entry = [&]() -> ModelEntry& { return doc.modelTable[static_cast<std::size_t>(row)]; };

  const std::string quote = ModelStatementQuote(entry());
  std::string text = entry().parameterText;
  // Blanks out each line break together with a '+' right after it. The newline alone already
  // separates tokens, but a '+' left in place would become part of the next name, as in "+IS".
  if (Compile().g_translationMode && entry().source.kind != 1) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '\n') continue;
      text[i] = ' ';
      if (i + 1 < text.size() && text[i + 1] == '+') text[i + 1] = ' ';
    }
  }

  const bool textMode = instance.textMode;
  int last = -1;  // the parameter a tolerance keyword applies to
  int expansions = 0;
  std::size_t pos = 0;
  for (;;) {
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
    if (pos >= text.size()) break;
    const std::size_t start = pos;
    while (pos < text.size() && !IsBlank(text[pos]) && text[pos] != '=') ++pos;
    std::string name = text.substr(start, pos - start);
    if (name.empty()) return ReportModelError(doc, &entry(), quote.c_str(), 11900, "<parameter name>");
    if (name == ")") return ReportModelError(doc, &entry(), quote.c_str(), 11903, ")");
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
    if (pos >= text.size() || text[pos] != '=') return ReportModelErrorRow(doc, &entry(), quote.c_str(), "Parameter:", name.c_str(), 11900, "=");
    ++pos;
    while (pos < text.size() && IsBlank(text[pos])) ++pos;

    std::string value;
    // A quoted value is taken as it stands, without expansion. Text mode keeps the quotes,
    // otherwise they are stripped; with no closing quote the value runs to the end of the text.
    bool quoted = pos < text.size() && text[pos] == '"';
    if (quoted) {
      std::size_t close = text.find('"', pos + 1);
      std::size_t end = close == std::string::npos ? text.size() : close;
      value = textMode ? text.substr(pos, std::min(end + 1, text.size()) - pos) : text.substr(pos + 1, end - pos - 1);
      pos = close == std::string::npos ? text.size() : close + 1;
    } else {
      std::size_t length = ScanValueToken(text.c_str() + pos, entry().source.scope, nullptr, true, false);
      std::size_t tokenEnd = pos + length;
      if (tokenEnd < text.size() && text[tokenEnd] == '%') ++tokenEnd;
      std::string token = text.substr(pos, tokenEnd - pos);
      value = Trimmed(token);
      if (!textMode && !value.empty()) {
        std::string expanded;
        MessageId id = ExpandModelText(doc, value, entry().source.scope, &expanded);
        if (id != 0) return ReportModelError(doc, &entry(), quote.c_str(), id);
        // The expansion is spliced into the text and the parameter is read again from its name,
        // because the new text may expand further or hold several tokens. If A expands to 100,
        // "BF=A N=1" becomes "BF=100  N=1"; the added blank keeps the rest apart. Reading moves on
        // once expanding changes nothing.
        if (expanded != value) {
          if (++expansions > kMaxExpansions)
            return ReportModelError(doc, &entry(), quote.c_str(), 11861, value.c_str(), name.c_str());
          text = text.substr(0, pos) + expanded + " " + text.substr(tokenEnd);
          pos = start;
          continue;
        }
      }
      pos = tokenEnd;
    }

    // Tolerance keywords are tried before the parameter list, and only for an instance that keeps
    // tolerances; otherwise such a name is looked up like a parameter.
    if (instance.tolerances) {
      bool lot = false, dev = false;
      int distribution = 0;
      std::string group;
      std::size_t after = ParseToleranceKeyword(name, &lot, &dev, &distribution, &group);
      if (lot || dev) {
        if (last < 0) return ReportModelError(doc, &entry(), quote.c_str(), 11852, name.c_str());
        if (after < name.size()) return ReportModelErrorRow(doc, &entry(), quote.c_str(), "Parameter:", name.c_str(), 11903,
                                     name.c_str() + after);
        instance.hasTolerances = 1;
        std::size_t k = static_cast<std::size_t>(last);
        if (textMode) {
          // The tolerance stays with its parameter's text: "1e-14" followed by DEV=5% is kept as
          // "1e-14 DEV=5%".
          instance.parameterTexts[k] += " " + name + "=" + value;
        } else {
          // Works from the parameter's number, which is already stored because a value precedes
          // its tolerances in the text.
          MessageId id = SetTolerance((*instance.tolerances)[k], instance.working.values[k], value, lot,
                                      group, distribution);
          const char* previous = typeRow.parameters[last].name;
          if (id == 11863)
            return ReportModelErrorRow(doc, &entry(), quote.c_str(), "Parameter:", previous, 11863,
                                       lot ? "Lot" : "Dev");
          if (id != 0)
            return ReportModelErrorRow(doc, &entry(), quote.c_str(), "Parameter:", previous, 11861,
                                       value.c_str(), name.c_str());
        }
        continue;
      }
    }

    int index = FindModelParameter(type, name);
    if (index < 0) {
      if (AddModelWarning(kWarningUnknownParameter, name, row) != 0) return kMsgAlreadyReported;
      continue;
    }
    std::size_t k = static_cast<std::size_t>(index);
    // The later value replaces the earlier one. The flags must be clear on entry, or a first
    // mention would be warned about as a repeat.
    if (instance.given[k]) {
      if (AddModelWarning(kWarningDuplicatedParameter, name, row, index) != 0) return kMsgAlreadyReported;
    }
    instance.given[k] = 1;
    last = index;
    if (textMode) {
      instance.parameterTexts[k] = value;
      continue;
    }
    const ModelParameterEntry& parameter = typeRow.parameters[index];
    if (parameter.valueType == kModelValueReal) {
      if (value.empty()) return ReportModelError(doc, &entry(), quote.c_str(), 11901, "<value>", name.c_str());
      double number = 0;
      bool runTime = false;
      if (EvaluateModelValueText(value, &number, &runTime) != 0)
        return ReportModelError(doc, &entry(), quote.c_str(), 11861, value.c_str(), name.c_str());
      if (runTime && doc.hooks.markRunTimeDependent) doc.hooks.markRunTimeDependent(doc);
      instance.working.values[k] = number;
    } else if (parameter.valueType == kModelValueState) {
      // A state is stored as the code of its upper-case first character, so "n" becomes 78, and an
      // empty value becomes 0. The unsigned cast keeps toupper's argument in its valid range for
      // characters above 127.
      instance.working.values[k] =
          value.empty() ? 0.0 : static_cast<double>(std::toupper(static_cast<unsigned char>(value[0])));
    } else if (k < instance.working.texts.size()) {
      instance.working.texts[k] = value;
    }
  }

  if (CurrentAnalysis().g_analysisKind == -1 || textMode) return kMsgOk;

  ModelCheckSource silent;
  ModelCheckSource shown;
  int document = 0;
  shown.document = &document;
  shown.sourceKind = entry().source.kind;
  shown.scope = entry().source.scope;
  shown.position[0] = entry().source.position[0];
  shown.position[1] = entry().source.position[1];
  shown.statementText = quote;
  bool firstLevel = type == kModelNmos || type == kModelPmos;
  for (int i = 0; i < typeRow.namedCount; ++i) {
    std::size_t k = static_cast<std::size_t>(i);
    if (!instance.given[k] || typeRow.parameters[i].valueType == kModelValueText) continue;
    // The first pass uses an empty source. Only on a failure is the row recorded as the error
    // source, and the same check then runs again with the full source to give the returned id.
    if (CheckModelParameter(i, type, instance.working.values[k], silent, firstLevel) == 0) continue;
    RecordModelErrorSource(doc, entry());
    return CheckModelParameter(i, type, instance.working.values[k], shown, firstLevel);
  }
  MessageId id = CheckModelStatementValues(instance);
  if (id != 0) return ReportModelError(doc, &entry(), quote.c_str(), id);
  // Runs last, so limit warnings are added only for a statement that passed the other checks.
  if (doc.hooks.checkModelLimits) doc.hooks.checkModelLimits(doc, instance);
  return kMsgOk;
}

}  // namespace

// Turns running out of memory during the reading into a message id; what was filled in before that
// stays in the instance.
MessageId ParseModelParameters(ModelDocument& doc, ModelInstance& instance) {
  try {
    return ParseUnguarded(doc, instance);
  } catch (const std::bad_alloc&) {
    return AbortModelOutOfMemory();
  }
}

std::string FormatModelValue(const ModelValues& values, int index, int type) {
  const ModelParameterEntry* p = GetModelParameterEntry(type, index);
  if (!p || index < 0 || static_cast<std::size_t>(index) >= values.values.size()) return "";
  std::size_t k = static_cast<std::size_t>(index);
  switch (p->valueType) {
    case kModelValueState: {
      int c = static_cast<int>(values.values[k]);
      if (c <= 0 || c > 255) return "\"\"";
      return std::string("\"") + static_cast<char>(c) + "\"";
    }
    case kModelValueText: {
      std::string text = k < values.texts.size() ? values.texts[k].substr(0, 32) : std::string();
      return "\"" + text + "\"";
    }
    default:
      if (IsNotGiven(values.values[k])) return "undefined";
      return FormatModelNumber(values.values[k], 6);
  }
}

std::string WriteModelStatement(int type, int options, const ModelValues& values, int count,
                                std::string_view modelName, const std::vector<std::uint8_t>* given,
                                const std::vector<std::string>* parameterTexts) {
  const ModelTypeEntry* row = GetModelTypeEntry(type);
  if (!row) return "";
  try {
    std::string out = ".MODEL " + std::string(modelName) + " " + row->keyword + " (";
    std::size_t lineStart = 0;
    const std::size_t width = static_cast<std::size_t>(std::max(Models().optionWidth, 1));
    int n = std::min({count, row->namedCount, static_cast<int>(values.values.size())});
    for (int i = 0; row->parameters && i < n; ++i) {
      const ModelParameterEntry& p = row->parameters[i];
      std::size_t k = static_cast<std::size_t>(i);
      bool always = (p.flags[0] & kParamAlwaysWritten) != 0;
      const std::string* text =
          parameterTexts && k < parameterTexts->size() && !(*parameterTexts)[k].empty() ? &(*parameterTexts)[k] : nullptr;
      double v = values.values[k];
      bool differs, empty;
      if (p.valueType == kModelValueText) {
        std::string current = k < values.texts.size() ? values.texts[k] : std::string();
        differs = current != (p.defaultText ? p.defaultText : "");
        empty = current.empty();
      } else {
        // Bits are compared, so -0 differs from 0 and a NaN matches an identical default, which !=
        // would deny.
        differs = std::bit_cast<std::uint64_t>(v) != std::bit_cast<std::uint64_t>(p.defaultValue);
        empty = p.valueType == kModelValueState ? v == 0 : IsNotGiven(v);
      }
      if (!(always || differs || text)) continue;
      // This filter also holds for always-written parameters. A null or empty flag list turns it
      // off, while a parameter beyond the end of a shorter list counts as not given.
      if ((options & kWriteGivenOnly) && given && !given->empty() && !(k < given->size() && (*given)[k])) continue;
      if (empty && !text) continue;
      std::string formatted = FormatModelValue(values, i, type);
      if (text && !always && (*text == formatted || *text == "undefined")) continue;
      std::string item = std::string(p.name) + "=" + (text ? *text : formatted);
      // An item is never split: with width 80 and 70 characters on the line, an item of 10 still
      // fits and one of 11 starts a new line. The blank after the previous item is dropped first.
      if (out.size() - lineStart + item.size() > width && out.size() > lineStart) {
        if (!out.empty() && out.back() == ' ') out.pop_back();
        out += (options & kWriteContinuationLines) ? "\r\n+ " : "\r\n";
        // Counts from the "+ ", so that these two characters use up width as well.
        lineStart = out.size() - ((options & kWriteContinuationLines) ? 2 : 0);
      }
      out += item;
      out += ' ';
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    if (!out.empty() && out.back() == '(') out += ' ';
    out += ')';
    return out;
  } catch (const std::bad_alloc&) {
    AbortModelOutOfMemory();
    return "";
  }
}

}  // namespace qv
