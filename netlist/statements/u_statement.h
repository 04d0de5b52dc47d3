#pragma once
// The U statement: a digital primitive in the PSpice primitive syntax (gates, gate arrays,
// tri-state gates, flip-flops and latches, pull-ups, delay lines, stimuli, LOGICEXP, PINDLY
// and CONSTRAINT). One statement may make several parts, one per gate or flip-flop.
#include "core/message_id.h"

namespace qv {

inline constexpr MessageId kMsgUnknownComponent = 10910;   // "%EUnknown component %s."
inline constexpr MessageId kMsgIllegalGateCount = 10913;   // "%EIllegal number of gates."
inline constexpr MessageId kMsgIllegalPinCount = 10914;    // "%EIllegal pin count."
inline constexpr MessageId kMsgIllegalNumber = 10922;      // "%EIllegal number '%s'."
inline constexpr MessageId kMsgZeroDigitalNode = 10923;    // "%ECan't use 0 for a digital node name."

// Digital instances and pins of one statement are limited (a count is outside input).
inline constexpr int kMaxDigitalStatementCount = 100000;

MessageId OnUStatement(const char* statement);

}  // namespace qv
