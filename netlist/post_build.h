#pragma once
// Checks and links that need the whole built circuit: inductor and voltage-source loops,
// node connection rules, the part-and-node name warning.
#include <vector>

#include "core/message_id.h"

namespace qv {

struct CompileDocument;
struct CircuitElement;

inline constexpr MessageId kMsgVoltageLoop = 10853;          // "%EInductor/voltage source loop found."
inline constexpr MessageId kMsgFewConnections = 10842;       // "%ELess than two connections at analog node %s."
inline constexpr MessageId kMsgOpenODeviceNode = 10855;      // "%ENo connections on O Device analog node '%s'."
inline constexpr MessageId kMsgPartNodeSameName = 10866;     // "%WPart and node have the same name."

// A branch whose voltage the circuit fixes.
struct VoltageBranch {
  int a = 0, b = 0;
  const CircuitElement* part = nullptr;
};

// Device kinds other than inductors and SPICE voltage sources add their branches
// through collectors, called in registration order after those two.
using VoltageBranchCollector = void (*)(std::vector<VoltageBranch>& branches);
void AddVoltageBranchCollector(VoltageBranchCollector collector);

// The voltage-defined branches in the check's fixed order.
std::vector<VoltageBranch> CollectVoltageBranches();

// 15055 after reporting 10853 with the part of the branch that closed a loop.
MessageId CheckVoltageLoops(CompileDocument& document, int nodeCount);
MessageId CheckNodeConnections(CompileDocument& document, bool strict);
// Current-controlled switches find their inductors (no switch kind is built yet: 0).
MessageId LinkCurrentSwitchInductors(CompileDocument& document);
// Warns once about the first part whose scoped name is also a node name; always 0.
MessageId WarnPartNodeSameName(CompileDocument& document);
// The AC-magnitude warning (needs the source kinds' records): nothing yet, 0.
MessageId WarnZeroAcSources(CompileDocument& document);

}  // namespace qv
