#pragma once
// Instance paths of nested scopes kept as parts: each scope holds the name of the part
// that called it and the number of the scope that part stands in; the dotted path
// (X1.X2.X3) is put together only where it is shown or compared. Deep hierarchies would
// otherwise keep one path per level, each as long as the depth.
//
// The path of a scope with an empty local name is empty. Otherwise it is the local name,
// after the caller's path and a point when the caller is a called scope (2 and up, made
// before this one) with a path of its own.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "core/char_class.h"

namespace qv {

// The scopes whose local names make up a scope's path, outermost first.
template <typename LocalOf, typename CallerOf>
std::vector<int> ScopePathChain(int scope, LocalOf localOf, CallerOf callerOf) {
  std::vector<int> chain;
  if (std::string_view(localOf(scope)).empty()) return chain;
  chain.push_back(scope);
  for (int at = scope, caller = callerOf(scope); caller > 1 && caller < at && !std::string_view(localOf(caller)).empty();
       at = caller, caller = callerOf(caller))
    chain.push_back(caller);
  std::reverse(chain.begin(), chain.end());
  return chain;
}

// Appends the dotted path of a scope to out, sized once.
template <typename LocalOf, typename CallerOf>
void AppendScopePath(int scope, LocalOf localOf, CallerOf callerOf, std::string& out) {
  const std::vector<int> chain = ScopePathChain(scope, localOf, callerOf);
  std::size_t length = chain.empty() ? 0 : chain.size() - 1;
  for (int row : chain) length += std::string_view(localOf(row)).size();
  out.reserve(out.size() + length);
  for (std::size_t i = 0; i < chain.size(); ++i) {
    if (i) out += '.';
    out += std::string_view(localOf(chain[i]));
  }
}

// Whether a text is the dotted path of a scope, compared from the last part back so that
// a different instance usually differs at once (letters compared case-blind when asked).
template <typename LocalOf, typename CallerOf>
bool ScopePathEquals(int scope, std::string_view text, bool ignoreCase, LocalOf localOf, CallerOf callerOf) {
  const auto same = [ignoreCase](char a, char b) {
    if (!ignoreCase) return a == b;
    return UpperCaseTable[static_cast<unsigned char>(a)] == UpperCaseTable[static_cast<unsigned char>(b)];
  };
  const std::vector<int> chain = ScopePathChain(scope, localOf, callerOf);
  std::size_t end = text.size();
  for (std::size_t i = chain.size(); i-- > 0;) {
    const std::string_view local(localOf(chain[i]));
    if (local.size() > end) return false;
    const std::string_view piece = text.substr(end - local.size(), local.size());
    for (std::size_t k = 0; k < local.size(); ++k)
      if (!same(piece[k], local[k])) return false;
    end -= local.size();
    if (i > 0) {
      if (end == 0 || text[end - 1] != '.') return false;
      --end;
    }
  }
  return end == 0;
}

}  // namespace qv
