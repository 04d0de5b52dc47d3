#include "editor/pin_box_edit.h"

#include <algorithm>

#include "circuit/shape_primitives.h"
#include "editor/element_geometry.h"
#include "editor/view_coordinates.h"

namespace qv {
namespace {

// The orientation that undoes `orientation`.
int InverseOrientation(int orientation) {
  const GridPoint turned = OrientPinOffset(orientation, 1, 2);
  for (int k = 0; k < 8; ++k) {
    const GridPoint back = OrientPinOffset(k, turned.x, turned.y);
    if (back.x == 1 && back.y == 2) return k;
  }
  return 0;
}

// A drawn (world) box in the part's own unturned coordinates, relative to its origin.
GridRect LocalBox(const CircuitElement& part, const GridRect& drawn) {
  const GridRect relative{drawn.left - part.x1, drawn.top - part.y1, drawn.right - part.x1, drawn.bottom - part.y1};
  return NormalizeRect(TransformRect(InverseOrientation(part.rotation & 7), 0, 0, relative));
}

// The pins of the box, made from the definition's when the part has no box of its own.
AutoMacroBox& OwnBox(CircuitElement& part) {
  if (!part.MacroBox()) {
    auto box = std::make_unique<AutoMacroBox>();
    const auto* d = part.definition;
    box->rect = GridRect{d->autoRect[0], d->autoRect[1], d->autoRect[2], d->autoRect[3]};
    box->pins = d->pins;
    part.Extras().autoMacroBox = std::move(box);
  }
  return *part.MacroBox();
}

}  // namespace

GridRect PinBoxWorldRect(const CircuitElement& part) {
  const GridRect fine = AutoMacroBoxRect(part);
  return GridRect{fine.left / kFinePerWorld, fine.top / kFinePerWorld, fine.right / kFinePerWorld,
                  fine.bottom / kFinePerWorld};
}

GridRect DraggedPinBoxRect(const GridRect& drawn, int sides, GridPoint world) {
  GridRect r = drawn;
  if (sides & 0x100) r.left = world.x;
  if (sides & 0x200) r.right = world.x;
  if (sides & 0x400) r.top = world.y;
  if (sides & 0x800) r.bottom = world.y;
  return NormalizeRect(r);
}

bool PinBoxAccepts(const CircuitElement& part, const GridRect& drawn) {
  if (!IsAutoMacroPart(part) || drawn.right <= drawn.left || drawn.bottom <= drawn.top) return false;
  const GridRect box = LocalBox(part, drawn);
  const std::span<const ComponentPin> pins =
      part.MacroBox() ? std::span<const ComponentPin>(part.MacroBox()->pins) : std::span<const ComponentPin>(part.definition->pins);
  // A pin inside the box or on its edge would have no stub to show where it is.
  return std::none_of(pins.begin(), pins.end(), [&](const ComponentPin& p) {
    return p.x >= box.left && p.x <= box.right && p.y >= box.top && p.y <= box.bottom;
  });
}

bool ResizePinBox(CCirDoc& document, CircuitElement& part, const GridRect& drawn) {
  if (!PinBoxAccepts(part, drawn) || drawn == PinBoxWorldRect(part)) return false;
  document.SaveUndo("Resize Object");
  AutoMacroBox& box = OwnBox(part);
  box.rect = LocalBox(part, drawn);
  // The origin moves to the top-left of the box and pins; everything the part draws
  // moves back by as much, so the drawing stays where it was.
  int cx = box.rect.left, cy = box.rect.top;
  for (const ComponentPin& p : box.pins) cx = std::min<int>(cx, p.x), cy = std::min<int>(cy, p.y);
  if (cx || cy) {
    box.rect = OffsetRect(box.rect, -cx, -cy);
    for (ComponentPin& p : box.pins) {
      p.x = static_cast<decltype(p.x)>(p.x - cx);
      p.y = static_cast<decltype(p.y)>(p.y - cy);
    }
    const GridPoint moved = OrientPinOffset(part.rotation & 7, cx, cy);
    part.x1 += moved.x;
    part.y1 += moved.y;
    for (AttributeRecord& a : part.attributes) {
      a.offsetX -= moved.x * kFinePerWorld;
      a.offsetY -= moved.y * kFinePerWorld;
    }
  }
  part.attributesChanged = 1;
  part.boundsStale = 1;
  document.OnDocumentChanged();
  return true;
}

}  // namespace qv
