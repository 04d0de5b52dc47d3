/*
 * Brings the definitions of one scope to their final form: tolerances first, then values, then
 * arrays, each step stopping at the first failure. ParseArrayStatement must have stored an array's
 * text before the finishing pass runs, because that pass turns the text into compiled elements.
 * Recording evaluated values is a separate walk over every scope that reads the values the
 * finishing pass left behind. The steps share the entries in the expander's scope tables and the
 * circuit's array list, and they pass nearly all text through ExpandAttribute before evaluating or
 * compiling it.
 */
#include "netlist/expansion/expand_finish.h"

#include <cstring>
#include <string>

#include "core/char_class.h"
#include "core/number_eval.h"
#include "core/report_message.h"
#include "expr/compiler.h"
#include "expr/normalize_text.h"
#include "expr/run_data.h"
#include "expr/symbol_table.h"
#include "netlist/reader/compile_state.h"
#include "netlist/expansion/expand_attribute.h"
#include "netlist/expansion/expand_definitions.h"
#include "netlist/expansion/expand_report.h"
#include "netlist/expansion/expand_state.h"
#include "netlist/reader/netlist_text.h"
#include "netlist/reader/part_name_chars.h"
#include "netlist/reader/statement_scan.h"
#include "netlist/reader/statement_tables.h"
#include "core/analysis_kind.h"
#include "netlist/reader/value_tolerance.h"

namespace qv {
namespace {

// The range from '\t' to '\r' also takes in line feed, vertical tab and form feed. A null is not
// blank, so the pointer loops below stop at the end of their string.
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string Trim(std::string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && IsBlank(text[b])) ++b;
  while (e > b && IsBlank(text[e - 1])) --e;
  return std::string(text.substr(b, e - b));
}

// Returns kMsgAlreadyReported even when messages are quiet, so a caller stops on the error whether
// or not the user saw it.
MessageId ReportTolerance(const DefinitionEntry& entry, const char* statement, MessageId id,
                          const char* argument, const char* label = nullptr,
                          const char* labelValue = nullptr) {
  SetErrorSource(entry.source);
  if (DefinitionMessagesQuiet()) return kMsgAlreadyReported;
  ReportMessage("MMMEn", "Define:", entry.signature.c_str(), "Text:", statement ? statement : "",
                label ? label : "", labelValue ? labelValue : "", id, argument ? argument : "");
  return kMsgAlreadyReported;
}

// Removes parentheses that enclose a whole element, until nothing changes.
std::string RemoveRedundantListParens(std::string text) {
  // Each round strips one enclosing pair: "((1+2))" becomes "(1+2)" and then "1+2".
  for (;;) {
    std::string t = Trim(text);
    if (t.size() < 2 || t.front() != '(' || t.back() != ')') return t;
    int depth = 0;
    std::size_t i = 0;
    for (; i < t.size(); ++i) {
      if (t[i] == '(') ++depth;
      else if (t[i] == ')' && --depth == 0) break;
    }
    // The first parenthesis must close at the last character. In "(a)+(b)" it closes at index 2,
    // so the text stays whole; if it never closes, i ends at t.size() and the text is also kept.
    if (i != t.size() - 1) return t;
    text = t.substr(1, t.size() - 2);
  }
}

}  // namespace

