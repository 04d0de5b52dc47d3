#pragma once
// Flattening of a circuit: every macro instance of a schematic (and every macro it places)
// and every subcircuit call, including those its expansions append, is expanded into a
// scope of its own; then the nodes get their final numbers.
#include "core/message_id.h"

namespace qv {

struct CompileDocument;
struct CircuitElement;

// Expands the instances the pipeline's flatten request asks for (all, or the one part
// given), then numbers the nodes when the request finishes. The first error ends it
// (15055). A schematic whose instances are expanded names every node of every scope
// ("5" and its labels in scope 1, "X1.5" and "X1.OUT" in the scope of instance X1)
// before the subcircuits are read, as a SPICE text names its nodes.
MessageId FlattenCircuit(CompileDocument& document);

// The scope of a part: the scope it was copied or read into; 1 for the circuit's own parts.
int FlattenedPartScope(const CircuitElement& part);

}  // namespace qv
