/*
 * Stores definitions by scope and finds them again for the text expander. ParseDefineStatement
 * splits a statement into prefix, name, parameter list and value, and AddDefinition checks these,
 * picks the scope and appends the entry. FindDefinition resolves a token, dotted or plain, and a
 * depth rule decides which kinds of definition are visible there. Names are stored in upper case
 * and the look-up compares them exactly, so a token must be in upper case before it is looked up.
 * The splitting and operand tests here also serve the expansion of calls.
 */
#include "netlist/expansion/expand_definitions.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/char_class.h"
#include "expr/symbol_table.h"
#include "netlist/reader/compile_state.h"
#include "netlist/expansion/expand_report.h"
#include "netlist/expansion/expand_scopes.h"
#include "netlist/expansion/expand_state.h"
#include "netlist/reader/netlist_text.h"
#include "netlist/reader/part_name_chars.h"
#include "netlist/reader/statement_scan.h"
#include "netlist/reader/statement_tables.h"
#include "netlist/reader/value_tolerance.h"

namespace qv {
namespace {

bool IsIdentStart(char c) { return CharClassTable[static_cast<unsigned char>(c)] & kClassIdentStart; }
bool IsIdentChar(char c) { return CharClassTable[static_cast<unsigned char>(c)] & kClassIdentChar; }
// Covers tab through carriage return, so Trim also removes line breaks at the ends of a text.
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
char UpperAscii(char c) { return static_cast<char>(UpperCaseTable[static_cast<unsigned char>(c)]); }

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  return true;
}

std::string Trim(std::string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && IsBlank(text[b])) ++b;
  while (e > b && IsBlank(text[e - 1])) --e;
  return std::string(text.substr(b, e - b));
}

// Line breaks of a stored value: in a translation continuation lines of a text line are
// joined first; then every remaining line break becomes a blank.
std::string CleanValue(std::string_view value, const SourceRef& source) {
  std::string text(value);
  if (Compile().g_translationMode && source.kind == kSourceLine) {
    // The join works in place on the character buffer and may shorten the text, so the string's
    // size is then set from the terminator.
    JoinContinuationLines(text.data());
    text.resize(std::strlen(text.c_str()));
  }
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  return Trim(text);
}

// The index of the ")" that closes the "(" at open, or npos.
std::size_t MatchingParen(std::string_view text, std::size_t open) {
  // Returns the index of the ")" itself, not the position after it: for "(A)" that is 2.
  int depth = 0;
  for (std::size_t i = open; i < text.size(); ++i) {
    if (text[i] == '(') ++depth;
    else if (text[i] == ')' && --depth == 0) return i;
  }
  return std::string_view::npos;
}

// A .DEFINE matches anywhere, a macro parameter too, but .PARAM and .FUNC names only inside
// braces. In an export the parameter and function kinds match only outside braces; ExpandAttribute
// relies on this when it rescans a name it has just put in braces.
bool QualifiesAtDepth(const DefinitionEntry& entry, int depth, bool netlistExport) {
  if (entry.kind == kDefineKind) return true;
  if (entry.kind != kParamKind && entry.kind != kFuncKind && entry.kind != kMacroParamKind)
    return false;
  if (netlistExport) return depth == 0;
  return entry.kind == kMacroParamKind || depth > 0;
}

DefinitionEntry* FindInScope(AttributeExpander& expander, std::string_view name, int depth,
                             int scope) {
  const bool exporting = expander.owner && expander.owner->netlistExport;
  // The first qualifying entry wins, which matters where AddDefinition lets duplicates in. The
  // scope owns its entries through unique pointers, so the returned address survives growth of the
  // list.
  for (const auto& entry : expander.Entries(scope)) {
    if (entry->name == name && QualifiesAtDepth(*entry, depth, exporting)) return entry.get();
  }
  return nullptr;
}

MessageId ReportDefinitionStatement(MessageId id, const SourceRef& source, std::string_view name,
                                    const char* argument) {
  // A string_view need not end in a null character, so the name is copied before it is passed on
  // as a C string.
  std::string text(name);
  return ReportStatementMessage(id, source, text.c_str(), argument);
}

}  // namespace

// Quoted text keeps its case: k*"a b" becomes K*"a b". After an unclosed quote the rest of the
// text stays as written.
std::string UpperOutsideQuotes(std::string_view text) {
  std::string out(text);
  bool quoted = false;
  for (char& c : out) {
    if (c == '"') quoted = !quoted;
    else if (!quoted) c = UpperAscii(c);
  }
  return out;
}

