#pragma once
// Program-wide values the circuit model reads: preferences the application loads at
// start-up. Grouped in one record so tests can reset them.
#include <limits>

#include "circuit/font_spec.h"

namespace qv {

struct CircuitSettings {
  int g_attributeLineSpacing = 10;    // text units between stacked attribute texts
  FontSpec defaultAttributeFont{10, 0, 0, 0};
  // "NodeRecalc": circuits with fewer elements renumber after every edit.
  int nodeRecalc = std::numeric_limits<int>::max();
  bool componentEditorOpen = false;
  // "CIR ComponentImport": read the [CompDef] and [ShapeDef] sections of circuit files.
  bool cirComponentImport = true;   // attribute texts may then lie beyond the page origin
};

CircuitSettings& CircuitGlobals();

}  // namespace qv
