#pragma once
// Opamps (DeviceKind 11). Level 1 is one transconductance stage driving the output, whose
// resistor to ground the compiler built; level 2 three such stages through two internal
// nodes with the compiler's compensation capacitors, the first stage slew-rate limited in
// the time loop; level 3 is the Boyle macro model of ordinary devices and stamps nothing
// itself. The per-run values (stage transconductance, companion device values, the Boyle
// element values) come from the opamp model set-up (models/opamp_model.h).
#include "core/message_id.h"

namespace qv {

MessageId SetUpOpamps();
MessageId LoadOpampDevices();
MessageId LoadAcOpamps(int powerPass);

// Registers the kind, its routines and the opamp step of the temperature update.
void InstallOpampDevices();

}  // namespace qv
