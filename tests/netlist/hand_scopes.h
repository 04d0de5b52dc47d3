#pragma once
// Scope rows written by hand for the name-index tests.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "netlist/reader/scoped_name_table.h"

namespace qv::test {

// Scopes given by hand: row s is scope s's whole path and the scope that called it;
// scopes 0 and 1 carry no prefix. The source hands a path that extends its (earlier)
// caller's as the caller and the tail after it, as a circuit's scope rows keep it, and
// any other path whole.
struct HandScopes {
  std::vector<std::pair<std::string, int>> rows;
  PartScopeSource Source() const {
    return {this, [](const void* context, int scope, std::string_view& tail, int& caller, std::size_t& length) {
              const auto& rows = static_cast<const HandScopes*>(context)->rows;
              if (scope <= 1 || scope >= static_cast<int>(rows.size())) return false;
              const std::string& path = rows[static_cast<std::size_t>(scope)].first;
              const int calledFrom = rows[static_cast<std::size_t>(scope)].second;
              tail = path;
              caller = -1;
              length = path.size();
              if (calledFrom > 1 && calledFrom < scope) {
                const std::string& callerPath = rows[static_cast<std::size_t>(calledFrom)].first;
                if (!callerPath.empty() && path.size() > callerPath.size() && path[callerPath.size()] == '.' &&
                    path.starts_with(callerPath)) {
                  tail = std::string_view(path).substr(callerPath.size() + 1);
                  caller = calledFrom;
                }
              }
              return true;
            }};
  }
};

}  // namespace qv::test
