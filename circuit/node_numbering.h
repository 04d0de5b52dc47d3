#pragma once
// Node numbering: turns the geometry of a schematic's pages into node numbers. Pins and
// wire ends meeting at a grid point of one page are one node; Ground parts force node 0;
// Jumpers join their pins; Ties and ".TIE" texts join across pages; node-name grid texts
// join every point that carries the same name; hidden pins join the node of their name.
#include "circuit/circuit_model.h"
#include "core/message_id.h"

namespace qv {

// Renumbers when forced, or when no analysis is active and the numbers are shown or the
// circuit is small (the "NodeRecalc" limit); otherwise a stale numbering is discarded.
MessageId RenumberNodesIfDirty(CircuitModel& document, bool force);

// Numbers every pin, wire, node label and junction; 0, or 15055 after reporting 15002.
MessageId NumberNodes(CircuitModel& document);


// "$DTOA" for interface 2, "$ATOD" otherwise.
void AppendInterfaceSuffix(std::string& text, int interface);

}  // namespace qv
