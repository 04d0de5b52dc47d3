/*
 * Adds, resizes, restyles and restacks the graphic objects of a schematic page. The editing
 * functions share one order: check the request, return without a trace if it is refused or changes
 * nothing, save the undo step, change the element, then report the change to the document. During
 * a drag, HitTestObjectHandle finds the handle and ResizedObjectRect works out the new rectangle,
 * which ResizeGraphicObject then stores. ChangeObjectStyle also updates the document's default
 * style and the style word of the type, and AddGraphicObject reads both for the next object.
 */
#include "editor/graphic_object_edit.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "circuit/selection_ops.h"
#include "editor/box_operations.h"
#include "editor/element_geometry.h"
#include "editor/graphic_objects.h"

namespace qv {
namespace {

// Indexed by object type; entry 0 is empty because type 0 stands for no object.
constexpr const char* kTypeNames[16] = {"",        "Line",    "Ellipse",  "Rectangle", "Diamond",
                                        "Arc",     "Pie",     "MeasureV", "Tag",       "MeasureH",
                                        "Picture", "Poly",    "Text",     "LeftCurlyBracket",
                                        "RightCurlyBracket", "BothCurlyBrackets"};

struct ModeType {
  int mode, type;
};
constexpr ModeType kModeTypes[] = {{17568, kObjectLine},        {17569, kObjectEllipse},      {17570, kObjectRectangle},
                                   {17571, kObjectDiamond},     {17572, kObjectArc},          {17578, kObjectPie},
                                   {17573, kObjectLeftBracket}, {17574, kObjectRightBracket}, {17575, kObjectBothBrackets},
                                   {17587, kObjectPicture}};

// The bound has to match the size of kTypeNames, which is indexed after this check.
bool InRange(int type) { return type >= 0 && type < 16; }

bool IsGraphic(const CircuitElement& e) { return e.kind == kElementGraphic; }

GridRect PointsOf(const CircuitElement& e) { return GridRect{e.x1, e.y1, e.x2, e.y2}; }

// Stores the points as given, in world units; callers put the corners in order first where the
// type wants it.
void SetPoints(CircuitElement& e, const GridRect& r) {
  e.x1 = r.left;
  e.y1 = r.top;
  e.x2 = r.right;
  e.y2 = r.bottom;
  MarkElementStale(e);
  e.attributesChanged = 1;
}

// The document's default style as an element style (flags cleared).
ObjectStyle DefaultStyleOf(const CCirDoc& d) {
  const DrawStyle& s = d.styles.defaultObject;
  return ObjectStyle{s.width, s.pattern, s.color, s.fillColor, s.fillPattern, 0};
}

}  // namespace

const char* GraphicObjectTypeName(int type) { return InRange(type) ? kTypeNames[type] : ""; }

int GraphicObjectTypeOfMode(int modeCommand) {
  for (const ModeType& m : kModeTypes)
    if (m.mode == modeCommand) return m.type;
  // 0 means that the mode draws no object, and AddGraphicObject refuses that type.
  return 0;
}

unsigned NormaliseFlagForObjectType(int type) {
  switch (type) {
    case kObjectEllipse: case kObjectRectangle: case kObjectDiamond: case kObjectPicture:
    case kObjectLeftBracket: case kObjectRightBracket: case kObjectBothBrackets:
      // A value other than 0 says the two points are mere corners and may be put in order. For the
      // remaining types, such as a line or an arc, the order of the points is kept.
      return 0x8000;
    default:
      return 0;
  }
}

bool GraphicObjectTakesFill(int type) {
  switch (type) {
    case kObjectEllipse: case kObjectRectangle: case kObjectDiamond: case kObjectPie: case kObjectPicture: case kObjectPoly:
      return true;
    default:
      return false;
  }
}

unsigned HandleMaskOfObject(const CircuitElement& e) {
  // A line or wire has two ends to drag and no box, and a diamond touches its box just at the
  // middles of the sides.
  if (e.kind == kElementWire || (IsGraphic(e) && e.objectType == kObjectLine)) return kHandlesLineEnds;
  if (IsGraphic(e) && e.objectType == kObjectDiamond) return kHandlesSides;
  return kHandlesAll;
}

int HitTestObjectHandle(const CircuitElement& e, GridRect corners, GridPoint point) {
  // Parts and unselected objects offer no handles, and 0 means no handle was hit.
  if ((!IsGraphic(e) && e.kind != kElementWire) || !e.style.IsSelected()) return 0;
  return HitTestResizeHandles(corners, point, 4, static_cast<int>(HandleMaskOfObject(e)));
}

GridRect ResizedObjectRect(const CircuitElement& e, int sides, GridPoint world) {
  GridRect r = PointsOf(e);
  // Each bit moves one side, and a corner handle combines two of them: 0x100 with 0x400 moves left
  // and top. The element itself is not changed.
  if (sides & 0x100) r.left = world.x;
  if (sides & 0x200) r.right = world.x;
  if (sides & 0x400) r.top = world.y;
  if (sides & 0x800) r.bottom = world.y;
  // A side may be dragged past the opposite one: with left 10 and right 30, moving left to 40
  // gives 40 and 30, which is turned into 30 and 40.
  if (IsGraphic(e) && NormaliseFlagForObjectType(e.objectType)) r = NormalizeRect(r);
  return r;
}

bool AcceptableObjectRect(int type, const GridRect& r) {
  // A line may be horizontal or vertical but not a single point; other types need both width and
  // height. From 5, 5 to 5, 9 is a valid line but no valid rectangle.
  if (type == kObjectLine) return r.left != r.right || r.top != r.bottom;
  return r.left != r.right && r.top != r.bottom;
}

CircuitElement* AddGraphicObject(CCirDoc& d, int page, int type, GridRect world) {
  if (!InRange(type) || type == 0) return nullptr;
  if (NormaliseFlagForObjectType(type)) world = NormalizeRect(world);
  // A picture placed without a size gets 20 by 20: a click at 50, 60 gives the rectangle 50, 60,
  // 70, 80. This comes before the range check, so the enlarged box is checked too.
  if (type == kObjectPicture && !AcceptableObjectRect(type, world))
    world = GridRect{world.left, world.top, world.left + 20, world.top + 20};
  if (!AcceptableObjectRect(type, world)) return nullptr;
  if (std::max({world.left, world.right, world.top, world.bottom}) > kMaxWorldCoordinate ||
      std::min({world.left, world.right, world.top, world.bottom}) < 0)
    return nullptr;
  // The undo step is saved after the last refusal and before the first change, so a refused object
  // leaves no empty step and the old selection is still in place.
  d.SaveUndo((std::string("Add ") + GraphicObjectTypeName(type)).c_str());
  SetSelection(d.circuit, kSelectElements | kSelectGridTexts, false);
  // The front of the list is the back of the drawing order, as RestackSelectedObject uses it, so a
  // new object starts behind the others. The circuit owns it, and the caller gets a plain pointer.
  CircuitElement& e = d.circuit.elements.emplace_front();
  e.kind = kElementGraphic;
  e.objectType = static_cast<std::int16_t>(type);
  e.page = page;
  SetPoints(e, world);
  e.style = DefaultStyleOf(d);
  // Open figures draw no fill whatever the defaults say.
  if (!GraphicObjectTakesFill(type)) e.style.fillColour = kDefaultColour;
  // The defaults of a Picture leave it unselected; every other new object is selected.
  if (type != kObjectPicture) e.style.flags = kStyleSelected;
  e.styleFlags = GetGraphicObjectStyleWord(type);
  d.OnDocumentChanged();
  return &e;
}

bool ResizeGraphicObject(CCirDoc& d, CircuitElement& e, const GridRect& world) {
  if (!IsGraphic(e) || !AcceptableObjectRect(e.objectType, world)) return false;
  // An unchanged rectangle returns false before the undo step is saved, so a click on a handle
  // without a drag leaves nothing to undo.
  if (world.left == e.x1 && world.top == e.y1 && world.right == e.x2 && world.bottom == e.y2) return false;
  if (std::max({world.left, world.right, world.top, world.bottom}) > kMaxWorldCoordinate ||
      std::min({world.left, world.right, world.top, world.bottom}) < 0)
    return false;
  d.SaveUndo("Resize Object");
  SetPoints(e, world);
  d.OnDocumentChanged();
  return true;
}

ObjectStyleEdit ObjectStyleOf(const CircuitElement& e) {
  ObjectStyleEdit edit;
  edit.style = e.style;
  // The flags hold the selection, which is no part of a style to edit.
  edit.style.flags = 0;
  edit.styleWord = e.styleFlags;
  return edit;
}

bool ChangeObjectStyle(CCirDoc& d, CircuitElement& e, const ObjectStyleEdit& edit) {
  if (!IsGraphic(e)) return false;
  ObjectStyle style = edit.style;
  // Weights are held between 1 and 10, so 0 becomes 1 and 14 becomes 10.
  style.weight = static_cast<std::uint8_t>(std::clamp<int>(style.weight, 1, 10));
  if (!GraphicObjectTakesFill(e.objectType)) {
    // A type that uses no fill keeps what it had.
    style.fillColour = e.style.fillColour;
    style.fillPattern = e.style.fillPattern;
  }
  ObjectStyle now = e.style;
  // The element's own flags are kept, so a change of style does not alter the selection.
  style.flags = now.flags;
  // The comparison uses the adjusted style: asking for weight 14 on an object that already has 10,
  // or for a fill on a type without one, counts as no change.
  const bool same = style.weight == now.weight && style.linePattern == now.linePattern && style.colour == now.colour &&
                    style.fillColour == now.fillColour && style.fillPattern == now.fillPattern &&
                    edit.styleWord == e.styleFlags;
  if (same) return false;
  d.SaveUndo("Change Object");
  e.style = style;
  e.styleFlags = edit.styleWord;
  SetGraphicObjectStyleWord(e.objectType, edit.styleWord);
  // The next new object draws like this one.
  DrawStyle& defaults = d.styles.defaultObject;
  defaults.width = style.weight;
  defaults.pattern = style.linePattern;
  defaults.color = style.colour;
  // A type without fill leaves the default fill alone, so restyling a line does not alter the fill
  // of the next rectangle.
  if (GraphicObjectTakesFill(e.objectType)) {
    defaults.fillColor = style.fillColour;
    defaults.fillPattern = style.fillPattern;
  }
  MarkElementStale(e);
  d.OnDocumentChanged();
  return true;
}

bool RestackSelectedObject(CCirDoc& d, int page, bool toFront) {
  auto& list = d.circuit.elements;
  auto selected = list.end();
  int count = 0;
  // Selected elements are counted over all pages, so one selected elsewhere also prevents the
  // move. Selected grid texts are not counted.
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->origin == 1 && it->style.IsSelected()) {
      ++count;
      selected = it;
    }
  // The count is checked first because selected is the end iterator, which must not be read, when
  // nothing was found.
  if (count != 1 || selected->page != page) return false;
  // Already the first (back) or last (front) element of the list: nothing to do.
  if (toFront ? std::next(selected) == list.end() : selected == list.begin()) return false;
  d.SaveUndo(toFront ? "To Front" : "To Back");
  // splice relinks the node without copying it, so pointers to the element stay valid.
  list.splice(toFront ? list.end() : list.begin(), list, selected);
  d.OnDocumentChanged();
  return true;
}

}  // namespace qv
