#pragma once
// Where analog and digital pins meet on one node, the digital pins move to a new digital
// node and a generated interface subcircuit joins the two: analog-to-digital when only
// digital inputs are on the node, digital-to-analog when a digital output drives it. The
// I/O model of the digital part names the interface and the supply subcircuit it needs.
#include <vector>

#include "core/message_id.h"

namespace qv {

struct CircuitElement;
struct CompileDocument;

// Scans every node after flattening; the generated interface and supply parts (to be
// expanded like any subcircuit call) are appended to added. 0, or 15055 after a report.
MessageId InsertInterfaceParts(CompileDocument& document, std::vector<CircuitElement*>& added);

}  // namespace qv
