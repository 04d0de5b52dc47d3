#pragma once
// The noise sources of the MOSFETs of levels 1 to 3 (the NLEV noise equations).
namespace qv {

// Registers the MOSFET noise routine with the solver's noise list (program start).
void InstallMosfetNoise();

}  // namespace qv
