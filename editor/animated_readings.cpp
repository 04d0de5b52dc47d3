/*
 * Keeps what a run leaves for drawn parts in one shared map keyed by element address; a registered
 * state reset empties it.
 */
#include "editor/animated_readings.h"

#include "circuit/circuit_model.h"
#include "core/state_registry.h"

namespace qv {
namespace {

std::unordered_map<const CircuitElement*, AnimatedReading> g_readings;
void Reset() { g_readings.clear(); }
const bool g_registered = RegisterStateReset(&Reset);

}  // namespace

std::unordered_map<const CircuitElement*, AnimatedReading>& AnimatedReadings() { return g_readings; }

const AnimatedReading* ReadingOf(const CircuitElement* part) {
  if (!part || g_readings.empty()) return nullptr;
  const auto it = g_readings.find(part);
  return it == g_readings.end() ? nullptr : &it->second;
}

// Must run while the elements still exist: a stale address left in the map could later match a new
// part.
void ForgetAnimatedReadings(const CircuitModel& circuit) {
  if (g_readings.empty()) return;
  for (const CircuitElement& e : circuit.elements) g_readings.erase(&e);
}

}  // namespace qv
