/*
 * Rewrites a text by replacing names of definitions with their values until the scan finds no more
 * to replace. ExpandAttribute does the work: it scans tokens from left to right, looks each
 * candidate up by scope and brace depth, splices the value in and scans again from the same place,
 * so nested definitions resolve by themselves. Calls with arguments go through ExpandDefineCall
 * first, and library definitions are fetched on demand before a look-up inside braces. Compound
 * values can be wrapped in marker characters, which are turned into parentheses, dropped or kept
 * at the end. The part functions at the bottom choose the scope and mode for an attribute and tidy
 * file names.
 */
#include "netlist/expansion/expand_attribute.h"

#include <cstdio>
#include <cstring>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "core/char_class.h"
#include "expr/symbol_table.h"
#include "netlist/reader/compile_settings.h"
#include "netlist/reader/compile_state.h"
#include "netlist/expansion/expand_definitions.h"
#include "netlist/expansion/expand_report.h"
#include "netlist/expansion/expand_state.h"
#include "netlist/reader/statement_scan.h"

namespace qv {
namespace {

// The cast matters: a plain char above 127 may be negative and would index before the table.
bool IsIdentStart(char c) { return CharClassTable[static_cast<unsigned char>(c)] & kClassIdentStart; }
bool IsIdentChar(char c) { return CharClassTable[static_cast<unsigned char>(c)] & kClassIdentChar; }
// Line breaks are not blanks here, so ExpandDefineCall has to deal with continuation lines itself.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Built-in function names are at most this long for the pass-over test.
constexpr std::size_t kFunctionNameLimit = 15;

// The position after the ")" that closes the "(" at open, or npos.
std::size_t PastMatchingParen(const std::string& text, std::size_t open) {
  int depth = 0;
  for (std::size_t i = open; i < text.size(); ++i) {
    // The depth drops only on ")", so inner pairs are skipped: in "F(A(1))" with open at 1 the
    // result is 7, one past the last character. Quotes are not considered.
    if (text[i] == '(') ++depth;
    else if (text[i] == ')' && --depth == 0) return i + 1;
  }
  return std::string::npos;
}

std::size_t SkipBlanksFrom(const std::string& text, std::size_t i) {
  while (i < text.size() && IsBlank(text[i])) ++i;
  return i;
}

// Words of digits, letters and dots, each starting with no identifier character, with
// blanks between them ("1K", "10K ", "2.2U 1E3"): every token of such a text is a number,
// which no definition names, and it holds no braces, quotes, markers or line ends.
bool IsPlainNumberText(std::string_view text) {
  bool wordStart = true;
  for (char c : text) {
    if (c == ' ') {
      wordStart = true;
      continue;
    }
    const bool letterOrDigit = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!letterOrDigit && c != '.') return false;
    // Only the first character of a word is tested, so the suffix in "10K" passes while "K10" is
    // refused and takes the full route.
    if (wordStart && IsIdentStart(c)) return false;
    wordStart = false;
  }
  return true;
}

// A cheap test that spares the token scan. Without definition tables only a brace makes a text
// worth scanning. Otherwise a name must either open the text or follow a delimiter, and "/" counts
// as one only when the slash setting is on.
bool NeedsWork(const std::string& text, const AttributeExpander& expander) {
  if (!expander.HasTables() && text.find('{') == std::string::npos) return false;
  if (!text.empty() && IsIdentStart(text[0])) return true;
  const char* delimiters = Expansion().slashDelimiter ? " ,=()[]<>{}^~*/+-='!|&" : " ,=()[]<>{}^~*+-='!|&";
  return text.find_first_of(delimiters) != std::string::npos;
}

// The keep mode matches neither branch, so the markers stay in the text for the caller.
void ApplyMode(std::string& text, int mode) {
  if (mode == kExpandParentheses) {
    for (char& c : text) {
      if (c == kMarkerOpen) c = '(';
      else if (c == kMarkerClose) c = ')';
    }
  } else if (mode == kExpandDropMarkers) {
    std::erase_if(text, [](char c) { return c == kMarkerOpen || c == kMarkerClose; });
  }
}

// Sixteen significant digits keep a stepped value close to the double it came from, and the
// longest such text fits the buffer.
std::string FormatFull(double value) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.16g", value);
  return buffer;
}

