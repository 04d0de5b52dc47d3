#pragma once
// Which object of a schematic page lies under a point: grid texts first (a node name
// written over a wire stays reachable), then selected elements, then all, each from the
// last drawn (on top) to the first. Filters narrow the search to kinds of object.
#include "circuit/cir_doc.h"
#include "editor/pointer_description.h"

namespace qv {

// Filter flags.
inline constexpr unsigned kHitSelectedOnly = 0x2;
inline constexpr unsigned kHitNoGraphics = 0x4;
inline constexpr unsigned kHitPartsOnly = 0x8;
inline constexpr unsigned kHitWiresOnly = 0x10;

// The object under a fine point of the page (null members when none).
PointedObject HitTestPage(CCirDoc& document, int page, GridPoint fine, unsigned filter, const TextMeasure& measure);

}  // namespace qv
