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

// The room a pin name is planned with (shape units): the pin font's characters are about
// six units wide and its line about twelve high, a little more than it takes.
inline constexpr int kPlannedPinCharacter = 6;
inline constexpr int kPlannedPinLine = 12;
inline constexpr int kPinTextMargin = 3;

// Gives each pin named by its type's rule (the built-in parts' "Plus", "Minus", "Base", ...)
// a name position outside the body, beyond its pin: left of a pin on the left edge, right
// of one on the right edge, beside the wire above a top pin and below a bottom pin; at the
// pin itself the name would stand on the body. Pins whose names the component sets itself
// (blocks and chips, named inside their box) and pins with a position already keep theirs.
void ChoosePinTextOffsets(ComponentDefinition& d, const ShapeRecord& shape);

}  // namespace qv::symbols
