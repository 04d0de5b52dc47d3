/*
 * Chooses the text, side and frame of a page's node labels. PlaceNodeLabels goes through the nodes
 * by number, builds each text from the view flags, and tries the frames of NodeLabelFrame against
 * the page's texts and value boxes. Two measures run side by side: the estimate decides the side,
 * the caller's measure sizes the returned box.
 */
#include "editor/node_label_boxes.h"

#include "editor/grid_text_value_boxes.h"
#include "editor/page_renderer.h"
#include "editor/text_placement.h"
#include "editor/view_coordinates.h"

namespace qv {
namespace {

using Side = NodeLabelSide;

// An odd width lets a frame centre on its point: 31 + 5 = 36 becomes 37, from x - 18 to x + 19.
int FrameWidth(const TextMeasure& measure, const FontSpec& font, const std::string& text) {
  const int width = measure(font, text).width + 5;
  return width % 2 == 0 ? width + 1 : width;
}

}  // namespace

GridRect NodeLabelFrame(const NodeLabelEntry& e, NodeLabelSide side, int width, int lineHeight) {
  const int x = e.x * kFinePerWorld + e.offsetX, y = e.y * kFinePerWorld + e.offsetY;
  // With a line height of 12 the centred frame runs from y - 6 to y + 7; an interface node's is
  // raised to y - 12 to y + 1.
  const int top = y - (e.interface != kInterfaceNone ? lineHeight : lineHeight / 2);
  const int height = lineHeight + 1;
  const GridRect centred{x - width / 2, top, x - width / 2 + width, top + height};
  switch (side) {
    case Side::kAbove: return {centred.left, y - 3 - height, centred.right, y - 3};
    case Side::kBelow: return {centred.left, y + 4, centred.right, y + 4 + height};
    case Side::kRight: return {x + 4, centred.top, x + 4 + width, centred.bottom};
    case Side::kLeft: return {x - 4 - width, centred.top, x - 4, centred.bottom};
    default: return centred;
  }
}

std::vector<NodeLabelBox> PlaceNodeLabels(CCirDoc& document, int page, const TextMeasure& measure,
                                          const NodeValueSource& source, int lineHeight) {
  std::vector<NodeLabelBox> placed;
  const CircuitModel& c = document.circuit;
  const unsigned view = c.viewFlags;
  if (!(view & (kShowNodeNumbers | kShowNodeVoltages))) return placed;
  // The side is chosen with the estimated text sizes, so the drawing (measured in its
  // fonts) and the labels that keep clear of it (measured by the estimate) agree.
  const TextMeasure estimate = EstimatedTextMeasure();
  const FontSpec& font = document.styles.nodeNumberFont;
  const int estimatedLine = estimate(font, "0").height;
  std::vector<GridRect> taken;
  bool collected = false;
  // Node 0 gets no label.
  for (int n = 1; n <= c.nodeLabelCount && n < static_cast<int>(c.nodeLabels.size()); ++n) {
    const NodeLabelEntry& e = c.nodeLabels[static_cast<std::size_t>(n)];
    if (e.page != page || e.kind == kNodeLabelUnused) continue;
    unsigned flags = view & (kShowNodeNumbers | kShowNodeVoltages);
    // A named node's value belongs to the box beside its text while grid text is shown, so the
    // label drops the voltage; with voltages alone in view, it disappears.
    if (e.named && (view & kShowGridText)) flags &= ~kShowNodeVoltages;
    if (!flags) continue;
    NodeLabelBox label{n, flags, FormatNodeLabel(e, flags, source).substr(0, 40), NodeLabelSide::kCentred, {}};
    Side side = Side::kCentred;
    const int estimatedWidth = FrameWidth(estimate, font, label.text);
    // A label with an offset of its own keeps the centred side; only the others look for a free
    // one.
    if (e.offsetX == 0 && e.offsetY == 0) {
      if (!collected) {
        PageObstacles o = CollectPageObstacles(document.circuit, page, estimate);
        taken = std::move(o.texts);
        for (const GridTextValueBox& value : PlaceGridTextValueBoxes(document, page, estimate, source))
          taken.push_back(value.box);
        collected = true;
      }
      // When no side is free the label stays centred.
      for (const Side candidate : {Side::kCentred, Side::kAbove, Side::kBelow, Side::kRight, Side::kLeft})
        if (!OverlapsAny(NodeLabelFrame(e, candidate, estimatedWidth, estimatedLine), taken)) {
          side = candidate;
          break;
        }
    }
    taken.push_back(NodeLabelFrame(e, side, estimatedWidth, estimatedLine));
    label.side = side;
    label.box = NodeLabelFrame(e, side, FrameWidth(measure, font, label.text), lineHeight);
    placed.push_back(std::move(label));
  }
  return placed;
}

}  // namespace qv
