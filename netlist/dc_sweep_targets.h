#pragma once
// What a DC sweep can drive in a compiled circuit: the DC value of an independent source
// named by its part name. Installed into the DC sweep's look-ups at start-up.

namespace qv {

// The DC value of the compiled SPICE source whose part has the name (any case; a scoped
// name inside a subcircuit as it is printed); null when there is none.
double* FindDcSweepSource(const char* partName);

void InstallDcSweepTargets();

}  // namespace qv