// Splits at commas that stand outside quotes and brackets, and trims each piece: "A, F(1,2) ,C"
// gives A, F(1,2) and C. A blank text gives no pieces, but "A," gives A and an empty one.
std::vector<std::string> SplitTopLevelArguments(std::string_view text) {
  std::vector<std::string> pieces;
  if (Trim(text).empty()) return pieces;
  int depth = 0;
  bool quoted = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    // The step past the end acts as a final comma, so the last piece is stored by the same code,
    // even if a quote or bracket was left open.
    const char c = i < text.size() ? text[i] : ',';
    if (c == '"') quoted = !quoted;
    if (quoted && i < text.size()) continue;
    if (c == '(' || c == '[' || c == '{') ++depth;
    else if ((c == ')' || c == ']' || c == '}') && depth > 0) --depth;
    else if (c == ',' && (depth == 0 || i == text.size())) {
      pieces.push_back(Trim(text.substr(start, i - start)));
      start = i + 1;
    }
  }
  return pieces;
}

// Tells whether a value can stand in a larger expression without added parentheses. "-10K",
// "1.5MEG" and "(A+B)" qualify; "A+B" does not, and neither does a bare name, since it may expand
// to something compound.
bool IsSingleOperand(std::string_view text) {
  std::string t = Trim(text);
  if (t.empty()) return false;
  const char first = t.front();
  if (first == '"') return t.size() >= 2 && t.back() == '"' && t.find('"', 1) == t.size() - 1;
  if (first == '(' || first == '{') {
    const char close = first == '(' ? ')' : '}';
    int depth = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
      // The opening bracket must close at the very end: "(A)+(B)" closes at index 2 and is
      // refused.
      if (t[i] == first) ++depth;
      else if (t[i] == close && --depth == 0) return i == t.size() - 1;
    }
    return false;
  }
  std::size_t i = 0;
  if (t[i] == '+' || t[i] == '-') ++i;
  bool digits = false;
  while (i < t.size() && ((t[i] >= '0' && t[i] <= '9') || t[i] == '.')) {
    digits = digits || t[i] != '.';
    ++i;
  }
  if (!digits) return false;
  // The exponent is consumed only if digits follow. "1E-3" is read whole, "2E" passes with E as a
  // letter suffix, and "1E-" fails on the sign.
  if (i < t.size() && (t[i] == 'E' || t[i] == 'e')) {
    std::size_t j = i + 1;
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
    if (j < t.size() && t[j] >= '0' && t[j] <= '9') {
      while (j < t.size() && t[j] >= '0' && t[j] <= '9') ++j;
      i = j;
    }
  }
  for (; i < t.size(); ++i)
    if (!((t[i] >= 'A' && t[i] <= 'Z') || (t[i] >= 'a' && t[i] <= 'z'))) return false;
  return true;
}

bool ArrayNameExists(const ExpansionCircuit& circuit, std::string_view name, int scope) {
  for (const ArrayEntry& array : circuit.arrays)
    if (array.source.scope == scope && array.name == name) return true;
  return false;
}

// Ignores both case and depth, unlike FindInScope, because AddDefinition uses it to detect
// duplicates of any kind.
int FindDefinitionIndex(const AttributeExpander& expander, int scope, std::string_view name) {
  const auto& entries = expander.Entries(scope);
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (EqualNoCase(entries[i]->name, name)) return static_cast<int>(i);
  return -1;
}

// Entries with parameters are skipped, since their value means nothing without arguments.
DefinitionEntry* FindDefineByScopedName(ExpansionCircuit& circuit, std::string_view scopedName) {
  for (auto& scope : circuit.expander.scopes)
    for (auto& entry : scope)
      if (!entry->HasParameters() && EqualNoCase(entry->scopedName, scopedName)) return entry.get();
  return nullptr;
}

DefinitionEntry* FindDefinition(AttributeExpander& expander, std::string_view token, int depth,
                                int scope) {
  const ExpansionCircuit* circuit = expander.owner ? expander.owner : Expansion().g_currentCircuitDoc;
  const std::size_t dot = token.rfind('.');
  if (dot != std::string_view::npos && circuit) {
    // In a dotted token the part before the last dot names a scope and the rest is the definition:
    // X1.K looks for K in the scope X1 resolves to.
    const std::string scoped = MakeScopedName(circuit, token, scope);
    const std::string prefix = scoped.substr(0, scoped.rfind('.'));
    for (int row = 0; row <= circuit->LastScope(); ++row) {
      // The whole scope name must match: a prefix of a longer instance path names
      // another instance.
      if (!prefix.empty() && ScopePathIsNoCase(*circuit, row, prefix))
        return FindInScope(expander, token.substr(dot + 1), depth, row);
    }
  }
  return FindInScope(expander, token, depth, scope);
}

