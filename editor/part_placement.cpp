/*
 * Creates a part in two steps that share one undo step. AddPartAt saves the step and puts a bare,
 * selected element on the page; PlaceNewPart then gives it a name, attributes and a pass through
 * the editor, or removes it and withdraws the step. PlaceNewPart must therefore follow a
 * successful AddPartAt. The chosen component and its quarter turns live in one shared state, which
 * AddPartAt reads through PlacementOrientation.
 */
#include "editor/part_placement.h"

#include <memory>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/electrical_types.h"
#include "circuit/part_naming.h"
#include "circuit/pin_geometry.h"
#include "circuit/shape_primitives.h"
#include "core/report_message.h"
#include "core/state_registry.h"
#include "core/undo_list.h"
#include "editor/box_operations.h"
#include "editor/part_renaming.h"

namespace qv {
namespace {

// The turns belong to the component in turned, not to the chosen one, so a newly chosen component
// starts unturned without a reset of the count.
struct PlacementState {
  const ComponentDefinition* component = nullptr;
  PartPlacedHook placed = nullptr;
  const ComponentDefinition* turned = nullptr;  // the component the turns were made for
  int turns = 0;
};
PlacementState& State() {
  static PlacementState state;
  static const bool registered = [] {
    // A reset forgets the chosen component and its turns but keeps the installed hook.
    RegisterStateReset([] {
      State().component = nullptr;
      State().turned = nullptr;
      State().turns = 0;
    });
    return true;
  }();
  (void)registered;
  return state;
}

// Types that never open the attribute editor: digital LEDs and switches, the animated
// switches.
bool SkipsEditor(int type) {
  return type == 125 || type == 127 || type == 128 || type == 137 || type == 138 || type == 139;
}

// The element is found by its address, not by its name or contents. After the erase the caller's
// reference is dead and must not be used.
void RemovePart(CCirDoc& d, CircuitElement& part) {
  for (auto it = d.circuit.elements.begin(); it != d.circuit.elements.end(); ++it)
    if (&*it == &part) {
      d.circuit.elements.erase(it);
      break;
    }
}

}  // namespace

const ComponentDefinition*& PlacementComponent() { return State().component; }
PartPlacedHook& PartPlacedHookSlot() { return State().placed; }

int PlacementOrientation(const ComponentDefinition& component) {
  // Bits 8 to 10 of the mask hold the starting orientation: a mask of 0x300 gives 3. Each counted
  // turn then moves on by one NextRotationCode.
  int orientation = (component.mask >> 8) & 7;
  if (State().turned == &component)
    for (int i = 0; i < State().turns; ++i) orientation = NextRotationCode(orientation);
  return orientation;
}

void TurnPlacement() {
  PlacementState& s = State();
  if (!s.component) return;
  if (s.turned != s.component) {
    s.turned = s.component;
    s.turns = 0;
  }
  // The count runs 0, 1, 2, 3 and back to 0, so a fourth turn restores the component's own
  // orientation.
  s.turns = (s.turns + 1) % 4;
}

CircuitElement* AddPartAt(CCirDoc& d, const ComponentDefinition* component, int page, GridPoint point) {
  if (!component) return nullptr;
  d.SaveUndo("Add");
  // The undo step is already saved when a check fails, so each failure must leave through here to
  // withdraw it. The id kMsgAlreadyReported shows no message.
  auto fail = [&](MessageId id) -> CircuitElement* {
    if (id != kMsgAlreadyReported) ReportMessage("E", id);
    d.DiscardUndoStep(false);
    return nullptr;
  };
  if (!component->shape) return fail(kMsgAlreadyReported);
  if (point.x <= 0 || point.y <= 0 || point.x >= kMaxWorldCoordinate || point.y >= kMaxWorldCoordinate)
    return fail(kMsgAlreadyReported);
  // The target page is current only while the element is made. It is put back before the null
  // test, so a failure does not leave the document on another page.
  const int current = d.circuit.currentPage;
  d.circuit.currentPage = page;
  CircuitElement* part = d.NewElement();
  d.circuit.currentPage = current;
  if (!part) return fail(kMsgOutOfMemory);
  part->kind = kElementPart;
  part->page = page;
  part->style.flags |= kStyleSelected;
  part->x1 = point.x;
  part->y1 = point.y;
  part->definition = component;
  part->rotation = static_cast<std::int16_t>(PlacementOrientation(*component));
  // An auto macro has no fixed outline, so the part gets its own copy of the component's rectangle
  // and pins.
  if (component->shape == &g_autoMacroShape) {
    auto box = std::make_unique<AutoMacroBox>();
    box->rect = GridRect{component->autoRect[0], component->autoRect[1], component->autoRect[2], component->autoRect[3]};
    box->pins = component->pins;
    part->Extras().autoMacroBox = std::move(box);
  }
  if (!AllocPinNodesForType(*part)) {
    // The element goes before the undo step is withdrawn, since it is already in the circuit's
    // list.
    RemovePart(d, *part);
    return fail(kMsgOutOfMemory);
  }
  MarkElementStale(*part);
  return part;
}

bool PlaceNewPart(CCirDoc& d, CircuitElement& part, const NewPartEditor& editor, const TextMeasure& measure) {
  const ComponentDefinition* component = part.definition;
  const GridRect bounds = GetElementBounds(part);
  bool accepted = component && bounds.left >= 0 && bounds.top >= 0;
  const int type = part.ElectricalType();
  // Ground and jumper parts get no name, attributes or editor and go straight to the common end.
  if (accepted && type != kTypeGround && type != kTypeJumper) {
    const ElectricalTypeEntry& entry = ElectricalTypeTable[type];
    const bool takesModel = entry.modelType != -1;
    const int modelKey = entry.kind == 1 ? kAttrTimingModel : kAttrModel;
    const std::string name = NextPartName(d.circuit, type);
    const InheritedPartValues inherited = CollectInheritedValues(d.circuit, part);
    // The name first: PART leads the attributes, and the package's COMPNAME is made from it.
    if (type != kTypeBlank) {
      if (AttributeRecord* a = SetAttributeValue(d.circuit, part, kAttrPart, name))
        a->displayFlags = (component->mask & kMaskShowPart) ? kAttrShowValue : 0;
      else
        accepted = false;
    }
    if (accepted && AddDefaultAttributes(d.circuit, part, inherited.powerNode, inherited.groundNode, inherited.value,
                                         inherited.model, inherited.ioModel, component, 0) != 0)
      accepted = false;
    if (accepted && inherited.packageSource) {
      SetAttributeValue(d.circuit, part, kAttrPackage, GetAttributeValue(inherited.packageSource, kAttrPackage));
      if (const AttributeRecord* gate = FindAttribute(inherited.packageSource, kAttrGate))
        SetAttributeValue(d.circuit, part, kAttrGate, gate->value);
    }
    part.showPackagePins = inherited.showPackagePins;
    part.showPinMarkers = inherited.showPinMarkers;
    if (component->mask & kMaskShowPinNames) part.styleFlags |= kPartShowPinText;
    if (component->mask & kMaskShowPinNumbers) part.showPackagePins = 1;
    const bool skips = SkipsEditor(type);
    if (accepted && (component->mask & kMaskCopyNameToModel) && !skips) {
      // The component's name goes into the model attribute of a type that takes a model, else into
      // the type's first default attribute; a key of 0 means there is none.
      const int key = takesModel ? modelKey : entry.defaultAttributes[0];
      if (key) {
        const bool shown = (component->mask & (takesModel ? kMaskShowModel : kMaskShowValue)) != 0;
        if (AttributeRecord* a = SetAttributeValue(d.circuit, part, key, component->name); a && shown)
          a->displayFlags |= kAttrShowValue;
      }
    }
    const bool modelRequired = takesModel && !(entry.flags & kTypeModelOptional);
    // The editor is passed over when the component's name has already filled a model that the type
    // requires.
    if (accepted && !skips && editor && !((component->mask & kMaskCopyNameToModel) && modelRequired)) {
      d.circuit.renumberNeeded = false;
      accepted = editor(part);
    }
    if (accepted) {
      // Comes after the editor, which may have changed the texts and the name that are laid out
      // and counted here.
      LayoutAttributeTexts(part, measure);
      CountPartName(d.circuit, part);
    }
  }
  if (!accepted) {
    RemovePart(d, part);
    d.circuit.renumberNeeded = true;
    d.DiscardUndoStep(true);
    // Runs after the removal, so the rejected part's name is not counted.
    RecountPartNames(d.circuit);
    return false;
  }
  MarkElementStale(part);
  if (PartPlacedHookSlot() && component) PartPlacedHookSlot()(*component);
  // The maximum keeps a higher request that is already waiting.
  d.circuit.wireCleanupRequest = std::max(d.circuit.wireCleanupRequest, 1);
  d.OnDocumentChanged();
  return true;
}

}  // namespace qv
