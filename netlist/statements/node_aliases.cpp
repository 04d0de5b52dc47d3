/*
 * Collects pairs of provisional node numbers that mean one node and later rewrites the node name
 * table so that each group shares one number. Pairs come in through AddNodeAlias, directly or from
 * AliasShortedPins; ResolveNodeAliases joins them into groups, so it has to run after the last
 * pair is added. The list is shared by the whole file and is emptied by the two reset hooks, not
 * by resolving.
 */
#include "netlist/statements/node_aliases.h"

#include <new>
#include <unordered_map>
#include <utility>

#include "circuit/circuit_element.h"
#include "circuit/compiler_node_names.h"
#include "circuit/pin_geometry.h"
#include "core/report_message.h"
#include "core/state_registry.h"
#include "netlist/reader/netlist_include_stack.h"

namespace qv {
namespace {

std::vector<std::pair<int, int>> g_aliases;

void ResetAliases() { g_aliases.clear(); }
[[maybe_unused]] const bool g_registered = RegisterStateReset(&ResetAliases);
[[maybe_unused]] const bool g_readerHook = (AddNetlistReaderResetHook(&ResetAliases), true);

// Union-find over provisional numbers; ground is always the root of its group.
class AliasGroups {
 public:
  int Find(int node) {
    auto it = parent_.find(node);
    if (it == parent_.end()) return node;
    const int root = Find(it->second);
    // Shortens the path for later lookups; the recursion adds no entries, so the iterator is still
    // valid.
    it->second = root;
    return root;
  }
  void Join(int a, int b) {
    a = Find(a);
    b = Find(b);
    if (a == b) return;
    // Keeps 0 without a parent: after (3,0), joining 3 and 4 finds the roots 0 and 4, swaps them
    // and hangs 4 under 0.
    if (a == 0) std::swap(a, b);
    parent_[a] = b;
  }

 private:
  std::unordered_map<int, int> parent_;
};

}  // namespace

MessageId AddNodeAlias(int a, int b) {
  if (a == b) return kMsgOk;
  if (a == 0) std::swap(a, b);  // ground is always the target
  try {
    g_aliases.emplace_back(a, b);
  } catch (const std::bad_alloc&) {
    return kMsgOutOfMemory;
  }
  return kMsgOk;
}

void ResolveNodeAliases(std::vector<NodeNameEntry>& table) {
  if (g_aliases.empty()) return;
  AliasGroups groups;
  for (const auto& [a, b] : g_aliases) groups.Join(a, b);
  for (NodeNameEntry& entry : table) entry.node = groups.Find(entry.node);
}

MessageId AliasShortedPins(const CircuitElement& part, const std::vector<int>& pinMap) {
  const int pins = std::min(part.PinCount(), static_cast<int>(pinMap.size()));
  // With pinMap {0, 5, 5, -1}, pin 0 goes to ground, pins 1 and 2 are paired if both are analog or
  // both digital, and pin 3 is left alone.
  for (int i = 0; i < pins; ++i) {
    if (pinMap[i] == 0)
      if (MessageId r = AddNodeAlias(part.pinNodes[i], 0)) return r;
    if (pinMap[i] <= 0) continue;
    for (int j = i + 1; j < pins; ++j) {
      if (pinMap[j] != pinMap[i] || IsDigitalPin(part, i) != IsDigitalPin(part, j)) continue;
      if (MessageId r = AddNodeAlias(part.pinNodes[i], part.pinNodes[j])) return r;
    }
  }
  return kMsgOk;
}

}  // namespace qv
