/*
 * Reads .OPTIONS statements into the option variables in two passes around the flattening of
 * macros and subcircuits. ApplyOptionsStatements picks the records whose scope belongs to the
 * pass, expands their text and hands it to ParseOptionsStatement, which asks FindTarget where each
 * name stores its value. The global pass first forgets what an earlier circuit gave, and the
 * global settings have to be applied before it. Values land in the shared options state and the
 * compile state; the solver and model copies follow once a pass has read its statements without
 * failure.
 */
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
  // Works on a copy, so without "=" the position stays put and the next word is read as a name: in
  // "ACCT RELTOL=1m" only ACCT is passed over.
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
    // Reported on the spot, so the caller gets the code that says no further message is due.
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

// Finds the variable for a name and, as a side effect, marks a table row or METHOD as given before
// its value is read. Outside the global pass only MAXTIMESTEP is found, so RELTOL in a subcircuit
// body ends as an unknown option warning.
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
    // In a schematic NUMDGT does not get here; its type stays 0 and it is listed as unknown.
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

}  // namespace

// Walks the text once and stores each value as soon as it is read, so a failure leaves the earlier
// assignments of the statement in place. The text is made upper case because names, GEAR and TRAP
// are compared exactly; messages quote the record's own text when there is one.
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
      // Guarantees progress, since an empty name with nothing skipped would repeat forever.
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
    // METHOD takes a word; other values are judged by their first character, so "RELTOL=abc" fails
    // here and "RELTOL=.5" goes on.
    if (!target.method && !StartsValue(value[0])) {
      if (record) SetErrorSource(StatementSourceOf(*record));
      ReportMessage("tME", statement.c_str(), "Value:", value.c_str(), kMsgBadOptionValue, name.c_str());
      return kMsgAlreadyReported;
    }
    if (target.method) {
      // Only the value in use changes; g_methodChoice keeps the global choice, which the next
      // ApplyGlobalSettings brings back.
      if (value == "GEAR") options.values.METHOD = 0;
      else if (value == "TRAP") options.values.METHOD = 1;
      else return fail(kMsgBadMethod, "", "");
    } else if (target.maxTimeStep) {
      const double step = ParseNumber(value.c_str());
      double& current = Compile().g_maxTimeStep;
      // The smallest positive step of all statements wins, and 0 means none is set yet: 2, then 5,
      // then 1 leaves 2, 2 and 1. Both passes share this value, so a subcircuit can tighten the
      // bound but not relax it.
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
    // Scopes 0 and 1 belong to the global pass, higher ones to the second, so no record is read by
    // both.
    if (global ? record.scope > 1 : record.scope <= 1) continue;
    const char* text = StatementText(record);
    const int word = IsTextCommand(text, kTextCmdOptions);
    if (!word) continue;
    // The nonzero result of IsTextCommand doubles as the offset of the text after the command
    // word.
    std::string expanded = text + word;
    if (circuit->expander.HasTables()) {
      const MessageId result =
          ExpandAttribute(circuit->expander, expanded, record.scope, text + word, false, 1);
      // Only running out of memory is reported here; other expansion failures go back as already
      // reported.
      if (result == kMsgOutOfMemory) ReportMessage("E", kMsgOutOfMemory);
      if (result) return kMsgAlreadyReported;
    }
    if (MessageId result = ParseOptionsStatement(expanded.c_str(), global, &record)) return result;
  }
  // Reached only when the loop met no failure; otherwise the solver and model copies keep their
  // earlier values.
  PublishOptionValues();
  return kMsgOk;
}

MessageId ApplyOptionsFirstPass(CompileDocument& document) {
  const MessageId result = ApplyOptionsStatements(document, true);
  // Has to follow the parsing, because it reads TEMP, its given mark and TNOM.
  if (result == kMsgOk && document.analysis && !document.IsSchematic())
    SetAnalysisTemperatureText(*document.analysis, AnalysisStatements().g_textDialect);
  PipelineHooks().gmin = OptionsGlobals().values.GMIN;
  return result;
}

MessageId ApplyOptionsSecondPass(CompileDocument& document) {
  return ApplyOptionsStatements(document, false);
}

// Has to run before the first pass: it rewrites the table's variables and METHOD from the global
// settings, which would wipe out what .OPTIONS had set.
MessageId ApplyGlobalSettingsStep(CompileDocument&) {
  ApplyGlobalSettings();
  return kMsgOk;
}

}  // namespace qv
