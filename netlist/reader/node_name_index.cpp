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

}  // namespace

void NodeNameIndex::Clear() {
  flat_.Clear();
  scoped_.Clear();
  circuit_ = nullptr;
  circuitSet_ = false;
  flatWithPoint_ = 0;
}

bool NodeNameIndex::ScopesAgree(const PartScopeSource& scopes) {
  if (!scopes.prefix) return false;
  if (!circuitSet_) {
    circuit_ = scopes.circuit;
    circuitSet_ = true;
  }
  return circuit_ == scopes.circuit;
}

int NodeNameIndex::Find(std::string_view name, const std::vector<NodeNameEntry>& table) const {
  if (scoped_.Count() > 0 && name.find('.') != std::string_view::npos) {
    const int entry = scoped_.FindWhole(name);
    if (entry >= 0 && entry < static_cast<int>(table.size()) && table[static_cast<std::size_t>(entry)].name == name)
      return entry;
    if (flatWithPoint_ == 0) return -1;
  }
  return flat_.Find(name, EntryName{table});
}

int NodeNameIndex::FindInScope(const PartScopeSource& scopes, int scope, std::string_view name,
                               const std::vector<NodeNameEntry>& table) {
  if (scope == 1) return Find(name, table);
  if (name.empty() || !ScopesAgree(scopes) || !scoped_.HasPrefix(scopes, scope)) return Find(WholeOf(scopes, scope, name), table);
  const int entry = scoped_.Find(scopes, scope, name);
  if (entry >= 0 && entry < static_cast<int>(table.size())) {
    // The row is the entry's only while the entry still holds a name of this form (the
    // table may have been cut back and written again since).
    const std::string& whole = table[static_cast<std::size_t>(entry)].name;
    const std::size_t path = scoped_.PathLength(scope);
    if (whole.size() == path + 1 + name.size() && whole[path] == '.' && std::string_view(whole).ends_with(name)) return entry;
  }
  if (flatWithPoint_ == 0) return -1;
  return flat_.Find(scoped_.WholeName(scope, name), EntryName{table});
}

void NodeNameIndex::AssignWhole(std::string_view name, int entry, const std::vector<NodeNameEntry>& table) {
  const bool point = name.find('.') != std::string_view::npos;
  if (point && scoped_.Count() > 0 && scoped_.Replace(name, entry)) return;
  if (point && flat_.Find(name, EntryName{table}) < 0) ++flatWithPoint_;
  flat_.Assign(name, entry, EntryName{table});
}

void NodeNameIndex::Assign(const PartScopeSource& scopes, int entry, const std::vector<NodeNameEntry>& table) {
  const NodeNameEntry& row = table[static_cast<std::size_t>(entry)];
  const int scope = row.scope;
  if (scope != 1 && scope >= 0 && ScopesAgree(scopes) && scoped_.HasPrefix(scopes, scope)) {
    std::string_view path;
    int caller = -1;
    const std::string_view name = row.name;
    if (scopes.prefix(scopes.circuit, scope, path, caller) && name.size() > path.size() + 1 && name[path.size()] == '.' &&
        name.starts_with(path))
      return AssignInScope(scopes, scope, name.substr(path.size() + 1), entry, table);
  }
  AssignWhole(row.name, entry, table);
}

void NodeNameIndex::AssignInScope(const PartScopeSource& scopes, int scope, std::string_view name, int entry,
                                  const std::vector<NodeNameEntry>& table) {
  if (scope == 1 || name.empty() || !ScopesAgree(scopes) || !scoped_.HasPrefix(scopes, scope))
    return AssignWhole(table[static_cast<std::size_t>(entry)].name, entry, table);
  if (flatWithPoint_ > 0) {
    // The same name entered whole before stays where it is.
    const std::string whole = scoped_.WholeName(scope, name);
    if (flat_.Find(whole, EntryName{table}) >= 0) return flat_.Assign(whole, entry, EntryName{table});
  }
  if (!scoped_.Insert(scopes, scope, name, entry)) throw std::bad_alloc();
}

}  // namespace qv
