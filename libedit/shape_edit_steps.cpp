/*
 * Edits the primitive list of a shape: selecting, restacking, clearing, copying, cutting, pasting,
 * turning, mirroring and dragging of arc points. A ShapeUndoStep holds a single step;
 * UndoShapeEdit applies it and leaves the opposite step behind, so a second undo redoes the edit.
 * Undoing a move, resize, turn, paste or addition works on the current selection, which must
 * therefore still be the one the edit left. Clipboard, fill style and text font are shared state,
 * set back by the registered reset.
 */
#include "libedit/shape_edit_steps.h"

#include <cmath>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "circuit/shape_primitives.h"
#include "core/state_registry.h"

namespace qv {

namespace {

ShapeEditList g_shapeClipboard;
int g_shapeFillStyle = kShapeOutlineCommand;
FontSpec g_shapeTextFont;
[[maybe_unused]] const bool g_clipboardRegistered = RegisterStateReset([] {
  FreeEditPrimitiveList(g_shapeClipboard);
  g_shapeFillStyle = kShapeOutlineCommand;
  g_shapeTextFont = FontSpec{};
});

// The arc payload: the ellipse's box, then the start and end points.
constexpr std::size_t kArcStartAt = 16, kArcEndAt = 24;

constexpr int kBoundsMargin = 3;  // GetPrimitiveListBounds adds it around the selection

void DeselectAll(ShapeEditList& list) {
  for (ShapeEditPrimitive& node : list) node.flags &= static_cast<std::uint16_t>(~kPrimSelected);
}

// Appends copies of every primitive of `from`, moved and selected.
void AppendCopies(ShapeEditList& to, const ShapeEditList& from, GridPoint offset) {
  // The two lists must be different, because `to` grows while `from` is walked.
  for (const ShapeEditPrimitive& node : from)
    AddEditPrimitive(to, PackEditPrimitive(node), offset.x, offset.y, node.code,
                     static_cast<std::uint16_t>(node.flags | kPrimSelected), kAddUnresolved);
}

// The selection's bounds with their margin; false with no selection.
bool MarginBounds(const ShapeEditList& list, GridRect* bounds) {
  return GetPrimitiveListBounds(list, bounds, kPrimSelected) > 0;
}

// Orients about the origin first and shifts afterwards; ReverseTurn relies on this order.
void ApplyTurn(ShapeEditPrimitive& node, const ShapeTurn& turn) {
  TransformPrimitive(node, turn.orientation, 0, 0);
  OffsetShapePrimitive(node, turn.shift.x, turn.shift.y);
  // Boxes keep their corners in order; only a line, a switch and a current arrow have a
  // direction from their first point to their second.
  const bool directed = node.code == kPrimLine || node.code == kPrimSwitch || node.code == kPrimCurrent;
  if (IsTwoPointPrimitive(node.code) && !directed) node.bounds = NormalizeRect(node.bounds);
}

// The turn that takes Orient(p) + shift back to p.
ShapeTurn ReverseTurn(const ShapeTurn& turn) {
  // Orientations 1 and 3 undo each other, the others undo themselves. Orientation 6 negates x, so
  // a shift of (20, 0) gives back (-20, 0) and a reverse shift of (20, 0): x 3 goes to 17 and
  // returns to 3.
  const int orientation = turn.orientation == 1 ? 3 : turn.orientation == 3 ? 1 : turn.orientation;
  const GridPoint back = OrientPinOffset(orientation, turn.shift.x, turn.shift.y);
  return ShapeTurn{orientation, GridPoint{-back.x, -back.y}};
}

// Rounds toward minus infinity: -3 gives -2, where integer division would give -1.
int FloorHalf(int v) { return static_cast<int>(std::floor(v / 2.0)); }

}  // namespace

ShapeEditList& ShapeClipboard() { return g_shapeClipboard; }

int& ShapeFillStyle() { return g_shapeFillStyle; }

bool TakesFillStyle(int code) {
  return code != kPrimIncludedShape && code != kPrimPolyOpen && code != kPrimText && code != kPrimBlock &&
         code != kPrimLine;
}

// Any style other than kShapeSolidCommand clears the fill. The result is true only when a flag
// really changed, and no undo step is recorded here.
bool ApplyShapeFillStyle(ShapeEditList& list, int style) {
  bool changed = false;
  for (ShapeEditPrimitive& node : list) {
    if (!node.IsSelected() || !TakesFillStyle(node.code)) continue;
    const std::uint16_t flags = style == kShapeSolidCommand ? static_cast<std::uint16_t>(node.flags | kPrimFilled)
                                                            : static_cast<std::uint16_t>(node.flags & ~kPrimFilled);
    changed |= flags != node.flags;
    node.flags = flags;
  }
  return changed;
}

bool RestackShapeSelection(ShapeEditList& list, bool toFront) {
  // Gathered first, because splicing during the walk would move nodes under it; the iterators stay
  // valid after a splice.
  std::vector<ShapeEditList::iterator> selected;
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->IsSelected()) selected.push_back(it);
  for (auto it : selected) list.splice(toFront ? list.end() : list.begin(), list, it);
  return !selected.empty();
}