// Step 7 of the look-up: the scope, then a SPICE call's pass-on parameter, the global
// scope and, for a subcircuit defined in a macro's file, that macro's scope.
DefinitionEntry* LookUp(AttributeExpander& expander, const ExpansionCircuit* circuit,
                        std::string_view token, int depth, int scope, bool& keep) {
  // The order decides which definition wins: the token's own scope comes first, so a local name
  // hides a global one.
  keep = false;
  if (DefinitionEntry* entry = FindDefinition(expander, token, depth, scope)) return entry;
  if (circuit && scope > 1 && scope <= circuit->LastScope()) {
    const ScopeEntry& row = circuit->scopeTable[scope];
    const std::string passOn = "$Param " + std::string(token);
    // A parameter passed on by the calling part must be found before the global scope is tried, or
    // a global definition of the same name would replace it. Returning null makes ExpandAttribute
    // leave the token as written.
    if (row.callingPart &&
        FindAttribute(static_cast<const CircuitElement*>(row.callingPart), AttributeKeyRef(passOn))) {
      keep = true;
      return nullptr;
    }
  }
  // Scope 0 is where AddDefinition puts .PARAM and .FUNC entries written in scope 1.
  if (DefinitionEntry* entry = FindDefinition(expander, token, depth, 0)) return entry;
  if (circuit && scope > 1 && scope <= circuit->LastScope() &&
      circuit->ScopeKind(scope) == kScopeSubcircuit) {
    const ScopeEntry& row = circuit->scopeTable[scope];
    const int macroScope = circuit->CallerScope(scope);
    // The caller's scope is used only if it is a macro whose definition path equals the
    // subcircuit's. A subcircuit from another file does not see the macro's names.
    if (row.callingPart && macroScope > 1 && macroScope <= circuit->LastScope() &&
        circuit->ScopeKind(macroScope) == kScopeMacro &&
        circuit->scopeTable[macroScope].definitionPath == row.definitionPath)
      return FindDefinition(expander, token, depth, macroScope);
  }
  return nullptr;
}

}  // namespace

// Removes the pairs that enclose the whole text, since nothing outside them can bind to the value.
// With [ and ] standing for the markers, "[[A+B]]" becomes "A+B", while "[A]*[B]" stays because
// the first marker closes before the end.
void StripRedundantMarkers(std::string& text) {
  while (!text.empty() && text.front() == kMarkerOpen) {
    int depth = 0;
    std::size_t match = std::string::npos;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == kMarkerOpen) ++depth;
      else if (text[i] == kMarkerClose && --depth == 0) {
        match = i;
        break;
      }
    }
    if (match == std::string::npos || match != text.size() - 1) return;
    text.pop_back();
    // The opening marker becomes a blank and the trim below removes it together with any blanks
    // that stood inside the pair.
    text.front() = ' ';
    std::size_t b = text.find_first_not_of(" \t");
    std::size_t e = text.find_last_not_of(" \t");
    text = b == std::string::npos ? std::string() : text.substr(b, e - b + 1);
  }
}

MessageId LoadScopeLibraryDefinitions(ExpansionCircuit& circuit, int scope) {
  auto load = Expansion().hooks.loadLibraryDefinitions;
  if (circuit.LastScope() < 1) return kMsgOk;
  // Rows 0 and 1 are filled by one load. The flags are set before the call, so an expansion
  // started by the load does not start it again; a load that fails is not repeated either.
  if (!circuit.scopeTable[0].libraryDefinitionsLoaded || !circuit.scopeTable[1].libraryDefinitionsLoaded) {
    circuit.scopeTable[0].libraryDefinitionsLoaded = 1;
    circuit.scopeTable[1].libraryDefinitionsLoaded = 1;
    if (load) {
      if (MessageId result = load(circuit, 1, 8)) return result;
    }
  }
  // A macro scope has its own flag and is loaded after the common libraries, so an error from
  // those ends the call first.
  if (scope > 1 && scope <= circuit.LastScope() && circuit.ScopeKind(scope) == kScopeMacro &&
      !circuit.scopeTable[scope].libraryDefinitionsLoaded) {
    circuit.scopeTable[scope].libraryDefinitionsLoaded = 1;
    if (load) {
      if (MessageId result = load(circuit, scope, 12)) return result;
    }
  }
  return kMsgOk;
}

