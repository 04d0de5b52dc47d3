#pragma once
// The value of an expression at the last point of the run that just ended (the circuit
// still current): what the dynamic modes show on the schematic.
#include <string>

namespace qv {

// Compiles the expression for the analysis kind (silently) and evaluates it; false when
// it does not compile or evaluate.
bool EvaluateAtRunEnd(const std::string& expression, int analysisKind, double& value);

}  // namespace qv
