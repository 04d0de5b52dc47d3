#pragma once
// The values a finished run leaves on its schematic: node voltages in the node labels,
// and the part value labels (currents, powers, conditions). They are rebuilt at the end
// of every transient or DC run and of every dynamic re-run, and shown while the view
// switches "Node Voltages", "Current", "Power" and "Condition" are on.
#include <vector>

#include "editor/part_value_labels.h"
#include "editor/value_labels.h"

namespace qv {

class CCirDoc;
class CCTDoc;

inline constexpr int kShowCurrentCommand = 219;
inline constexpr int kShowPowerCommand = 220;
inline constexpr int kShowConditionCommand = 222;
inline constexpr int kShowNodeVoltagesCommand = 17404;

struct RunValueLabels {
  std::vector<PartValueLabel> parts;
  PartValueDisplay display;
  bool partValuesAvailable = false;
  bool nodeValuesAvailable = false;
  bool complexValues = false;     // Dynamic AC: the values are complex
  std::vector<ValueLabel> drawn;  // what the view draws, made from the table on request
  std::vector<int> drawnParts;    // per drawn label its index in parts, -1 for others
};
// The labels of a schematic (made on first use).
RunValueLabels& RunValueLabelsOf(const CCirDoc& document);
// A circuit document going away: its labels go with it (the table is keyed by address,
// so a later document at the same address must not inherit them).
void ForgetRunValueLabels(const CCTDoc& document);
// Test seam: whether the table still holds labels of the document (a closed one must not).
bool HasRunValueLabels(const CCTDoc* document);

// After a run of the circuit (the circuit still current): the node values and the part
// labels of its schematic (nothing for a SPICE text circuit or an AC run).
void RebuildRunValueLabels(CCTDoc& circuit, int analysisKind);

// The view switches of the value displays: toggled, and whether one is on / enabled.
void ToggleValueDisplay(CCirDoc& document, int command);
bool ValueDisplayChecked(const CCirDoc& document, int command);
bool ValueDisplayEnabled(const CCirDoc& document, int command);

// The part labels as drawn labels with the texts of the switches on (null when none).
const std::vector<ValueLabel>* DrawnRunValueLabels(const CCirDoc& document);

}  // namespace qv
