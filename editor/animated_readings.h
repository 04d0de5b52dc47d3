#pragma once
// What a run leaves for the drawing of animated parts: a meter's reading, whether an LED
// is lit. Set after every run and dynamic re-run, read by the shapes' displays; a part
// without a reading draws as before any run (the needle at rest, the LED lit).
#include <unordered_map>

#include "circuit/circuit_element.h"
#include "circuit/circuit_model.h"

namespace qv {

struct AnimatedReading {
  double value = 0.0;  // a meter's volts or amps
  bool lit = true;     // an LED's light
};

// The readings of the parts of every open circuit, by part.
std::unordered_map<const CircuitElement*, AnimatedReading>& AnimatedReadings();
// The part's reading, null when it has none.
const AnimatedReading* ReadingOf(const CircuitElement* part);
// Forgets the readings of a circuit's parts (before new ones are set, or when it closes).
void ForgetAnimatedReadings(const CircuitModel& circuit);

}  // namespace qv
