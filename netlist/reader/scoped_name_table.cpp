#include "netlist/reader/scoped_name_table.h"

#include <algorithm>
#include <new>

namespace qv {

std::string WholeScopedName(const PartScopeSource& source, int scope, std::string_view name) {
  std::string_view tail;
  int caller = -1;
  std::size_t length = 0;
  if (scope == 1 || scope < 0 || !source.prefix || !source.prefix(source.circuit, scope, tail, caller, length))
    return std::string(name);
  std::vector<std::string_view> tails{tail};
  // Each step goes to an earlier scope, so a malformed table cannot make the walk go round.
  for (int at = scope; caller > 1 && caller < at;) {
    at = caller;
    std::size_t callerLength = 0;
    if (!source.prefix(source.circuit, at, tail, caller, callerLength)) break;
    tails.push_back(tail);
  }
  std::string whole;
  whole.reserve(length + 1 + name.size());
  for (auto piece = tails.rbegin(); piece != tails.rend(); ++piece) {
    if (piece != tails.rbegin()) whole.append(1, '.');
    whole.append(*piece);
  }
  whole.append(1, '.').append(name);
  return whole;
}

bool IsScopePath(const PartScopeSource& source, int scope, std::string_view text) {
  std::string_view tail;
  int caller = -1;
  std::size_t length = 0;
  if (scope == 1 || scope < 0 || !source.prefix || !source.prefix(source.circuit, scope, tail, caller, length) ||
      length != text.size())
    return false;
  for (int at = scope;;) {
    if (!text.ends_with(tail)) return false;
    text.remove_suffix(tail.size());
    // Each step goes to an earlier scope, so a malformed table cannot make the walk go round.
    std::size_t callerLength = 0;
    const int next = caller;
    if (next <= 1 || next >= at || !source.prefix(source.circuit, next, tail, caller, callerLength)) return text.empty();
    if (text.empty() || text.back() != '.') return false;
    text.remove_suffix(1);
    at = next;
  }
}

std::size_t WholeScopedNameLength(const PartScopeSource& source, int scope, std::string_view name) {
  std::string_view tail;
  int caller = -1;
  std::size_t length = 0;
  if (scope == 1 || scope < 0 || !source.prefix || !source.prefix(source.circuit, scope, tail, caller, length)) return 0;
  return length + 1 + name.size();
}

template <typename Value>
void ScopedNameTable<Value>::Clear() {
  text_ = std::string();
  scopes_ = std::vector<Scope>();
  rows_ = std::vector<Row>();
  slots_ = std::vector<std::int32_t>();
}

template <typename Value>
bool ScopedNameTable<Value>::InAlphabet(std::string_view text) const {
  if (!isMember_) return true;
  for (char c : text)
    if (!isMember_(c)) return false;
  return true;
}

// The row of a scope whose caller's row, if it has a caller, is made: the scope's path
// is kept as the caller's path, a point and the tail.
template <typename Value>
void ScopedNameTable<Value>::ReadScope(const PartScopeSource& source, int number, bool hasPrefix, std::string_view tail,
                                       int caller) {
  (void)source;
  Scope row;
  row.known = true;
  row.hasPrefix = hasPrefix;
  if (hasPrefix) {
    if (caller > 1 && caller < number && scopes_[static_cast<std::size_t>(caller)].hasPrefix) {
      const Scope& parent = scopes_[static_cast<std::size_t>(caller)];
      row.parent = caller;
      row.hash = NameHash::Extend(NameHash::Extend(parent.hash, '.'), tail);
      row.inAlphabet = parent.inAlphabet && InAlphabet(tail);
    } else {
      row.hash = NameHash::Of(tail);
      row.inAlphabet = InAlphabet(tail);
    }
    row.tailStart = static_cast<std::uint32_t>(text_.size());
    row.tailLength = static_cast<std::uint32_t>(tail.size());
    text_.append(tail);
  }
  scopes_[static_cast<std::size_t>(number)] = row;
}

// Scopes are read from the source the first time they are asked for, callers first, and
// kept: a scope's path is written when its row is made and does not change until the
// table is cleared with the compile's other tables.
template <typename Value>
typename ScopedNameTable<Value>::Scope const* ScopedNameTable<Value>::ScopeOf(const PartScopeSource& source, int scope) {
  static const Scope kNoPrefix{true, false, true, -1, 0, 0, 0};
  if (scope < 0 || !source.prefix) return &kNoPrefix;
  if (scope < static_cast<int>(scopes_.size()) && scopes_[static_cast<std::size_t>(scope)].known)
    return &scopes_[static_cast<std::size_t>(scope)];
  std::string_view path;
  int caller = -1;
  std::size_t length = 0;
  const bool hasPrefix = source.prefix(source.circuit, scope, path, caller, length);
  if (scope >= static_cast<int>(scopes_.size())) {
    if (!hasPrefix) return &kNoPrefix;  // a scope the circuit does not have takes no room
    scopes_.resize(static_cast<std::size_t>(scope) + 1);
  }
  // Most scopes are first asked for after their caller (or have none): no walk.
  if (!hasPrefix || caller <= 1 || caller >= scope || scopes_[static_cast<std::size_t>(caller)].known) {
    ReadScope(source, scope, hasPrefix, path, caller);
    return &scopes_[static_cast<std::size_t>(scope)];
  }
  // The callers not read yet, nearest first. A caller is followed only when it was made
  // before the scope it called, so a malformed table cannot make the walk go round.
  std::vector<int> pending{scope};
  for (;;) {
    if (!source.prefix(source.circuit, pending.back(), path, caller, length) || caller <= 1 || caller >= pending.back()) break;
    if (scopes_[static_cast<std::size_t>(caller)].known) break;
    pending.push_back(caller);
  }
  for (auto at = pending.rbegin(); at != pending.rend(); ++at) {
    const bool prefixed = source.prefix(source.circuit, *at, path, caller, length);
    ReadScope(source, *at, prefixed, path, caller);
  }
  return &scopes_[static_cast<std::size_t>(scope)];
}

template <typename Value>
bool ScopedNameTable<Value>::HasPrefix(const PartScopeSource& source, int scope) {
  try {
    return ScopeOf(source, scope)->hasPrefix;
  } catch (const std::bad_alloc&) {
    std::string_view path;
    int caller = -1;
    std::size_t length = 0;
    return scope >= 0 && source.prefix && source.prefix(source.circuit, scope, path, caller, length);
  }
}

template <typename Value>
std::string ScopedNameTable<Value>::WholeName(int scope, std::string_view name) const {
  std::vector<std::string_view> pieces{name};
  std::size_t size = name.size();
  for (int s = scope; s >= 0 && s < static_cast<int>(scopes_.size()) && scopes_[static_cast<std::size_t>(s)].hasPrefix;
       s = scopes_[static_cast<std::size_t>(s)].parent) {
    const Scope& row = scopes_[static_cast<std::size_t>(s)];
    pieces.push_back(Text(row.tailStart, row.tailLength));
    size += row.tailLength + 1;
  }
  std::string whole;
  whole.reserve(size);
  for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece) {
    if (piece != pieces.rbegin()) whole.append(1, '.');
    whole.append(*piece);
  }
  return whole;
}

