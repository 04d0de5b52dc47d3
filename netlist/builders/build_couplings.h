#pragma once
// Transformers, K coupling parts and the pass after the component loop that turns every K
// part into inductor couplings: linear couplings of inductor pairs, or windings of a
// magnetic core when the K part names a CORE model.
#include <string_view>

#include "core/message_id.h"

namespace qv {

struct CircuitElement;
struct CompileDocument;
struct Inductor;

inline constexpr MessageId kMsgCouplingInductorTwice = 10801;   // "...Inductor %s found more than once."
inline constexpr MessageId kMsgCouplingInductorMissing = 10802;  // "...Inductor %s not found."
inline constexpr MessageId kMsgCouplingNamedTwice = 10803;
inline constexpr MessageId kMsgCouplingTooMany = 10804;         // "...Too many inductors."
inline constexpr MessageId kMsgCouplingNoValue = 10806;         // "...Missing K value."
inline constexpr MessageId kMsgCouplingOneInductor = 10808;     // "...Must have more than one inductor name."
inline constexpr MessageId kMsgCouplingCrossLinked = 10809;     // "...Cross linked %s %s."
inline constexpr MessageId kMsgCouplingAlreadyCoupled = 10810;  // "...'%s' '%s' already coupled."
inline constexpr MessageId kMsgCouplingNoInductors = 10811;     // "...Missing inductor names."
inline constexpr MessageId kMsgCoreTurns = 10848;               // "%ENumber of turns must be >=1.0"
inline constexpr int kMaxCoupledInductors = 50;

// A transformer part: VALUE "primary, secondary, coupling"; two inductors, their coupling
// and a resistor of 1/GMIN that gives the windings a common DC reference.
MessageId BuildTransformer(CircuitElement& part);
// A K part: a MagneticCore device holding the COUPLING text and the CORE model, if any.
MessageId BuildCouplingPart(CircuitElement& part);
// After the component loop: the couplings of every K part (pipeline step).
MessageId BuildInductorCouplings(CompileDocument& document);

// The inductor part named so in the scope (PART compared without case), or null.
CircuitElement* FindInductorPart(std::string_view name, int scope);
// The inductor device of that part; error 10802 when there is none, 10801 when two devices
// belong to it (not reported here).
Inductor* FindInductorByName(std::string_view name, int scope, MessageId& error);

// Every inductor wound on a core takes its value as its number of turns, at least 1.
MessageId CheckCoreTurns(CompileDocument& document);

}  // namespace qv
