#pragma once
// The State Variables editor's engine half: the simulation state of the compiled circuit
// between runs, as rows of node voltages and inductor currents that can be read and
// changed (the next run with the State Variables choice "Leave" continues from them),
// cleared, read from and written to the state-variables file (.TOP), printed to a text
// file (.SVV) and turned into .IC statements. Digital node levels have no state arrays in
// this simulator yet: their column stays empty.
#include <string>
#include <vector>

#include "core/message_id.h"

namespace qv {

struct StateVariableNames {
  std::vector<std::string> nodes;      // node 1 .. N
  std::vector<std::string> inductors;  // inductor 1 .. L, in list order
};
// The names of the compiled circuit: a node's top-level name (a proper name before a
// numbered one); an inductor's part name, or for an inductor of a coupling part that has
// none of its own the coupling's name with ".LP" (its first inductor) or ".LS".
StateVariableNames CollectStateVariableNames();

// max(node count, inductor count, digital node count): 0 without a compiled circuit.
int StateVariableRowCount();

// Node i (from 1) and inductor i (from 1): false when there is none.
bool GetStateNodeVoltage(int node, double& value);
bool GetStateInductorCurrent(int inductor, double& value);
// Stores the value into the present, accepted and prior accepted solutions (an
// inductor's current into the present and accepted ones). changed tells whether the
// value differed. False when there is no such node or inductor.
bool SetStateNodeVoltage(int node, double value, bool* changed = nullptr);
bool SetStateInductorCurrent(int inductor, double value, bool* changed = nullptr);

// "%+.5e".
std::string FormatStateValue(double value);
// The editor's title: "Operating Point State Variables" outside a transient analysis or
// before its start time, else "Time =%g".
std::string StateVariablesTitle();

// Clear: the state goes back to zero (the choice Zero for this reset).
MessageId ClearSimulationState();
// Read and Write: the state-variables file at the path; Write first takes the transient
// Maximum Time Step field as the step limit and, when the step is still 0, half of it as
// the step.
MessageId ReadStateVariablesFile(const std::string& path);
MessageId WriteStateVariablesFile(const std::string& path, double maxTimeStep);

// The print file's table: the title line, a header of the used columns' captions and one
// line per row (the banner is the caller's).
std::string StateVariablesTable();
// The print file's name: the circuit's path with the extension "SVV".
std::string StateVariablesPrintPath(const std::string& circuitPath);

// The .IC statements of the state: node voltages " V(name)=%g", inductor currents
// " I(name)=%g", lines continued with "\r\n+ " before a term that would pass the width.
std::vector<std::string> InitialConditionStatements(int lineWidth);

}  // namespace qv
