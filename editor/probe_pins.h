#pragma once
// Which pins a probe click means: a pin lying at the click gives its node; on a
// transistor-like part (bipolar, MOS, junction and GaAs FETs, IGBT, transmission line) the
// two pins nearest the click name a pin-pair variable (VBE, IC ...).
#include <optional>
#include <utility>

#include "circuit/circuit_model.h"

namespace qv {

// Whether the part's model type gives pin-pair variables.
bool HasPinPairVariables(const CircuitElement& part);
// The two pins whose joining line passes nearest the world point (fractional world
// units), the pin nearer the point first; none when the point lies more than 4 units
// outside the box of the part's pins or no perpendicular foot falls between two pins.
std::optional<std::pair<int, int>> NearestPinPair(const CircuitElement& part, double x, double y);
// The letters of a pin pair: the first letters of the two pins' names (C, B for the
// collector and base); a transmission line's first pin gives its letter and its + or -.
void PinPairLetters(const CircuitElement& part, int first, int second, char letters[2]);

struct PinAtPoint {
  const CircuitElement* part = nullptr;
  int pin = -1;
};
// The pin of a part of the page lying at the fine-unit point (within a quarter unit).
PinAtPoint PartPinAt(const CircuitModel& circuit, int page, GridPoint fine);

}  // namespace qv