// Splits the prefix at its first '=': "LOT=5%" gives the keyword "LOT" and the value text "5%".
// The statement argument serves only the messages.
MessageId ParseDefineTolerance(AttributeExpander& expander, DefinitionEntry& entry,
                               const char* prefix, const char* statement) {
  std::string text = prefix ? prefix : "";
  const std::size_t equals = text.find('=');
  if (equals == std::string::npos) return ReportTolerance(entry, statement, kMsgExpecting, "=");
  const std::string keyword = Trim(std::string_view(text).substr(0, equals));
  bool lot = false, dev = false;
  int distribution = 0;
  std::string group;
  // The return value is how many characters of the keyword were understood; whatever non-blank
  // text follows them is reported as extra.
  const std::size_t used = ParseToleranceKeyword(keyword, &lot, &dev, &distribution, &group);
  if (!lot && !dev) return ReportTolerance(entry, statement, kMsgMissingLot, nullptr);
  const std::string extra = Trim(std::string_view(keyword).substr(used));
  if (!extra.empty()) return ReportTolerance(entry, statement, kMsgExtraText, extra.c_str());

  const char* valueStart = text.c_str() + equals + 1;
  while (IsBlank(*valueStart)) ++valueStart;
  std::size_t length = ScanValueToken(valueStart, entry.scope, nullptr, true, false);
  // When the scanner finds no token, the value runs up to the next '%' or space. Blanks before the
  // percent sign are dropped, so "5 %" is stored as "5%".
  if (length == 0) length = std::strcspn(valueStart, "% ");
  std::string valueText(valueStart, length);
  const char* after = valueStart + length;
  while (IsBlank(*after)) ++after;
  const bool percent = *after == '%';
  if (percent) valueText += '%';

  std::string expanded;
  // The nominal value comes from the value as written, not from entry.value, and is expanded in
  // the entry's own scope.
  MessageId result =
      ExpandAttribute(expander, expanded, entry.scope, entry.sourceValue, false, kExpandParentheses);
  if (result) return result;
  MessageId evalError = 0;
  const double nominal = EvaluateNumberText(expanded.c_str(), &evalError);
  // A percentage needs a nominal number to relate to, so a value that cannot be evaluated is an
  // error only here; an absolute tolerance goes on.
  if (evalError && percent)
    return ReportTolerance(entry, statement, kMsgLotNeedsStatic, nullptr);

  ExpansionCircuit* circuit = expander.owner;
  // Without a circuit or its models the prefix has still been checked, but no tolerance is stored.
  if (!circuit || !circuit->models) return kMsgOk;
  result = SetTolerance(entry.tolerance, nominal, valueText, lot, group,
                        distribution);
  if (result)
    return ReportTolerance(entry, statement, result, group.c_str(), lot ? "Lot #:" : "Dev #:",
                           group.c_str());
  return kMsgOk;
}

MessageId FinishScopeDefinitions(AttributeExpander& expander, int scope) {
  if (scope < 0 || scope >= static_cast<int>(expander.scopes.size())) return kMsgOk;
  auto& entries = expander.scopes[scope];
  for (std::size_t i = 0; i < entries.size(); ++i) {
    DefinitionEntry& entry = *entries[i];
    if (!entry.tolerancePrefix) continue;
    // Rebuilt for error messages: prefix LOT=5%, signature R1 and value 10k give ".define {LOT=5%}
    // R1 10k".
    const std::string statement =
        ".define {" + *entry.tolerancePrefix + "} " + entry.signature + " " + entry.sourceValue;
    MessageId result =
        ParseDefineTolerance(expander, entry, entry.tolerancePrefix->c_str(), statement.c_str());
    if (result) return result;
  }
  ExpansionCircuit* circuit = expander.owner;
  // In a netlist export the values keep their unexpanded text.
  if (!circuit || !circuit->netlistExport) {
    // Index walk: a library fetch during an expansion may append entries.
    for (std::size_t i = 0; i < entries.size(); ++i) {
      DefinitionEntry& entry = *entries[i];
      if (entry.HasParameters() || !entry.value) continue;
      std::string value = std::move(*entry.value);
      entry.value.reset();  // not substituted into its own value
      std::string expanded;
      MessageId result = ExpandAttribute(expander, expanded, scope, value, false, kExpandKeepMarkers);
      DefinitionEntry& again = *expander.scopes[scope][i];
      // On failure the original text goes back before the return, so the entry is not left without
      // a value.
      again.value = result ? std::move(value) : std::move(expanded);
      if (result) return result;
    }
  }
  // Arrays come last so that their elements are expanded against the finished values.
  if (circuit) return CompileScopeArrays(*circuit, scope);
  return kMsgOk;
}

void RecordDefineValues(ExpansionCircuit& circuit) {
  const ExpansionHooks& hooks = Expansion().hooks;
  // An unset hook counts as no run in progress.
  const bool running = hooks.runInProgress && hooks.runInProgress();
  AttributeExpander& expander = circuit.expander;
  for (std::size_t scope = 0; scope < expander.scopes.size(); ++scope) {
    for (auto& entry : expander.scopes[scope]) {
      if (!entry->used) continue;
      if (running) {
        if (!circuit.analysisExpander) continue;
        // Entries are matched by scope number and name, since the index may differ between the two
        // expanders. Without a match the entry keeps the value it had.
        const int index =
            FindDefinitionIndex(*circuit.analysisExpander, static_cast<int>(scope), entry->name);
        if (index >= 0)
          entry->evaluatedValue =
              circuit.analysisExpander->scopes[scope][index]->evaluatedValue;
        continue;
      }
      if (entry->HasParameters() || !entry->value) continue;
      std::string expanded;
      // The flag is saved and put back, not cleared, so a caller that was already quiet stays
      // quiet.
      const bool quiet = Compile().g_quietPrepare;
      Compile().g_quietPrepare = true;  // recording values reports nothing
      MessageId result = ExpandAttribute(expander, expanded, static_cast<int>(scope),
                                         *entry->value, false, kExpandParentheses);
      Compile().g_quietPrepare = quiet;
      // An expansion or evaluation that fails leaves the earlier evaluatedValue in place.
      if (result) continue;
      MessageId error = 0;
      const double value = EvaluateNumberText(expanded.c_str(), &error);
      if (!error) entry->evaluatedValue = value;
    }
  }
}

