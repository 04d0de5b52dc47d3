/*
 * Looks up the object under the pointer and turns it into one line of text and a node number.
 * DescribePointer takes its object from ObjectAtPoint, whose result holds pointers to the
 * circuit's own records rather than copies.
 */
#include "editor/pointer_description.h"

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"

namespace qv {

PointedObject ObjectAtPoint(CCirDoc& d, int page, GridPoint fine, const TextMeasure& measure) {
  PointedObject found;
  for (GridTextRecord& t : d.circuit.gridTexts)
    if (t.page == page && t.created == 1 && !t.text.empty() && RectContains(GridTextRect(t, measure), fine)) {
      found.gridText = &t;
      return found;
    }
  for (auto it = d.circuit.elements.rbegin(); it != d.circuit.elements.rend(); ++it)
    if (it->origin == 1 && it->page == page && HitTestElement(*it, fine)) {
      found.element = &*it;
      return found;
    }
  return found;
}

PointerDescription DescribePointer(CCirDoc& d, int page, GridPoint fine, const TextMeasure& measure) {
  const PointedObject object = ObjectAtPoint(d, page, fine, measure);
  std::string text;
  int node = -1;
  if (object.gridText) {
    if (object.gridText->flags & kGridTextNodeName) node = object.gridText->nodeNumber;
  } else if (CircuitElement* e = object.element) {
    if (e->kind == kElementPart && e->definition) {
      // Memo "Input", part R1 and definition Resistor give "Input:R1 Resistor"; the blank after
      // the name is trimmed at the end.
      if (!e->definition->memo.empty()) text = e->definition->memo + ":";
      text += GetAttributeValue(e, kAttrPart);
      text += " " + e->definition->name + " ";
    } else if (e->kind == kElementWire) {
      node = e->wireNode;
    }
  }
  // Node 0 gets no name list but is still returned. The names come from texts of every page, so
  // node 3 named OUT and FB reads "Node Names=3,OUT,FB".
  if (node > 0) {
    if (!text.empty()) text += " : ";
    text += "Node Names=" + std::to_string(node);
    for (const GridTextRecord& t : d.circuit.gridTexts)
      if ((t.flags & kGridTextNodeName) && t.nodeNumber == node) text += "," + t.text;
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return PointerDescription{text, node};
}

}  // namespace qv
