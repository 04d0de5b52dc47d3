#pragma once
// Where the value boxes of node-name grid texts go, for the page's drawing and for labels
// that keep clear of them (Dynamic DC's voltages).
#include <string>
#include <vector>

#include "circuit/attribute_ops.h"
#include "circuit/cir_doc.h"
#include "circuit/node_label_text.h"

namespace qv {

// The value box of a node-name grid text: under its name unless a symbol, another text
// or a wire stands there, then above, right or left of it; failing those, the first of
// them clear of symbols and texts. The boxes of a page's texts, in the order drawn (each
// keeps clear of those before it); the values formatted with the source, measured with
// the measure.
struct GridTextValueBox {
  const GridTextRecord* text = nullptr;
  std::string value;
  GridRect box;
};
std::vector<GridTextValueBox> PlaceGridTextValueBoxes(CCirDoc& document, int page, const TextMeasure& measure,
                                                      const NodeValueSource& source);

}  // namespace qv
