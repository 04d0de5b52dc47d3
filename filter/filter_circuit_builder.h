#pragma once
// The filter circuit builder: a finished design as a schematic, its stage circuits in a
// chain from the stage template library, with test sources, supplies or terminations,
// describing texts and models, either as a circuit of its own or as a macro used through
// a two-pin library component.
#include "core/message_id.h"

namespace qv {

class CFilterDesigner;

// Builds the circuit of the last design. createCircuit: the final build of the sheet's
// OK (a live "Show" build otherwise).
MessageId AddFilterCircuit(CFilterDesigner& designer, int stageCount, int order, bool createCircuit);

// Forgets which documents the builder made, so that the next live build makes a fresh one.
void ForgetFilterOwnedWindows();

}  // namespace qv
