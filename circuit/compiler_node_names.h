#pragma once
// The circuit compiler's node-name table, as far as the circuit model reads it: the
// compiler fills these records when it compiles a circuit; the node look-ups of the
// circuit model (node_names.h) read them. Plain records so that the circuit model does not
// depend on the compiler.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "circuit/scope_path_link.h"

namespace qv {

// A name the compiler gave a node. Deep in a hierarchy a whole name (X1.X2...X9.N) is as
// long as the depth, so a node of a scope with a long path keeps only its local name
// (local): its whole name is the scope's path, a point and the text, written out by
// NodeEntryName (circuit/node_names.h) where it is printed or compared as text.
struct NodeNameEntry {
  std::string text;        // the whole name, or with local the name in its scope; entry 0 is the ground node "0"
  int node = 0;
  std::int16_t scope = 1;  // macro or subcircuit instance; 1 = top level
  std::int16_t page = 0;
  bool local = false;
};

struct CompilerNodeNames {
  std::vector<NodeNameEntry> g_nodeNames;
  // Per scope index the scope's path (its caller's path and a tail); empty when the
  // current circuit has no scope table.
  std::vector<ScopePathLink> scopePaths;
  // The paths last written from scopePaths; cleared whenever scopePaths changes.
  ScopePathMemo scopePathMemo;
  // The compiler's name index: an entry index or -1. Unset when no index was built.
  std::function<int(std::string_view name)> nameIndex;
};

CompilerNodeNames& CompilerNodes();

// The scoped form of a name: the scope's name, a point and the name.
std::string MakeScopedName(std::string_view name, int scope);

}  // namespace qv