// Nothing is stored until every check has passed, so a reported error leaves the tables as they
// were.
MessageId AddDefinition(AttributeExpander& expander, std::string_view name,
                        std::string_view parameters, std::string_view value,
                        const SourceRef& source, int kind, const char* tolerancePrefix) {
  ExpansionCircuit* circuit = expander.owner;
  const int sourceScope = source.scope;
  int scope = sourceScope;
  bool moved = false;
  if ((kind == kParamKind || kind == kFuncKind) && sourceScope == 1) {
    // Only the storage scope changes. The entry's source and scoped name still refer to scope 1,
    // and movedToGlobal records the move.
    scope = 0;  // visible from every scope
    moved = true;
  }
  const std::string upperName = UpperOutsideQuotes(name);
  std::string valueText = CleanValue(value, source);
  // Taken before a run can substitute its own value, so the text from the statement remains
  // available.
  const std::string sourceValue = valueText;

  const ExpansionHooks& hooks = Expansion().hooks;
  if (circuit && hooks.runInProgress && hooks.runInProgress() && hooks.runDefinitionValue) {
    if (auto runValue = hooks.runDefinitionValue(upperName, scope)) valueText = *runValue;
  }

  const bool subcircuitScope = circuit && circuit->ScopeKind(sourceScope) == kScopeSubcircuit;
  const bool hasList = !parameters.empty();
  // .PARAM and .FUNC names are checked everywhere, macro parameters not at all, and the other
  // kinds only outside a subcircuit.
  const bool checkNames = kind == kParamKind || kind == kFuncKind ||
                          (kind != kMacroParamKind && !subcircuitScope);
  if (checkNames) {
    // PI is exempt from the reserved-symbol test, so a definition may use that name.
    if (upperName != "PI" && IsReservedSymbol(upperName.c_str(), hasList))
      return ReportDefinitionStatement(kMsgReservedSymbol, source, upperName, upperName.c_str());
    if (IsNotIdentifier(upperName.c_str()))
      return ReportDefinitionStatement(kMsgIllegalDefineChar, source, upperName, upperName.c_str());
  }
  // In a subcircuit a repeated .PARAM or .FUNC is accepted without a message. It is stored behind
  // the earlier entry, which FindInScope reaches first.
  const bool skipDuplicates = subcircuitScope && (kind == kParamKind || kind == kFuncKind);
  // While libraries load, a definition already in the scope wins and the library's is dropped
  // silently. This must come before the duplicate check, which would report it as an error.
  if (expander.loadingLibraries && FindDefinitionIndex(expander, scope, upperName) >= 0) return kMsgOk;
  if (!skipDuplicates) {
    if (FindDefinitionIndex(expander, scope, upperName) >= 0)
      return ReportDefinitionStatement(kMsgDuplicateDefine, source, upperName, upperName.c_str());
    if (circuit && ArrayNameExists(*circuit, upperName, scope))
      return ReportDefinitionStatement(kMsgArrayNameUsed, source, upperName, nullptr);
  }

  auto entry = std::make_unique<DefinitionEntry>();
  if (hasList) {
    // The list arrives with its parentheses, which the signature keeps and the split must not see.
    // For F with "(A,B)" the signature is F(A,B) and the names are A and B.
    std::string list = UpperOutsideQuotes(parameters);
    std::string inner = list;
    if (!inner.empty() && inner.front() == '(') inner.erase(0, 1);
    if (!inner.empty() && inner.back() == ')') inner.pop_back();
    entry->parameterNames = SplitTopLevelArguments(inner);
    for (const std::string& parameter : entry->parameterNames) {
      // A refused parameter name stores nothing.
      if (IsNotIdentifier(parameter.c_str()))
        return ReportDefinitionStatement(kMsgIllegalDefineChar, source, upperName,
                                         parameter.c_str());
    }
    entry->parameterCount = static_cast<std::int16_t>(entry->parameterNames.size());
    // Marks a definition written with "()", which has a list but no parameter names.
    entry->emptyParameterList = entry->parameterNames.empty() ? 1 : 0;
    entry->signature = upperName + list;
  } else {
    entry->signature = upperName;
  }
  entry->name = upperName;
  entry->scopedName = MakeScopedName(circuit, upperName, sourceScope);
  // Must be computed before the next statement moves the text away.
  entry->singleOperand = IsSingleOperand(valueText);
  entry->value = std::move(valueText);
  entry->source = source;
  entry->scope = scope;
  entry->movedToGlobal = moved ? 1 : 0;
  entry->kind = kind;
  if (tolerancePrefix) entry->tolerancePrefix = std::string(tolerancePrefix);
  InitToleranceSpec(entry->tolerance);
  entry->sourceValue = sourceValue;

  // The table may not reach this scope yet. Index scope needs scope + 1 rows before the entry can
  // be appended.
  EnsureDefinitionScopes(expander, scope + 1);
  expander.scopes[scope].push_back(std::move(entry));
  ++expander.definitionCount;
  return kMsgOk;
}

