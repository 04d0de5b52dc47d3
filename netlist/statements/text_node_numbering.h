#pragma once
// Final node numbers of a SPICE text circuit. While the text is read, part pins refer to
// entries of the node-name table; after flattening every entry gets its kind (analog or
// digital, from the first pin that uses it) and its final number of that kind, and every
// pin gets the number of its entry.
#include "core/message_id.h"

namespace qv {

struct CompileDocument;

// Sets the document's analog node count (circuit.nodeCount) and digital node count.
// allAnalog: every node is analog whatever its pins are.
MessageId NumberTextNodes(CompileDocument& document, bool allAnalog);

}  // namespace qv
