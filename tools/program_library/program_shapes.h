#pragma once
// The shapes of the program's own symbol library (Standard.shp), drawn in one style after
// the usual schematic conventions. Units: 8 to a grid step, y down; every pin of the
// components that use a shape ends a lead of the drawing on a grid point.
#include <vector>

#include "circuit/shape_primitives.h"

namespace qv::symbols {

std::vector<ShapeRecord> MakeProgramShapes();

}  // namespace qv::symbols
