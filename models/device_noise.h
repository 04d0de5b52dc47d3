#pragma once
// The noise sources of the device kinds of this layer (resistors, switches, diodes,
// bipolar transistors, JFETs and GaAsFETs), listed at every frequency of a noise run.

namespace qv {

// Registers the kinds' noise routines with the solver's noise list (program start).
void InstallDeviceNoise();

}  // namespace qv
