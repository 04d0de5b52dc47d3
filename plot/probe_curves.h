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
inline constexpr int kProbeDcVoltage = 16057;
inline constexpr int kProbeDcCurrent = 16058;
// AC functions of the plotted variable: Magnitude, Magnitude(dB), Phase, Group delay,
// Real and Imaginary part.
inline constexpr int kProbeFunctionFirst = 16038;
inline constexpr int kProbeFunctionDb = 16039;

// What the user set for one analysis kind (transient, AC, DC).
struct ProbeSettings {
  int traceMode = kProbeManyCurves;
  int yItem = kProbeTransientVoltage;
  int yFunction = 0;  // AC only; 0 none
  int plotGroup = 1;
};

// A clicked target: a node (by number and name) or a part (by name).
struct ProbeTarget {
  int node = -1;
  std::string nodeName;
  std::string partName;
  bool Empty() const { return node < 0 && partName.empty(); }
};

struct ProbeCurve {
  int node = -1, secondNode = -1;
  std::string nodeName, secondNodeName;
  std::string partName;
  std::string xExpression, yExpression;
  int plotGroup = 1;
};

// States of the analysis document in probe mode.
inline constexpr int kProbeOff = 0;
inline constexpr int kProbeRunAndWrite = 1;
inline constexpr int kProbeReplot = 3;
inline constexpr int kProbeNewRun = 4;
inline constexpr int kProbeIdle = 5;

struct ProbeSession {
  std::array<ProbeSettings, 3> settings{
      ProbeSettings{kProbeManyCurves, kProbeTransientVoltage, 0, 1},
      ProbeSettings{kProbeManyCurves, kProbeAcVoltage, kProbeFunctionDb, 1},
      ProbeSettings{kProbeManyCurves, kProbeDcVoltage, 0, 1}};
  std::vector<ProbeCurve> curves;
  int pendingNode = -1;     // the first node of a two-node voltage (Shift-click)
  std::string pendingNodeName;
  std::uint64_t dataStamp = 0;  // the circuit text the data file was written from
};
ProbeSession& Probe();

// The letter of the kind's Y item: V, I (transient E, P, R, Q, C, X, L, B, H, T too).
char ProbeLetter(int kind);
// The generated Y expression of a curve, e.g. V(OUT), V(A,B), I(R1), DB(V(OUT)) in AC.
std::string ProbeYExpression(int kind, const ProbeCurve& curve);
// The X expression of the kind: T, F, or the DC sweep's first input.
std::string ProbeXExpression(const CG2DDoc& document, int kind);

// Runs the analysis in the document's probe state: a new run solves and writes the data
// file; a re-plot reads the file and plots the curves. Returns the run's result.
MessageId RunProbeAnalysis(CG2DDoc& document, int kind);
// Starts probe mode of an analysis that RunAnalysis started with the probe flag: one run
// that writes the data file, no curves yet, then idle.
MessageId StartProbe(CG2DDoc& document, int kind);
// A click on a target: plots it (or removes its curve when it is already plotted). With
// shift the node becomes the first node of a two-node voltage; in One Curve mode the
// click replaces the curves unless ctrl is held. Returns the re-plot's result; a click on
// nothing plots nothing and returns kMsgOk.
MessageId ProbeClick(CG2DDoc& document, int kind, const ProbeTarget& target, bool shift, bool ctrl);
// Drops every curve and the pending node (Delete All Curves, leaving probe mode).
void ClearProbeCurves(CG2DDoc& document);
// Leaves probe mode: state 0, no curves.
void EndProbe(CG2DDoc& document);

}  // namespace qv
