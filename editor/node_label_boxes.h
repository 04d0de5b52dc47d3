#pragma once
// Where a page's node labels (the number circles, with the value under Node Voltages) are
// drawn, for the drawing and for labels that keep clear of them (Dynamic DC's values).
#include <string>
#include <vector>

#include "circuit/attribute_ops.h"
#include "circuit/cir_doc.h"
#include "circuit/grid_rect.h"
#include "circuit/node_label_text.h"

namespace qv {

// Where a label stands against its node's point.
enum class NodeLabelSide { kCentred, kAbove, kBelow, kRight, kLeft };

// The frame of a label of that width (fine units) and line height on that side of its
// node's point, the user's offset added.
GridRect NodeLabelFrame(const NodeLabelEntry& entry, NodeLabelSide side, int width, int lineHeight);

struct NodeLabelBox {
  int node = 0;        // the label's entry in the node label table
  unsigned shows = 0;  // kShowNodeNumbers and kShowNodeVoltages: what the text holds
  std::string text;    // what it shows
  NodeLabelSide side = NodeLabelSide::kCentred;
  GridRect box;        // its frame, in fine units
};

// Each shown label of the page, in node order: centred over its node's point (half a line
// up; an interface label a whole line up). Where that box meets a text of the page (a
// part's name or value, a node name), a node name's value box or a label placed before
// it, the label goes above, below, right or left of the point instead, the first of those
// that is clear (centred when none is). A label the user moved keeps the place given.
// Texts are formatted with the source and measured with the measure in the node font;
// lineHeight is the font's line.
std::vector<NodeLabelBox> PlaceNodeLabels(CCirDoc& document, int page, const TextMeasure& measure,
                                          const NodeValueSource& source, int lineHeight);

}  // namespace qv
