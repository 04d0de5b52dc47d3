/*
 * Presents the solver's solution vector as numbered nodes and inductors that can be read, changed,
 * cleared, saved and printed. Entry n holds the voltage of node n, and the inductor currents
 * follow the last node in device list order. Getters read the present solution, while setters go
 * through StoreEntry so that the accepted copies follow. Clearing and file access are passed on to
 * the solver's reset and to SaveSimulationState. The printed table and the .IC statements are
 * built from the collected names and these same getters.
 */
#include "plot/state_variables.h"

#include <algorithm>
#include <cstdio>

#include "analysis/default_limits.h"
#include "circuit/cct_doc.h"
#include "core/analysis_kind.h"
#include "core/paths.h"
#include "devices/device_list.h"
#include "devices/passive_records.h"
#include "netlist/expansion/expand_scopes.h"
#include "netlist/expansion/expand_state.h"
#include "plot/state_file.h"
#include "solver/solver_state.h"
#include "solver/transient_run.h"
#include "solver/transient_state.h"

namespace qv {
namespace {

constexpr int kMinNodeNameWidth = 13;
constexpr int kMinOtherNameWidth = 8;
// Upper limit for a name column in the table; Padded cuts longer names to it, so two long names
// may print alike.
constexpr int kMostNameWidth = 30;

std::string PartName(const CircuitElement* part) {
  return part ? GetScopedPartName(Expansion().g_currentCircuitDoc, part) : std::string();
}

// Tries the two name look-ups in turn and falls back to the number, so the result is not empty:
// node 7 without a name gives "7".
std::string NodeName(int node) {
  std::string name = FindNodeName(node, 0, true);
  if (name.empty()) name = FindNodeName(node, 0, false);
  if (name.empty()) name = std::to_string(node);
  return name;
}

// An inductor without a part is named after its coupling, and its address tells which of the two
// it is. The result is empty when neither has a part, which callers must expect.
std::string InductorName(const Inductor& inductor) {
  if (inductor.header.part) return PartName(inductor.header.part);
  const InductorCoupling* coupling = inductor.coupling;
  if (!coupling || !coupling->header.part) return {};
  return PartName(coupling->header.part) + (coupling->first == &inductor ? ".LP" : ".LS");
}

// Counts from 1 along the device list, so an index of 0 or less matches nothing.
Inductor* InductorAt(int index) {
  int i = 0;
  for (Inductor* l : Devices<Inductor>(DeviceKind::Inductor))
    if (++i == index) return l;
  return nullptr;
}

// Entry 0 is refused because nodes count from 1. An empty vector, as before a circuit is compiled,
// refuses every entry.
bool SolutionEntry(int entry) {
  const SolverState& s = Solver();
  return entry > 0 && entry < static_cast<int>(s.g_solution.size());
}

// Writes changed only when the entry exists, so a caller must check the result first. The accepted
// vectors may be shorter than the present one and are then left alone.
bool StoreEntry(int entry, double value, bool priorToo, bool* changed) {
  SolverState& s = Solver();
  if (!SolutionEntry(entry)) return false;
  const std::size_t i = static_cast<std::size_t>(entry);
  // The comparison has to come before the store, which overwrites the old value.
  if (changed) *changed = s.g_solution[i] != value;
  s.g_solution[i] = value;
  if (i < s.g_acceptedSolution.size()) s.g_acceptedSolution[i] = value;
  if (priorToo && i < s.g_priorAcceptedSolution.size()) s.g_priorAcceptedSolution[i] = value;
  return true;
}

std::string Padded(const std::string& text, int width) {
  std::string out = text.substr(0, static_cast<std::size_t>(width));
  out.resize(static_cast<std::size_t>(width), ' ');
  return out;
}

std::string RightAligned(const std::string& text, int width) {
  return text.size() >= static_cast<std::size_t>(width) ? text
                                                         : std::string(width - text.size(), ' ') + text;
}

std::string FormatG(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

StateVariableNames CollectStateVariableNames() {
  StateVariableNames names;
  const int nodes = Solver().g_nodeCount;
  for (int n = 1; n <= nodes; ++n) names.nodes.push_back(NodeName(n));
  for (Inductor* l : Devices<Inductor>(DeviceKind::Inductor)) names.inductors.push_back(InductorName(*l));
  return names;
}

int StateVariableRowCount() {
  if (Solver().g_solution.empty()) return 0;
  return std::max(Solver().g_nodeCount, static_cast<int>(DeviceCount(DeviceKind::Inductor)));
}

bool GetStateNodeVoltage(int node, double& value) {
  if (node < 1 || node > Solver().g_nodeCount || !SolutionEntry(node)) return false;
  value = Solver().g_solution[static_cast<std::size_t>(node)];
  return true;
}

bool GetStateInductorCurrent(int inductor, double& value) {
  if (!InductorAt(inductor)) return false;
  // Currents lie behind the node voltages: with 5 nodes, inductor 2 is entry 7.
  const int entry = Solver().g_nodeCount + inductor;
  if (!SolutionEntry(entry)) return false;
  value = Solver().g_solution[static_cast<std::size_t>(entry)];
  return true;
}

bool SetStateNodeVoltage(int node, double value, bool* changed) {
  if (node < 1 || node > Solver().g_nodeCount) return false;
  return StoreEntry(node, value, true, changed);
}

bool SetStateInductorCurrent(int inductor, double value, bool* changed) {
  if (!InductorAt(inductor)) return false;
  return StoreEntry(Solver().g_nodeCount + inductor, value, false, changed);
}

std::string FormatStateValue(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%+.5e", value);
  return text;
}

std::string StateVariablesTitle() {
  const double time = Solver().g_time;
  if (CurrentAnalysis().g_analysisKind != 0 || time < Transient().g_startTime) return "Operating Point State Variables";
  char text[48];
  std::snprintf(text, sizeof text, "Time =%g", time);
  return text;
}

MessageId ClearSimulationState() {
  TransientState& t = Transient();
  // The mode is switched to zero just for the reset and put back even when the reset fails, so the
  // user's choice for the next run survives.
  const int kept = t.g_stateVariablesMode;
  t.g_stateVariablesMode = kStateZero;
  const MessageId r = ResetSimulationState();
  t.g_stateVariablesMode = kept;
  return r;
}

MessageId ReadStateVariablesFile(const std::string& path) {
  // Clearing comes first, so a file that is refused afterwards leaves the cleared state, not the
  // earlier one.
  if (MessageId r = ClearSimulationState()) return r;
  return SaveSimulationState(0, path);
}

MessageId WriteStateVariablesFile(const std::string& path, double maxTimeStep) {
  SolverState& s = Solver();
  s.g_maxTimeStep = maxTimeStep;
  // A step of 0 would otherwise go into the file; a maximum of 1e-6 gives a step of 5e-7. Both
  // settings stay in the solver after the write.
  if (s.g_timeStep == 0.0) s.g_timeStep = maxTimeStep * 0.5;
  return SaveSimulationState(1, path);
}

std::string StateVariablesTable() {
  const StateVariableNames names = CollectStateVariableNames();
  const int rows = StateVariableRowCount();
  auto widest = [](const std::vector<std::string>& list, int least) {
    int w = least;
    for (const std::string& n : list) w = std::max(w, static_cast<int>(n.size()));
    return std::min(w, kMostNameWidth);
  };
  const int nodeWidth = widest(names.nodes, kMinNodeNameWidth);
  const int inductorWidth = widest(names.inductors, kMinOtherNameWidth);
  std::string text = StateVariablesTitle() + "\n";
  text += " ";
  // The caption ends where its column ends: name, one space and 13 characters of value make width
  // + 14. The inductor column has three more spaces in front, hence 17.
  if (!names.nodes.empty()) text += RightAligned("Node Voltages", nodeWidth + 14);
  if (!names.inductors.empty()) text += RightAligned("Inductor Currents", inductorWidth + 17);
  text += "\n";
  for (int row = 1; row <= rows; ++row) {
    std::string line = " ";
    if (!names.nodes.empty()) {
      double v = 0.0;
      // Past the end of the shorter list has is false, and blanks fill the cell so the other
      // column stays aligned.
      const bool has = GetStateNodeVoltage(row, v);
      line += Padded(has ? names.nodes[static_cast<std::size_t>(row - 1)] : std::string(), nodeWidth) + " ";
      // 13 characters hold a sign, five decimals and a three-digit exponent, as in
      // "+1.23450e-100".
      line += Padded(has ? FormatStateValue(v) : std::string(), 13);
    }
    if (!names.inductors.empty()) {
      double i = 0.0;
      const bool has = GetStateInductorCurrent(row, i);
      line += "   " + Padded(has ? names.inductors[static_cast<std::size_t>(row - 1)] : std::string(), inductorWidth) + " ";
      line += Padded(has ? FormatStateValue(i) : std::string(), 13);
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    text += line + "\n";
  }
  return text;
}

std::string StateVariablesPrintPath(const std::string& circuitPath) {
  std::string path = circuitPath;
  ForceExtension(path, "SVV");
  return path;
}

std::vector<std::string> InitialConditionStatements(int lineWidth) {
  std::vector<std::string> statements;
  const StateVariableNames names = CollectStateVariableNames();
  auto build = [&](const std::vector<std::string>& terms) {
    if (terms.empty()) return;
    std::string text = ".IC";
    int length = 3;
    for (const std::string& term : terms) {
      // Breaks before the term that would pass the width. At width 20, terms of 7 characters bring
      // the length to 10 and 17; the third would make 24, so it starts a new line. A term longer
      // than the width is still written whole.
      if (length + static_cast<int>(term.size()) > lineWidth) {
        text += "\r\n+ ";
        length = 2;
      }
      text += term;
      length += static_cast<int>(term.size());
    }
    statements.push_back(text);
  };
  std::vector<std::string> voltages, currents;
  for (int n = 1; n <= static_cast<int>(names.nodes.size()); ++n) {
    double v = 0.0;
    if (GetStateNodeVoltage(n, v)) voltages.push_back(" V(" + names.nodes[static_cast<std::size_t>(n - 1)] + ")=" + FormatG(v));
  }
  for (int l = 1; l <= static_cast<int>(names.inductors.size()); ++l) {
    double i = 0.0;
    // An inductor without a name cannot be written as I(name) and is left out.
    if (GetStateInductorCurrent(l, i) && !names.inductors[static_cast<std::size_t>(l - 1)].empty())
      currents.push_back(" I(" + names.inductors[static_cast<std::size_t>(l - 1)] + ")=" + FormatG(i));
  }
  // An empty list adds no statement, so the result has at most two: voltages first, then currents.
  build(voltages);
  build(currents);
  return statements;
}

}  // namespace qv
