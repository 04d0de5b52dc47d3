#pragma once
// Magnetic cores: the windings' field, the Jiles-Atherton solve and the winding fluxes.
#include "devices/model_type_table.h"

namespace qv {

// The core step factor at the start of an inductor load pass: no limit.
constexpr double NotGivenCoreStepFactor() { return NotGivenValue; }

}  // namespace qv
