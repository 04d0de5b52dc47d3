#pragma once
// The two sides of a subcircuit call's parameters and pins: the call's own values
// ("$XP NAME" and "$XT NAME" attributes of the calling part, read from its "PARAMS:" and
// "TEXT:" texts and expanded in the caller's scope) and the .SUBCKT header, which maps
// its pins onto the caller's nodes and declares each parameter in the new scope with the
// call's value or its default ("$.P NAME", "$.T NAME", "$.O NAME").
#include "core/message_id.h"

namespace qv {

struct CircuitElement;
struct CompileDocument;

// The call's "PARAMS:" and "TEXT:" assignments as call attributes, each value expanded in
// the caller's scope. A name given twice reports 10929; a name without "=" and value 11901.
MessageId ReadCallParameters(CompileDocument& document, CircuitElement& part, int callerScope);

// Maps the .SUBCKT statement (upper case, lines joined) onto the calling part in scope.
// 10953 for a header pin named 0, 10919 and 10909 for too few or too many nodes, 10904
// for a pin name a library component does not have.
MessageId ReadSubcktHeader(CompileDocument& document, CircuitElement& part, int scope, const char* statement);

// A call value the header did not declare reports 10930.
MessageId CheckCallParametersUsed(CircuitElement& part);

}  // namespace qv
