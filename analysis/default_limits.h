#pragma once
// Defaults filled in before a run: empty limits fields take their kind's defaults, and
// every plotted or printed row without a Y expression gets the next node of the compiled
// circuit (named nodes first, then numbered ones), an X expression, an alias id and
// automatic ranges.
#include <string>

#include "analysis/limits_data.h"

namespace qv {

// The name of a node of the compiled circuit (node kind 0 analog, 1 digital), scanned from
// the node-name table's last entry down over top-level names: with named, the first name
// that does not begin with a digit; otherwise a name that begins with a digit, and only
// when the node has no other name. Empty when there is none.
std::string FindNodeName(int node, int nodeKind, bool named);

// The name for node index / step + 1, walking named nodes first (namedPhase set), then,
// once none is left, numbered nodes from the first node again, skipping nodes that have a
// proper name. Moves index over nodes without a usable name; the caller advances index
// after each use. Empty when no node is left.
std::string NextDefaultNodeName(int step, int& index, int nodeKind, bool& namedPhase);

// Fills the defaults of the kind (and of the active dynamic mode's texts). True when
// anything changed (the caller then marks the circuit changed).
bool DefaultLimits(AnalysisLimitsData& data, int kind);

}  // namespace qv
