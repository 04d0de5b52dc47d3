/*
 * Finds and assigns node names in two indexes: flat_ by whole name, scoped_ by scope and local
 * name, with a length test choosing between them before a long whole name is written out. Stored
 * entry numbers can outlive their rows, so a scoped hit is checked against the table with Holds
 * before it is answered. flatLong_ ties the halves together: it counts the long names with a point
 * that went into flat_, and while it is zero a scoped miss needs no second search. Assigning a
 * long name first looks for it in the other index, so that it stays where it already is.
 */
#include "netlist/reader/node_name_index.h"

#include <new>
#include <string>

#include "circuit/node_names.h"

namespace qv {

std::string_view NodeNameIndex::EntryName::operator()(int entry) const {
  // A single NUL character stands for a row that is gone; an empty view would equal an empty name.
  // Local rows share one buffer, so a returned view lasts only until the next local row is read.
  if (entry >= static_cast<int>(table.size())) return std::string_view("\0", 1);
  const NodeNameEntry& row = table[static_cast<std::size_t>(entry)];
  if (!row.local) return row.text;
  if (!buffer) return std::string_view("\0", 1);
  *buffer = NodeEntryName(row);
  return *buffer;
}

bool NodeNameIndex::Holds(const NodeNameEntry& entry, const ScopedNameTable<int>::Key& key, std::string_view whole,
                          std::size_t wholeLength) {
  if (entry.local) return entry.scope == key.scope && entry.text == key.name;
  const std::string& text = entry.text;
  if (!whole.empty()) return text == whole;
  const std::string_view name = key.name;
  // For local name N and whole length 7, "X1.X2.N" passes: its size is 7, the character at 7 - 1 -
  // 1 = 5 is the point, and it ends in N. The size comparison with the name keeps that index from
  // going below zero.
  return text.size() == wholeLength && text.size() > name.size() && text[wholeLength - name.size() - 1] == '.' &&
         std::string_view(text).ends_with(name);
}

void NodeNameIndex::Clear() {
  flat_.Clear();
  scoped_.Clear();
  circuit_ = nullptr;
  circuitSet_ = false;
  flatLong_ = 0;
}

bool NodeNameIndex::ScopesAgree(const PartScopeSource& scopes) {
  if (!scopes.prefix) return false;
  // The first scopes with a prefix fix the circuit until Clear, so this test also changes state.
  if (!circuitSet_) {
    circuit_ = scopes.circuit;
    circuitSet_ = true;
  }
  return circuit_ == scopes.circuit;
}

int NodeNameIndex::FindLong(std::string_view name, const std::vector<NodeNameEntry>& table) const {
  if (name.find('.') == std::string_view::npos) return flat_.Find(name, EntryName{table, &written_});  // never scoped
  ScopedNameTable<int>::Key key;
  const int entry = scoped_.FindWhole(name, &key);
  if (entry >= 0 && entry < static_cast<int>(table.size()) && Holds(table[static_cast<std::size_t>(entry)], key, name, 0))
    return entry;
  return flatLong_ > 0 ? flat_.Find(name, EntryName{table, &written_}) : -1;
}

int NodeNameIndex::FindInScope(const PartScopeSource& scopes, int scope, std::string_view name,
                               const std::vector<NodeNameEntry>& table) {
  if (scope == 1) return Find(name, table);
  // The length is computed without building the name. With the default limit of 64, a 60-character
  // path and a 3-character name make 64 and are looked up whole; a 4-character name makes 65 and
  // goes by scope.
  const std::size_t length = WholeScopedNameLength(scopes, scope, name);
  if (length <= wholeLength_ || name.empty() || !ScopesAgree(scopes)) return Find(WholeScopedName(scopes, scope, name), table);
  ScopedNameTable<int>::Key key;
  const int entry = scoped_.Find(scopes, scope, name, &key);
  // The row found may be of another split of the same whole name (a name with a point).
  if (entry >= 0 && entry < static_cast<int>(table.size()) &&
      Holds(table[static_cast<std::size_t>(entry)], key, {}, length))
    return entry;
  return flatLong_ > 0 ? flat_.Find(WholeScopedName(scopes, scope, name), EntryName{table, &written_}) : -1;
}

void NodeNameIndex::AssignWhole(std::string_view name, int entry, const std::vector<NodeNameEntry>& table) {
  if (name.size() > wholeLength_ && name.find('.') != std::string_view::npos) {
    if (scoped_.Count() > 0 && scoped_.Replace(name, entry)) return;
    // Must run before the Assign below, after which the name would be found and not counted.
    if (flat_.Find(name, EntryName{table, &written_}) < 0) ++flatLong_;
  }
  flat_.Assign(name, entry, EntryName{table, &written_});
}

void NodeNameIndex::AssignLong(const PartScopeSource& scopes, int entry, const std::vector<NodeNameEntry>& table) {
  const NodeNameEntry& row = table[static_cast<std::size_t>(entry)];
  const int scope = row.scope;
  if (row.local) return AssignInScope(scopes, scope, row.text, entry, table);
  const std::string_view name = row.text;
  // A long whole name that begins with its scope's path and a point is entered by scope.
  const std::size_t pathLength = WholeScopedNameLength(scopes, scope, {});
  // For path X1.X2 the length with its point is 6, so "X1.X2.N" has the point at index 5 and is
  // entered as N. A length of 1 or less means there is no path to strip.
  if (pathLength > 1 && name.size() > pathLength && name[pathLength - 1] == '.' &&
      IsScopePath(scopes, scope, name.substr(0, pathLength - 1)))
    return AssignInScope(scopes, scope, name.substr(pathLength), entry, table);
  AssignWhole(name, entry, table);
}

void NodeNameIndex::AssignInScope(const PartScopeSource& scopes, int scope, std::string_view name, int entry,
                                  const std::vector<NodeNameEntry>& table) {
  // The fallback reads the name from the table, so the entry's row must already be filled in. The
  // string copy is needed because the look-ups in AssignWhole may overwrite written_, which the
  // view can point into.
  if (scope == 1 || name.empty() || WholeScopedNameLength(scopes, scope, name) <= wholeLength_ || !ScopesAgree(scopes))
    return AssignWhole(std::string(EntryName{table, &written_}(entry)), entry, table);
  if (flatLong_ > 0) {
    // The same name entered whole before stays where it is.
    const std::string whole = WholeScopedName(scopes, scope, name);
    if (flat_.Find(whole, EntryName{table, &written_}) >= 0) return flat_.Assign(whole, entry, EntryName{table, &written_});
  }
  if (!scoped_.Insert(scopes, scope, name, entry)) throw std::bad_alloc();
}

}  // namespace qv
