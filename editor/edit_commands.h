#pragma once
// The Edit commands of a schematic page: Cut, Copy, Paste, Clear and Select All through
// the program's object clipboard. Objects on the clipboard keep their places relative to
// the top-left of what was copied; a paste puts that corner at the paste point, gives
// pasted parts free names and leaves the pasted objects selected. Cut, Paste and Clear
// are one undo step each.
#include "circuit/cir_doc.h"
#include "editor/element_geometry.h"

namespace qv {

// The selection of the page to the clipboard (emptied first); the number of objects.
int CopySelection(CCirDoc& document, int page);
// The same, removing the objects from the page (undo step "Cut").
int CutSelection(CCirDoc& document, int page);
// Removes the selected objects of the page (undo step "Clear").
int ClearSelection(CCirDoc& document, int page);
// Selects every object of the page; true when anything changed.
bool SelectAllOnPage(CCirDoc& document, int page);

// The world extent of the clipboard's objects (from their top-left at 0, 0).
GridRect ClipboardExtent(const TextMeasure& measure);
bool ClipboardEmpty();
// Pastes the clipboard on the page with its top-left at the point (undo step "Paste").
// A region that would reach beyond 32000 is refused with a message; the number of
// objects pasted.
int PasteObjects(CCirDoc& document, int page, GridPoint point, const TextMeasure& measure);
// The next paste point after a paste of the extent: to the right, wrapping to the next
// row at the visible width and back to the top at the visible height (world units).
GridPoint AdvancePastePoint(GridPoint point, const GridRect& extent, const GridRect& visible);

}  // namespace qv