MessageId ExpandDefineCall(const ExpansionCircuit* circuit, const std::string& text,
                           std::size_t tokenStart, std::size_t tokenLength,
                           const DefinitionEntry& entry, int scope, std::string& out,
                           std::size_t& callEnd) {
  // Finds the argument list, which may stand after blanks, and then copies the value with the
  // parameters replaced. callEnd is set only on success.
  std::size_t i = tokenStart + tokenLength;
  for (;;) {
    i = SkipBlanksFrom(text, i);
    // In a translation a line break followed by "+" continues the call.
    if (Compile().g_translationMode && i < text.size() && (text[i] == '\r' || text[i] == '\n')) {
      std::size_t j = i;
      while (j < text.size() && (text[j] == '\r' || text[j] == '\n' || IsBlank(text[j]))) ++j;
      // Only a "+" after the line break joins the lines. Otherwise i stays on the break and the
      // call fails for want of a "(".
      if (j < text.size() && text[j] == '+') {
        i = j + 1;
        continue;
      }
    }
    break;
  }
  if (i >= text.size() || text[i] != '(')
    return ReportDefinitionError(circuit, entry, scope, text.c_str(), kMsgDefineNeedsParen,
                                 entry.name.c_str());
  const std::size_t end = PastMatchingParen(text, i);
  if (end == std::string::npos)
    return ReportDefinitionError(circuit, entry, scope, text.c_str(), kMsgExpecting, ")");
  // end is one past the ")", so the length end - i - 2 leaves out both parentheses: for "F(1,2)" i
  // is 1 and end is 6, which gives the three characters "1,2".
  const std::vector<std::string> arguments =
      SplitTopLevelArguments(std::string_view(text).substr(i + 1, end - i - 2));
  // A blank list splits into no arguments, so "F()" fits a definition with zero parameters.
  if (static_cast<int>(arguments.size()) != entry.parameterCount)
    return ReportDefinitionError(circuit, entry, scope, text.c_str(), kMsgParameterCount, nullptr);

  // The conditional yields a temporary copy, kept alive by the reference, so clearing out cannot
  // disturb the body.
  const std::string& body = entry.value ? *entry.value : std::string();
  out.clear();
  // One pass over whole identifiers replaces all parameters at once, and inserted arguments are
  // not searched again. With parameters A,B and body "A+B*A", the call F(B,2) gives "B+2*B";
  // replacing one parameter after the other would also change the inserted B.
  for (std::size_t k = 0; k < body.size();) {
    if (!IsIdentChar(body[k])) {
      out += body[k++];
      continue;
    }
    std::size_t e = k;
    while (e < body.size() && IsIdentChar(body[e])) ++e;
    std::string_view identifier(body.data() + k, e - k);
    bool replaced = false;
    for (std::size_t p = 0; p < entry.parameterNames.size(); ++p) {
      if (entry.parameterNames[p] == identifier) {
        out += arguments[p];
        replaced = true;
        break;
      }
    }
    if (!replaced) out.append(identifier);
    k = e;
  }
  callEnd = end;
  return kMsgOk;
}

