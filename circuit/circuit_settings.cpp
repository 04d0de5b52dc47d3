/*
 * Holds the program-wide circuit settings and registers a reset that puts them back to the
 * defaults of their declaration.
 */
#include "circuit/circuit_settings.h"

#include "core/state_registry.h"

namespace qv {
namespace {

CircuitSettings g_circuitSettings;

void ResetCircuitSettings() { g_circuitSettings = CircuitSettings{}; }

[[maybe_unused]] const bool g_registered = RegisterStateReset(ResetCircuitSettings);

}  // namespace

CircuitSettings& CircuitGlobals() { return g_circuitSettings; }

}  // namespace qv
