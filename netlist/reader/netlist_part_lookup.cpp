// Node-to-part look-up of the connectivity report (declared in netlist_text.h).
#include "circuit/circuit_model.h"
#include "netlist/reader/netlist_text.h"

namespace qv {

const CircuitElement* FindPartOnNode(const CircuitModel& circuit, int node) {
  for (const CircuitElement& element : circuit.elements) {
    if (element.kind != kElementPart) continue;
    for (int pinNode : element.pinNodes)
      if (pinNode == node) return &element;
  }
  return nullptr;
}

}  // namespace qv
