#pragma once
// The circuit file's [Stepping] and [Monte Carlo Options] sections: the stepping entries
// and the Monte Carlo options of the circuit's analysis document, per analysis kind.
#include "core/message_id.h"

namespace qv {

class CircuitFile;

MessageId SerializeSteppingSection(CircuitFile& file);
MessageId SerializeMonteCarloOptionsSection(CircuitFile& file);
// The analysis kind 0 to 3 with the most entries switched on (ties: the lower kind); the
// one kind that files older than 6.00 carry.
int ChooseOldSteppingKind(const class CG2DDoc& document);

// Registers both handlers with the circuit file's section table.
void InstallSteppingSections();

}  // namespace qv