// The last selected primitive decides: the one after it is taken, wrapping to the first. With no
// selection the first is taken, and only an empty list gives null.
ShapeEditPrimitive* SelectNextShapePrimitive(ShapeEditList& list) {
  auto next = list.begin();
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->IsSelected()) next = std::next(it);
  if (next == list.end()) next = list.begin();
  DeselectAll(list);
  if (next == list.end()) return nullptr;
  next->flags |= kPrimSelected;
  return &*next;
}

void RecordShapeResize(ShapeUndoStep& undo, const GridRect& before) {
  SetShapeUndoKind(undo, kShapeUndoResized);
  undo.keptBox = before;
  // An empty keptArc makes UndoShapeEdit restore the box instead of an arc payload.
  undo.keptArc.clear();
}

FontSpec& ShapeTextFont() { return g_shapeTextFont; }

bool MoveArcEndPoint(ShapeEditPrimitive& arc, int handle, GridPoint to) {
  // The end point fills bytes 24 to 31, so the payload needs at least 32 bytes.
  if (arc.code != kPrimArc || arc.payload.size() < kArcEndAt + 8) return false;
  if (handle != kArcStartHandle && handle != kArcEndHandle) return false;
  const std::size_t at = handle == kArcStartHandle ? kArcStartAt : kArcEndAt;
  WriteInt32(arc.payload, at, to.x);
  WriteInt32(arc.payload, at + 4, to.y);
  return true;
}

// The payload must be the one from before MoveArcEndPoint, since undo swaps it in whole.
void RecordArcEndMove(ShapeUndoStep& undo, const PrimitivePayload& before) {
  SetShapeUndoKind(undo, kShapeUndoResized);
  undo.keptArc = before;
}

void SetShapeUndoKind(ShapeUndoStep& undo, int kind) {
  undo.kind = kind;
  // Other kinds leave the kept list alone, so their callers fill or free it themselves.
  if (kind == kShapeUndoNone) FreeEditPrimitiveList(undo.list);
}

void RecordShapeMove(ShapeUndoStep& undo, int dx, int dy) {
  // A move by nothing keeps the previous step.
  if (dx == 0 && dy == 0) return;
  undo.offset = {-dx, -dy};
  SetShapeUndoKind(undo, kShapeUndoMoved);
}

// Takes the margin off again, and one unit more at the right and bottom: left 7 and right 24
// become 10 and 20.
bool SelectionBounds(const ShapeEditList& list, GridRect* bounds) {
  GridRect r;
  if (!MarginBounds(list, &r)) return false;
  *bounds = GridRect{r.left + kBoundsMargin, r.top + kBoundsMargin, r.right - kBoundsMargin - 1,
                     r.bottom - kBoundsMargin - 1};
  return true;
}

bool ClearShapeSelection(ShapeEditList& list, ShapeUndoStep& undo) {
  GridRect r;
  if (!MarginBounds(list, &r)) return false;
  SetShapeUndoKind(undo, kShapeUndoCleared);
  // The kept copies lie moved by shift, and undo.offset is its opposite, so undo puts them back in
  // place: with r.left 7, shift.x is -4 and undo.offset.x is 4.
  const GridPoint shift{kBoundsMargin - r.left, kBoundsMargin - r.top};
  CopySelectedPrimitives(list, undo.list, shift.x, shift.y, kCopyClearTarget | kCopyCut);
  undo.offset = {-shift.x, -shift.y};
  return true;
}

