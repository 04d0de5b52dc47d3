#pragma once
// The components of the program's own library (Demo.cmp): one or more for every kind of
// device the simulator builds, each drawn by a shape of the program's shape library.
#include "circuit/component_library.h"
#include "circuit/shape_library.h"

namespace qv::symbols {

// Fills `library` (groups and definitions); each definition's shape is looked up by name
// in `shapes`. Returns false, after a line on stderr, when a component names a shape or a
// type that does not exist or has the wrong number of pins for its type.
bool MakeProgramComponents(ComponentLibraryFile& library, ShapeLibraryFile& shapes);

}  // namespace qv::symbols
