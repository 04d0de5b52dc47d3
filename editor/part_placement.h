#pragma once
// Placing a library component on a schematic page: the part is made at the pointer (one
// undo step "Add"), dragged into place by the view, then finished with its name, the
// default attributes of its electrical type and what it inherits from the parts already
// in the circuit. A refused or cancelled placement leaves the circuit and its undo list
// as they were before the click.
#include <functional>

#include "circuit/cir_doc.h"
#include "editor/element_geometry.h"

namespace qv {

// The component the next Component-mode click places (chosen from the Component menu, a
// palette, a component button or Find Component); null when none is chosen.
const ComponentDefinition*& PlacementComponent();

// The orientation a new part of the component takes: the component's own placement
// orientation, turned a quarter for every TurnPlacement since the component was chosen.
int PlacementOrientation(const ComponentDefinition& component);
// Space before the click in Component mode: the next part turns a quarter.
void TurnPlacement();

// Makes a selected part of the component at the world point of the page, after saving
// the undo step "Add". Reports and returns null (no step left behind) for a component
// without shape, a point outside 0 < x, y < 32000 or a lack of memory.
CircuitElement* AddPartAt(CCirDoc& document, const ComponentDefinition* component, int page, GridPoint point);

// The attribute editor of a new part: false when the user cancelled.
using NewPartEditor = std::function<bool(CircuitElement& part)>;
// Finishes a part made by AddPartAt: name, default and inherited attributes, package,
// then the attribute editor (when given and the component asks for it). A part that
// reaches above or left of the page origin, or whose editor was cancelled, is removed
// and the undo step withdrawn; false then.
bool PlaceNewPart(CCirDoc& document, CircuitElement& part, const NewPartEditor& editor, const TextMeasure& measure);

// Told about every placed component (the last-used components list); installed by the
// engine's start-up.
using PartPlacedHook = void (*)(const ComponentDefinition& component);
PartPlacedHook& PartPlacedHookSlot();

}  // namespace qv
