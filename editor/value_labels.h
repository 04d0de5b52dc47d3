#pragma once
// A value shown on a schematic page at a point: a node voltage, a part's current, its
// powers and condition.
#include <string>

#include "circuit/grid_rect.h"

namespace qv {

struct ValueLabel {
  int page = 0;
  GridPoint world;       // world units; the text starts just right of and above it
  std::string text;      // lines separated by CR LF
  bool current = false;  // a part's current (drawn in the current colour)
  bool power = false;    // powers and condition (drawn in their own colour)
  GridPoint fine;        // fine units added to the world point (a label's offset)
};

}  // namespace qv
