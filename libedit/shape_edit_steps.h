#pragma once
// The Shape Editor's editing steps on the edited primitive list: the editor's own
// clipboard (cut, copy, paste), clearing, select all, turning and flipping the selection,
// mirrored copies, and the one undo step that each of them records. A second Undo of the
// same step redoes it, because every undo records its own reverse.
#include <vector>

#include "circuit/shape_edit.h"
#include "core/font_spec.h"

namespace qv {

// Undo kinds: what the last editing step did.
inline constexpr int kShapeUndoNone = 0;
inline constexpr int kShapeUndoAdded = 1;    // the added primitives are the selection
inline constexpr int kShapeUndoCleared = 2;  // the cleared primitives are in the undo list
inline constexpr int kShapeUndoMoved = 3;    // the selection moved by minus the offset
inline constexpr int kShapeUndoResized = 4;  // the selected primitive's box and the kept box swap
inline constexpr int kShapeUndoCut = 5;      // the cut primitives are in the clipboard
inline constexpr int kShapeUndoPasted = 6;   // the pasted primitives are the selection
inline constexpr int kShapeUndoTurned = 9;   // the selection was turned or flipped

// Commands of the selection's turns and flips.
inline constexpr int kShapeMirrorBoxCommand = 17208;
inline constexpr int kShapeRotateCommand = 17209;
inline constexpr int kShapeFlipXCommand = 17210;
inline constexpr int kShapeFlipYCommand = 17211;
// Restacking, the next object and the fill styles.
inline constexpr int kShapeBringToFrontCommand = 17607;
inline constexpr int kShapeSendToBackCommand = 17608;
inline constexpr int kShapeNextObjectCommand = 17609;
inline constexpr int kShapeOutlineCommand = 17873;
inline constexpr int kShapeSolidCommand = 17874;

// A turn or flip of primitives: every point p becomes Orient(p) + shift.
struct ShapeTurn {
  int orientation = 0;
  GridPoint shift{};
};

struct ShapeUndoStep {
  int kind = kShapeUndoNone;
  GridPoint offset{};  // moves, and the shift between the edited list and the undo list or clipboard
  ShapeTurn reverse;   // kind 9
  GridRect keptBox{};  // kind 4: the resized primitive's other box
  PrimitivePayload keptArc;  // kind 4 of an arc whose end point was dragged: its other payload
  ShapeEditList list;  // kind 2
};

// The editor's clipboard; it lives as long as the program runs.
ShapeEditList& ShapeClipboard();
// The fill style new primitives take (outline 17873 or solid 17874); kept while the program runs.
int& ShapeFillStyle();
// Lines, open polygons, texts, blocks and included shapes are never filled.
bool TakesFillStyle(int code);
// Sets or clears the solid fill of the selected primitives that take one.
bool ApplyShapeFillStyle(ShapeEditList& list, int style);
// Moves the selected primitives to the end of the list (drawn last, on top) keeping their
// order, or one by one to its start (so their order is reversed there).
bool RestackShapeSelection(ShapeEditList& list, bool toFront);
// Selects only the primitive after the last selected one (the first after the end).
ShapeEditPrimitive* SelectNextShapePrimitive(ShapeEditList& list);
// Records a resize of the selected primitive whose box was `before`.
void RecordShapeResize(ShapeUndoStep& undo, const GridRect& before);
// The font new text primitives take; kept while the program runs (height 0 until the
// Shape Editor first opens).
FontSpec& ShapeTextFont();

// An arc's start point (handle kArcStartHandle) or end point (kArcEndHandle) moved to a
// point: the arc then runs from or to the ray through that point. False for other nodes.
bool MoveArcEndPoint(ShapeEditPrimitive& arc, int handle, GridPoint to);
// Records such a move of the selected arc whose payload was `before`; Undo gives it back
// and a second Undo moves the point again.
void RecordArcEndMove(ShapeUndoStep& undo, const PrimitivePayload& before);

// Sets the undo kind; kind 0 also empties the undo list.
void SetShapeUndoKind(ShapeUndoStep& undo, int kind);
// Records a move of the selection by (dx, dy).
void RecordShapeMove(ShapeUndoStep& undo, int dx, int dy);

// The union of the selected primitives' hit boxes (lines widened by 2); false with no selection.
bool SelectionBounds(const ShapeEditList& list, GridRect* bounds);

// Each returns whether the list changed (Copy and Select All change only the selection).
bool ClearShapeSelection(ShapeEditList& list, ShapeUndoStep& undo);
bool CopyShapeSelection(const ShapeEditList& list, ShapeEditList& clipboard, ShapeUndoStep& undo);
bool CutShapeSelection(ShapeEditList& list, ShapeEditList& clipboard, ShapeUndoStep& undo);
// Appends the clipboard's primitives moved by the offset, selected, instead of the selection.
bool PasteShapeClipboard(ShapeEditList& list, const ShapeEditList& clipboard, GridPoint offset,
                         ShapeUndoStep& undo);
bool SelectAllShapePrimitives(ShapeEditList& list, ShapeUndoStep& undo);
// Rotate, Flip X or Flip Y of the selection about the centre of its bounds.
bool TurnShapeSelection(ShapeEditList& list, int command, ShapeUndoStep& undo);
// Mirrored copies of the selection beside it: to the right (horizontal) or below it.
bool MirrorShapeSelection(ShapeEditList& list, bool horizontal, ShapeUndoStep& undo);
bool UndoShapeEdit(ShapeEditList& list, ShapeEditList& clipboard, ShapeUndoStep& undo);

// Where Paste puts the clipboard. The press point (moved 8 pixels per earlier paste since
// the press) when nothing is selected or a button is down; else just inside the selection,
// and every later paste 8 pixels further. Snapped to the nearest grid line with snap on.
struct ShapePasteState {
  GridPoint pressPixel{};  // area pixel of the last press
  int count = 0;           // pastes since that press
  GridPoint last{};        // the previous target
};
GridPoint NextPasteTarget(ShapePasteState& state, const ShapeEditList& list, double zoom, bool buttonDown,
                          bool snap);

// A polygon clicked point by point.
enum class PolygonClick { kAdded, kIgnored, kCloses };
// A point within one unit of the first closes a polygon of two or more points; a second
// point equal to the first is ignored.
PolygonClick AddPolygonPoint(std::vector<GridPoint>& points, GridPoint point);

}  // namespace qv
