#pragma once
// Texts that keep clear of the drawing: the attribute texts of parts a program generates
// (the filter designer's circuits) are moved off symbols, wires and other texts, and a
// value label shown beside a part (Dynamic DC's currents) takes a side of the part where
// neither its symbol nor its name and value stand. Everything is in fine units.
//
// Sizes come from a text measure; EstimatedTextMeasure sizes texts from the font height
// alone, so generated drawings come out the same whatever fonts a machine has.
#include <vector>

#include "circuit/attribute_ops.h"
#include "circuit/circuit_model.h"
#include "circuit/grid_rect.h"

namespace qv {

// A text of n characters in a font of height h (|h|, 13 when 0): 0.7 h per character (the
// width of a capital in the program's sans face: names and labels are mostly capitals, and
// an estimate below the drawn width let a moved name touch the label beside it), 1.2 h per
// line.
TextMeasure EstimatedTextMeasure();

// What stands on a page: symbols (the parts' bodies and pins), shown attribute texts,
// grid texts and wires.
struct PageObstacles {
  std::vector<GridRect> bodies;
  std::vector<GridRect> texts;
  std::vector<GridRect> wires;
};
// The page's obstacles; the attribute texts of the parts in `except` are left out.
PageObstacles CollectPageObstacles(CircuitModel& circuit, int page, const TextMeasure& measure,
                                   const std::vector<const CircuitElement*>& except = {});

// Whether a rectangle overlaps (more than touches) any of the rectangles.
bool OverlapsAny(const GridRect& rect, const std::vector<GridRect>& rects);

// The shown attribute texts of the parts, in order, each left where it is when it is
// clear of symbols, wires and the texts before it, else moved to the nearest clear place
// around its part (beside, above or below its symbol, then further out). The attributes'
// offsets change; the number of texts moved.
int SpreadAttributeTexts(CircuitModel& circuit, int page, const std::vector<CircuitElement*>& parts,
                         const TextMeasure& measure);

// The top-left corner of a block of w x h beside the part: below or above a part whose
// pins lie side by side, right or left of one whose pins lie above each other, first the
// side where the block meets none of the rectangles to avoid (the part's own texts, other
// symbols), then the same sides a grid step further out at a time; the side below (or
// right) when every place meets something.
GridPoint PlaceBesidePart(const CircuitElement& part, int width, int height, const std::vector<GridRect>& avoid);

// Where a note about the drawing (a grid text block not yet on the page's list, x and y in
// world units) goes on its page: at `wanted` when the block there is clear of the page's
// symbols, wires and texts, else in the same column below all of them, with room between
// for the value labels a run shows beside the parts. Returns the world point of its corner.
GridPoint PlaceNoteClearOfDrawing(CircuitModel& circuit, const GridTextRecord& note, GridPoint wanted,
                                  const TextMeasure& measure);

}  // namespace qv
