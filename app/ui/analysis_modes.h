#pragma once
// The Analysis menu's probe and dynamic commands and what they add to the schematic
// windows: probe clicks and the dynamic modes' values.
#include <functional>

#include "core/message_id.h"

namespace qv {

class CCTDoc;
class CG2DDoc;

// One step of probe mode (a click, a Probe menu command) framed as the Run command frames
// a run.
MessageId RunProbeStep(CG2DDoc& analysis, const std::function<MessageId()>& step);

// Probe Transient, Probe AC, Probe DC (17623-17625) of the circuit: the analysis starts in
// probe mode, its window opens beside the schematic and the data file is written.
void StartProbeCommand(CCTDoc* circuit, int command);
// Dynamic AC (17626) and Dynamic DC (17627): toggles the mode over the open schematics.
void DynamicModeCommand(int command);
// Leaves a dynamic mode (another analysis starts) and repaints the schematics.
void LeaveDynamicMode();
// Repaints the schematic of a circuit after its run labels changed.
void RepaintValueLabels(CCTDoc& circuit);
// Settings changed while a dynamic mode is on: every open schematic is run again.
void RerunDynamicSchematics();
// Whether the mode of the command is on (the menu item is checked).
bool DynamicModeOn(int command);
// The analysis ends: probe mode ends with it.
void EndProbeOfCircuit(CCTDoc* circuit);
// Installs (removes) the schematic windows' probe clicks, value labels and the re-run
// after every schematic edit.
void InstallAnalysisModeHooks(bool install);

}  // namespace qv
