#pragma once
// Flattening of a SPICE text circuit: every subcircuit call, including those its
// expansions append, is expanded into a scope of its own; then the text nodes get their
// final numbers.
#include "core/message_id.h"

namespace qv {

struct CompileDocument;

// Expands the calls the pipeline's flatten request asks for (all, or the one part given),
// then numbers the nodes when the request finishes. The first error ends it (15055).
MessageId FlattenTextCircuit(CompileDocument& document);

}  // namespace qv
