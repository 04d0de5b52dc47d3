#pragma once
// Nodes where analog and digital pins still meet when text nodes are numbered (the
// interface insertion joins them in a compile that expands subcircuits; one that does not
// leaves them): such a node is refused, naming the part, instead of leaving a pin
// unconnected. The digital level nodes ($D_HI, $D_LO, $D_X, $D_NC) on analog pins alone
// are refused too.
#include <vector>

#include "circuit/compiler_node_names.h"
#include "core/message_id.h"

namespace qv {

struct CircuitElement;
struct CompileDocument;

// The first pin whose kind (analog or digital) differs from its node's.
struct MixedPin {
  const CircuitElement* part = nullptr;
  int pin = 0;
  int entry = 0;
};

// kinds: per node-name entry 0 analog, 1 digital, -1 unused. 0, or 15055 after a report.
MessageId RefuseMixedNodes(CompileDocument& document, const std::vector<NodeNameEntry>& table,
                           const std::vector<int>& kinds, const MixedPin& mixed);

}  // namespace qv
