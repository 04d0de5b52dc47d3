#pragma once
// Editing the graphic objects of a schematic: creating one at the end of a drawing drag,
// resizing it by a handle, changing its drawing style, and restacking the selection in
// the element list (the list order is the drawing order: the head is drawn first). Each
// edit is one undo step of the document.
#include <cstdint>
#include <string>

#include "circuit/cir_doc.h"
#include "circuit/grid_rect.h"
#include "circuit/object_style.h"
#include "circuit/object_style_words.h"

namespace qv {

// The name of an object type as undo labels and dialog captions use it ("Rectangle").
const char* GraphicObjectTypeName(int type);

// The drawing mode command of an object type, and back (0 when the command is not a
// drawing mode of the schematic window).
int GraphicObjectTypeOfMode(int modeCommand);

// Shapes that end a drawing drag with a normalised rectangle (0x8000), while lines, arcs,
// pies, measure objects, tags and polygons keep the direction they were drawn in (0).
unsigned NormaliseFlagForObjectType(int type);

// Style word bits.
inline constexpr std::uint16_t kStyleWordRoundCorners = 0x2;
inline constexpr std::uint16_t kStyleWordLock = 0x10;
inline constexpr std::uint16_t kStyleWordEndArrows = 0x000F;
inline constexpr std::uint16_t kStyleWordBeginArrows = 0xF000;

// Whether a type is a closed figure that takes a fill.
bool GraphicObjectTakesFill(int type);

// The handles a selected object offers: both ends of a Line (0x81), the four sides of a
// Diamond (0x5A), all eight otherwise.
unsigned HandleMaskOfObject(const CircuitElement& element);

// The handle of a selected graphic object under a point: `corners` are its two defining
// points and `point` the pointer, in the same units (pane pixels); tolerance 4. Returns
// the handle's side flags (0x100 left, 0x200 right, 0x400 top, 0x800 bottom), 0 for none.
int HitTestObjectHandle(const CircuitElement& element, GridRect corners, GridPoint point);

// The two points after dragging the handle with `sides` to a world point: the sides move,
// the others stay. Normalised shapes end normalised.
GridRect ResizedObjectRect(const CircuitElement& element, int sides, GridPoint world);

// A rectangle the object may take: not zero-sized (a Line only needs two different points).
bool AcceptableObjectRect(int type, const GridRect& world);

// Adds a graphic object spanning two world points on a page (undo step "Add <type>"): it
// goes to the head of the element list, selected, with the document's default style and
// its type's style word. A zero-sized object is refused (null), except a Picture, which
// gets 20 by 20 units from its first corner (and is left unselected by the defaults).
CircuitElement* AddGraphicObject(CCirDoc& document, int page, int type, GridRect world);

// Gives a graphic object new points (undo step "Resize Object"); false when the
// rectangle is refused or equal to the present one.
bool ResizeGraphicObject(CCirDoc& document, CircuitElement& element, const GridRect& world);

// What the Change Object dialog edits of one object.
struct ObjectStyleEdit {
  ObjectStyle style;        // weight, line style, colours, fill pattern (flags ignored)
  std::uint16_t styleWord = 0;
};
ObjectStyleEdit ObjectStyleOf(const CircuitElement& element);
// Applies an edit (undo step "Change Object"): closed figures take the fill, others keep
// theirs; the style becomes the document's default for new objects and the word the
// type's. False when nothing differs.
bool ChangeObjectStyle(CCirDoc& document, CircuitElement& element, const ObjectStyleEdit& edit);

// Bring to Front / Send to Back: the one selected element of the page moves to the tail
// (drawn last, front) or the head (drawn first, back) of the list, undo step "To Front"
// or "To Back". False unless exactly one element is selected or when it already stands
// there.
bool RestackSelectedObject(CCirDoc& document, int page, bool toFront);

}  // namespace qv
