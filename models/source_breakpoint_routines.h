#pragma once
// Registers the independent sources' breakpoint routines with the transient run's
// breakpoint pass (pulse models, PWL/NOISE sample tables, SPICE-form sources).

namespace qv {

void InstallSourceBreakpointRoutines();

}  // namespace qv
