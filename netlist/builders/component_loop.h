#pragma once
// The component loop of a compile: every analog part of the flattened circuit becomes
// device instances through the builder of its electrical type. Digital parts are left to
// the digital build that follows.
#include <string>

#include "core/message_id.h"

namespace qv {

struct CircuitElement;
struct CompileDocument;

inline constexpr MessageId kMsgPartNotSimulated = 10997;  // "%EParts of type '%s' can not be simulated yet."

// A builder of one electrical type. The part is also g_currentCompilePart with its pins in
// g_pinNodes; value is the part's VALUE expanded for computing when the builder's row asks
// for it (empty otherwise). 0, or 15055 after reporting.
using ComponentBuilder = MessageId (*)(CircuitElement& part, int electricalType, const std::string& value);

// Installs the builder of a type; expandValue makes the loop expand VALUE first (an
// expansion error then ends the loop before the builder runs).
void SetComponentBuilder(int electricalType, ComponentBuilder builder, bool expandValue);

// The loop: 0 when every part was handled, else the first builder's failure.
MessageId BuildComponents(CompileDocument& document);

// The progress text of part number count of partCount (the loop shows it for circuits of
// more than 1000 parts, at every hundredth of the count); empty when none is due.
std::string ComponentProgressText(int count, int partCount);

// Installs the builders of resistors, capacitors, inductors, transformers and couplings,
// SPICE and model sources, dependent and polynomial sources and switches, and sets the
// compile pipeline's hooks of the component loop, the inductor couplings, the polynomial
// source controls, the device expressions, the passive nominal values and the core turns.
void InstallComponentBuilders();

}  // namespace qv
