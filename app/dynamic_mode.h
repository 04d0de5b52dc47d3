#pragma once
// Dynamic DC and dynamic AC: modes in which the schematic is the result window. Every
// edit of a schematic re-runs its operating point (Dynamic DC) or an AC analysis at one
// frequency of the mode's list (Dynamic AC) at once, quietly (no analysis window, no
// numeric output), and the node voltages and part currents are shown on the drawing.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/message_id.h"
#include "editor/value_labels.h"

namespace qv {

class CCirDoc;
class CCTDoc;

inline constexpr int kDynamicAcCommand = 17626;
inline constexpr int kDynamicDcCommand = 17627;

struct DynamicModeState {
  int mode = -1;            // -1 off, 4 Dynamic AC, 5 Dynamic DC
  bool rerunning = false;   // a re-run is under way (a nested one is dropped)
  bool leaving = false;     // the mode is being left: its text is not rebuilt
  double frequency = 0.0;   // Dynamic AC: the frequency of the last run
  double temperature = 27.0;  // the temperature of the last run
  std::string branchLabel;    // the last run's branch, without the temperature
  std::set<const CCTDoc*> textPlaced;  // schematics that show the mode's text
  std::map<const CCTDoc*, std::vector<ValueLabel>> labels;
  // Dynamic AC: per label its complex value and unit, so a new display choice can
  // reformat the texts without a run.
  struct AcValue {
    double re = 0.0, im = 0.0;
    const char* unit = "";
  };
  std::map<const CCTDoc*, std::vector<AcValue>> acValues;
};
DynamicModeState& DynamicMode();

// The command of a mode: the same mode again leaves it, the other switches to it. The
// schematics are re-run. Returns the mode now on (-1 off).
int ToggleDynamicMode(int command, const std::vector<CCirDoc*>& schematics);
// Leaves the mode (nothing when off): the labels and the mode's texts go.
void ExitDynamicMode();
// Re-runs a schematic in the mode on and rebuilds its labels. A failed compile or run
// leaves the labels as they were; a failed Dynamic DC run ends the mode.
MessageId RerunDynamicAnalysis(CCirDoc& document);
// The labels of a schematic, null when none.
const std::vector<ValueLabel>* DynamicLabelsOf(const CCirDoc& document);
// Dynamic AC: the label texts again with the circuit's present complex display choice.
void ReformatDynamicAcLabels(CCirDoc& document);

// The schematics' change notification: the editor's (value displays off, repaint), then
// in a dynamic mode a re-run of the schematic, posted through the poster when the windows
// installed one (so it runs once the edit is finished), else at once.
void OnSchematicChangedInDynamicMode(CCirDoc& document);
using DynamicRerunPoster = void (*)(CCirDoc& document);
void SetDynamicRerunPoster(DynamicRerunPoster poster);
DynamicRerunPoster GetDynamicRerunPoster();

// How a value is written on the schematic: engineering notation with a unit, e.g.
// "1.5mA", "-2.25V".
std::string DynamicValueText(double value, const char* unit);

}  // namespace qv
