#pragma once
// The box region of a schematic and what the Edit > Box commands do with it: the
// rectangle an operation works on, selecting by a rectangle, turning and flipping the
// selection in place, and shifting a page back into positive coordinates. Coordinates
// are world units; nothing may end beyond 32000.
#include "circuit/cir_doc.h"
#include "editor/element_geometry.h"

namespace qv {

inline constexpr int kMaxWorldCoordinate = 32000;
inline constexpr int kMsgCoordinatesOutOfRange = 13570;
inline constexpr int kMsgPasteOutsideDrawing = 13557;

// The document's box region (absent while its left is -1).
bool HasBox(const CDoc& document);
void ClearBox(CDoc& document);
void SetBox(CDoc& document, GridRect world);
GridRect BoxRect(const CDoc& document);

// The next orientation of a quarter turn (0 -> 3 -> 2 -> 1, 4 -> 5 -> 6 -> 7): the turn
// the box rotation gives the coordinates, so pins stay on their wires.
int NextRotationCode(int code);

// The rectangle a box command works on: the box region, or the bounds of the one
// selected element made even in width and height (so its centre lies on the grid).
bool GetBoxOperationRect(CCirDoc& document, GridRect& out);

// Mode bits of SelectInRect.
inline constexpr unsigned kRectMark = 1;
inline constexpr unsigned kRectSelect = 2;
inline constexpr unsigned kRectToggle = 4;
// Selects (marks, toggles) the objects of the page that the world rectangle touches;
// without kRectToggle the others lose their flags. True when any flag changed.
bool SelectInRect(CCirDoc& document, int page, GridRect world, unsigned mode, bool selectedOnly,
                  const TextMeasure& measure);

// Turns the selected objects of the page a quarter about the operation rectangle's
// centre (the box region follows). With undo a step "Rotate" is saved first and the page
// is kept in positive coordinates afterwards. False when there is nothing to turn.
bool RotateBox(CCirDoc& document, int page, bool withUndo, const TextMeasure& measure);
// Mirrors the selected objects of the page about the operation rectangle: axis 0 about
// the horizontal (Flip X), 1 about the vertical (Flip Y). Undo step "Flip".
bool FlipBox(CCirDoc& document, int page, int axis, const TextMeasure& measure);

// Moves every element and grid text of the page when an object reaches into negative
// coordinates: by 2 minus the smallest coordinate (clampOnly), or so that the smallest
// becomes 6. True when anything moved.
bool KeepPageInPositiveCoordinates(CCirDoc& document, int page, bool clampOnly, const TextMeasure& measure);

// The resize handle of a rectangle under a point: the edge flags of the handle (0x100
// left, 0x200 right, 0x400 top, 0x800 bottom, combined at corners), 0 when none. Handles
// are tested in the order top-left, top, top-right, right, bottom-right, bottom,
// bottom-left, left; `mask` chooses them (bits 0x1 ... 0x80 in that order of table
// bits), bit 0x100 pushes them out by tolerance / 2 + 1.
int HitTestResizeHandles(GridRect rect, GridPoint point, int tolerance, int mask);

// A part's attribute texts mirrored along x (axis 1) or y (axis 0): each text keeps its
// reading direction and lands on the other side of the origin.
void MirrorAttributeOffsets(CircuitElement& part, int axis, const TextMeasure& measure);

// The selected elements and grid texts of the page moved by (dx, dy).
void MoveSelectedObjects(CCirDoc& document, int page, int dx, int dy);

}  // namespace qv
