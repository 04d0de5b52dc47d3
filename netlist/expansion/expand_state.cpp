/*
 * Holds the expander's one module-wide state and the basic operations on its tokens, definition
 * tables and scope rows. The state is reset through a function registered at start-up, which
 * carries the installed hooks over. Lookups with a scope outside the tables answer with a neutral
 * default instead of failing, so callers need no range check of their own.
 */
#include "netlist/expansion/expand_state.h"

#include <cstring>

#include "circuit/circuit_element.h"
#include "core/state_registry.h"

namespace qv {
namespace {

ExpansionState g_expansion;

void ResetExpansionState() {
  ExpansionHooks hooks = g_expansion.hooks;  // hooks are installation, not state
  g_expansion = ExpansionState{};
  g_expansion.hooks = hooks;
}

[[maybe_unused]] const bool g_registered = RegisterStateReset(ResetExpansionState);

bool IsBrace(char c) { return c == '{' || c == '}'; }

}  // namespace

ExpansionState& Expansion() { return g_expansion; }

bool IsExpansionDelimiter(char c) {
  // strchr also finds the terminating zero of its list, so without this test '\0' would count as a
  // delimiter.
  if (c == '\0') return false;
  if (c == '/') return g_expansion.slashDelimiter;
  if (c == kMarkerOpen || c == kMarkerClose || c == ' ' || (c >= '\t' && c <= '\r')) return true;
  return std::strchr(",=()[]<>^~*+-'!|&", c) != nullptr;
}

bool ExpansionTokenScan::Next(const std::string& text, std::size_t position) {
  std::size_t i = position;
  while (i < text.size() && IsExpansionDelimiter(text[i])) ++i;
  if (i >= text.size() || text[i] == '\0') return false;
  start = i;
  // A brace is a token of its own although it is no delimiter: "{a+b}" gives "{", "a", "b" and
  // "}".
  if (IsBrace(text[i])) {
    length = 1;
    return true;
  }
  while (i < text.size() && text[i] != '\0' && !IsExpansionDelimiter(text[i]) && !IsBrace(text[i]))
    ++i;
  length = i - start;
  return true;
}

// ---- records ----

namespace {
// Entries returns a reference, so an unknown scope needs an empty list that outlives the call.
const std::vector<std::unique_ptr<DefinitionEntry>> kNoEntries;
}

void AttributeExpander::Init(ExpansionCircuit* ownerCircuit) {
  Clear();
  owner = ownerCircuit;
  bracesOnly = 0;
  noLibraryLoad = 0;
}

void AttributeExpander::Clear() {
  scopes.clear();
  definitionCount = 0;
  scopeCount = 0;
}

const std::vector<std::unique_ptr<DefinitionEntry>>& AttributeExpander::Entries(int scope) const {
  if (scope < 0 || scope >= static_cast<int>(scopes.size())) return kNoEntries;
  return scopes[scope];
}

int ExpansionCircuit::ScopeKind(int scope) const {
  if (scope < 0 || scope > LastScope()) return 0;
  return scopeTable[scope].definitionKind;
}

int ExpansionCircuit::ScopeOfPart(const CircuitElement* part) const {
  if (!part || !partScope) return 1;
  return partScope(*part);
}

int ExpansionCircuit::CallerScope(int scope) const {
  if (scope < 0 || scope > LastScope()) return 1;
  const ScopeEntry& row = scopeTable[static_cast<std::size_t>(scope)];
  // A negative callerScope means that none was stored; the scope is then worked out from the
  // calling part.
  return row.callerScope >= 0 ? row.callerScope : ScopeOfPart(row.callingPart);
}

int ExpansionCircuit::AddCalledScope(CircuitElement& callingPart, int callerScope, int definitionKind) {
  ScopeEntry row;
  row.definitionKind = definitionKind;
  row.callingPart = &callingPart;
  row.callerScope = callerScope;
  if (callerScope > 1 && callerScope <= LastScope()) {
    const ScopeEntry& caller = scopeTable[static_cast<std::size_t>(callerScope)];
    // Protection is handed down from row to row, so a scope called from inside a hidden one stays
    // protected at any depth.
    row.callerProtected = caller.hidden || caller.callerProtected;
  }
  // May move the rows in memory, so references into scopeTable taken before this call must not be
  // used after it. The path of the new row is still unset.
  scopeTable.push_back(std::move(row));
  return LastScope();
}

}  // namespace qv