// Checks the name and keeps the values as text only; ".ARRAY V 1,2" stores the name "V" and the
// text "1,2", with elementCount still 0.
MessageId ParseArrayStatement(ExpansionCircuit& circuit, const char* statement,
                              const SourceRef& source) {
  const char* text = statement ? statement : "";
  while (IsBlank(*text)) ++text;
  int word = IsTextCommand(text, kTextCmdArray);
  const char* p = text + word;
  while (IsBlank(*p)) ++p;
  const char* nameStart = p;
  while (CharClassTable[static_cast<unsigned char>(*p)] & kClassIdentChar) ++p;
  std::string name = UpperOutsideQuotes(std::string_view(nameStart, p - nameStart));
  if (name.empty()) return ReportStatementMessage(kMsgArrayNoName, source, statement, nullptr);
  const int scope = source.scope;
  // Arrays and definitions of a scope share one set of names. The name is already upper case here,
  // which the exact comparison in ArrayNameExists relies on.
  if (FindDefinitionIndex(circuit.expander, scope, name) >= 0 ||
      ArrayNameExists(circuit, name, scope))
    return ReportStatementMessage(kMsgArrayNameUsed, source, statement, nullptr);
  // PI is let through although other reserved symbols are refused.
  if (name != "PI" && IsReservedSymbol(name.c_str(), false))
    return ReportStatementMessage(kMsgReservedSymbol, source, statement, name.c_str());
  if (IsNotIdentifier(name.c_str()))
    return ReportStatementMessage(kMsgIllegalDefineChar, source, statement, name.c_str());
  while (IsBlank(*p)) ++p;
  std::string values = Trim(UpperOutsideQuotes(p));
  if (values.empty()) return ReportStatementMessage(kMsgArrayNoValues, source, statement, nullptr);
  ArrayEntry entry;
  entry.source = source;
  entry.name = std::move(name);
  entry.valuesText = std::move(values);
  circuit.arrays.push_back(std::move(entry));
  return kMsgOk;
}

MessageId CompileScopeArrays(ExpansionCircuit& circuit, int scope) {
  if (circuit.netlistExport) return kMsgOk;
  for (ArrayEntry& array : circuit.arrays) {
    if (array.source.scope != scope) continue;
    std::string expanded;
    MessageId result = ExpandAttribute(circuit.expander, expanded, scope, array.valuesText, false,
                                       kExpandParentheses);
    if (result) return result;
    // Splitting follows expansion and respects nesting: "1,MAX(2,3)" gives two elements, not
    // three.
    const std::vector<std::string> elements = SplitTopLevelArguments(expanded);
    // Old elements are dropped first, so compiling the scope again does not add duplicates. After
    // a failure elements holds only those compiled before it, while elementCount has the full
    // number.
    array.elements.clear();
    array.elementCount = static_cast<int>(elements.size());
    // An analysis kind of 2 gives the mode bit 1 << 2, which is 4.
    const int kind = CurrentAnalysis().g_analysisKind;
    // The analysis kind's mode bit; outside an analysis the outside-run context.
    const std::uint32_t modeBit = kind >= 0 ? (1u << kind) : 0x80u;
    for (const std::string& element : elements) {
      // The context gets only a raw pointer; ownership passes to the array after success, and a
      // failed element is freed on return.
      auto compiled = std::make_unique<CompiledExpression>();
      CompileContext context;
      std::string elementText = RemoveRedundantListParens(element);
      NormalizeExpressionText(elementText);
      InitCompileContext(context, elementText, compiled.get(), modeBit, 2048);
      context.scope = scope;
      context.silent = DefinitionMessagesQuiet() ? 1 : 0;
      result = CompileExpression(context);
      if (result) {
        // Points the error at the .ARRAY statement; the caller receives kMsgAlreadyReported
        // whichever code the compiler returned.
        SetErrorSource(array.source);
        return result == kMsgAlreadyReported ? result : kMsgAlreadyReported;
      }
      array.elements.push_back(std::move(compiled));
    }
  }
  return kMsgOk;
}

}  // namespace qv
