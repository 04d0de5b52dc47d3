#pragma once
// A value shown on a schematic page at a point: a node voltage, a part's current.
#include <string>

#include "circuit/grid_rect.h"

namespace qv {

struct ValueLabel {
  int page = 0;
  GridPoint world;       // world units; the text starts just right of and above it
  std::string text;
  bool current = false;  // a part's current (drawn in the current colour)
};

}  // namespace qv
