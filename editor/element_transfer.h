#pragma once
// Moving elements and grid texts between a schematic's own lists, the program-wide object
// clipboard and the drawing kept by the current undo step: the one engine behind copy,
// paste, move, delete and duplication. Pasted parts get free names, pasted node names
// count up, and a coupling part copied with its inductors names the copies.
#include <list>

#include "circuit/cir_doc.h"

namespace qv {

// Option bits.
inline constexpr unsigned kTransferAll = 0x1;            // every element, not only the mask's
inline constexpr unsigned kTransferRemove = 0x2;         // remove what was taken (move, delete)
inline constexpr unsigned kTransferClearTarget = 0x4;
inline constexpr unsigned kTransferNoRename = 0x8;
inline constexpr unsigned kTransferFromClipboard = 0x10;
inline constexpr unsigned kTransferFromDocument = 0x20;  // only the current schematic page
inline constexpr unsigned kTransferKeepPage = 0x40;
inline constexpr unsigned kTransferEveryPage = 0x80;     // with 0x20
inline constexpr unsigned kTransferToClipboard = 0x100;
inline constexpr unsigned kTransferToDocument = 0x200;
inline constexpr unsigned kTransferDuplicate = 0x800;    // copy within the same lists
inline constexpr unsigned kTransferKeepPage2 = 0x4000;

// The program-wide clipboard of schematic objects.
struct ObjectClipboard {
  std::list<CircuitElement, NodePoolAllocator<CircuitElement>> elements;
  std::list<GridTextRecord> gridTexts;
};
ObjectClipboard& SchematicClipboard();

// Takes the elements and grid texts the options and the selection mask choose from the
// source to the destination, moved by (dx, dy) and, for parts moved in place, turned by
// `rotation` quarter steps. Without a source or destination bit the current undo step's
// drawing stands in. The number of elements and grid texts taken; 15002 is reported when
// an element cannot be made, and what was done stays.
int TransferElements(CCirDoc& document, int dx, int dy, int rotation, unsigned options, unsigned mask);

// A coupling part's INDUCTORS list with a whole item renamed.
std::string RenameListItem(const std::string& list, std::string_view from, std::string_view to);

}  // namespace qv
