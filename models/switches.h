#pragma once
// Switches: a resistance between two terminals that a control quantity sets. The S switch
// (VoltageSwitch) follows the voltage between two control nodes, the W switch
// (CurrentSwitch) the current of a voltage source; both move smoothly between VOFF and VON
// (IOFF, ION) or, with VT (IT) given, switch with hysteresis around it. The switch part
// (Switch) is on inside (or outside) a band of time, voltage or inductor current.
#include "core/message_id.h"
#include "devices/switch_records.h"

namespace qv {

// Model parameter slots of the VSWITCH and ISWITCH models (the current names in brackets).
inline constexpr int kSwitchRon = 0, kSwitchRoff = 1, kSwitchOnLevel = 2 /* VON (ION) */,
                     kSwitchOffLevel = 3 /* VOFF (IOFF) */, kSwitchThreshold = 4 /* VT (IT) */,
                     kSwitchHysteresis = 5 /* VH (IH) */;

// Kind code of a switch in the non-convergence record.
inline constexpr int kSwitchNonConvergenceCode = 18;

// Instance constants of the S and W switches from their models (run temperature update).
MessageId SetUpVoltageSwitchInstances();
MessageId SetUpCurrentSwitchInstances();

MessageId SetUpVoltageSwitches();
MessageId SetUpCurrentSwitches();
MessageId SetUpSwitches();
MessageId LoadVoltageSwitches();
MessageId LoadCurrentSwitches();
MessageId LoadSwitches();
// AC load of all three kinds: the switch part, then S, then W.
MessageId LoadAcSwitches(int powerPass);

}  // namespace qv
