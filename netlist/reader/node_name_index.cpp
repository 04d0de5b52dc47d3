#include "netlist/reader/node_name_index.h"

#include <new>
#include <string>

namespace qv {
namespace {

// The whole name of a local name in a scope, as the scopes write it.
std::string WholeOf(const PartScopeSource& scopes, int scope, std::string_view name) {
  std::string_view path;
  int caller = -1;
  if (scope == 1 || !scopes.prefix || !scopes.prefix(scopes.circuit, scope, path, caller)) return std::string(name);
  std::string whole;
  whole.reserve(path.size() + 1 + name.size());
  whole.append(path).append(1, '.').append(name);
  return whole;
}

// The length of the whole name of a local name in a scope; 0 where the scope carries no
// prefix (the name is its own whole name).
std::size_t PrefixedLength(const PartScopeSource& scopes, int scope, std::string_view name) {
  std::string_view path;
  int caller = -1;
  if (scope == 1 || !scopes.prefix || !scopes.prefix(scopes.circuit, scope, path, caller)) return 0;
  return path.size() + 1 + name.size();
}

}  // namespace

void NodeNameIndex::Clear() {
  flat_.Clear();
  scoped_.Clear();
  circuit_ = nullptr;
  circuitSet_ = false;
  flatLong_ = 0;
}

bool NodeNameIndex::ScopesAgree(const PartScopeSource& scopes) {
  if (!scopes.prefix) return false;
  if (!circuitSet_) {
    circuit_ = scopes.circuit;
    circuitSet_ = true;
  }
  return circuit_ == scopes.circuit;
}

int NodeNameIndex::FindLong(std::string_view name, const std::vector<NodeNameEntry>& table) const {
  if (name.find('.') == std::string_view::npos) return flat_.Find(name, EntryName{table});  // never scoped
  const int entry = scoped_.FindWhole(name);
  if (entry >= 0 && entry < static_cast<int>(table.size()) && table[static_cast<std::size_t>(entry)].name == name) return entry;
  return flatLong_ > 0 ? flat_.Find(name, EntryName{table}) : -1;
}

int NodeNameIndex::FindInScope(const PartScopeSource& scopes, int scope, std::string_view name,
                               const std::vector<NodeNameEntry>& table) {
  if (scope == 1) return Find(name, table);
  const std::size_t length = PrefixedLength(scopes, scope, name);
  if (length <= wholeLength_ || name.empty() || !ScopesAgree(scopes)) return Find(WholeOf(scopes, scope, name), table);
  const int entry = scoped_.Find(scopes, scope, name);
  if (entry >= 0 && entry < static_cast<int>(table.size())) {
    // The row is the entry's only while the entry still holds a name of this form (the
    // table may have been cut back and written again since).
    const std::string& whole = table[static_cast<std::size_t>(entry)].name;
    if (whole.size() == length && whole[length - name.size() - 1] == '.' && std::string_view(whole).ends_with(name))
      return entry;
  }
  return flatLong_ > 0 ? flat_.Find(WholeOf(scopes, scope, name), EntryName{table}) : -1;
}

void NodeNameIndex::AssignWhole(std::string_view name, int entry, const std::vector<NodeNameEntry>& table) {
  if (name.size() > wholeLength_ && name.find('.') != std::string_view::npos) {
    if (scoped_.Count() > 0 && scoped_.Replace(name, entry)) return;
    if (flat_.Find(name, EntryName{table}) < 0) ++flatLong_;
  }
  flat_.Assign(name, entry, EntryName{table});
}

void NodeNameIndex::AssignLong(const PartScopeSource& scopes, int entry, const std::vector<NodeNameEntry>& table) {
  const NodeNameEntry& row = table[static_cast<std::size_t>(entry)];
  const int scope = row.scope;
  const std::string_view name = row.name;
  std::string_view path;
  int caller = -1;
  // A long name that begins with its scope's path and a point is entered by scope.
  if (scope != 1 && scope >= 0 && scopes.prefix &&
      scopes.prefix(scopes.circuit, scope, path, caller) && name.size() > path.size() + 1 && name[path.size()] == '.' &&
      name.starts_with(path))
    return AssignInScope(scopes, scope, name.substr(path.size() + 1), entry, table);
  AssignWhole(name, entry, table);
}

void NodeNameIndex::AssignInScope(const PartScopeSource& scopes, int scope, std::string_view name, int entry,
                                  const std::vector<NodeNameEntry>& table) {
  if (scope == 1 || name.empty() || PrefixedLength(scopes, scope, name) <= wholeLength_ || !ScopesAgree(scopes))
    return AssignWhole(table[static_cast<std::size_t>(entry)].name, entry, table);
  if (flatLong_ > 0) {
    // The same name entered whole before stays where it is.
    const std::string whole = WholeOf(scopes, scope, name);
    if (flat_.Find(whole, EntryName{table}) >= 0) return flat_.Assign(whole, entry, EntryName{table});
  }
  if (!scoped_.Insert(scopes, scope, name, entry)) throw std::bad_alloc();
}

}  // namespace qv
