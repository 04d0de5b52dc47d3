#pragma once
// The counters, multiplexers, decoder and shift register of the program's library: boxes
// with their inputs down the left and their outputs down the right, placed as subcircuit
// parts whose NAME (the component's name) calls the subcircuit of the same name in NOM.LIB.
#include <vector>

#include "circuit/component_definition.h"
#include "circuit/shape_primitives.h"

namespace qv::symbols {

std::vector<ShapeRecord> MakeMsiShapes();
// The components, without group, palette or resolved shape (the caller adds them).
std::vector<ComponentDefinition> MakeMsiComponents();

}  // namespace qv::symbols
