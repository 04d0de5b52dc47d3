#pragma once
// The digital symbols of the program's shape library: gates drawn in the distinctive-shape
// style (inputs on the left, the output on the right, a bubble for inversion), the D
// flip-flop box, the one-bit stimulus generator, pull-ups and pull-downs, the delay line
// and the digital switch and state. Units as in program_shapes.h.
#include <vector>

#include "circuit/shape_primitives.h"

namespace qv::symbols {

std::vector<ShapeRecord> MakeDigitalShapes();

}  // namespace qv::symbols