template <typename Value>
bool ScopedNameTable<Value>::RowIs(const Row& row, std::string_view whole) const {
  std::string_view rest = whole;
  const std::string_view local = Text(row.start, row.length);
  if (!rest.ends_with(local)) return false;
  rest.remove_suffix(local.size());
  for (int s = row.scope; s >= 0;) {
    const Scope& scope = scopes_[static_cast<std::size_t>(s)];
    if (rest.empty() || rest.back() != '.') return false;
    rest.remove_suffix(1);
    const std::string_view tail = Text(scope.tailStart, scope.tailLength);
    if (!rest.ends_with(tail)) return false;
    rest.remove_suffix(tail.size());
    s = scope.parent;
  }
  return rest.empty();
}

// The row of a name: a row of the same scope compares its local name, another (a
// different split of the same whole name, or a hash that merely agrees) the whole name.
template <typename Value>
int ScopedNameTable<Value>::FindRow(std::uint64_t hash, int scope, std::string_view name, std::string_view whole) const {
  if (slots_.empty()) return -1;
  const std::size_t mask = slots_.size() - 1;
  std::string built;
  for (std::size_t i = Slot(hash, mask);; i = (i + 1) & mask) {
    const int r = slots_[i];
    if (r < 0) return -1;
    const Row& row = rows_[static_cast<std::size_t>(r)];
    if ((row.hash ^ hash) & keyMask_) continue;
    if (scope >= 0 && row.scope == scope) {
      if (Text(row.start, row.length) == name) return r;
      continue;
    }
    if (whole.empty()) {
      if (built.empty()) built = WholeName(scope, name);
      if (RowIs(row, built)) return r;
    } else if (RowIs(row, whole)) {
      return r;
    }
  }
}

