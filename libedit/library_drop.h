#pragma once
// What dropping one item of the component library tree on another does: components and
// groups copied or moved within a file and between files, and files reordered. The
// editor's tree turns a mouse drag into one call; the rules live here, without windows.
#include "circuit/component_library.h"

namespace qv {

// One item of the tree: a component, or a group (a file's root group stands for the file).
struct LibraryTreeItem {
  ComponentLibraryFile* library = nullptr;
  ComponentGroup* group = nullptr;            // null for a component
  ComponentDefinition* definition = nullptr;  // null for a group
  bool IsRoot() const { return group && !group->parent; }
};

// The item that becomes current after a drop; changed is false when nothing happened.
struct LibraryDropResult {
  bool changed = false;
  ComponentDefinition* definition = nullptr;
  ComponentGroup* group = nullptr;
};

// Drops source on target: into a group, or after it (before a component); copy keeps the
// source. A source in a file that cannot be written is always copied; nothing lands in
// such a file except a whole file being reordered.
LibraryDropResult DropLibraryItem(const LibraryTreeItem& source, const LibraryTreeItem& target, bool copy, bool into);

// Moves the library file at index from so that it takes index to's place.
void MoveComponentLibraryEntry(int from, int to);

}  // namespace qv
