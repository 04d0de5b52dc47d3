/*
 * Finds the shown attribute text under a point and writes an edited text back. A hit points into
 * the document's own records, so it holds just while those stay in place; its part and attribute
 * are what CommitAttributeText takes.
 */
#include "editor/attribute_text_edit.h"

#include <cctype>

#include "circuit/attribute_names.h"
#include "circuit/part_naming.h"
#include "editor/element_geometry.h"

namespace qv {

AttributeTextHit AttributeTextAt(CCirDoc& d, int page, GridPoint fine, const TextMeasure& measure) {
  AttributeTextHit hit;
  for (CircuitElement& e : d.circuit.elements) {
    if (e.kind != kElementPart || e.page != page) continue;
    for (AttributeRecord& a : e.attributes) {
      if (!(a.displayFlags & (kAttrShowName | kAttrShowValue))) continue;
      const GridRect r = MeasureAttributeText(e, a, measure);
      if (r.right > r.left && fine.x >= r.left && fine.x <= r.right && fine.y >= r.top && fine.y <= r.bottom) {
        // The search goes on after a hit, so the last match in list order wins.
        hit.part = &e;
        hit.attribute = &a;
      }
    }
  }
  return hit;
}

std::string SanitizedAttributeText(int keyId, std::string text) {
  if (keyId == kAttrModel || keyId == kAttrTimingModel || keyId == kAttrIoModel) {
    if (text.size() > kMaxModelNameLength) text.resize(kMaxModelNameLength);
  } else if (keyId == kAttrGate) {
    const char c = text.empty() ? 'A' : static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    // So "b2" becomes "B", while "7" or an empty text becomes "A".
    text.assign(1, c >= 'A' && c <= 'Z' ? c : 'A');
  }
  return text;
}

bool CommitAttributeText(CCirDoc& d, CircuitElement& part, AttributeRecord& attribute, const std::string& text) {
  if (text == attribute.value) return false;
  // The undo step is saved before the value is replaced, so that it holds the old text.
  d.SaveUndo("Text change");
  d.OnDocumentChanged();
  attribute.value = SanitizedAttributeText(attribute.keyId, text);
  CountPartName(d.circuit, part);
  MarkElementStale(part);
  return true;
}

bool EditsAttributeOnLines(int electricalType) { return electricalType == 30 || electricalType == 11; }

}  // namespace qv
