#pragma once
// The combinational paths of a circuit's digital parts as the path dialog lists them: the
// circuit compiled and kept current while the list is open, the paths of every stimulus
// and flip-flop (or from one part, or from one part to another), each with its parts'
// names and its delays for the output rising and falling, on a time base of 1 us so that
// every delay resolves.
#include <string>
#include <vector>

#include "core/message_id.h"

namespace qv {

class CCTDoc;
struct CircuitElement;

struct DigitalPathRow {
  std::vector<const CircuitElement*> parts;  // null for a primitive without a part
  std::string text;                          // the parts' names, each followed by a blank
  double lowHigh = 0, highLow = 0;           // seconds
};

// Compiles the circuit (made current) for listing; its error is reported, and then the
// circuit is released again.
MessageId CompileCircuitForPaths(CCTDoc& document);
// Every path (no start), the paths from a part, or those from a part that reach another.
std::vector<DigitalPathRow> ListDigitalPaths(const CircuitElement* start, const CircuitElement* end);
// The list is closed: the simulation data are freed and the circuit released.
void ReleaseCircuitForPaths();

// "0000", "0001" ...
std::string PathNumberText(int row);
// A delay in the program's engineering form ("7n").
std::string PathDelayText(double seconds);

}  // namespace qv
