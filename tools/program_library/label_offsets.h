#pragma once
// Where a component's attribute texts (part name, value, model) go: the two text positions
// of its definition, one for the component as drawn and one for it turned by a quarter,
// chosen from its shape's rectangle and its pins so that the texts sit beside the body and
// off the wires that leave its pins.
#include "circuit/component_definition.h"
#include "circuit/shape_primitives.h"

namespace qv::symbols {

// The room one attribute text line is planned with (shape units, 8 to a grid step): the
// program's attribute font takes about one and a half grid steps a line; a name and a
// value rarely take more than five grid steps across.
inline constexpr int kPlannedLineHeight = 14;
inline constexpr int kPlannedTextWidth = 40;
inline constexpr int kPlannedLines = 2;
// Free space between a text and the body or a pin's wire.
inline constexpr int kLabelMargin = 4;

// Sets d.labelOffset from the shape's rectangle and d's pins.
void ChooseLabelOffsets(ComponentDefinition& d, const ShapeRecord& shape);

}  // namespace qv::symbols