namespace {

// A .PARAMETERS statement of the part attribute dialog: each list element is a .DEFINE.
MessageId ParseParametersStatement(AttributeExpander& expander, const char* statement,
                                   const SourceRef& source) {
  const char* open = std::strchr(statement, '(');
  if (!open) return kMsgOk;
  const std::size_t close = MatchingParen(open, 0);
  // Both parentheses are left out: in "(A=1)" the closing index is 4, so three characters are
  // taken. An unclosed list runs to the end of the statement.
  std::string_view list = close == std::string_view::npos ? std::string_view(open + 1)
                                                          : std::string_view(open + 1, close - 1);
  for (std::string element : SplitTopLevelArguments(list)) {
    std::string define;
    const std::size_t equals = element.find('=');
    // The first "=" becomes a blank, so "K=5" turns into ".define K 5", and a bare "K" gets the
    // value 1.
    if (equals != std::string::npos) {
      element[equals] = ' ';
      define = ".define " + element;
    } else {
      define = ".define " + element + " 1";
    }
    MessageId result = ParseDefineStatement(expander, define.c_str(), source, kDefineKind);
    // The first refused element ends the statement; definitions stored from earlier elements
    // remain.
    if (result) return result;
  }
  return kMsgOk;
}

}  // namespace

// Returns success without storing anything for a null statement or one that begins with another
// command, so a caller may pass statements without sorting them first.
MessageId ParseDefineStatement(AttributeExpander& expander, const char* statement,
                               const SourceRef& source, int kind) {
  if (!statement) return kMsgOk;
  const char* text = statement;
  while (IsBlank(*text)) ++text;
  if (Compile().g_keepStatementCase && IsTextCommand(text, kTextCmdParameters))
    return ParseParametersStatement(expander, text, source);
  const int word = IsTextCommand(text, kind == kDefineKind ? kTextCmdDefine : kTextCmdParam);
  if (word == 0) return kMsgOk;
  // A nonzero result of IsTextCommand serves as the length of the command word.
  const char* p = text + word;
  while (IsBlank(*p)) ++p;

  std::string prefix;
  // Kept apart from the prefix text, so that an empty "{}" still reaches AddDefinition as a
  // prefix, while a statement without braces passes null.
  bool hasPrefix = false;
  if (*p == '{') {
    const char* close = std::strchr(p, '}');
    if (!close) return ReportStatementMessage(kMsgMissingBraceInDefine, source, statement, nullptr);
    prefix.assign(p + 1, close);
    hasPrefix = true;
    p = close + 1;
    while (IsBlank(*p)) ++p;
  }

  if (!IsIdentStart(*p)) {
    // Separates a wrong character from a statement that ends before the name.
    if (*p) return ReportStatementMessage(kMsgIllegalIdentifier, source, statement, nullptr);
    return ReportStatementMessage(kMsgMissingIdentifier, source, statement, nullptr);
  }
  const char* nameStart = p;
  while (IsIdentChar(*p)) ++p;
  std::string name = UpperOutsideQuotes(std::string_view(nameStart, p - nameStart));
  std::string list;
  // The "(" must follow the name directly. "F(X) X*2" has a parameter list, whereas in "K (A+B)"
  // the blank makes the parenthesis part of the value.
  if (*p == '(') {
    const std::size_t close = MatchingParen(p, 0);
    if (close == std::string_view::npos)
      return ReportStatementMessage(kMsgExpecting, source, statement, ")");
    list = UpperOutsideQuotes(std::string_view(p, close + 1));
    p += close + 1;
  }
  while (IsBlank(*p)) ++p;
  std::string value = UpperOutsideQuotes(p);
  if (Compile().g_translationMode && !value.empty() && value.back() == '\n') value.pop_back();
  return AddDefinition(expander, name, list, value, source, kind,
                       hasPrefix ? prefix.c_str() : nullptr);
}

// The name must be in upper case, because the look-up compares exactly. A plain name is sought in
// the given scope alone, without the fallbacks that ExpandAttribute applies.
bool IsCircuitFunction(std::string_view name, int scope) {
  ExpansionCircuit* circuit = Expansion().g_currentCircuitDoc;
  if (!circuit || !circuit->expander.HasTables()) return false;
  // Depth 1 asks as if the name stood in braces, since outside an export a .FUNC entry does not
  // qualify at depth 0.
  const DefinitionEntry* entry = FindDefinition(circuit->expander, name, 1, scope);
  return entry && entry->kind == kFuncKind;
}

}  // namespace qv
