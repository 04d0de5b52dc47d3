#pragma once
// Probe mode's curves: the analysis is run once and every accepted point is kept in the
// circuit's saved analysis data file; the curves the user picks on the schematic (a
// node's voltage, a part's current) are then plotted from that file without solving the
// circuit again. A curve is a pair of generated expressions (X and Y) and a plot group;
// picking a curve that is already plotted removes it.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/message_id.h"

namespace qv {

class CG2DDoc;

// The probe's trace modes and Y items (command ids of the Probe menus).
inline constexpr int kProbeOneCurve = 16004;
inline constexpr int kProbeManyCurves = 16005;
inline constexpr int kProbeTransientVoltage = 16008;
inline constexpr int kProbeTransientCurrent = 16009;
inline constexpr int kProbeAcVoltage = 16032;
inline constexpr int kProbeAcCurrent = 16033;
inline constexpr int kProbeAcInputNoise = 16035;
inline constexpr int kProbeAcOutputNoise = 16036;
inline constexpr int kProbeXInputNoise = 16048;  // the same spectra as the X variable
inline constexpr int kProbeXOutputNoise = 16049;
inline constexpr int kProbeDcVoltage = 16057;
inline constexpr int kProbeDcCurrent = 16058;
// AC functions of the plotted variable: Magnitude, Magnitude(dB), Phase, Group delay,
// Real and Imaginary part.
inline constexpr int kProbeFunctionFirst = 16038;
inline constexpr int kProbeFunctionDb = 16039;
inline constexpr int kProbeXFunctionFirst = 16051;  // the same functions of the X variable

// What the user set for one analysis kind (transient, AC, DC): the Probe menus' choices.
inline constexpr int kProbeSaveAll = 16006;
inline constexpr int kProbeSaveVandI = 16007;
struct ProbeSettings {
  int traceMode = kProbeManyCurves;
  int saveMode = kProbeSaveVandI;
  int menuLevels = 1;  // 2: the AC menus offer a function of the item
  int separate = 0;    // analog and digital curves in plot groups 1 and 2
  int xItem = 16031, xFunction = 0, xScale = 2;  // scales: 1 log, 2 linear
  int xItemFirst = 16020, xFunctionFirst = 0, xItemLast = 16031, xFunctionLast = 0;
  int yItem = kProbeTransientVoltage;
  int yFunction = 0;  // AC only; 0 none
  int yScale = 2;
  int yItemFirst = 16008, yFunctionFirst = 0, yItemLast = 16019, yFunctionLast = 0;
  int plotGroup = 1;
};
// The settings a kind starts from.
ProbeSettings DefaultProbeSettings(int kind);

// A clicked target: a node (by number and name) or a part (by name).
struct ProbeTarget {
  int node = -1;
  std::string nodeName;
  std::string partName;
  char pinLetters[2] = {' ', ' '};  // a transistor's two pins nearest the click
  bool digital = false;
  // A digital part, macro or subcircuit: the user chooses its nodes from a list.
  const void* listPart = nullptr;
  bool pinHit = false;  // the node is that of a pin lying at the click
  bool Empty() const { return node < 0 && partName.empty(); }
};

struct ProbeCurve {
  int node = -1, secondNode = -1;
  std::string nodeName, secondNodeName;
  std::string partName;
  char pinLetters[2] = {' ', ' '};  // a transistor's two pins nearest the click
  bool digital = false;
  std::string xExpression, yExpression;
  bool userX = false, userY = false;  // typed or chosen by the user, not generated
  int xItem = 0, xFunction = 0;       // the X item the curve was made with
  int plotGroup = 1;
};

// States of the analysis document in probe mode.
inline constexpr int kProbeOff = 0;
inline constexpr int kProbeRunAndWrite = 1;
inline constexpr int kProbeReplot = 3;
inline constexpr int kProbeNewRun = 4;
inline constexpr int kProbeIdle = 5;

struct ProbeSession {
  std::array<ProbeSettings, 3> settings{DefaultProbeSettings(0), DefaultProbeSettings(1), DefaultProbeSettings(2)};
  std::array<int, 3> fileSaveKind{0, 0, 0};  // what the kind's data file holds: 1 V and I, 2 all
  std::vector<ProbeCurve> curves;
  int pendingNode = -1;     // the first node of a two-node voltage (Shift-click)
  std::string pendingNodeName;
  std::uint64_t dataStamp = 0;  // the circuit text the data file was written from
  bool fileHoldsNoise = false;  // the AC data file was written with the noise spectra
};
ProbeSession& Probe();

// The letter of the kind's Y item: V, I (transient E, P, R, Q, C, X, L, B, H, T too).
char ProbeLetter(int kind);
// The letter of an X or Y item of the kind ('V' when the id is none of its items).
char ProbeItemLetter(int kind, int item);
// The function name (MAG, DB, PH, GD, RE, IM) of an AC function id, empty for none.
std::string ProbeFunctionName(int function);
// The generated expression of one axis of a curve with the item's letter: V(OUT),
// V(A,B), I(R1), VBE(Q1), T; in AC wrapped in the function, e.g. DB(V(OUT)).
std::string ProbeAxisExpression(int kind, char letter, int function, const ProbeCurve& curve);
// The generated Y expression of a curve with the kind's Y item and function.
std::string ProbeYExpression(int kind, const ProbeCurve& curve);
// The X expression of a curve with the kind's X item: T, F, V(OUT) ...; in DC the
// sweep's first input when it is a source (V(V1)), else DCINPUT1.
std::string ProbeXExpression(const CG2DDoc& document, int kind, const ProbeCurve& curve = {});
// A new curve with the kind's settings (items, plot group) and no target yet.
ProbeCurve NewProbeCurve(int kind);
// Adds a curve (unless it is already plotted, which removes that one instead) and
// re-plots; a curve that cannot be plotted is taken away again and the others re-plotted.
MessageId AddProbeCurve(CG2DDoc& document, int kind, const ProbeCurve& curve);
// The save kind a probe run of the kind writes: 2 everything (Save All), 1 states,
// voltages and currents only.
int ProbeRequestedSaveKind(int kind);
// Adds the curves as one step (the Select Node(s) rows); when they cannot be plotted the
// table is cut back to what it was and re-plotted.
MessageId AddProbeCurves(CG2DDoc& document, int kind, const std::vector<ProbeCurve>& curves);
// Re-plots the curves from the data file (a new run first when one was asked for).
MessageId ReplotProbeCurves(CG2DDoc& document, int kind);

// Runs the analysis in the document's probe state: a new run solves and writes the data
// file; a re-plot reads the file and plots the curves. Returns the run's result.
MessageId RunProbeAnalysis(CG2DDoc& document, int kind);
// Starts probe mode of an analysis that RunAnalysis started with the probe flag: one run
// that writes the data file, no curves yet, then idle.
MessageId StartProbe(CG2DDoc& document, int kind);
// True for an AC probe whose X or Y item is the input or output noise: those spectra are
// the circuit's, so a click plots them without a node or part under it.
bool IsNoiseProbe(int kind);
// A click on a target: plots it (or removes its curve when it is already plotted). With
// shift the node becomes the first node of a two-node voltage; in One Curve mode the
// click replaces the curves unless ctrl is held. Returns the re-plot's result; a click on
// nothing plots nothing (except a noise probe) and returns kMsgOk.
MessageId ProbeClick(CG2DDoc& document, int kind, const ProbeTarget& target, bool shift, bool ctrl);
// Drops every curve and the pending node (Delete All Curves, leaving probe mode).
void ClearProbeCurves(CG2DDoc& document);
// Leaves probe mode: state 0, no curves.
void EndProbe(CG2DDoc& document);

}  // namespace qv
