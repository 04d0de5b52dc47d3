/*
 * Keeps the rows of a circuit's scope table and builds scoped names from them. A called scope
 * stores only its own tail, a link to its caller and the total length; the full path is put
 * together on demand by scopePathMemo, which reads the rows through ScopeLinks. Code that changes
 * a path here also clears that memo, since remembered paths would otherwise outlive the links they
 * came from. InitScopeTable has to run first, because rows 0 and 1 have fixed meanings.
 */
#include "netlist/expansion/expand_scopes.h"

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "core/char_class.h"
#include "core/text_utils.h"

namespace qv {
namespace {

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(UpperCaseTable[static_cast<unsigned char>(c)]);
  return out;
}

// The path links of a circuit's scope rows, as WriteScopePath reads them.
struct ScopeLinks {
  const ExpansionCircuit* circuit;
  const ScopePathLink* operator()(int scope) const {
    return scope >= 0 && scope <= circuit->LastScope() ? &circuit->scopeTable[static_cast<std::size_t>(scope)].path : nullptr;
  }
};

}  // namespace

void InitScopeTable(ExpansionCircuit& circuit, const std::string& programDirectory) {
  circuit.scopeTable.assign(2, ScopeEntry{});
  circuit.scopePathMemo.Clear();
  ScopeEntry& global = circuit.scopeTable[0];
  global.definitionKind = kScopeSubcircuit;
  global.definitionPath = programDirectory.empty()
                              ? std::string(kGlobalIncludeFileName)
                              : programDirectory + "/" + kGlobalIncludeFileName;
  global.path.tail = kGlobalIncludeScopeName;
  global.path.length = global.path.tail.size();
  ScopeEntry& own = circuit.scopeTable[1];
  own.definitionKind = circuit.windowKind == 1 ? kScopeMacro : kScopeSubcircuit;
  own.definitionPath = circuit.filePath;
  // A title "amp.v2" gives "amp"; without a point, find returns npos and substr keeps the whole
  // title.
  own.definitionName = circuit.title.substr(0, circuit.title.find('.'));
  own.definingDocument = &circuit;
  EnsureDefinitionScopes(circuit.expander, 2);
}

// Only grows: a smaller count leaves the existing tables and scopeCount as they are.
void EnsureDefinitionScopes(AttributeExpander& expander, int count) {
  if (count > static_cast<int>(expander.scopes.size())) expander.scopes.resize(count);
  if (count > expander.scopeCount) expander.scopeCount = count;
}

std::string MakeScopedName(const ExpansionCircuit* circuit, std::string_view name, int scope) {
  std::string upper = Upper(name);
  if (scope == 1 || scope < 0) return upper;
  if (scope == 0) return std::string(kGlobalIncludeScopeName) + "." + upper;
  if (!circuit || scope > circuit->LastScope()) return upper;
  // With scope 3 at path X1.X2, the name "r5" becomes "X1.X2.R5".
  const std::string& path = circuit->scopePathMemo.Path(scope, ScopeLinks{circuit});
  std::string scoped;
  scoped.reserve(path.size() + 1 + upper.size());
  scoped.append(path).append(1, '.').append(upper);
  return scoped;
}

// The caller's own path must be set before this call, because its length is read here and not
// updated later. A caller of scope 1 adds nothing, so calls from the top level carry the tail
// alone.
void SetScopePath(ExpansionCircuit& circuit, int scope, int callerScope, std::string tail) {
  ScopePathLink& link = circuit.scopeTable[static_cast<std::size_t>(scope)].path;
  // Requiring a caller below scope makes links lead to lower rows only, so following them comes to
  // an end.
  const ScopePathLink* caller = callerScope > 1 && callerScope < scope ? &circuit.scopeTable[static_cast<std::size_t>(callerScope)].path : nullptr;
  link.caller = caller && caller->length > 0 ? callerScope : -1;
  // With caller path "X1" and tail "X2" this is 2 + 1 + 2 = 5. It must be computed before tail is
  // moved away.
  link.length = link.caller >= 0 ? caller->length + 1 + tail.size() : tail.size();
  link.tail = std::move(tail);
  circuit.scopePathMemo.Clear();
}

std::string ScopePathText(const ExpansionCircuit& circuit, int scope) {
  if (scope < 0 || scope > circuit.LastScope()) return {};
  return circuit.scopePathMemo.Path(scope, ScopeLinks{&circuit});
}

std::size_t ScopePathLength(const ExpansionCircuit& circuit, int scope) {
  return scope < 0 || scope > circuit.LastScope() ? 0 : circuit.scopeTable[static_cast<std::size_t>(scope)].path.length;
}

bool ScopePathIsNoCase(const ExpansionCircuit& circuit, int scope, std::string_view text) {
  return ScopePathIs(scope, text, ScopeLinks{&circuit}, [](std::string_view a, std::string_view b) { return EqualNoCase(a, b); });
}

std::string GetScopedPartName(const ExpansionCircuit* circuit, const CircuitElement* part) {
  if (!part) return {};
  const std::string& name = GetAttributeValue(part, kAttrPart);
  // Checked before the scope is added, so an unnamed part gives an empty string and not a bare
  // prefix such as "X1.".
  if (name.empty()) return {};
  return MakeScopedName(circuit, name, circuit ? circuit->ScopeOfPart(part) : 1);
}

std::string GetPartNameUpper(const CircuitElement* part) {
  if (!part) return {};
  return Upper(GetAttributeValue(part, kAttrPart));
}

// Returns a reference into the circuit, so it must not be kept across a change to the scope table.
const std::string& ScopePath(const ExpansionCircuit& circuit, int scope) {
  if (scope >= 0 && scope <= circuit.LastScope() && !circuit.scopeTable[scope].definitionPath.empty())
    return circuit.scopeTable[scope].definitionPath;
  return circuit.filePath;
}

}  // namespace qv