template <typename Value>
void ScopedNameTable<Value>::Grow() {
  const std::size_t size = slots_.empty() ? 64 : slots_.size() * 2;
  std::vector<std::int32_t> slots(size, -1);
  const std::size_t mask = size - 1;
  for (std::size_t r = 0; r < rows_.size(); ++r) {
    std::size_t i = Slot(rows_[r].hash, mask);
    while (slots[i] >= 0) i = (i + 1) & mask;
    slots[i] = static_cast<std::int32_t>(r);
  }
  slots_.swap(slots);
}

template <typename Value>
bool ScopedNameTable<Value>::Insert(const PartScopeSource& source, int scope, std::string_view name, Value value) {
  try {
    const Scope* row = ScopeOf(source, scope);
    if (!row->hasPrefix || !row->inAlphabet || name.empty() || !InAlphabet(name)) return true;
    const std::uint64_t hash = NameHash::Extend(NameHash::Extend(row->hash, '.'), name);
    const int found = FindRow(hash, scope, name, {});
    if (found >= 0) {
      rows_[static_cast<std::size_t>(found)].value = value;
      return true;
    }
    if (text_.size() + name.size() > UINT32_MAX || rows_.size() >= INT32_MAX / 2) return false;
    if ((rows_.size() + 1) * 2 > slots_.size()) Grow();
    rows_.push_back(Row{static_cast<std::uint32_t>(text_.size()), static_cast<std::uint32_t>(name.size()), scope, hash, value});
    text_.append(name);
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = Slot(hash, mask);
    while (slots_[i] >= 0) i = (i + 1) & mask;
    slots_[i] = static_cast<std::int32_t>(rows_.size() - 1);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

template <typename Value>
Value ScopedNameTable<Value>::Find(const PartScopeSource& source, int scope, std::string_view name, Key* key) {
  if (rows_.empty()) return none_;
  try {
    const Scope* row = ScopeOf(source, scope);
    if (!row->hasPrefix || !row->inAlphabet || name.empty() || !InAlphabet(name)) return none_;
    const int found = FindRow(NameHash::Extend(NameHash::Extend(row->hash, '.'), name), scope, name, {});
    if (found < 0) return none_;
    const Row& hit = rows_[static_cast<std::size_t>(found)];
    if (key) *key = Key{hit.scope, Text(hit.start, hit.length)};
    return hit.value;
  } catch (const std::bad_alloc&) {
    return none_;  // the scope could not be read in: the name is not known
  }
}

template <typename Value>
Value ScopedNameTable<Value>::FindWhole(std::string_view name, Key* key) const {
  if (rows_.empty() || name.empty()) return none_;
  const int found = FindRow(NameHash::Of(name), -1, {}, name);
  if (found < 0) return none_;
  const Row& hit = rows_[static_cast<std::size_t>(found)];
  if (key) *key = Key{hit.scope, Text(hit.start, hit.length)};
  return hit.value;
}

template <typename Value>
bool ScopedNameTable<Value>::Replace(std::string_view name, Value value) {
  if (rows_.empty() || name.empty()) return false;
  const int found = FindRow(NameHash::Of(name), -1, {}, name);
  if (found < 0) return false;
  rows_[static_cast<std::size_t>(found)].value = value;
  return true;
}

template class ScopedNameTable<CircuitElement*>;
template class ScopedNameTable<int>;

}  // namespace qv
