#pragma once
// The Probe, Vertical and Horizontal menus that probe mode adds to the main window's menu
// bar, and the dialogs behind them: Add Curve, Delete Curves and the Power dialog.
#include <string>

namespace qv {

class CG2DDoc;
class CCirDoc;
struct CircuitElement;
struct ProbeTarget;

// Adds the three menus for the kind (before the plot's "&Scope" menu); removes them.
void InsertProbeMenus(int kind);
void RemoveProbeMenus();
// Runs a Probe menu command of the current analysis (nothing when it is disabled).
void RunProbeMenuCommand(int id);
// The Add Curve dialog ("Add Expression"); a failing expression opens it again with the
// text. Returns whether a curve was added.
bool RunAddCurveDialog(CG2DDoc& document, int kind);
// The Delete Curves dialog: the chosen curves go.
void RunDeleteCurvesDialog(CG2DDoc& document, int kind);
// The Power dialog of a click on a part (or on nothing: the circuit's totals) while the
// Y or X item is Power or Energy; one entry is plotted without asking.
void RunProbePowerDialog(CG2DDoc& document, int kind, const ProbeTarget& target);

// Select Node(s) of a digital part, macro or subcircuit: its connected pins' nodes in a
// list; every chosen row becomes a curve (in One Curve mode they replace the curves
// unless ctrl is held).
void RunSelectNodesDialog(CG2DDoc& document, int kind, CCirDoc& schematic, const CircuitElement& part, bool ctrl);

}  // namespace qv
