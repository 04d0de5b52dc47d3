#include "netlist/expansion/expand_scopes.h"

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "core/char_class.h"

namespace qv {
namespace {

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(UpperCaseTable[static_cast<unsigned char>(c)]);
  return out;
}

}  // namespace

void InitScopeTable(ExpansionCircuit& circuit, const std::string& programDirectory) {
  circuit.scopeTable.assign(2, ScopeEntry{});
  ScopeEntry& global = circuit.scopeTable[0];
  global.definitionKind = kScopeSubcircuit;
  global.definitionPath = programDirectory.empty()
                              ? std::string(kGlobalIncludeFileName)
                              : programDirectory + "/" + kGlobalIncludeFileName;
  global.scopeName = kGlobalIncludeScopeName;
  ScopeEntry& own = circuit.scopeTable[1];
  own.definitionKind = circuit.windowKind == 1 ? kScopeMacro : kScopeSubcircuit;
  own.definitionPath = circuit.filePath;
  own.definitionName = circuit.title.substr(0, circuit.title.find('.'));
  own.definingDocument = &circuit;
  EnsureDefinitionScopes(circuit.expander, 2);
}

void EnsureDefinitionScopes(AttributeExpander& expander, int count) {
  if (count > static_cast<int>(expander.scopes.size())) expander.scopes.resize(count);
  if (count > expander.scopeCount) expander.scopeCount = count;
}

std::string MakeScopedName(const ExpansionCircuit* circuit, std::string_view name, int scope) {
  std::string upper = Upper(name);
  if (scope == 1 || scope < 0) return upper;
  if (scope == 0) return std::string(kGlobalIncludeScopeName) + "." + upper;
  if (!circuit || scope > circuit->LastScope()) return upper;
  // Built at its final size: deep in a hierarchy the prefix is long, and `a + "." + b`
  // would copy it once more for the grown temporary.
  const std::string& prefix = circuit->scopeTable[scope].scopeName;
  std::string scoped;
  scoped.reserve(prefix.size() + 1 + upper.size());
  scoped.append(prefix).append(1, '.').append(upper);
  return scoped;
}

std::string GetScopedPartName(const ExpansionCircuit* circuit, const CircuitElement* part) {
  if (!part) return {};
  const std::string& name = GetAttributeValue(part, kAttrPart);
  if (name.empty()) return {};
  return MakeScopedName(circuit, name, circuit ? circuit->ScopeOfPart(part) : 1);
}

std::string GetPartNameUpper(const CircuitElement* part) {
  if (!part) return {};
  return Upper(GetAttributeValue(part, kAttrPart));
}

const std::string& ScopePath(const ExpansionCircuit& circuit, int scope) {
  if (scope >= 0 && scope <= circuit.LastScope() && !circuit.scopeTable[scope].definitionPath.empty())
    return circuit.scopeTable[scope].definitionPath;
  return circuit.filePath;
}

}  // namespace qv
