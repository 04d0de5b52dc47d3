/*
 * Applies one table of voltage, current and digital-state constraints to the equations. Set-up
 * reserves matrix entries for the voltage constraints and each load pass stamps them in the same
 * table order, so the table must stay unchanged between the two.
 */
#include "solver/initial_conditions.h"

#include "core/state_registry.h"
#include "solver/stamping.h"

namespace qv {

namespace {

InitialConditionState g_initialConditions;

void ResetInitialConditions() {
  auto hook = g_initialConditions.setDigitalNodeState;
  g_initialConditions = InitialConditionState{};
  g_initialConditions.setDigitalNodeState = hook;  // an installation, not state
}
const bool g_registered = RegisterStateReset(ResetInitialConditions);

constexpr int kDcSweepAnalysis = 2;

}  // namespace

InitialConditionState& InitialConditions() { return g_initialConditions; }

bool InitialConditionsActive() {
  const SolverState& s = Solver();
  bool nodesetsCount = s.g_hadNodeset && (s.g_solveKind == kDcSweepAnalysis || s.g_steppingIterations == 0);
  if (s.g_runPhase != 1) return false;
  // Nodesets let go once the mode leaves kInitJunction and kInitFix, so later iterations are free
  // of them; initial conditions hold in every mode.
  return (g_initialConditions.g_hadInitialConditions && !s.g_useInitialConditions) ||
         (nodesetsCount && (s.g_initMode == kInitJunction || s.g_initMode == kInitFix));
}

MessageId SetUpInitialConditions() {
  for (const ConstraintEntry& entry : g_initialConditions.g_constraintTable)
    if (entry.kind == 'V')
      if (MessageId r = SetUpConductance(entry.a, entry.b)) return r;
  return 0;
}

MessageId LoadInitialConditions() {
  SolverState& s = Solver();
  const bool active = InitialConditionsActive();
  for (const ConstraintEntry& entry : g_initialConditions.g_constraintTable) {
    switch (entry.kind) {
      case 'V': {
        // An inactive constraint still stamps its four entries, with 1e-20, because skipping them
        // would shift every later StampNext.
        double x = kInactiveConductance;
        if (active) {
          // With value 5, 5e6 A against 1e6 S holds a 5 V above b; 1 A of circuit current moves
          // that by only 1 uV.
          s.g_rhsVector[entry.a] += entry.value * kConstraintConductance;
          s.g_rhsVector[entry.b] -= entry.value * kConstraintConductance;
          x = kConstraintConductance;
        }
        // (a,b), (b,a), (a,a), (b,b): the SetUpConductance order.
        StampNext(-x);
        StampNext(-x);
        StampNext(x);
        StampNext(x);
        break;
      }
      case 'I':
        if (active) {
          s.g_rhsVector[entry.a] -= entry.value;
          s.g_rhsVector[entry.b] += entry.value;
        }
        break;
      case 'D':
        // The OR sets bits 3 to 8 and keeps the rest: state 1 is passed as 0x1F9.
        if (active && g_initialConditions.setDigitalNodeState)
          g_initialConditions.setDigitalNodeState(entry.a, entry.digitalState | 0x1F8);
        break;
      default:
        break;
    }
  }
  return 0;
}

void InstallInitialConditionRoutines() {
  RegisterSetUpRoutine(SetUpStep::InitialConditions, SetUpInitialConditions);
  RegisterLoadRoutine(LoadStep::InitialConditions, LoadInitialConditions);
}

}  // namespace qv
