#include "netlist/statements/text_node_numbering.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <vector>

#include "circuit/circuit_model.h"
#include "circuit/compiler_node_names.h"
#include "circuit/electrical_types.h"
#include "circuit/pin_geometry.h"
#include "netlist/expansion/expand_records.h"
#include "netlist/reader/compile_document.h"
#include "netlist/statements/digital_node_kinds.h"
#include "netlist/statements/node_aliases.h"
#include "netlist/statements/text_node.h"

namespace qv {
namespace {

bool IsHierarchyPart(const CircuitElement& part) {
  const int type = part.ElectricalType();
  return type == kTypeMacro || type == kTypeSubckt;
}

struct FirstUser {
  const CircuitElement* part = nullptr;
  int pin = 0;
};

// Values keyed by provisional node number: an array when the numbers are dense (they are
// counted up from 1 as names are met), a map otherwise.
template <typename Value>
class ByProvisional {
 public:
  ByProvisional(const std::vector<NodeNameEntry>& table) {
    int lowest = 0, highest = 0;
    for (const NodeNameEntry& entry : table) {
      lowest = std::min(lowest, entry.node);
      highest = std::max(highest, entry.node);
    }
    dense_ = lowest >= 0 && static_cast<std::size_t>(highest) <= 4 * table.size() + 16;
    if (dense_) values_.resize(static_cast<std::size_t>(highest) + 1);
  }
  const Value* Find(int number) const {
    if (dense_) {
      const auto& slot = values_[static_cast<std::size_t>(number)];
      return slot ? &*slot : nullptr;
    }
    auto hit = map_.find(number);
    return hit == map_.end() ? nullptr : &hit->second;
  }
  void TryEmplace(int number, const Value& value) {
    if (!dense_) {
      map_.try_emplace(number, value);
      return;
    }
    auto& slot = values_[static_cast<std::size_t>(number)];
    if (!slot) slot = value;
  }

 private:
  bool dense_ = false;
  std::vector<std::optional<Value>> values_;
  std::unordered_map<int, Value> map_;
};

}  // namespace

MessageId NumberTextNodes(CompileDocument& document, bool allAnalog) {
  // Names looked up later by scope (the controlling nodes of a source in a subcircuit)
  // are keyed with the scope names the expansion gave.
  std::vector<ScopePathLink>& scopePaths = CompilerNodes().scopePaths;
  scopePaths.clear();
  CompilerNodes().scopePathMemo.Clear();
  if (document.expansion)
    for (const ScopeEntry& scope : document.expansion->scopeTable) scopePaths.push_back(scope.path);
  CircuitModel& circuit = *document.circuit;
  std::vector<NodeNameEntry>& table = CompilerNodes().g_nodeNames;
  // Nodes that flattening found to be one node (shorted macro pins, global labels).
  ResolveNodeAliases(table);
  std::vector<int>& kinds = TextNodes().nodeKinds;
  kinds.resize(table.size(), -1);
  const int entryCount = static_cast<int>(table.size());

  // The first part pin (in element order) that uses each provisional number.
  ByProvisional<FirstUser> firstUser(table);
  for (const CircuitElement& part : circuit.elements) {
    if (part.kind != kElementPart || IsHierarchyPart(part)) continue;
    for (int pin = 0; pin < static_cast<int>(part.pinNodes.size()); ++pin) {
      const int entry = part.pinNodes[pin];
      if (entry < 0 || entry >= entryCount) continue;
      firstUser.TryEmplace(table[entry].node, FirstUser{&part, pin});
    }
  }

  // Entries sharing a provisional number share kind and final number.
  ByProvisional<std::pair<int, int>> byProvisional(table);  // number -> (kind, final)
  int analogCount = 0, digitalCount = 0;
  std::vector<int> finalNumber(table.size(), 0);
  for (int e = 0; e < entryCount; ++e) {
    const int provisional = table[e].node;
    if (const std::pair<int, int>* known = byProvisional.Find(provisional)) {
      kinds[e] = known->first;
      finalNumber[e] = known->second;
      continue;
    }
    const FirstUser* user = firstUser.Find(provisional);
    if (!user) continue;  // no part uses it: number 0
    int kind = 0;
    if (provisional != 0 && !allAnalog && IsDigitalPin(*user->part, user->pin) == 1) kind = 1;
    int number = 0;
    if (e != 0 && provisional != 0) number = kind == 1 ? ++digitalCount : ++analogCount;
    kinds[e] = kind;
    finalNumber[e] = number;
    byProvisional.TryEmplace(provisional, std::make_pair(kind, number));
  }

  MixedPin mixed;
  for (CircuitElement& part : circuit.elements) {
    if (part.kind != kElementPart) continue;
    for (int pin = 0; pin < static_cast<int>(part.pinNodes.size()); ++pin) {
      int& node = part.pinNodes[pin];
      if (node < 0 || node >= entryCount) continue;
      const int pinKind = allAnalog ? 0 : (IsDigitalPin(part, pin) == 1 ? 1 : 0);
      if (kinds[node] != pinKind && kinds[node] != -1 && !mixed.part && !IsHierarchyPart(part))
        mixed = {&part, pin, node};
      node = kinds[node] == pinKind || kinds[node] == -1 ? finalNumber[node] : -1;
    }
  }
  if (!allAnalog)
    if (MessageId r = RefuseMixedNodes(document, table, kinds, mixed)) return r;
  for (int e = 0; e < entryCount; ++e) table[e].node = finalNumber[e];
  circuit.nodeCount = analogCount;
  document.digitalNodeCount = digitalCount;
  return kMsgOk;
}

}  // namespace qv
