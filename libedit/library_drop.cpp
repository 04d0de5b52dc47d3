/*
 * Carries out a drop by checking what the two items and their files permit and then calling the
 * list and tree operations of the group code. DropLibraryItem does the checks and picks one of
 * three routines by the kinds of the items. A move inside one file relinks the object, which keeps
 * its address; a move between files is a copy followed by removal of the source, so the result
 * then points to a new object. Whole files change places in the global list of libraries.
 */
#include "libedit/library_drop.h"

#include <algorithm>

#include "libedit/component_pins.h"
#include "libedit/library_groups.h"

namespace qv {

namespace {

// Compares addresses, so definitions with equal names stay distinct. It gives end() when the
// library does not hold d, and an insert there appends.
std::list<ComponentDefinition>::iterator Find(ComponentLibraryFile& library, const ComponentDefinition* d) {
  return std::find_if(library.definitions.begin(), library.definitions.end(),
                      [&](const ComponentDefinition& x) { return &x == d; });
}

// A full copy of the component just before target in target's library, in target's group.
ComponentDefinition* CopyPartBefore(const ComponentDefinition& source, ComponentLibraryFile& to,
                                    ComponentDefinition& target) {
  auto at = Find(to, &target);
  ComponentDefinition& copy = *to.definitions.insert(at, source);
  // No open circuit refers to the new object. With the bit kept, RemoveComponent would refuse to
  // delete it.
  copy.mask = static_cast<std::uint16_t>(copy.mask & ~kMaskInUse);
  copy.groupId = target.groupId;
  return &copy;
}

void Remove(ComponentLibraryFile& library, const ComponentDefinition* d) {
  library.definitions.remove_if([&](const ComponentDefinition& x) { return &x == d; });
}

int LibraryIndex(const ComponentLibraryFile* library) {
  auto& libs = ComponentLibraries().g_componentLibraries;
  for (std::size_t i = 0; i < libs.size(); ++i)
    if (&libs[i] == library) return static_cast<int>(i);
  return -1;
}

LibraryDropResult PartOnPart(const LibraryTreeItem& s, const LibraryTreeItem& t, bool copy) {
  if (s.definition == t.definition) return {};
  ComponentDefinition* made = nullptr;
  if (copy) {
    made = CopyPartBefore(*s.definition, *t.library, *t.definition);
  } else if (s.library == t.library) {
    MovePartBefore(*s.library, *s.definition, *t.definition);
    made = s.definition;
  } else {
    made = CopyPartBefore(*s.definition, *t.library, *t.definition);
    // The copy has to be made first, because this destroys the object that s.definition points to.
    Remove(*s.library, s.definition);
  }
  return {true, made, nullptr};
}

LibraryDropResult PartOnGroup(const LibraryTreeItem& s, const LibraryTreeItem& t, bool copy, bool into) {
  // A part never lands in a file's root, nor after a first-level group (that would be the root).
  if (!t.group->parent || (!into && !t.group->parent->parent)) return {};
  ComponentGroup* destination = into ? t.group : t.group->parent;
  // The part goes to the head of the library's list, so it comes first among the parts of the
  // destination group.
  ComponentDefinition* made = MovePartToGroup(*s.library, *s.definition, *t.library, destination->id, copy);
  if (!made) return {};
  return {true, made, nullptr};
}

LibraryDropResult GroupOnGroup(const LibraryTreeItem& s, const LibraryTreeItem& t, bool copy, bool into) {
  if (copy) {
    if (s.IsRoot()) return {};
    ComponentGroup* made = CopyGroupTo(*s.library, *s.group, *t.library, *t.group, into);
    return {made != nullptr, nullptr, made};
  }
  if (s.library == t.library) {
    if (s.IsRoot()) return {};
    if (!MoveGroup(*s.group, *t.group, into)) return {};
    return {true, nullptr, s.group};
  }
  if (s.IsRoot()) {
    // A whole file dropped after another file's root takes that file's place in the list.
    if (!t.IsRoot() || into) return {};
    const int from = LibraryIndex(s.library), to = LibraryIndex(t.library);
    if (from < 0 || to < 0) return {};
    // The rotation shifts file objects between slots, so s.library may name a different file
    // afterwards. The root group is held by pointer and keeps its address, which makes it the item
    // to return.
    ComponentGroup* root = s.group;
    MoveComponentLibraryEntry(from, to);
    return {true, nullptr, root};
  }
  ComponentGroup* made = CopyGroupTo(*s.library, *s.group, *t.library, *t.group, into);
  if (!made) return {};
  DeleteGroupWithParts(*s.library, *s.group);
  return {true, nullptr, made};
}

}  // namespace

LibraryDropResult DropLibraryItem(const LibraryTreeItem& source, const LibraryTreeItem& target, bool copy, bool into) {
  if (!source.library || !target.library) return {};
  // The two sides are equal when both pointers are null or both are set; an item must have exactly
  // one of them.
  if (!source.group == !source.definition || !target.group == !target.definition) return {};
  if (!target.library->stamp.writable && !target.IsRoot()) return {};
  // A root is exempt because GroupOnGroup refuses to copy one, which would block the reordering of
  // files that cannot be written.
  if (!source.library->stamp.writable && !source.IsRoot()) copy = true;
  if (source.definition) {
    // Nothing but a file reorder may change a file that cannot be written.
    if (!target.library->stamp.writable) return {};
    return target.definition ? PartOnPart(source, target, copy) : PartOnGroup(source, target, copy, into);
  }
  if (target.definition) return {};
  if (!target.library->stamp.writable && !(source.IsRoot() && target.IsRoot())) return {};
  return GroupOnGroup(source, target, copy, into);
}

// With files A B C D, moving 0 to 2 gives B C A D, and moving 3 to 1 gives A D B C. Equal or
// out-of-range indexes change nothing.
void MoveComponentLibraryEntry(int from, int to) {
  auto& libs = ComponentLibraries().g_componentLibraries;
  const int n = static_cast<int>(libs.size());
  if (from < 0 || to < 0 || from >= n || to >= n || from == to) return;
  // Rotating keeps every other file's order; the moved file ends at index to.
  if (from < to)
    std::rotate(libs.begin() + from, libs.begin() + from + 1, libs.begin() + to + 1);
  else
    std::rotate(libs.begin() + to, libs.begin() + from, libs.begin() + from + 1);
}

}  // namespace qv
