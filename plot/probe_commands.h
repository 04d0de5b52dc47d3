#pragma once
// The Probe menus of probe mode: the Probe menu (runs, curves, trace and save modes, plot
// groups), the Vertical menu (the plotted variable, its AC function, the Y scale) and the
// Horizontal menu (the X variable, its function, the X scale); what each item does to the
// kind's settings and curves, and when it is enabled and checked.
#include <string>
#include <vector>

#include "core/message_id.h"
#include "plot/probe_curves.h"

namespace qv {

class CG2DDoc;

inline constexpr int kProbeNewRunCommand = 16000;
inline constexpr int kProbeDeleteAllCommand = 16002;
inline constexpr int kProbeSeparateCommand = 16003;
inline constexpr int kProbeDeleteCurvesCommand = 16088;
inline constexpr int kProbeAddCurveCommand = 16089;
inline constexpr int kProbePlotGroupFirst = 16078;  // 16078-16086: plot groups 1-9
inline constexpr int kProbeYLinear = 16063, kProbeYLog = 16064;
inline constexpr int kProbeXLinear = 16065, kProbeXLog = 16066;
inline constexpr int kProbeToggleVoltageCurrent = 17672;  // Space

struct ProbeMenuEntry {
  int id = 0;  // 0 a separator; -1 opens a submenu of the following entries up to id -2
  std::string text;
};

// The Probe menu, and the Vertical (Y) or Horizontal (X) menu of the kind.
std::vector<ProbeMenuEntry> ProbeMenu();
std::vector<ProbeMenuEntry> ProbeAxisMenu(int kind, bool vertical);
// The text of an item of the kind's axis menus ("Voltage", "Magnitude(dB)"), empty when
// the id is not one of them.
std::string ProbeItemText(int kind, int id);
// The main window's mode pane in probe mode: "Voltage vs. Time".
std::string ProbeModePaneText(int kind);

struct ProbeCommandState {
  bool enabled = false, checked = false;
};
// What a Probe item shows. `mixedCircuit`: the circuit has analog and digital parts.
ProbeCommandState ProbeCommandStateOf(const CG2DDoc* document, int kind, int id, bool runActive, bool mixedCircuit);

// Runs a Probe command that needs no dialog (New Run, Delete All Curves, Separate, the
// modes, plot groups, scales, items and functions). Returns the re-plot's result.
MessageId OnProbeCommand(CG2DDoc& document, int kind, int id);

// Add Curve: a curve of the expression with the kind's X item and plot group. A failing
// expression is taken away again and its error returned.
// With a target (the Power dialog of a click) the other axis is generated for it.
MessageId AddProbeExpressionCurve(CG2DDoc& document, int kind, const std::string& expression, bool xAxis = false,
                                  const ProbeTarget& target = {});
// Delete Curves: removes the curves of the indices and re-plots.
MessageId DeleteProbeCurves(CG2DDoc& document, int kind, std::vector<int> indices);
// The Properties sheet's X and Y expressions and plot groups of the plotted curves (one
// entry per window curve, in the window's order; an empty text keeps the curve's). A
// changed curve keeps the typed text as the user's and the curves are plotted again;
// when they cannot be, the curves go back to what they were and the error is returned.
// Whether a typed X or Y expression of a curve is one the kind's plots accept: expanded
// with the circuit's defines and parameters, then compiled. The compiler reports a fault.
MessageId CheckProbeExpression(const CG2DDoc& document, int kind, const std::string& text);
struct ProbeCurveEdit {
  std::string xText, yText;
  int plotGroup = 0;  // 1..9; 0 keeps the curve's
};
MessageId EditProbeCurves(CG2DDoc& document, int kind, const std::vector<ProbeCurveEdit>& edits);

// The Power dialog: whether the axis item needs it (Energy or Power), its caption
// ("Power Vertical", "Energy Horizontal") and its entries for a part (PS, PD, PG; no
// stored power in DC or for a part that stores no energy) or, with no part, the circuit
// totals (PST, PDT, PGT).
bool ProbeItemNeedsPowerDialog(int kind, int item);
int ProbePowerDialogAxis(int kind);  // 1 Y, 0 X, -1 none
std::string ProbePowerCaption(int kind, int axis);
std::vector<std::string> ProbePowerEntries(int kind, int axis, const std::string& partName, bool storesEnergy);

}  // namespace qv
