#pragma once
// The instance path of a scope (X1.X2.X3, the prefix of the names made in it), kept as a
// link to the scope whose path comes first and the tail after it and a point. A chain of
// nested calls thus keeps each part name once instead of one whole path per level; the
// path is written out only where it is printed or compared as text.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct ScopePathLink {
  int caller = -1;          // the scope whose path comes first; -1: the tail is the whole path
  std::string tail;         // empty tail and no caller: the scope names carry no prefix
  std::size_t length = 0;   // of the whole path
};

// The link of a scope in a table of links, or null.
inline const ScopePathLink* LinkOf(const std::vector<ScopePathLink>& links, int scope) {
  return scope >= 0 && scope < static_cast<int>(links.size()) ? &links[static_cast<std::size_t>(scope)] : nullptr;
}

// Writes the path of a scope followed by a point and local (nothing after the path when
// local is empty and withPoint is false). linkOf(scope) gives a scope's link or null. A
// link to a later scope (or itself) ends the walk, so a malformed table cannot loop.
template <typename LinkOfScope>
std::string WriteScopePath(int scope, std::string_view local, bool withPoint, LinkOfScope linkOf) {
  std::vector<std::string_view> tails;
  std::size_t size = withPoint ? local.size() + 1 : local.size();
  for (int at = scope; at >= 0;) {
    const ScopePathLink* link = linkOf(at);
    if (!link) break;
    tails.push_back(link->tail);
    size += link->tail.size() + 1;
    if (link->caller >= at) break;
    at = link->caller;
  }
  std::string text;
  text.reserve(size);
  for (auto tail = tails.rbegin(); tail != tails.rend(); ++tail) {
    if (tail != tails.rbegin()) text.append(1, '.');
    text.append(*tail);
  }
  if (withPoint) text.append(1, '.');
  text.append(local);
  return text;
}

// Whether text is the path of a scope (compared from its end, tail by tail). equal(a, b)
// compares two pieces of the same length.
template <typename LinkOfScope, typename Equal>
bool ScopePathIs(int scope, std::string_view text, LinkOfScope linkOf, Equal equal) {
  const ScopePathLink* first = linkOf(scope);
  if (!first || first->length != text.size()) return false;
  for (int at = scope;;) {
    const ScopePathLink* link = linkOf(at);
    if (!link || text.size() < link->tail.size()) return false;
    if (!equal(text.substr(text.size() - link->tail.size()), std::string_view(link->tail))) return false;
    text.remove_suffix(link->tail.size());
    if (link->caller < 0 || link->caller >= at) return text.empty();
    if (text.empty() || text.back() != '.') return false;
    text.remove_suffix(1);
    at = link->caller;
  }
}

// The last two paths a table of links had written, so that a pass down a chain of calls
// (a report printing each scope and its caller in turn, a listing of each scope's parts)
// writes each path from its caller's instead of walking every level again. Kept with the
// table it speaks for and cleared whenever a row's path changes.
class ScopePathMemo {
 public:
  void Clear() { scopes_[0] = scopes_[1] = -1; }

  template <typename LinkOfScope>
  const std::string& Path(int scope, LinkOfScope linkOf) {
    for (int i = 0; i < 2; ++i)
      if (scopes_[i] == scope) return paths_[i];
    const ScopePathLink* link = linkOf(scope);
    int callerSlot = -1;
    if (link && link->caller >= 0 && link->caller < scope)
      for (int i = 0; i < 2; ++i)
        if (scopes_[i] == link->caller) callerSlot = i;
    const int slot = callerSlot == 0 ? 1 : 0;
    std::string path;
    if (callerSlot >= 0) {
      path.reserve(link->length);
      path.append(paths_[callerSlot]).append(1, '.').append(link->tail);
    } else {
      path = WriteScopePath(scope, {}, false, linkOf);
    }
    paths_[slot] = std::move(path);
    scopes_[slot] = scope;
    return paths_[slot];
  }

 private:
  int scopes_[2] = {-1, -1};
  std::string paths_[2];
};

}  // namespace qv
