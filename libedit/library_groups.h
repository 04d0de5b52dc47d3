#pragma once
// The group trees of the component libraries as the component editor changes them: new
// groups with ids unique in their library, removal of unused groups and components, new
// parts, moves of parts and groups, and sorting of part and group names.
#include <string>
#include <string_view>

#include "circuit/component_library.h"
#include "core/message_id.h"

namespace qv {

inline constexpr MessageId kMsgComponentInUse = 13622;  // used by an open circuit
inline constexpr MessageId kMsgGroupInUse = 13623;      // has subgroups or parts
inline constexpr int kMaxGroupDepth = 12;

// The group with the id in the tree (the root is -1); null when none.
ComponentGroup* FindGroupById(ComponentGroup& root, int id);
// The group's level below its root (the root is 0).
int GroupDepth(const ComponentGroup& group);
// The smallest id from start that no group of the tree (and of the second, when given) has.
int UniqueGroupId(const ComponentGroup& tree, const ComponentGroup* second, int start);
// A new child named name at the index (-1: last) with an id unique in the library; null
// when the parent is too deep.
ComponentGroup* AddGroup(ComponentLibraryFile& library, ComponentGroup& parent, std::string_view name, int index = -1);
// Components of the library in the group and all its subgroups.
int TotalPartCount(const ComponentLibraryFile& library, const ComponentGroup& group);
// The library whose list holds the definition, or whose tree holds the group; null when none.
ComponentLibraryFile* FindLibraryOfComponent(const ComponentDefinition* definition);
ComponentLibraryFile* FindLibraryOfGroup(const ComponentGroup* group);

// Removes a group without subgroups and parts (13623 otherwise; the root is never removed).
MessageId RemoveGroup(ComponentLibraryFile& library, ComponentGroup& group);
// Removes a group (not a root) with all its subgroups and every component in them.
void DeleteGroupWithParts(ComponentLibraryFile& library, ComponentGroup& group);
// Removes a component that no open circuit uses (13622 otherwise).
MessageId RemoveComponent(ComponentLibraryFile& library, ComponentDefinition& definition);

// A new part named "new_" and the smallest free number, shown with its PART attribute:
// before `before` in its group when given, else at the end of the list in group groupId.
ComponentDefinition* AddNewPart(ComponentLibraryFile& library, ComponentDefinition* before, int groupId);

// Moves (or, with copy, copies) a component to the head of the target library's list in
// the group; a move to another library removes it from its own. The result is the moved
// or copied definition.
ComponentDefinition* MovePartToGroup(ComponentLibraryFile& from, ComponentDefinition& definition,
                                     ComponentLibraryFile& to, int groupId, bool copy);
// Moves a component just before another of the same library; it takes that one's group.
void MovePartBefore(ComponentLibraryFile& library, ComponentDefinition& moved, ComponentDefinition& target);

// Moves a group within its tree: into `target` as its first child, or to `target`'s place
// among its siblings. False when nothing moved (the root, a move into itself or below).
bool MoveGroup(ComponentGroup& moved, ComponentGroup& target, bool into);
// Copies a group with its subtree and parts into another (or the same) library: as the
// first child of `target` (into, or a root) or before it; the copies get new unique ids.
ComponentGroup* CopyGroupTo(ComponentLibraryFile& from, const ComponentGroup& source, ComponentLibraryFile& to,
                            ComponentGroup& target, bool into);

struct SortChoice {
  bool natural = true;    // digit runs by value; else plain text order ignoring case
  bool localOnly = false; // the group alone; else the group and every subgroup
  bool partNames = true;
  bool groupNames = true; // only with the whole subtree
};
// Sorts the parts of the group (and subgroups) so that they stand together in name order
// from the place of the first of them, and the group names at every level.
void SortGroup(ComponentLibraryFile& library, ComponentGroup& group, const SortChoice& choice);

}  // namespace qv
