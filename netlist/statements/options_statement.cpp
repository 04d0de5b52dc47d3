#include "netlist/statements/options_statement.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "circuit/circuit_model.h"
#include "core/char_class.h"
#include "core/number_text.h"
#include "core/report_message.h"
#include "core/text_utils.h"
#include "netlist/reader/compile_document.h"
#include "netlist/reader/compile_state.h"
#include "netlist/expansion/expand_attribute.h"
#include "netlist/expansion/expand_report.h"
#include "netlist/models/model_document.h"
#include "netlist/reader/netlist_text.h"
#include "netlist/statements/options_limits.h"
#include "netlist/statements/options_table.h"
#include "netlist/statements/statement_analysis.h"
#include "netlist/reader/statement_scan.h"
#include "netlist/reader/statement_tables.h"
#include "netlist/statements/text_pages.h"

namespace qv {
namespace {

// Options of other SPICE programs that mean nothing here and are passed over silently.
constexpr const char* kSilentOptions[] = {"ACCT", "LIST", "OPTS", "ITL5", "CPTIME", "LIMPTS"};

bool IsWhite(char c) { return IsInClass(c, kClassWhiteSpace); }
void SkipWhite(const char*& p) {
  while (IsWhite(*p)) ++p;
}

// Passes over "= value" after a name whose value is not taken.
void SkipAssignedValue(const char*& p) {
  const char* q = p;
  SkipWhite(q);
  if (*q != '=') return;
  ++q;
  SkipWhite(q);
  while (*q && !IsWhite(*q)) ++q;
  p = q;
}

bool IsSilentOption(const std::string& name) {
  for (const char* silent : kSilentOptions)
    if (name == silent) return true;
  return false;
}

// An unknown option is listed once, however often the statements name it or are read.
MessageId WarnUnknownOption(const std::string& name) {
  for (const ModelWarning& warning : Models().g_modelWarnings)
    if (warning.kind == kWarningUnknownOption && warning.text == name) return kMsgOk;
  if (AddModelWarning(kWarningUnknownOption, name, -1) != kMsgOk) {
    ReportMessage("E", kMsgOutOfMemory);
    return kMsgAlreadyReported;
  }
  return kMsgOk;
}

bool IsSpiceTextCircuit() {
  const CompileDocument* document = Compile().g_currentCircuitDoc;
  return document && !document->IsSchematic();
}

// What one name of a statement stores into.
struct OptionTarget {
  int type = 0;              // 0: unknown
  double* real = nullptr;
  int* integer = nullptr;
  bool method = false;
  bool maxTimeStep = false;
};

OptionTarget FindTarget(const std::string& name, bool global) {
  OptionTarget target;
  OptionsState& options = OptionsGlobals();
  if (global) {
    const int row = FindOptionRow(name);
    if (row >= 0) {
      GlobalSettingsRow& r = GlobalSettingsTable()[row];
      r.given = true;
      target.type = r.type;
      if (r.type == kOptionReal) target.real = static_cast<double*>(r.value);
      else target.integer = static_cast<int*>(r.value);
      return target;
    }
  }
  if (name == "MAXTIMESTEP") {
    target.type = kOptionReal;
    target.maxTimeStep = true;
  } else if (global && name == "NUMDGT" && IsSpiceTextCircuit()) {
    target.type = kOptionInteger;
    target.integer = &options.g_numericDigits;
  } else if (global && name == "METHOD") {
    target.type = kOptionInteger;
    target.method = true;
    options.g_methodGiven = 1;
  }
  return target;
}

bool StartsValue(char c) { return IsInClass(c, kClassDigit) || c == '+' || c == '-' || c == '.'; }

std::string FormatOptionValue(const GlobalSettingsRow& row) {
  char text[64];
  if (row.type == kOptionReal) std::snprintf(text, sizeof text, "%g", OptionRowValue(row));
  else std::snprintf(text, sizeof text, "%d", *static_cast<const int*>(row.value));
  return text;
}

// The position of the name in the text (without case) where white space or the start
// stands before it and a blank, "=" or the end after it; npos when there is none.
std::size_t FindOptionName(std::string_view text, std::string_view name) {
  for (std::size_t at = 0; at + name.size() <= text.size(); ++at) {
    if (!EqualNoCase(text.substr(at, name.size()), name)) continue;
    if (at > 0 && !IsWhite(text[at - 1])) continue;
    const std::size_t after = at + name.size();
    if (after < text.size() && !IsWhite(text[after]) && text[after] != '=') continue;
    return at;
  }
  return std::string_view::npos;
}

// Replaces the value that follows the name (after blanks and an optional "=") in text,
// starting the search at from; true when the name was found.
bool ReplaceOptionValue(std::string& text, std::size_t from, std::size_t to,
                        std::string_view name, const std::string& value) {
  const std::size_t at = FindOptionName(std::string_view(text).substr(from, to - from), name);
  if (at == std::string_view::npos) return false;
  std::size_t p = from + at + name.size();
  while (p < to && (text[p] == ' ' || text[p] == '\t')) ++p;
  if (p < to && text[p] == '=') ++p;
  while (p < to && (text[p] == ' ' || text[p] == '\t')) ++p;
  std::size_t end = p;
  while (end < to && !IsWhite(text[end])) ++end;
  text.replace(p, end - p, value);
  return true;
}

// Offsets where the lines of a text begin, with the text's length as the last entry.
std::vector<std::size_t> LineStarts(const std::string& text) {
  std::vector<std::size_t> starts{0};
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n') starts.push_back(i + 1);
  if (starts.back() != text.size()) starts.push_back(text.size());
  return starts;
}

// In every .OPTIONS statement of a text page (its first line and its "+" lines) the value
// of the name is replaced; the statement's lines then end in CR LF.
bool WriteIntoTextPage(TextBuffer& page, std::string_view name, const std::string& value) {
  std::string text = page.Text();
  const std::vector<std::size_t> starts = LineStarts(text);
  const int lines = static_cast<int>(starts.size()) - 1;
  auto lineEnd = [&](int l) {
    std::size_t end = starts[l + 1];
    if (end > starts[l] && text[end - 1] == '\n') --end;
    if (end > starts[l] && text[end - 1] == '\r') --end;
    return end;
  };
  auto firstChar = [&](int l) {
    std::size_t at = starts[l];
    while (at < lineEnd(l) && (text[at] == ' ' || text[at] == '\t')) ++at;
    return at;
  };
  std::vector<std::pair<int, int>> statements;  // first and last line
  for (int line = 0; line < lines; ++line) {
    const std::string first = text.substr(firstChar(line), lineEnd(line) - firstChar(line));
    if (!IsTextCommand(first.c_str(), kTextCmdOptions)) continue;
    int last = line;
    while (last + 1 < lines && firstChar(last + 1) < lineEnd(last + 1) && text[firstChar(last + 1)] == '+')
      ++last;
    statements.emplace_back(line, last);
    line = last;
  }
  bool found = false;
  // From the last statement up, so the offsets of earlier lines stay valid.
  for (auto it = statements.rbegin(); it != statements.rend(); ++it) {
    const auto [first, last] = *it;
    for (int l = first; l <= last; ++l) {
      const std::size_t end = lineEnd(l);
      const std::size_t before = text.size();
      if (!ReplaceOptionValue(text, starts[l], end, name, value)) continue;
      found = true;
      const std::size_t begin = starts[first];
      const std::size_t stop = starts[last + 1] + text.size() - before;
      std::string crlf;
      const std::string statement = text.substr(begin, stop - begin);
      if (ConvertToCrLf(statement.c_str(), crlf) != statement.c_str()) text.replace(begin, stop - begin, crlf);
      break;
    }
  }
  if (found) page.SetText(text);
  return found;
}

// The page "Text", else the first text page; -1 when there is none.
int FindTextPage(const CircuitModel& circuit) {
  int first = -1;
  for (int i = 0; i < static_cast<int>(circuit.pages.size()); ++i) {
    if (circuit.pages[i].type != kPageText) continue;
    if (EqualNoCase(circuit.pages[i].name, "Text")) return i;
    if (first < 0) first = i;
  }
  return first;
}

}  // namespace

MessageId ParseOptionsStatement(const char* text, bool global, const TextStatementRecord* record) {
  std::string upper = text ? text : "";
  MakeUpper(upper);
  const std::string statement = record ? record->text : upper;
  auto fail = [&](MessageId id, const char* a1, const char* a2) {
    if (record) SetErrorSource(StatementSourceOf(*record));
    ReportMessage("tE", statement.c_str(), id, a1, a2);
    return kMsgAlreadyReported;
  };
  OptionsState& options = OptionsGlobals();
  const char* p = upper.c_str();
  for (;;) {
    SkipBlanks(p, true);
    if (!*p) return kMsgOk;
    const char* start = p;
    while (*p && !IsWhite(*p) && *p != '=') ++p;
    const std::string name(start, p);
    if (name.empty()) {  // a stray "=": its value goes with it
      SkipAssignedValue(p);
      if (p == start) ++p;
      continue;
    }
    const OptionTarget target = FindTarget(name, global);
    if (target.type == 0) {
      if (!IsSilentOption(name))
        if (MessageId warned = WarnUnknownOption(name)) return warned;
      SkipAssignedValue(p);
      continue;
    }
    if (target.type == kOptionFlag) {
      *target.integer = 1;
      continue;
    }
    SkipWhite(p);
    if (*p != '=') return fail(kMsgExpectingToFollow, "=", name.c_str());
    ++p;
    SkipWhite(p);
    if (!*p) return fail(kMsgMissingOptionValue, name.c_str(), "");
    const char* valueStart = p;
    while (*p && !IsWhite(*p)) ++p;
    const std::string value(valueStart, p);
    if (!target.method && !StartsValue(value[0])) {
      if (record) SetErrorSource(StatementSourceOf(*record));
      ReportMessage("tME", statement.c_str(), "Value:", value.c_str(), kMsgBadOptionValue, name.c_str());
      return kMsgAlreadyReported;
    }
    if (target.method) {
      if (value == "GEAR") options.values.METHOD = 0;
      else if (value == "TRAP") options.values.METHOD = 1;
      else return fail(kMsgBadMethod, "", "");
    } else if (target.maxTimeStep) {
      const double step = ParseNumber(value.c_str());
      double& current = Compile().g_maxTimeStep;
      if (step > 0.0 && (current == 0.0 || step < current)) current = step;
    } else if (target.type == kOptionReal) {
      const double number = ParseNumber(value.c_str());
      // The truncation error tolerance divides the step bound: zero or less would shrink
      // the transient's steps without end.
      if (name == "TRTOL" && !(number > 0.0)) {
        if (record) SetErrorSource(StatementSourceOf(*record));
        ReportMessage("tME", statement.c_str(), "Value:", value.c_str(), kMsgBadOptionValue, name.c_str());
        return kMsgAlreadyReported;
      }
      *target.real = number;
    } else {
      *target.integer = ParseInt(value.c_str());
    }
  }
}

MessageId ApplyOptionsStatements(CompileDocument& document, bool global) {
  if (global) {
    OptionsGlobals().g_numericDigits = -1;
    ClearOptionOverrides();
  }
  ExpansionCircuit* circuit = document.expansion;
  if (!circuit) return kMsgOk;
  for (std::size_t i = 0; i < circuit->statementRecords.size(); ++i) {
    const TextStatementRecord& record = *circuit->statementRecords[i];
    if (record.flags & 1) continue;
    if (global ? record.scope > 1 : record.scope <= 1) continue;
    const char* text = StatementText(record);
    const int word = IsTextCommand(text, kTextCmdOptions);
    if (!word) continue;
    std::string expanded = text + word;
    if (circuit->expander.HasTables()) {
      const MessageId result =
          ExpandAttribute(circuit->expander, expanded, record.scope, text + word, false, 1);
      if (result == kMsgOutOfMemory) ReportMessage("E", kMsgOutOfMemory);
      if (result) return kMsgAlreadyReported;
    }
    if (MessageId result = ParseOptionsStatement(expanded.c_str(), global, &record)) return result;
  }
  PublishOptionValues();
  return kMsgOk;
}

MessageId ApplyOptionsFirstPass(CompileDocument& document) {
  const MessageId result = ApplyOptionsStatements(document, true);
  if (result == kMsgOk && document.analysis && !document.IsSchematic())
    SetAnalysisTemperatureText(*document.analysis, AnalysisStatements().g_textDialect);
  PipelineHooks().gmin = OptionsGlobals().values.GMIN;
  return result;
}

MessageId ApplyOptionsSecondPass(CompileDocument& document) {
  return ApplyOptionsStatements(document, false);
}

MessageId ApplyGlobalSettingsStep(CompileDocument&) {
  ApplyGlobalSettings();
  return kMsgOk;
}

}  // namespace qv