// out is written only on success, so after an error it still holds its old text. The loop ends
// because each replacement counts against a limit and the length is bounded.
MessageId ExpandAttribute(AttributeExpander& expander, std::string& out, int scope,
                          std::string_view text, bool forceAll, int mode) {
  if (IsPlainNumberText(text)) {
    // No token can name a definition: the text in upper case is the expansion.
    out.assign(text);
    for (char& c : out) c = static_cast<char>(UpperCaseTable[static_cast<unsigned char>(c)]);
    return kMsgOk;
  }
  std::string work = UpperOutsideQuotes(text);
  if (!Compile().g_translationMode) {
    for (char& c : work)
      if (c == '\r' || c == '\n') c = ' ';
  }
  // work changes with each replacement, so error messages quote this copy.
  const std::string original = work;
  ExpansionCircuit* circuit = expander.owner;
  const bool exporting = circuit && circuit->netlistExport;
  const ExpansionState& state = Expansion();

  if (!NeedsWork(work, expander)) {
    out = std::move(work);
    return kMsgOk;
  }

  // The scan keeps its position in this call, so an expansion started meanwhile (a
  // library fetch) cannot move it.
  ExpansionTokenScan scan;
  std::size_t position = 0;
  // Counts the open braces. A depth above zero makes .PARAM and .FUNC names eligible and allows
  // library loading.
  int depth = forceAll ? 1 : 0;
  int substitutions = 0;
  bool markersUsed = false;
  const bool subcircuitScope = circuit && circuit->ScopeKind(scope) == kScopeSubcircuit;

  while (scan.Next(work, position)) {
    const std::size_t start = scan.start;
    position = start + scan.length;
    const char first = work[start];
    if (first == '{') {
      ++depth;
      continue;
    }
    if (first == '}') {
      --depth;
      continue;
    }
    // Set again at each token, so that a "}" in the text cannot end the forced brace mode.
    if (forceAll) depth = 1;
    if (!IsIdentStart(first)) continue;
    // Outside braces, a name in a subcircuit or under a braces-only expander is ordinary text and
    // must not be replaced.
    if (depth == 0 && (expander.bracesOnly || subcircuitScope)) continue;

    const std::string token = work.substr(start, scan.length);
    const std::size_t after = SkipBlanksFrom(work, position);
    if (token.size() < kFunctionNameLimit && after < work.size() && work[after] == '(' &&
        IsFunctionName(token.c_str())) {
      // A built-in function keeps its name. The arguments of one that reads names (V(OUT),
      // I(R1)) are passed over, so that a definition cannot stand for a node or a part;
      // those of one that takes values (DB(K*V(OUT))) are expanded like any other text.
      if (FunctionArgumentsHoldNames(token.c_str())) {
        // An unclosed argument list is passed over to the end of the text, so none of its names is
        // replaced.
        const std::size_t end = PastMatchingParen(work, after);
        position = end == std::string::npos ? work.size() : end;
      }
      continue;
    }
    // Loading waits until a name inside braces needs it. It must come before the look-up, which
    // would otherwise miss library definitions.
    if (depth > 0 && circuit && !expander.noLibraryLoad) {
      if (MessageId result = LoadScopeLibraryDefinitions(*circuit, scope)) return result;
    }
    bool keep = false;
    DefinitionEntry* entry = LookUp(expander, circuit, token, depth, scope, keep);
    if (!entry || !entry->value) continue;

    entry->used = 1;
    // Stops definitions that refer to themselves: with A defined as A+1 the text grows to A+1,
    // then A+1+1, and would go on without end.
    if (++substitutions > kMaxSubstitutions)
      return ReportDefinitionError(circuit, *entry, scope, original.c_str(), kMsgDefineTooComplex,
                                   nullptr);
    // The caller is expanding this definition's value in place, so meeting its own name there is a
    // recursion that can be reported at once.
    if (&out == &*entry->value)
      return ReportDefinitionError(circuit, *entry, scope, original.c_str(), kMsgDefineRecursive,
                                   nullptr);

    std::string replacement;
    std::size_t replacedEnd = position;
    bool braces = false;
    if (!entry->HasParameters()) {
      std::optional<double> stepped;
      if (state.hooks.runInProgress && state.hooks.steppedParameterValue &&
          state.hooks.runInProgress())
        stepped = state.hooks.steppedParameterValue(token);
      // During a run the value of the current step takes precedence over the stored text.
      if (stepped) {
        replacement = FormatFull(*stepped);
      } else if (exporting && (entry->kind == kMacroParamKind || entry->kind == kParamKind)) {
        // An export keeps the parameter's name, so "2*K" becomes "2*{K}". The rescan meets K at
        // depth 1, where QualifiesAtDepth refuses parameters in an export, and so does not wrap it
        // again.
        replacement = entry->name;
        braces = true;
      } else {
        replacement = *entry->value;
      }
    } else {
      std::string call;
      // The call is expanded even when an export will keep it as written, because this checks the
      // arguments and yields replacedEnd.
      MessageId result =
          ExpandDefineCall(circuit, work, start, scan.length, *entry, scope, call, replacedEnd);
      if (result) return result;
      if (exporting && entry->kind == kFuncKind) {
        replacement = work.substr(start, replacedEnd - start);
        braces = true;
      } else {
        replacement = std::move(call);
      }
    }
    if (braces) {
      // Markers protect precedence: with K defined as 1+2, "2*K" must become "2*(1+2)". A single
      // operand such as "10K" needs none. Using markers instead of parentheses lets
      // StripRedundantMarkers tell added pairs from those the user wrote.
      replacement = "{" + replacement + "}";
    } else if (*ProgramCompileSettings().addParenthesesToDefine && !IsSingleOperand(replacement) &&
               (mode == kExpandKeepMarkers || mode == kExpandParentheses)) {
      replacement = kMarkerOpen + replacement + kMarkerClose;
      markersUsed = true;
    }
    // Checked before the splice, with the replaced part taken off first, so work does not grow
    // past the limit here.
    if (work.size() - (replacedEnd - start) + replacement.size() > kMaxExpandedLength)
      return ReportDefinitionError(circuit, *entry, scope, original.c_str(), kMsgDefineTooComplex,
                                   nullptr);
    work.replace(start, replacedEnd - start, replacement);
    position = start;  // the replacement is expanded in turn
  }

  // Must run before ApplyMode, which turns the markers into ordinary parentheses or removes them.
  if (markersUsed) StripRedundantMarkers(work);
  ApplyMode(work, mode);
  out = std::move(work);
  return kMsgOk;
}

