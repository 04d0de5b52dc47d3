#pragma once
// Builders of the S and W switches (with their VSWITCH and ISWITCH models) and of the
// program's own switch part, controlled by time, voltage or an inductor's current.
#include "core/message_id.h"

namespace qv {

struct CircuitElement;

inline constexpr MessageId kMsgIllegalSwitchValue = 10835;  // "%EIllegal switch VALUE attribute %s."
inline constexpr int kTypeSwitchPart = 12, kTypeSwitchS = 115, kTypeSwitchW = 116;

MessageId BuildVoltageSwitch(CircuitElement& part);
MessageId BuildCurrentSwitch(CircuitElement& part);
// VALUE: a letter T, V or I (the control), then ",low[,high[,Ron[,Roff]]]".
MessageId BuildSwitch(CircuitElement& part);

}  // namespace qv