bool CopyShapeSelection(const ShapeEditList& list, ShapeEditList& clipboard, ShapeUndoStep& undo) {
  GridRect r;
  if (!MarginBounds(list, &r)) return false;
  // The copies' own bounds start at (0, 0).
  CopySelectedPrimitives(const_cast<ShapeEditList&>(list), clipboard, -r.left - kBoundsMargin,
                         -r.top - kBoundsMargin, kCopyClearTarget);
  // Undoing a cut pastes from the clipboard, which now holds other shapes, so the old step is
  // dropped. The result is false even after a successful copy, as it is for the selecting of all
  // primitives.
  SetShapeUndoKind(undo, kShapeUndoNone);
  return false;
}

// The clipboard itself keeps the shapes for undo, and undo.list is not filled; undo.offset takes
// them back to their place.
bool CutShapeSelection(ShapeEditList& list, ShapeEditList& clipboard, ShapeUndoStep& undo) {
  GridRect r;
  if (!MarginBounds(list, &r)) return false;
  SetShapeUndoKind(undo, kShapeUndoCut);
  const GridPoint shift{kBoundsMargin - r.left, kBoundsMargin - r.top};
  CopySelectedPrimitives(list, clipboard, shift.x, shift.y, kCopyClearTarget | kCopyCut);
  undo.offset = {-shift.x, -shift.y};
  return true;
}

bool PasteShapeClipboard(ShapeEditList& list, const ShapeEditList& clipboard, GridPoint offset,
                         ShapeUndoStep& undo) {
  if (clipboard.empty()) return false;
  SetShapeUndoKind(undo, kShapeUndoPasted);
  // Leaves only the pasted copies selected, which is what undoing the paste cuts out again.
  DeselectAll(list);
  AppendCopies(list, clipboard, offset);
  return true;
}

bool SelectAllShapePrimitives(ShapeEditList& list, ShapeUndoStep& undo) {
  bool changed = false;
  for (ShapeEditPrimitive& node : list) {
    changed |= !node.IsSelected();
    node.flags |= kPrimSelected;
  }
  // Older steps would now act on primitives they were not recorded for.
  if (changed) SetShapeUndoKind(undo, kShapeUndoNone);
  return false;
}

bool TurnShapeSelection(ShapeEditList& list, int command, ShapeUndoStep& undo) {
  GridRect r;
  if (!SelectionBounds(list, &r)) return false;
  const int orientation = command == kShapeRotateCommand ? 3 : command == kShapeFlipXCommand ? 4 : 6;
  // About the bounds' centre, kept in doubled units so that a half unit is exact; the
  // shift of a turn about a half-unit centre is rounded down, and the reverse turn takes
  // the rounded shift back exactly.
  const GridPoint centre2{r.left + r.right, r.top + r.bottom};
  const GridPoint turned2 = OrientPinOffset(orientation, centre2.x, centre2.y);
  // With x bounds 2 to 7 and orientation 6, centre2.x is 9 and turned2.x is -9, so the shift is 9
  // and the edges 2 and 7 change places.
  const ShapeTurn turn{orientation, GridPoint{FloorHalf(centre2.x - turned2.x), FloorHalf(centre2.y - turned2.y)}};
  for (ShapeEditPrimitive& node : list)
    if (node.IsSelected()) ApplyTurn(node, turn);
  SetShapeUndoKind(undo, kShapeUndoTurned);
  undo.reverse = ReverseTurn(turn);
  return true;
}

bool MirrorShapeSelection(ShapeEditList& list, bool horizontal, ShapeUndoStep& undo) {
  // Collected before any copy is added, so that the second loop does not meet the copies; list
  // nodes keep their addresses as the list grows.
  std::vector<ShapeEditPrimitive*> selected;
  GridRect box{};
  for (ShapeEditPrimitive& node : list) {
    if (!node.IsSelected()) continue;
    const GridRect b = NormalizeRect(node.bounds);
    box = selected.empty() ? b : UnionRect(box, b);
    selected.push_back(&node);
  }
  if (selected.empty()) return false;
  // Mirrored about the right edge (x becomes 2 right - x) or the bottom edge.
  const ShapeTurn turn = horizontal ? ShapeTurn{6, GridPoint{2 * box.right, 0}} : ShapeTurn{4, GridPoint{0, 2 * box.bottom}};
  for (ShapeEditPrimitive* node : selected) {
    ShapeEditPrimitive* copy =
        AddEditPrimitive(list, PackEditPrimitive(*node), 0, 0, node->code, node->flags, kAddUnresolved);
    // Must follow the copying of the flags: the copies stay selected and the originals do not, so
    // undoing the addition clears just the copies.
    node->flags &= static_cast<std::uint16_t>(~kPrimSelected);
    if (copy) ApplyTurn(*copy, turn);
  }
  SetShapeUndoKind(undo, kShapeUndoAdded);
  return true;
}

