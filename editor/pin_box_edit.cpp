#include "editor/pin_box_edit.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "circuit/pin_geometry.h"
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

// The pins the part draws: its own box's, else its definition's.
std::span<const ComponentPin> PinsOf(const CircuitElement& part) {
  return part.MacroBox() ? std::span<const ComponentPin>(part.MacroBox()->pins)
                         : std::span<const ComponentPin>(part.definition->pins);
}

// A drawn (world) point in the part's own unturned coordinates, relative to its origin.
GridPoint LocalPoint(const CircuitElement& part, GridPoint world) {
  return OrientPinOffset(InverseOrientation(part.rotation & 7), world.x - part.x1, world.y - part.y1);
}

// No pin inside the box or on its edge: such a pin would have no stub to show where it is.
bool PinsOutside(const GridRect& box, std::span<const ComponentPin> pins) {
  return std::none_of(pins.begin(), pins.end(), [&](const ComponentPin& p) {
    return p.x >= box.left && p.x <= box.right && p.y >= box.top && p.y <= box.bottom;
  });
}

// The origin moves to the top-left of the box and pins; everything the part draws moves
// back by as much, so the drawing stays where it was.
void Reanchor(CircuitElement& part, AutoMacroBox& box) {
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
  return PinsOutside(LocalBox(part, drawn), PinsOf(part));
}

bool PinBoxAcceptsPin(const CircuitElement& part, int pin, GridPoint world) {
  if (!IsAutoMacroPart(part)) return false;
  const std::span<const ComponentPin> pins = PinsOf(part);
  const GridPoint local = LocalPoint(part, world);
  // Pins are stored in 16 bits.
  if (pin < 0 || pin >= static_cast<int>(pins.size()) || local.x < INT16_MIN || local.x > INT16_MAX ||
      local.y < INT16_MIN || local.y > INT16_MAX)
    return false;
  std::vector<ComponentPin> moved(pins.begin(), pins.end());
  moved[static_cast<std::size_t>(pin)].x = static_cast<std::int16_t>(local.x);
  moved[static_cast<std::size_t>(pin)].y = static_cast<std::int16_t>(local.y);
  return PinsOutside(LocalBox(part, PinBoxWorldRect(part)), moved);
}

bool MovePinBoxPin(CCirDoc& document, CircuitElement& part, int pin, GridPoint world) {
  if (!PinBoxAcceptsPin(part, pin, world) || GetPinPosition(&part, pin) == world) return false;
  const GridPoint local = LocalPoint(part, world);
  document.SaveUndo("Resize Object");
  AutoMacroBox& box = OwnBox(part);
  box.pins[static_cast<std::size_t>(pin)].x = static_cast<std::int16_t>(local.x);
  box.pins[static_cast<std::size_t>(pin)].y = static_cast<std::int16_t>(local.y);
  Reanchor(part, box);
  document.OnDocumentChanged();
  return true;
}

bool ResizePinBox(CCirDoc& document, CircuitElement& part, const GridRect& drawn) {
  if (!PinBoxAccepts(part, drawn) || drawn == PinBoxWorldRect(part)) return false;
  document.SaveUndo("Resize Object");
  AutoMacroBox& box = OwnBox(part);
  box.rect = LocalBox(part, drawn);
  Reanchor(part, box);
  document.OnDocumentChanged();
  return true;
}

}  // namespace qv
