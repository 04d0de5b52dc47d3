#pragma once
// Changing a part's value live while a dynamic analysis runs: the Up and Down keys step
// the selected resistors, capacitors, inductors, batteries and SPICE sources by a
// percentage of the value they had when first stepped (kept in the part as its slider
// origin), and a small slider beside each such part sets a value within a range around
// that origin. Every change rewrites the VALUE attribute; the caller re-runs.
#include <string>

#include "circuit/cir_doc.h"

namespace qv {

inline constexpr int kValueStepUpCommand = 762;
inline constexpr int kValueStepDownCommand = 763;

bool IsSliderType(const ComponentDefinition* definition);

// The leading number of VALUE (whatever follows is kept in " SLIDERORGVALUE2"); 1 when
// the part has no VALUE.
double GetPartValue(CCirDoc& document, CircuitElement& part);
// The slider origin: " SLIDER_ORG " when set, else the part's value.
double GetSliderOrigin(CCirDoc& document, CircuitElement& part);
// Origin o, range -o .. 3o (ordered; an empty range becomes one unit wide).
void GetSliderRange(CCirDoc& document, CircuitElement& part, double& origin, double& low, double& high);
// sign(value) x |value| x percent / 100; a percentage of 0 counts as 1.
double GetSliderStep(double value, double percent);
// Writes the value ("%g", the kept rest appended); false when nothing changed.
bool SetPartValue(CCirDoc& document, CircuitElement& part, double value);
// Stores the origin in the part (as generated text).
void StoreSliderOrigin(CCirDoc& document, CircuitElement& part, double origin);

// Up (true) or Down of every selected part of a slider type; true when a value changed.
bool StepSelectedValues(CCirDoc& document, bool up, double percent);

// The slider's bar and knob in fine units of the page (the part's orientation applied),
// and the value a point on the bar gives.
struct SliderGeometry {
  GridRect hit;     // the bar widened across it
  GridRect knob;
  GridPoint barFrom, barTo;
  bool alongY = false;
};
SliderGeometry ValueSliderGeometry(CCirDoc& document, CircuitElement& part);
double SliderValueAt(CCirDoc& document, CircuitElement& part, GridPoint fine, double percent);

}  // namespace qv
