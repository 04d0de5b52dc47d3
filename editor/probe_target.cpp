/*
 * Turns a click on a schematic page, or on a word of a SPICE text, into a probe target: a node, a
 * part whose nodes are to be listed, or the letters of a pin pair. On a page the pin lookup comes
 * first and the object lookup second; in a text the statement picks the part and the word one of
 * its pins. ProbeSelectNodeRows builds the node list of a part.
 */
#include "editor/probe_target.h"

#include <algorithm>
#include <cctype>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/node_names.h"
#include "circuit/component_definition.h"
#include "circuit/electrical_types.h"
#include "circuit/pin_geometry.h"
#include "editor/pointer_description.h"
#include "editor/probe_pins.h"
#include "editor/schematic_services.h"

namespace qv {

// The first non-empty text naming the node wins, whichever page it is on; page only enters the
// fallback name.
std::string ProbeNodeName(CCirDoc& document, int node, int page) {
  for (const GridTextRecord& t : document.circuit.gridTexts)
    if ((t.flags & kGridTextNodeName) && t.nodeNumber == node && !t.text.empty()) return t.text;
  return GetNodeName(node, 1, page, true);
}

ProbeTarget ProbeTargetAt(CCirDoc& document, int page, GridPoint fine, const TextMeasure& measure, bool pinHit) {
  ProbeTarget target;
  if (pinHit) {
    const PinAtPoint at = PartPinAt(document.circuit, page, fine);
    // Guards the index into pinNodes. A pin without a node falls through to the object search
    // below instead of ending the lookup.
    if (at.part && at.pin < at.part->PinCount() && at.part->pinNodes[static_cast<std::size_t>(at.pin)] >= 0) {
      target.node = at.part->pinNodes[static_cast<std::size_t>(at.pin)];
      target.digital = IsDigitalPin(*at.part, at.pin) == 1;
      target.nodeName = NodeDisplayName(document, target.node);
      // A display name equal to the bare number means no better name was found there, so the name
      // texts and the compiler's name are tried.
      if (target.nodeName == std::to_string(target.node)) target.nodeName = ProbeNodeName(document, target.node, page);
      target.pinHit = true;
      return target;
    }
  }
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
      const int type = e->ElectricalType();
      if (IsValidElectricalType(type) && ElectricalTypeTable[type].kind != 0) {
        target.listPart = e;  // a digital part, macro or subcircuit: its nodes are listed
        target.digital = ElectricalTypeTable[type].kind == 1;
      } else if (HasPinPairVariables(*e)) {
        // Dividing by 8.0 keeps the fraction, so fine x 44 is world 5.5; without a nearest pair
        // the letters stay as they were.
        if (const auto pair = NearestPinPair(*e, fine.x / 8.0, fine.y / 8.0))
          PinPairLetters(*e, pair->first, pair->second, target.pinLetters);
      }
    }
  }
  return target;
}

ProbeTarget ProbeTextTarget(CCTDoc& document, const std::string& statement, const std::string& word, bool onName) {
  ProbeTarget target;
  // The casts to unsigned char matter, since toupper is undefined for negative values other than
  // EOF.
  auto same = [](const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
  };
  for (CircuitElement& e : document.circuit.elements) {
    if (e.kind != kElementPart || !same(GetAttributeValue(&e, kAttrPart), statement)) continue;
    const int type = e.ElectricalType();
    if (onName) {
      target.partName = GetAttributeValue(&e, kAttrPart);
      if (IsValidElectricalType(type) && ElectricalTypeTable[type].kind != 0) target.listPart = &e;
      return target;
    }
    for (int pin = 0; pin < e.PinCount(); ++pin) {
      const int node = e.pinNodes[static_cast<std::size_t>(pin)];
      if (node < 0) continue;
      const std::string name = GetNodeName(node, 1, 0, true);
      // A node without a name is matched by its number, so the word 3 finds node 3.
      if (!same(name.empty() ? std::to_string(node) : name, word)) continue;
      target.node = node;
      target.nodeName = name.empty() ? std::to_string(node) : name;
      target.digital = IsDigitalPin(e, pin) == 1;
      return target;
    }
    // The first part with the statement's name decides: when none of its pins matches, the target
    // stays empty and no later part is tried.
    return target;
  }
  return target;
}

std::vector<ProbeNodeRow> ProbeSelectNodeRows(CCirDoc& document, const CircuitElement& part, char letter) {
  std::vector<ProbeNodeRow> rows;
  if (letter != 'V' || !part.definition) return rows;
  for (int pin = 0; pin < part.PinCount(); ++pin) {
    const int node = part.pinNodes[static_cast<std::size_t>(pin)];
    if (node < 0) continue;  // not connected
    ProbeNodeRow row;
    row.node = node;
    row.nodeName = NodeDisplayName(document, node);
    if (row.nodeName == std::to_string(node)) row.nodeName = ProbeNodeName(document, node, part.page);
    // Unlike in ProbeTargetAt, an empty name falls back to the number here, so the row has
    // something to show.
    if (row.nodeName.empty()) row.nodeName = std::to_string(node);
    row.digital = IsDigitalPin(part, pin) == 1;
    row.text = GetPinName(*part.definition, pin) + "\t" + row.nodeName;
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace qv