bool UndoShapeEdit(ShapeEditList& list, ShapeEditList& clipboard, ShapeUndoStep& undo) {
  switch (undo.kind) {
    case kShapeUndoAdded:
      return ClearShapeSelection(list, undo);
    case kShapeUndoCleared: {
      if (undo.list.empty()) return false;
      DeselectAll(list);
      AppendCopies(list, undo.list, undo.offset);
      SetShapeUndoKind(undo, kShapeUndoAdded);
      // Freed only now, because the copies above are made from it.
      FreeEditPrimitiveList(undo.list);
      return true;
    }
    case kShapeUndoMoved:
      for (ShapeEditPrimitive& node : list)
        if (node.IsSelected()) OffsetShapePrimitive(node, undo.offset.x, undo.offset.y);
      undo.offset = {-undo.offset.x, -undo.offset.y};
      return true;
    case kShapeUndoResized:
      // Only the first selected primitive is restored. The swap leaves the newer payload in
      // keptArc, ready for the redo.
      for (ShapeEditPrimitive& node : list)
        if (node.IsSelected() && node.code == kPrimArc && !undo.keptArc.empty()) {
          // An arc's dragged end point: the whole payload (box and both points) swaps.
          std::swap(node.payload, undo.keptArc);
          node.bounds = NormalizeRect(ReadRect(node.payload, 0));
          return true;
        } else if (node.IsSelected()) {
          const GridRect now = node.bounds;
          // A refused box leaves keptBox and the step as they were.
          if (!SetPrimitiveRect(node, undo.keptBox)) return false;
          undo.keptBox = now;
          return true;
        }
      return false;
    case kShapeUndoCut:
      return PasteShapeClipboard(list, clipboard, undo.offset, undo);
    case kShapeUndoPasted:
      return CutShapeSelection(list, clipboard, undo);
    case kShapeUndoTurned: {
      const ShapeTurn turn = undo.reverse;
      for (ShapeEditPrimitive& node : list)
        if (node.IsSelected()) ApplyTurn(node, turn);
      undo.reverse = ReverseTurn(turn);
      return true;
    }
    default:
      return false;
  }
}

GridPoint NextPasteTarget(ShapePasteState& state, const ShapeEditList& list, double zoom, bool buttonDown,
                          bool snap) {
  GridRect r;
  const bool selection = MarginBounds(list, &r);
  GridPoint target;
  if (!selection || buttonDown) {
    // Counted in pixels and then divided by zoom, which must not be zero: a press at 100 with
    // count 1 and zoom 2 gives 54.
    const int step = 8 * state.count;
    target = {static_cast<int>((state.pressPixel.x + step) / zoom), static_cast<int>((state.pressPixel.y + step) / zoom)};
  } else if (state.count == 0) {
    // The bounds include the margin of 3, so the target lies 2 units inside the selection's left
    // and top edges.
    target = {r.left + 5, r.top + 5};
  } else {
    const int step = static_cast<int>(8 / zoom);
    target = {state.last.x + step, state.last.y + step};
  }
  ++state.count;
  if (snap) {
    // From 4 upward this gives the nearest multiple of 8, with halves going up: 19 becomes 16 and
    // 20 becomes 24.
    target.x = (target.x - 4) / 8 * 8 + 8;
    target.y = (target.y - 4) / 8 * 8 + 8;
  }
  // Stored after snapping, so the next paste steps on from the snapped position.
  state.last = target;
  return target;
}

PolygonClick AddPolygonPoint(std::vector<GridPoint>& points, GridPoint point) {
  // Needs two points already: after (10, 10) and (30, 10), a click at (11, 9) closes and is not
  // added. With one point, only an exact repeat is ignored.
  if (points.size() > 1 && std::abs(point.x - points.front().x) <= 1 && std::abs(point.y - points.front().y) <= 1)
    return PolygonClick::kCloses;
  if (points.size() == 1 && point == points.front()) return PolygonClick::kIgnored;
  points.push_back(point);
  return PolygonClick::kAdded;
}

}  // namespace qv
