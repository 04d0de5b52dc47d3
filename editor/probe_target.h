#pragma once
// What a probe click on a schematic page points at: the node of a wire or a node-name
// text, or a part by its name.
#include "circuit/cir_doc.h"
#include "editor/element_geometry.h"
#include "plot/probe_curves.h"

namespace qv {

// With pinHit a part's pin lying at the click gives its node before anything else.
ProbeTarget ProbeTargetAt(CCirDoc& document, int page, GridPoint fine, const TextMeasure& measure,
                          bool pinHit = true);

// What a probe click in a SPICE text points at: on the statement's name the part; on a
// word of the statement, the node of the part's pin that the word names (ignoring case).
// Empty when the statement names no part of the compiled circuit or no pin matches.
ProbeTarget ProbeTextTarget(CCTDoc& document, const std::string& statement, const std::string& word, bool onName);

// The rows of the Select Node(s) list of a digital part, macro or subcircuit: each
// connected pin as "pin<TAB>node" when the letter is V.
struct ProbeNodeRow {
  std::string text;
  int node = -1;
  std::string nodeName;
  bool digital = false;
};
std::vector<ProbeNodeRow> ProbeSelectNodeRows(CCirDoc& document, const CircuitElement& part, char letter);

// The name a node is known by on a page: its node-name text, else the compiler's name,
// else empty (the node number then names it).
std::string ProbeNodeName(CCirDoc& document, int node, int page);

}  // namespace qv
