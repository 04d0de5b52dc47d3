/*
 * Returns the first object that passes the filter and contains the point. Each filter bit only
 * takes candidates away, so parts-only and wires-only together find nothing, and either of them
 * rules out grid texts.
 */
#include "editor/schematic_hit_test.h"

#include "editor/element_geometry.h"

namespace qv {

PointedObject HitTestPage(CCirDoc& d, int page, GridPoint fine, unsigned filter, const TextMeasure& measure) {
  PointedObject found;
  // Grid texts first: a node name written over a wire stays reachable.
  for (GridTextRecord& t : d.circuit.gridTexts)
    if (!(filter & (kHitPartsOnly | kHitWiresOnly)) && t.page == page && t.created == 1 && !t.text.empty() && (!(filter & kHitSelectedOnly) || t.style.IsSelected()) &&
        RectContains(GridTextRect(t, measure), fine)) {
      found.gridText = &t;
      return found;
    }
  auto& elements = d.circuit.elements;
  // Pass 1 only selected elements, so a selected object under another stays reachable.
  for (int pass = 1; pass <= 2; ++pass) {
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
      CircuitElement& e = *it;
      if (e.origin != 1 || e.page != page) continue;
      // Pass 2 need not skip selected elements: those that reach it have already failed the same
      // tests in pass 1.
      if (pass == 1 && !e.style.IsSelected()) continue;
      if ((filter & kHitSelectedOnly) && !e.style.IsSelected()) continue;
      // A part without a definition can be hit only if it carries a missing component's name.
      if (e.kind == kElementPart && !e.definition && e.MissingComponentName().empty()) continue;
      if ((filter & kHitWiresOnly) && e.kind != kElementWire) continue;
      if ((filter & kHitNoGraphics) && e.kind == kElementGraphic) continue;
      if ((filter & kHitPartsOnly) && e.kind != kElementPart) continue;
      if (HitTestElement(e, fine)) {
        found.element = &e;
        return found;
      }
    }
  }
  return found;
}

}  // namespace qv
