#include "editor/probe_target.h"

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/node_names.h"
#include "editor/pointer_description.h"

namespace qv {

std::string ProbeNodeName(CCirDoc& document, int node, int page) {
  for (const GridTextRecord& t : document.circuit.gridTexts)
    if ((t.flags & kGridTextNodeName) && t.nodeNumber == node && !t.text.empty()) return t.text;
  return GetNodeName(node, 1, page, true);
}

ProbeTarget ProbeTargetAt(CCirDoc& document, int page, GridPoint fine, const TextMeasure& measure) {
  ProbeTarget target;
  const PointedObject object = ObjectAtPoint(document, page, fine, measure);
  if (object.gridText) {
    if ((object.gridText->flags & kGridTextNodeName) && object.gridText->nodeNumber >= 0) {
      target.node = object.gridText->nodeNumber;
      target.nodeName = object.gridText->text;
    }
  } else if (CircuitElement* e = object.element) {
    if (e->kind == kElementWire && e->wireNode >= 0) {
      target.node = e->wireNode;
      target.nodeName = ProbeNodeName(document, e->wireNode, page);
    } else if (e->kind == kElementPart) {
      target.partName = GetAttributeValue(e, kAttrPart);
    }
  }
  return target;
}

}  // namespace qv
