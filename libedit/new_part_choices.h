#pragma once
// What the add-part wizard decides without windows: whether a type reads a model file,
// the .SUBCKT header of a part in a SPICE text, and which loaded components show the
// shapes that suit the new part (for a subcircuit those with the same pin names).
#include <string>
#include <string_view>
#include <vector>

#include "circuit/component_definition.h"

namespace qv {

// Subckt, Macro and every type with a model type read their behaviour from a file.
bool TypeHasModelFile(int electricalType);

// The first ".SUBCKT name ..." statement of the text (continuation lines joined, the name
// compared ignoring case); empty when there is none.
std::string FindSubcktStatement(std::string_view text, std::string_view name);

// The same number of pins with the same names, in any order, ignoring case.
bool PinNamesMatch(const ComponentDefinition& a, const ComponentDefinition& b);

// Components of the loaded libraries whose shapes suit the part, one per shape, in
// library order: for a Subckt those of type Subckt with matching pin names, else those of
// the part's type. `preselected` is the row of the part's own shape, else 0 (or -1 with
// no rows).
std::vector<const ComponentDefinition*> ShapeExamplesFor(const ComponentDefinition& part, int* preselected);

// The first Subckt of the first component library with the shape and matching pin names:
// the part takes its pins' places and its label offsets from it.
const ComponentDefinition* PinPlacementExample(const ComponentDefinition& part);

}  // namespace qv
