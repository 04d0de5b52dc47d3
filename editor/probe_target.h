#pragma once
// What a probe click on a schematic page points at: the node of a wire or a node-name
// text, or a part by its name.
#include "circuit/cir_doc.h"
#include "editor/element_geometry.h"
#include "plot/probe_curves.h"

namespace qv {

ProbeTarget ProbeTargetAt(CCirDoc& document, int page, GridPoint fine, const TextMeasure& measure);

// The name a node is known by on a page: its node-name text, else the compiler's name,
// else empty (the node number then names it).
std::string ProbeNodeName(CCirDoc& document, int node, int page);

}  // namespace qv
