/*
 * Moves the selected elements and grid texts of a page to and from the schematic clipboard, with
 * TransferElements doing the moving. Copying shifts the selection so that its top left corner lies
 * at 0,0, and pasting adds the target point. Cut, clear and paste save their undo step before the
 * transfer, and afterwards request wire cleanup, recount part names and report the change.
 */
#include "editor/edit_commands.h"

#include <algorithm>
#include <climits>

#include "circuit/part_naming.h"
#include "circuit/selection_ops.h"
#include "core/report_message.h"
#include "editor/box_operations.h"
#include "editor/element_transfer.h"

namespace qv {
namespace {

// Runs a transfer with the page as the document's current page.
int TransferOnPage(CCirDoc& d, int page, int dx, int dy, unsigned options, unsigned mask) {
  // TransferElements is given no page, so the current page is switched for the call and put back
  // afterwards.
  const int current = d.circuit.currentPage;
  d.circuit.currentPage = page;
  const int n = TransferElements(d, dx, dy, 0, options, mask);
  d.circuit.currentPage = current;
  return n;
}

int CountSelectedOnPage(const CCirDoc& d, int page) {
  int n = 0;
  for (const CircuitElement& e : d.circuit.elements) n += e.origin == 1 && e.page == page && e.style.IsSelected();
  for (const GridTextRecord& t : d.circuit.gridTexts) n += t.created == 1 && t.page == page && t.style.IsSelected();
  return n;
}

GridPoint SelectionTopLeft(CCirDoc& d, int page) {
  const int current = d.circuit.currentPage;
  d.circuit.currentPage = page;
  const GridPoint p = GetSelectionTopLeft(d.circuit);
  d.circuit.currentPage = current;
  return p;
}

}  // namespace

int CopySelection(CCirDoc& d, int page) {
  // With nothing selected the function leaves before the transfer that clears its target, so
  // earlier clipboard contents stay.
  if (!CountSelectedOnPage(d, page)) return 0;
  // A top left of (12, 7) gives the offset -12, -7, so an element at (15, 9) is stored at (3, 2);
  // pasted at (30, 20) it lands on (33, 22).
  const GridPoint tl = SelectionTopLeft(d, page);
  return TransferOnPage(d, page, -tl.x, -tl.y, kTransferFromDocument | kTransferToClipboard | kTransferClearTarget,
                        kStyleSelected);
}

int CutSelection(CCirDoc& d, int page) {
  if (!CountSelectedOnPage(d, page)) return 0;
  const GridPoint tl = SelectionTopLeft(d, page);
  d.SaveUndo("Cut");
  const int n = TransferOnPage(d, page, -tl.x, -tl.y,
                               kTransferFromDocument | kTransferToClipboard | kTransferClearTarget | kTransferRemove,
                               kStyleSelected);
  // A higher request that is already waiting is kept.
  d.circuit.wireCleanupRequest = std::max(d.circuit.wireCleanupRequest, 1);
  d.OnDocumentChanged();
  RecountPartNames(d.circuit);
  return n;
}

int ClearSelection(CCirDoc& d, int page) {
  if (!CountSelectedOnPage(d, page)) return 0;
  d.SaveUndo("Clear");
  const int n = TransferOnPage(d, page, 0, 0, kTransferFromDocument | kTransferToDocument | kTransferRemove, kStyleSelected);
  d.circuit.wireCleanupRequest = std::max(d.circuit.wireCleanupRequest, 1);
  d.OnDocumentChanged();
  RecountPartNames(d.circuit);
  return n;
}

bool SelectAllOnPage(CCirDoc& d, int page) {
  bool changed = false;
  for (CircuitElement& e : d.circuit.elements)
    if (e.origin == 1 && e.page == page && !e.style.IsSelected()) e.style.flags |= kStyleSelected, changed = true;
  for (GridTextRecord& t : d.circuit.gridTexts)
    if (t.created == 1 && t.page == page && !t.style.IsSelected()) t.style.flags |= kStyleSelected, changed = true;
  return changed;
}

bool ClipboardEmpty() { return SchematicClipboard().elements.empty() && SchematicClipboard().gridTexts.empty(); }

GridRect ClipboardExtent(const TextMeasure& measure) {
  // Starts as an inside-out rectangle; a left still at INT_MAX after both loops means that the
  // clipboard held nothing.
  GridRect r{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  for (const CircuitElement& e : SchematicClipboard().elements) {
    const GridRect b = ComputeElementBounds(e);
    // Bounds are divided by 8 to get grid units, with right and bottom rounded up so that a partly
    // covered unit counts: a right edge of 17 gives (17 + 7) / 8 = 3.
    r = UnionRect(r, GridRect{b.left / 8, b.top / 8, (b.right + 7) / 8, (b.bottom + 7) / 8});
  }
  for (const GridTextRecord& t : SchematicClipboard().gridTexts) {
    const GridRect b = GridTextRect(t, measure);
    r = UnionRect(r, GridRect{t.x, t.y, t.x + (b.right - b.left + 7) / 8, t.y + (b.bottom - b.top + 7) / 8});
  }
  if (r.left == INT_MAX) return GridRect{};
  return GridRect{0, 0, std::max(r.right, 0), std::max(r.bottom, 0)};
}

int PasteObjects(CCirDoc& d, int page, GridPoint point, const TextMeasure& measure) {
  if (ClipboardEmpty()) return 0;
  point.x = std::max(point.x, 1);
  point.y = std::max(point.y, 1);
  const GridRect extent = ClipboardExtent(measure);
  // Tested before the undo step and the deselection, so a refused paste leaves drawing and
  // selection as they were.
  if (point.x + extent.right > kMaxWorldCoordinate || point.y + extent.bottom > kMaxWorldCoordinate) {
    ReportMessage("dE", d.mainView, kMsgPasteOutsideDrawing);
    return 0;
  }
  d.SaveUndo("Paste");
  SetSelection(d.circuit, kSelectElements | kSelectGridTexts, false);
  const int n = TransferOnPage(d, page, point.x, point.y, kTransferFromClipboard | kTransferToDocument | kTransferAll, 0);
  // What was pasted is the selection.
  int index = 0;
  const int elementCount = static_cast<int>(SchematicClipboard().elements.size());
  const int total = static_cast<int>(d.circuit.elements.size());
  // This counts on pasted elements standing at the end of the list: with 10 elements of which 3
  // came from the clipboard, indexes 7, 8 and 9 are selected.
  for (CircuitElement& e : d.circuit.elements)
    if (index++ >= total - elementCount) e.style.flags |= kStyleSelected;
  const int textCount = static_cast<int>(SchematicClipboard().gridTexts.size());
  const int texts = static_cast<int>(d.circuit.gridTexts.size());
  index = 0;
  for (GridTextRecord& t : d.circuit.gridTexts)
    if (index++ >= texts - textCount) t.style.flags |= kStyleSelected;
  RecountPartNames(d.circuit);
  d.circuit.wireCleanupRequest = std::max(d.circuit.wireCleanupRequest, 1);
  d.OnDocumentChanged();
  return n;
}

GridPoint AdvancePastePoint(GridPoint p, const GridRect& extent, const GridRect& visible) {
  p.x += extent.right - extent.left;
  // With x at 45, an extent 10 wide and 4 high and visible.right at 50, x becomes 55, so it
  // returns to the left edge, but at least 1, and y grows by 4.
  if (p.x > visible.right) {
    p.x = std::max(visible.left, 1);
    p.y += extent.bottom - extent.top;
  }
  if (p.y > visible.bottom) p.y = std::max(visible.top, 1);
  return p;
}

}  // namespace qv
