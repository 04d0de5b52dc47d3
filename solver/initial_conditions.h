#pragma once
// .IC and .NODESET constraints. The netlist reader fills one table with both kinds; the
// last set-up and load step of every pass holds node voltages to their values through a
// 1e6 S conductance and a matching current while the constraints are active.
#include <cstdint>
#include <vector>

#include "core/message_id.h"

namespace qv {

struct ConstraintEntry {
  char kind = 'V';  // 'V' node voltage, 'I' current, 'D' digital node state
  double value = 0.0;
  std::int16_t digitalState = 0;
  std::int32_t a = 0;
  std::int32_t b = 0;
  bool nodeset = false;  // from .NODESET: not applied to the solution at the run start
};

struct InitialConditionState {
  std::vector<ConstraintEntry> g_constraintTable;
  int g_hadInitialConditions = 0;
  // g_hadNodeset lives in SolverState (the Newton loop reads it).
  // The digital node states a 'D' entry forces (state and its two previous copies);
  // the digital simulator installs them, null without one.
  void (*setDigitalNodeState)(int node, int state) = nullptr;
};
InitialConditionState& InitialConditions();

inline constexpr double kConstraintConductance = 1e6;
inline constexpr double kInactiveConductance = 1e-20;

// Whether the constraints act in the present load pass.
bool InitialConditionsActive();
MessageId SetUpInitialConditions();
MessageId LoadInitialConditions();
// Registers the two routines in the solver's pass tables (idempotent).
void InstallInitialConditionRoutines();

}  // namespace qv
