#pragma once
// The index of the compiler's node-name table (CompilerNodes().g_nodeNames): a name finds
// the last entry given it. Short names (the top level's nodes, global nodes, the nodes of
// shallow calls) are kept in a numbered index over the entries' whole names; the long
// names of deep scopes (X1.X2...N) by scope and local name, so that reading and looking up
// a node deep in a hierarchy neither builds nor hashes its whole name (see
// ScopedNameTable). Which of the two holds a name depends on its whole length only, so
// either form of a name finds its entry: a whole name (V(X1.X2...N), a scoped key) hashes
// to the row of the scope and local name. The index holds entry numbers only: an entry
// the table no longer has, or that now holds another name, is never answered.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "circuit/compiler_node_names.h"
#include "netlist/reader/numbered_name_index.h"
#include "netlist/reader/scoped_name_table.h"

namespace qv {

class NodeNameIndex {
 public:
  // Whole names up to this long are kept whole: below it, writing out and hashing a name
  // costs less than the scope's bookkeeping.
  static constexpr std::size_t kWholeNameLength = 64;

  // keyMask: the hash bits scoped rows are told apart by; wholeLength: the longest name
  // kept whole (tests pass fewer bits and 0).
  explicit NodeNameIndex(std::uint64_t keyMask = ~std::uint64_t{0}, std::size_t wholeLength = kWholeNameLength)
      : scoped_(nullptr, -1, keyMask), wholeLength_(wholeLength) {}

  void Clear();

  // Whether a row of the scoped index found under key is still the entry's: the table may
  // have been cut back and written again since. whole: the sought whole name, or its
  // length (wholeLength) where only the scope and local name were given.
  static bool Holds(const NodeNameEntry& entry, const ScopedNameTable<int>::Key& key, std::string_view whole,
                    std::size_t wholeLength);

  // The entry whose name is name (a whole name: X1.X2.N, or N at the top level), or -1.
  int Find(std::string_view name, const std::vector<NodeNameEntry>& table) const {
    if (name.size() > wholeLength_ && scoped_.Count() > 0) return FindLong(name, table);
    return flat_.Find(name, EntryName{table, &written_});
  }
  // The entry of an upper-case local name in a scope: the entry named with the scope's
  // path, a point and the name, or the name itself where the scope carries no prefix.
  int FindInScope(const PartScopeSource& scopes, int scope, std::string_view name,
                  const std::vector<NodeNameEntry>& table);

  // Whether a local name of a scope with a prefix, whose whole name is this long, is kept
  // by scope and local name (else by its whole name, which FindInScope then writes out).
  bool KeepsByScope(const PartScopeSource& scopes, std::size_t wholeLength) {
    return wholeLength > wholeLength_ && ScopesAgree(scopes);
  }

  // From now on the entry's name finds it (an entry of the same name found until now is
  // no longer found). Assign reads the name from the table (and its scope, to key it by
  // scope and local name where the name begins with the scope's path); AssignInScope is
  // told the scope and local name the entry's name was made of. May throw std::bad_alloc.
  void Assign(const PartScopeSource& scopes, int entry, const std::vector<NodeNameEntry>& table) {
    const NodeNameEntry& row = table[static_cast<std::size_t>(entry)];
    if (!row.local && row.text.size() <= wholeLength_) return flat_.Assign(row.text, entry, EntryName{table});
    AssignLong(scopes, entry, table);
  }
  void AssignInScope(const PartScopeSource& scopes, int scope, std::string_view name, int entry,
                     const std::vector<NodeNameEntry>& table);

 private:
  // An entry's whole name, as the numbered index reads it; an entry the table no longer
  // has matches no name. A local entry (kept whole only where its whole name was entered
  // whole before) is written out into the reader's buffer.
  struct EntryName {
    const std::vector<NodeNameEntry>& table;
    std::string* buffer = nullptr;
    std::string_view operator()(int entry) const;
  };
  // Whether the scoped rows were made with these scopes (the circuit read first since the
  // last Clear); other scopes take the whole-name way.
  bool ScopesAgree(const PartScopeSource& scopes);
  int FindLong(std::string_view name, const std::vector<NodeNameEntry>& table) const;
  void AssignLong(const PartScopeSource& scopes, int entry, const std::vector<NodeNameEntry>& table);
  void AssignWhole(std::string_view name, int entry, const std::vector<NodeNameEntry>& table);

  NumberedNameIndex flat_;
  ScopedNameTable<int> scoped_;
  const void* circuit_ = nullptr;  // whose scopes the scoped rows were keyed with
  bool circuitSet_ = false;
  std::size_t wholeLength_;
  int flatLong_ = 0;  // long names with a point entered whole: they may equal a scoped name
  mutable std::string written_;  // a local entry's whole name, as EntryName wrote it
};

}  // namespace qv
