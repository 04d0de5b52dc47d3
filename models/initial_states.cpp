// The linear devices' part of applying initial conditions at the start of a transient
// run: an .IC current of an inductor that has none of its own, and the device states that
// no initial condition fixes taken from the solution (capacitor voltages, inductor
// currents), so that a UIC run starts from the .IC node voltages.
#include "models/initial_states.h"

#include "models/inductors.h"
#include "devices/passive_records.h"
#include "solver/solver_state.h"
#include "solver/transient_run.h"

namespace qv {
namespace {

void ApplyInductorInitialCurrent(int a, int b, double value) {
  for (Inductor* l : Devices<Inductor>(DeviceKind::Inductor)) {
    if (l->p != a || l->m != b || l->initialCurrentGiven) continue;
    l->initialCurrentGiven = 1;
    l->initialCurrent = value;
    return;
  }
}

void ApplyLinearDeviceInitialConditions() {
  std::vector<double>& x = Solver().g_solution;
  auto at = [&](int i) { return i >= 0 && i < static_cast<int>(x.size()) ? x[static_cast<std::size_t>(i)] : 0.0; };
  for (Capacitor* c : Devices<Capacitor>(DeviceKind::Capacitor))
    if (!c->initialVoltageGiven) c->initialVoltage = at(c->p) - at(c->m);
  for (Inductor* l : Devices<Inductor>(DeviceKind::Inductor)) {
    const int branch = InductorBranch(l);
    if (l->initialCurrentGiven) {
      if (branch >= 0 && branch < static_cast<int>(x.size())) x[static_cast<std::size_t>(branch)] = l->initialCurrent;
    } else {
      l->initialCurrent = at(branch);
    }
  }
}

}  // namespace

void InstallInitialStateRoutines() {
  TransientDeviceHooks& hooks = TransientHooks();
  hooks.applyInductorInitialCurrent = ApplyInductorInitialCurrent;
  hooks.applyDeviceInitialConditions = ApplyLinearDeviceInitialConditions;
}

}  // namespace qv
