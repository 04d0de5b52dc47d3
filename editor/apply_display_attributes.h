#pragma once
// Apply Display Attributes: the display properties of the one selected object given to
// every other object of its kind (wires, graphic objects of the same kind, parts of the
// same component), as one undo step "Align Attributes".
#include <string>

#include "circuit/cir_doc.h"

namespace qv {

inline constexpr int kApplyDisplayAttributesCommand = 314;

// The dialog's check boxes; they keep their values while the program runs.
struct DisplayAttributeChoices {
  bool showAndLocation = true;  // "Attribute Show/Hide and Location"
  bool allRotations = false;    // "All Rotations"
  bool colorFont = true;        // "Copy Color/Font"
  bool displayOptions = true;   // "Display Options"
};
DisplayAttributeChoices& DisplayAttributeChoicesInUse();

// "Apply Display Properties of R1 to all Resistors" (without the final period).
std::string ApplyDisplayDescription(const CircuitElement& selected);

// Gives the selected element's display properties to the others of its kind.
void ApplyDisplayAttributes(CCirDoc& document, const CircuitElement& selected, const DisplayAttributeChoices& choices);

}  // namespace qv
