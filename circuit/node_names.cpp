/*
 * Translates between node numbers and names over one table that the compiler's side reaches
 * through CompilerNodes. A local entry stores only its short text and its scope; the full name is
 * the scope's path, a point and that text, joined on demand. Name lookups build a key with
 * NodeNameKey and compare entries piece by piece, while number lookups scan the table and pass the
 * chosen index to NodeNameText. A registered state reset empties the table.
 */
#include "circuit/node_names.h"

#include <cctype>

#include "circuit/compiler_node_names.h"
#include "core/state_registry.h"

namespace qv {
namespace {

CompilerNodeNames g_compilerNodes;

void ResetCompilerNodes() { g_compilerNodes = CompilerNodeNames{}; }

[[maybe_unused]] const bool g_registered = RegisterStateReset(ResetCompilerNodes);

struct CompiledLinks {
  const ScopePathLink* operator()(int scope) const { return LinkOf(g_compilerNodes.scopePaths, scope); }
};

const NodeNameEntry* Entry(int index) {
  const auto& names = g_compilerNodes.g_nodeNames;
  if (index < 0 || index >= static_cast<int>(names.size())) return nullptr;
  return &names[index];
}

// The order callback decides the direction of the scan and must stop when the visitor returns
// true. An entry of the right node, page and scope ends it; failing that, the first visited entry
// with the right node and page is used.
template <typename Order>
std::string SearchNodeName(int node, int scope, int page, bool stripScope, Order order) {
  const auto& names = g_compilerNodes.g_nodeNames;
  int withScope = -1, withPage = -1;
  order(static_cast<int>(names.size()), [&](int i) {
    const NodeNameEntry& e = names[i];
    if (e.node != node || e.page != page) return false;
    if (withPage < 0) withPage = i;
    if (e.scope == scope) {
      withScope = i;
      return true;
    }
    return false;
  });
  const int found = withScope >= 0 ? withScope : withPage;
  return found >= 0 ? NodeNameText(found, scope, stripScope) : std::string();
}

}  // namespace

CompilerNodeNames& CompilerNodes() { return g_compilerNodes; }

std::string MakeScopedName(std::string_view name, int scope) {
  // A scope outside the table has no path, so the name is returned without a leading point.
  if (scope < 0 || scope >= static_cast<int>(g_compilerNodes.scopePaths.size())) return std::string(name);
  const std::string& path = g_compilerNodes.scopePathMemo.Path(scope, CompiledLinks{});
  std::string scoped;
  scoped.reserve(path.size() + 1 + name.size());
  scoped.append(path).append(1, '.').append(name);
  return scoped;
}

std::string NodeEntryName(const NodeNameEntry& entry) {
  if (!entry.local) return entry.text;
  return MakeScopedName(entry.text, entry.scope);
}

// Adds up the length from the stored path length without building the name, which lets
// NodeEntryNameIs reject most texts cheaply. It must agree with what MakeScopedName would build.
std::size_t NodeEntryNameLength(const NodeNameEntry& entry) {
  if (!entry.local) return entry.text.size();
  const ScopePathLink* link = LinkOf(g_compilerNodes.scopePaths, entry.scope);
  return (link ? link->length : 0) + 1 + entry.text.size();
}

bool NodeEntryNameIs(const NodeNameEntry& entry, std::string_view text, bool noCase) {
  const auto equal = [noCase](std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    if (!noCase) return a == b;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
    return true;
  };
  if (!entry.local) return equal(entry.text, text);
  if (text.size() != NodeEntryNameLength(entry)) return false;
  // The length check above guarantees that this cannot wrap below zero. For "X1.X2.out" with entry
  // text "out" it is 9 - 3 - 1 = 5, the position of the point after the path "X1.X2".
  const std::size_t pathLength = text.size() - entry.text.size() - 1;
  if (!equal(text.substr(pathLength + 1), entry.text) || text[pathLength] != '.') return false;
  return ScopePathIs(entry.scope, text.substr(0, pathLength), CompiledLinks{}, equal);
}

std::string NodeNameText(int entry, int scope, bool stripScope) {
  const NodeNameEntry* e = Entry(entry);
  if (!e) return {};
  const auto& paths = g_compilerNodes.scopePaths;
  if (stripScope && scope > 0 && !paths.empty()) {
    // Scope 1, the node "0" and a scope beyond the table have nothing to strip, so the full name
    // is returned.
    if (scope == 1 || e->text == "0" || scope >= static_cast<int>(paths.size())) return NodeEntryName(*e);
    if (e->local && e->scope == scope) return e->text;  // the entry's own scope: its local name
    const std::string name = NodeEntryName(*e);
    // An empty name yields the path with its closing point, so stripping "X1." from "X1.X2.out"
    // leaves "X2.out". A name from outside the scope stays whole.
    const std::string prefix = MakeScopedName("", scope);
    return name.starts_with(prefix) ? name.substr(prefix.size()) : name;
  }
  // The part after the last point: a local entry's text follows its scope's path and a
  // point, so its own last point (if any) is the whole name's.
  const std::string& name = e->text;
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(dot + 1);
}

std::string GetNodeName(int node, int scope, int page, bool stripScope) {
  // The last entry wins: walk backwards and stop at the first full match.
  return SearchNodeName(node, scope, page, stripScope, [](int count, auto visit) {
    for (int i = count - 1; i >= 0; --i)
      if (visit(i)) return;
  });
}

std::string NodeNameKey(std::string_view name, int scope) {
  // Scopes 0 and 1 add no path and are put into upper case; other scopes get their path and keep
  // the case of the name.
  if (scope != 0 && scope != 1) return MakeScopedName(name, scope);
  std::string key(name);
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return key;
}

int FindNodeEntry(std::string_view name, int scope, int page) {
  // Answered without a search, so entry 0 of the table has to be the one for node "0".
  if (name == "0") return 0;
  const std::string key = NodeNameKey(name, scope);
  const auto& names = g_compilerNodes.g_nodeNames;
  if (g_compilerNodes.nameIndex) {
    const int hit = g_compilerNodes.nameIndex(key);
    // A miss in the index is final, but a hit on another page is not: the same name may exist on
    // the wanted page too, so the scan below goes on looking.
    if (hit < 0) return -1;
    const NodeNameEntry* e = Entry(hit);
    if (e && (page == -1 || e->page == page)) return hit;
  }
  for (int i = 0; i < static_cast<int>(names.size()); ++i)
    if (NodeEntryNameIs(names[i], key) && (page == -1 || names[i].page == page)) return i;
  return -1;
}

int GetNodeNumber(std::string_view name, int scope, int page) {
  // A failed search gives -1, which Entry turns into null, so an unknown name comes back as node
  // number -1.
  const NodeNameEntry* e = Entry(FindNodeEntry(name, scope, page));
  return e ? e->node : -1;
}

}  // namespace qv
