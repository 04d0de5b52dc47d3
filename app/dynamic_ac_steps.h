#pragma once
// Stepping Dynamic AC through its lists one run at a time: Start runs the first frequency
// at the first temperature; Next advances the frequency and, past the last, the
// temperature (both wrap); Previous steps back the same way; Stop puts the lists back.
#include <string>
#include <vector>

#include "core/message_id.h"

namespace qv {

class CCirDoc;

struct DynamicAcSteps {
  bool active = false;
  std::vector<double> frequencies, temperatures;
  int frequencyIndex = 0, temperatureIndex = 0;
  std::string keptFrequencies, keptTemperatures;  // the list texts before Start

  // Parses the lists; false (nothing started) when either gives no value.
  bool Start(const std::string& frequencyText, const std::string& temperatureText);
  void Next();
  void Previous();
  double Frequency() const;
  double Temperature() const;
  // More than one run: the Start button becomes Next and Previous is offered.
  bool Steps() const { return frequencies.size() > 1 || temperatures.size() > 1; }
};

// Runs the current step on the schematic: its frequency and temperature are written into
// the Dynamic AC list texts ("%g") and the schematic is re-run.
MessageId RunDynamicAcStep(CCirDoc& document, const DynamicAcSteps& steps);
// Stop: the kept list texts come back.
void StopDynamicAcSteps(CCirDoc& document, DynamicAcSteps& steps);

}  // namespace qv
