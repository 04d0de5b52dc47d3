/*
 * Keeps two structures of a library in step: the tree of groups, where a parent owns its children,
 * and the flat list of definitions, where groupId alone ties a part to its group. Work on a
 * subtree's parts therefore collects the group ids first and then scans the list. Moves inside one
 * library relink list nodes and tree nodes, so pointers to them stay valid, while transfers to
 * another library create new objects. MoveGroup can leave the parts alone because the group keeps
 * its id; CopyGroupTo assigns new ids and rewrites groupId in the copied parts.
 */
#include "libedit/library_groups.h"

#include <algorithm>
#include <functional>
#include <set>

#include "core/text_utils.h"
#include "libedit/component_pins.h"

namespace qv {

namespace {

void CollectIds(const ComponentGroup& g, std::set<int>& ids) {
  ids.insert(g.id);
  for (const auto& c : g.children) CollectIds(*c, ids);
}

void CollectIdsOfSubtree(const ComponentGroup& g, std::set<int>& ids) { CollectIds(g, ids); }

// The tree's own top counts as contained. MoveGroup relies on that to refuse a drop of a group on
// itself as well as on a descendant.
bool Contains(const ComponentGroup& tree, const ComponentGroup* g) {
  if (&tree == g) return true;
  for (const auto& c : tree.children)
    if (Contains(*c, g)) return true;
  return false;
}

const ComponentGroup& RootOf(const ComponentGroup& g) {
  const ComponentGroup* r = &g;
  while (r->parent) r = r->parent;
  return *r;
}

// Ownership passes to the caller. A caller that ignores the result destroys the group with its
// whole subtree, which is how the two removal functions below work. Null means that child is not
// in the parent's list.
std::unique_ptr<ComponentGroup> TakeChild(ComponentGroup& parent, const ComponentGroup& child) {
  auto it = std::find_if(parent.children.begin(), parent.children.end(), [&](const auto& c) { return c.get() == &child; });
  if (it == parent.children.end()) return nullptr;
  std::unique_ptr<ComponentGroup> taken = std::move(*it);
  parent.children.erase(it);
  return taken;
}

int ChildIndex(const ComponentGroup& parent, const ComponentGroup& child) {
  for (std::size_t i = 0; i < parent.children.size(); ++i)
    if (parent.children[i].get() == &child) return static_cast<int>(i);
  return -1;
}

// With natural set, "part2" comes before "part10". The plain comparison puts "part10" first,
// because '1' is below '2'.
bool SortsBefore(const std::string& a, const std::string& b, bool natural) {
  return natural ? CompareNatural(a.c_str(), b.c_str()) < 0 : CompareNoCase(a, b) < 0;
}

void SortChildren(ComponentGroup& g, bool natural) {
  std::stable_sort(g.children.begin(), g.children.end(),
                   [&](const auto& a, const auto& b) { return SortsBefore(a->name, b->name, natural); });
  for (auto& c : g.children) SortChildren(*c, natural);
}

}  // namespace

ComponentGroup* FindGroupById(ComponentGroup& root, int id) {
  if (root.id == id) return &root;
  for (auto& c : root.children)
    if (ComponentGroup* g = FindGroupById(*c, id)) return g;
  return nullptr;
}

int GroupDepth(const ComponentGroup& group) {
  int depth = 0;
  for (const ComponentGroup* g = group.parent; g; g = g->parent) ++depth;
  return depth;
}

// For a tree with ids -1, 0, 1 and 3, a start of 0 gives 2 and a start of 3 gives 4. Gaps left by
// removed groups are therefore filled again.
int UniqueGroupId(const ComponentGroup& tree, const ComponentGroup* second, int start) {
  std::set<int> ids;
  CollectIds(tree, ids);
  if (second) CollectIds(*second, ids);
  int id = start;
  while (ids.count(id)) ++id;
  return id;
}

ComponentGroup* AddGroup(ComponentLibraryFile& library, ComponentGroup& parent, std::string_view name, int index) {
  // A parent at level 11 still takes a child, which is then at level 12; a parent at level 12 does
  // not.
  if (GroupDepth(parent) >= kMaxGroupDepth) return nullptr;
  auto g = std::make_unique<ComponentGroup>();
  g->kind = 99;
  g->name = name.empty() ? std::string("New Group") : std::string(name);
  // The whole library tree is searched, not just the parent's branch, because parts name their
  // group by id alone and a repeated id would mix the parts of two groups.
  g->id = static_cast<std::int16_t>(UniqueGroupId(library.groupRoot ? *library.groupRoot : parent, nullptr, 0));
  g->parent = &parent;
  // Taken before the insert, since g is null once the ownership has moved into the child list.
  ComponentGroup* added = g.get();
  if (index < 0 || index > static_cast<int>(parent.children.size())) index = static_cast<int>(parent.children.size());
  parent.children.insert(parent.children.begin() + index, std::move(g));
  return added;
}

// The ids are gathered once, so a single scan of the list serves the whole subtree.
int TotalPartCount(const ComponentLibraryFile& library, const ComponentGroup& group) {
  std::set<int> ids;
  CollectIdsOfSubtree(group, ids);
  return static_cast<int>(std::count_if(library.definitions.begin(), library.definitions.end(),
                                        [&](const ComponentDefinition& d) { return ids.count(d.groupId) > 0; }));
}

ComponentLibraryFile* FindLibraryOfComponent(const ComponentDefinition* definition) {
  for (ComponentLibraryFile& library : ComponentLibraries().g_componentLibraries)
    for (const ComponentDefinition& d : library.definitions)
      if (&d == definition) return &library;
  return nullptr;
}

// Climbs to the root and compares it with the root of each loaded library, so no tree has to be
// searched. A group that is not linked into a loaded library gives null.
ComponentLibraryFile* FindLibraryOfGroup(const ComponentGroup* group) {
  if (!group) return nullptr;
  const ComponentGroup& root = RootOf(*group);
  for (ComponentLibraryFile& library : ComponentLibraries().g_componentLibraries)
    if (library.groupRoot.get() == &root) return &library;
  return nullptr;
}

MessageId RemoveGroup(ComponentLibraryFile& library, ComponentGroup& group) {
  if (!group.parent) return kMsgGroupInUse;
  // Only the group's own id needs checking here, because a group with subgroups is refused by the
  // next test anyway.
  const bool used = std::any_of(library.definitions.begin(), library.definitions.end(),
                                [&](const ComponentDefinition& d) { return d.groupId == group.id; });
  if (!group.children.empty() || used) return kMsgGroupInUse;
  // The returned pointer is dropped, which destroys the group; the caller's reference is invalid
  // afterwards.
  TakeChild(*group.parent, group);
  return kMsgOk;
}

void DeleteGroupWithParts(ComponentLibraryFile& library, ComponentGroup& group) {
  if (!group.parent) return;
  std::set<int> ids;
  // The ids must be read before the subtree goes, as the parts can be found through them alone.
  CollectIds(group, ids);
  library.definitions.remove_if([&](const ComponentDefinition& d) { return ids.count(d.groupId) > 0; });
  TakeChild(*group.parent, group);
}

MessageId RemoveComponent(ComponentLibraryFile& library, ComponentDefinition& definition) {
  if (definition.mask & kMaskInUse) return kMsgComponentInUse;
  library.definitions.remove_if([&](const ComponentDefinition& d) { return &d == &definition; });
  return kMsgOk;
}

ComponentDefinition* AddNewPart(ComponentLibraryFile& library, ComponentDefinition* before, int groupId) {
  std::string name;
  for (int n = 1;; ++n) {
    name = "new_" + std::to_string(n);
    bool used = false;
    for (const ComponentLibraryFile& l : ComponentLibraries().g_componentLibraries)
      for (const ComponentDefinition& d : l.definitions) used = used || EqualNoCase(d.name, name);
    // The library passed in is scanned as well, since it need not be one of the loaded ones.
    for (const ComponentDefinition& d : library.definitions) used = used || EqualNoCase(d.name, name);
    if (!used) break;
  }
  // The end position stands for appending. It also remains when before is not in this library, and
  // then the groupId argument stays in force.
  auto at = library.definitions.end();
  if (before) {
    at = std::find_if(library.definitions.begin(), library.definitions.end(),
                      [&](const ComponentDefinition& d) { return &d == before; });
    if (at != library.definitions.end()) groupId = before->groupId;
  }
  ComponentDefinition& added = *library.definitions.emplace(at);
  added.mask = kMaskShowPart;
  added.groupId = static_cast<std::int16_t>(groupId);
  added.name = name;
  return &added;
}

ComponentDefinition* MovePartToGroup(ComponentLibraryFile& from, ComponentDefinition& definition,
                                     ComponentLibraryFile& to, int groupId, bool copy) {
  if (&from == &to && !copy) {
    auto it = std::find_if(from.definitions.begin(), from.definitions.end(),
                           [&](const ComponentDefinition& d) { return &d == &definition; });
    if (it == from.definitions.end()) return nullptr;
    // splice relinks the node without copying it, so definition remains the same object at the
    // same address and pointers to it stay good.
    from.definitions.splice(from.definitions.begin(), from.definitions, it);
    definition.groupId = static_cast<std::int16_t>(groupId);
    return &definition;
  }
  // Copied before the original is removed below. After a move to another library the caller must
  // go on with the returned pointer, because definition no longer exists.
  ComponentDefinition& added = to.definitions.emplace_front(definition);
  added.mask = static_cast<std::uint16_t>(added.mask & ~kMaskInUse);
  added.groupId = static_cast<std::int16_t>(groupId);
  if (!copy) from.definitions.remove_if([&](const ComponentDefinition& d) { return &d == &definition; });
  return &added;
}

void MovePartBefore(ComponentLibraryFile& library, ComponentDefinition& moved, ComponentDefinition& target) {
  if (&moved == &target) return;
  auto find = [&](const ComponentDefinition* p) {
    return std::find_if(library.definitions.begin(), library.definitions.end(),
                        [&](const ComponentDefinition& d) { return &d == p; });
  };
  auto m = find(&moved);
  auto t = find(&target);
  // Both must be in this list, because splice may not be given an iterator that belongs to another
  // one.
  if (m == library.definitions.end() || t == library.definitions.end()) return;
  library.definitions.splice(t, library.definitions, m);
  moved.groupId = target.groupId;
}

bool MoveGroup(ComponentGroup& moved, ComponentGroup& target, bool into) {
  // Moving a group below itself would make it its own ancestor and cut the branch off from the
  // root.
  if (!moved.parent || Contains(moved, &target)) return false;
  ComponentGroup* destination = into ? &target : target.parent;
  if (!destination) return false;
  // The target's index before the group leaves its place: among shared siblings the moved
  // group ends at the target's former index, under another parent just before the target.
  int k = 0;
  if (!into) {
    // Among siblings A B C, dropping A on C gives k = 2; without A the list is B C, and the insert
    // at 2 makes B C A. Dropping C on A gives k = 0 and C A B.
    k = ChildIndex(*destination, target);
    if (k < 0) return false;
  }
  std::unique_ptr<ComponentGroup> taken = TakeChild(*moved.parent, moved);
  taken->parent = destination;
  k = std::min<int>(k, static_cast<int>(destination->children.size()));
  destination->children.insert(destination->children.begin() + k, std::move(taken));
  return true;
}

ComponentGroup* CopyGroupTo(ComponentLibraryFile& from, const ComponentGroup& source, ComponentLibraryFile& to,
                            ComponentGroup& target, bool into) {
  if (!source.parent || !to.groupRoot) return nullptr;
  ComponentGroup* parent = (into || !target.parent) ? &target : target.parent;
  // A root has no siblings, so a drop beside it is treated as a drop into it, at the first place.
  const int index = (into || !target.parent) ? 0 : ChildIndex(*parent, target);
  // The copied parts wait here until the tree is done. When from and to are the same library,
  // appending at once would make the loop over from.definitions run on into the copies.
  std::vector<ComponentDefinition> copies;
  // Builds the copy of one group level; ids come from the destination tree and the copy.
  std::function<void(const ComponentGroup&, ComponentGroup&)> copyLevel = [&](const ComponentGroup& s, ComponentGroup& c) {
    for (const ComponentDefinition& d : from.definitions) {
      if (d.groupId != s.id) continue;
      ComponentDefinition copy = d;
      copy.mask = static_cast<std::uint16_t>(copy.mask & ~kMaskInUse);
      copy.groupId = c.id;
      copies.push_back(std::move(copy));
    }
    for (const auto& child : s.children) {
      auto g = std::make_unique<ComponentGroup>();
      g->kind = 99;
      g->name = child->name;
      g->parent = &c;
      c.children.push_back(std::move(g));
      ComponentGroup& made = *c.children.back();
      made.id = -2;
      made.id = static_cast<std::int16_t>(UniqueGroupId(*to.groupRoot, &RootOf(c), c.id + 1));
      copyLevel(*child, made);
    }
  };
  auto top = std::make_unique<ComponentGroup>();
  top->kind = 99;
  top->name = source.name;
  top->parent = parent;
  // The search below counts the new group's own id too. -2 is out of its way, since a root parent
  // with id -1 already starts the search at 0.
  top->id = -2;
  top->id = static_cast<std::int16_t>(UniqueGroupId(*to.groupRoot, top.get(), parent->id + 1));
  copyLevel(source, *top);
  ComponentGroup* made = top.get();
  // Linked in only after the recursion has finished, so copying a group into its own subtree does
  // not walk into the copy.
  parent->children.insert(parent->children.begin() + std::max(0, index), std::move(top));
  for (ComponentDefinition& d : copies) to.definitions.push_back(std::move(d));
  return made;
}

void SortGroup(ComponentLibraryFile& library, ComponentGroup& group, const SortChoice& choice) {
  if (choice.partNames) {
    std::set<int> ids;
    if (choice.localOnly)
      ids.insert(group.id);
    else
      CollectIds(group, ids);
    // Iterators rather than copies are sorted, so the definitions stay where they are in memory
    // and only their links change.
    std::vector<std::list<ComponentDefinition>::iterator> marked;
    for (auto it = library.definitions.begin(); it != library.definitions.end(); ++it)
      if (ids.count(it->groupId)) marked.push_back(it);
    if (marked.size() > 1) {
      std::vector<std::list<ComponentDefinition>::iterator> sorted = marked;
      // A stable sort keeps parts with equal names in their former order.
      std::stable_sort(sorted.begin(), sorted.end(),
                       [&](auto a, auto b) { return SortsBefore(a->name, b->name, choice.natural); });
      // The first in name order keeps its place; the others follow it in order.
      auto last = sorted[0];
      for (std::size_t i = 1; i < sorted.size(); ++i) {
        // For c x b a, with x in another group, a stays, b goes behind it (c x a b) and then c
        // behind b, giving x a b c. Parts of other groups keep their order among themselves.
        library.definitions.splice(std::next(last), library.definitions, sorted[i]);
        last = sorted[i];
      }
    }
  }
  if (choice.groupNames && !choice.localOnly) SortChildren(group, choice.natural);
}

}  // namespace qv
