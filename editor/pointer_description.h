#pragma once
// What the status bar says about the object under the pointer of a schematic pane: a
// part's memo, name and component, or the node of a wire or node-name text, followed by
// the names of that node.
#include <string>

#include "circuit/cir_doc.h"
#include "editor/element_geometry.h"

namespace qv {

// The object of the page at a fine point: grid texts first, then elements from the last
// drawn (on top) to the first. Null for none.
struct PointedObject {
  CircuitElement* element = nullptr;
  GridTextRecord* gridText = nullptr;
};
PointedObject ObjectAtPoint(CCirDoc& document, int page, GridPoint fine, const TextMeasure& measure);

struct PointerDescription {
  std::string text;
  int node = -1;  // the node of the wire or node-name text under the point, -1 none
};
PointerDescription DescribePointer(CCirDoc& document, int page, GridPoint fine, const TextMeasure& measure);

}  // namespace qv
