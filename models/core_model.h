#pragma once
// Magnetic cores: the windings' field, the Jiles-Atherton solve and the winding fluxes.
#include "devices/model_type_table.h"

namespace qv {

struct ExprCoreState;
struct MagneticCore;

// The state of a core as the expression functions B, H, M and the like read it: kept
// beside the core and updated whenever the core's state changes (a load pass, an accepted
// point, a rejected step). The address stays the same while the core exists.
ExprCoreState* CoreExpressionState(const MagneticCore* core);

// The core step factor at the start of an inductor load pass: no limit.
constexpr double NotGivenCoreStepFactor() { return NotGivenValue; }

}  // namespace qv