namespace {

// The text expanded in the part's scope; empty with err set on failure.
std::string ExpandInPartScope(AttributeExpander& expander, const CircuitElement* part, std::string_view text,
                              int mode, MessageId& err) {
  err = kMsgOk;
  if (text.empty()) return {};
  // Without an owner the current circuit supplies the scope, and with no circuit at all scope 1 is
  // used.
  const ExpansionCircuit* circuit = expander.owner ? expander.owner : Expansion().g_currentCircuitDoc;
  const int scope = circuit ? circuit->ScopeOfPart(part) : 1;
  std::string out;
  err = ExpandAttribute(expander, out, scope, text, false, mode);
  if (err) return {};
  return out;
}

}  // namespace

std::string ExpandPartModelName(AttributeExpander& expander, const CircuitElement* part, std::string_view name,
                                MessageId& err) {
  return ExpandInPartScope(expander, part, name, kExpandDropMarkers, err);
}

std::string ExpandPartAttribute(AttributeExpander& expander, const CircuitElement* part,
                                int attribute, MessageId& err, bool evaluate) {
  // These attributes hold names, not expressions, so added parentheses would spoil them; they drop
  // the markers even when evaluate is set.
  const bool nameAttribute = attribute == kAttrModel || attribute == kAttrFile ||
                             attribute == kAttrTimingModel || attribute == kAttrIoModel;
  const int mode = evaluate && !nameAttribute ? kExpandParentheses : kExpandDropMarkers;
  const std::string& written = GetAttributeValue(part, attribute);
  std::string out = ExpandInPartScope(expander, part, written, mode, err);
  if (err) return {};
  if (attribute == kAttrFile) {
    // A file name keeps its case (a case-sensitive file system tells "count.stm" from
    // "COUNT.STM"): where no definition changed it, the name is the text as written.
    if (out == UpperOutsideQuotes(written)) out = written;
    // For "A B" in quotes followed by other text, only A B is kept. If the closing quote is
    // absent, the rest of the text is taken.
    const std::size_t open = out.find('"');
    if (open != std::string::npos) {
      const std::size_t close = out.find('"', open + 1);
      out = out.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
    }
    const std::size_t b = out.find_first_not_of(" \t");
    const std::size_t e = out.find_last_not_of(" \t");
    out = b == std::string::npos ? std::string() : out.substr(b, e - b + 1);
  }
  return out;
}

std::string ExpandPartAttributeText(AttributeExpander& expander, const CircuitElement* part,
                                    int attribute, MessageId& err) {
  return ExpandPartAttribute(expander, part, attribute, err, false);
}

std::string ExpandPartAttributeValue(ExpansionCircuit& circuit, const CircuitElement* part,
                                     int attribute, MessageId& err) {
  return ExpandPartAttribute(circuit.expander, part, attribute, err, true);
}

}  // namespace qv
