#pragma once
// What the table and Laplace sources share as controlled sources: the branch numbering of
// their pattern, the controlling input, the output term, the convergence test and the
// AC stamps and powers with a complex gain.
#include "core/message_id.h"
#include "devices/behavioural_source_records.h"

namespace qv {

int NumberControlledPinsBranches(ControlledPins& pins, int last);
// V(c+) - V(c-), or the sense branch's current.
double ControlledInput(const ControlledPins& pins);
// The branch that carries a voltage output's current.
int OutputBranch(const ControlledPins& pins);
// A voltage output's branch value, or the current g from out+ through the source to out-.
void StoreOutputTerm(const ControlledPins& pins, double g);
// The device current and generated power when an output reads them.
void KeepOutputs(DeviceInstance& h, const ControlledPins& pins, double currentOutput);
// True (and counted) when value moved beyond the tolerance from *stored; *stored = value.
bool TestControlledValue(const ControlledPins& pins, double value, double* stored);
// AC: the stamp pass (powerPass 0) or the currents and powers (1) with gain.
MessageId LoadAcControlledPins(DeviceInstance& h, const ControlledPins& pins, ComplexValue gain, int powerPass);

}  // namespace qv
