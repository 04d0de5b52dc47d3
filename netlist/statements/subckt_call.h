#pragma once
// The X statement: a call of a subcircuit. It becomes a part of electrical type Subckt
// with a component made for this one call (one pin per node word, named after it) and
// attributes that name the subcircuit (NAME), the file it is read from (FILE) and the
// call's parameters ("PARAMS:", "TEXT:"). The definition is read per call when the
// circuit is flattened (subckt_definition.h).
#include "core/message_id.h"

namespace qv {

inline constexpr int kAttrParamsKeyword = 29;  // "PARAMS:"
inline constexpr int kAttrTextKeyword = 31;    // "TEXT:"

// Reads "Xname node ... subcircuit [PARAMS:] name=value ... [TEXT: name=value ...]"; an
// HSPICE call gives its assignments without "PARAMS:". No word after the name reports
// 11900 with "subckt name" and gives 15055.
MessageId OnXStatement(const char* statement);

}  // namespace qv
