#pragma once
// Connects the digital simulator to the analog run: the operating-point settling, the
// events of a time point, the start-of-run resets, the .IC digital states, the stimuli as
// a breakpoint source and the time loop's accept, reject and replay steps.

namespace qv {

void InstallDigitalSimulator();

// The digital side of an accepted time point and of a rejected step (for tests).
int AcceptDigitalPoint(bool* interfaceChanged);
void RejectDigitalPoint();

}  // namespace qv
