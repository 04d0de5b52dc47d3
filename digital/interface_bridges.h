#pragma once
// The analog/digital interface bridges at run time: reading a voltage into a digital
// state (with the step cut that lands a time point near a threshold crossing), and
// turning a digital state into the two resistances of a driven analog node (moving
// linearly over the state's switching time, which limits the time step meanwhile).
#include <string>

#include "core/message_id.h"

namespace qv {

struct AtodBridge;
struct DtoaBridge;
struct ModelInstance;

inline constexpr MessageId kMsgIllegalDtoaState = 15032;    // "%EIllegal digital state on DtoA input."
inline constexpr MessageId kMsgNoAtodStartState = 15033;    // "%ECan't find X or 0 states in AtoD model."
inline constexpr MessageId kMsgNoDtoaStartState = 15034;    // "%ECan't find X or 0 states in DtoA model."
inline constexpr MessageId kMsgIllegalStateChar = 15035;    // "%EIllegal state character in model statement."

// Tables from the bridges' models (entries up to the first without a name).
void ReadAtodTable(AtodBridge& bridge, const ModelInstance* model);
void ReadDtoaTable(DtoaBridge& bridge, const ModelInstance* model);
// Names for the hazard warning: the part and its analog input node.
void ForgetAtodNames();
void NameAtodBridge(const AtodBridge* bridge, const std::string& part, const std::string& node);

// The entry for v = V(plus) - V(minus) from the present solution; reports a hazard once
// while v lies outside every range when asked to.
int FindAtodStateEntry(AtodBridge& bridge, bool reportHazard);

// Start of a run: both bridges take their 'X' (else '0') entry. 0, or the message above.
MessageId ResetInterfaceBridges();
// Each load pass: the resistances of the driven nodes (before the resistors load) and the
// digital nodes of the A/D bridges with the crossing fraction of the step.
MessageId LoadDtoaBridges();
MessageId LoadAtodBridges();
// After the digital events of a time point: the D/A bridges whose node changed start
// their transition, whose end becomes a breakpoint; *changed is set when one did (the
// point is solved again).
MessageId DtoaNodesChanged(bool* changed);
// An accepted point: A/D bridges take their states into the digital nodes
// (*nodeChanged is set when a node's state changed by that) and the fan-out is
// evaluated, the interface outputs it switched at once starting their transitions; the
// transitions still running limit the next step. Then the bridges' state becomes the one
// a rejected step returns to.
MessageId AcceptBridgePoint(bool* nodeChanged);
void RejectBridgePoint();

void InstallInterfaceBridges();

}  // namespace qv
