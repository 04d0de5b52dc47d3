#pragma once
// The SPICE netlist of a generated filter circuit, for ngspice: every part of the
// numbered schematic as the program's own builders model it. Opamps of the designer's
// ideal model (level 1: gain A, output resistance RoutAC + RoutDC) become a voltage
// source behind that resistance; the test source switch becomes its two contact
// resistances (the closed one RON, the open one ROFF) and the 1e12 ohms from each of its
// pins to ground; pulse sources are 1 V AC sources.
#include <map>
#include <sstream>
#include <string>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/cir_doc.h"
#include "circuit/node_numbering.h"
#include "core/text_utils.h"

namespace qv::test {

inline std::string SpiceNetlistOf(CCirDoc& circuit, const std::string& title, const std::string& analysisLines) {
  NumberNodes(circuit.circuit);
  std::ostringstream out;
  out << "* " << title << "\n";
  auto node = [](int n) { return std::to_string(n); };
  int internal = 90001;  // beyond the circuit's own node numbers
  for (CircuitElement& e : circuit.circuit.elements) {
    if (e.kind != kElementPart || !e.definition) continue;
    const std::string name = GetAttributeValue(&e, AttributeKeyRef(kAttrPart));
    const std::string value = GetAttributeValue(&e, AttributeKeyRef(kAttrValue));
    const auto& p = e.pinNodes;
    switch (e.ElectricalType()) {
      case 2: out << "R" << name << " " << node(p[0]) << " " << node(p[1]) << " " << value << "\n"; break;
      case 4: out << "C" << name << " " << node(p[0]) << " " << node(p[1]) << " " << value << "\n"; break;
      case 3: out << "L" << name << " " << node(p[0]) << " " << node(p[1]) << " " << value << "\n"; break;
      case 19: {  // plus, minus, VEE, output, VCC
        const int inner = internal++;
        out << "E" << name << " " << inner << " 0 " << node(p[0]) << " " << node(p[1]) << " 1e8\n";
        out << "R" << name << "OUT " << inner << " " << node(p[3]) << " 1.5m\n";
        break;
      }
      case 13: out << "V" << name << " " << node(p[0]) << " " << node(p[1]) << " DC 0 AC 1\n"; break;
      case 1: out << "V" << name << " " << node(p[0]) << " " << node(p[1]) << " DC " << value << "\n"; break;
      case 138: {  // throws A, B, common; "DOWN" closes B
        const bool down = EqualNoCase(GetAttributeValue(&e, AttributeKeyRef(kAttrState)), "DOWN");
        out << "R" << name << "A " << node(p[0]) << " " << node(p[2]) << (down ? " 1e15\n" : " 1m\n");
        out << "R" << name << "B " << node(p[1]) << " " << node(p[2]) << (down ? " 1m\n" : " 1e15\n");
        for (int pin = 0; pin < 3; ++pin) out << "R" << name << "G" << pin << " " << node(p[pin]) << " 0 1e12\n";
        break;
      }
      default: break;  // ground
    }
  }
  out << analysisLines << ".end\n";
  return out.str();
}

// The node number of the node-name text, -1 when none.
inline int LabelNode(CCirDoc& circuit, const std::string& label) {
  NumberNodes(circuit.circuit);
  for (const GridTextRecord& t : circuit.circuit.gridTexts)
    if (EqualNoCase(t.text, label)) return t.nodeNumber;
  return -1;
}

}  // namespace qv::test
