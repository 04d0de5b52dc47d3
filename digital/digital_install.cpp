/*
 * Connects the digital simulator to the analog solver by storing its functions in the solver's
 * hook tables, through which the time loop then reaches them. At a time point the digital events
 * run first, then the D/A converters and the interface bridges follow the new node states.
 * Accepting a point copies the node states, drive strengths and output values; rejecting one
 * undoes the logged transitions and puts those copies back. The start and end of a run pass
 * through here as well, to reset the saved values and to publish the final states.
 */
#include "digital/digital_install.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/state_registry.h"

#include "digital/converters.h"
#include "digital/digital_netlist.h"
#include "digital/digital_state.h"
#include "digital/digital_store.h"
#include "digital/digital_warnings.h"
#include "digital/event_processing.h"
#include "digital/imported_states.h"
#include "digital/interface_bridges.h"
#include "digital/statement_primitives.h"
#include "digital/stimulus.h"
#include "solver/digital_run_hooks.h"
#include "solver/initial_conditions.h"
#include "solver/solver_hooks.h"
#include "solver/solver_state.h"
#include "solver/source_breakpoints.h"
#include "solver/transient_run.h"

namespace qv {
namespace {

// The order matters: the converters and bridges follow the digital nodes, so the events must have
// moved these first. Each call gets the same `changed` flag, and the first nonzero message ends
// the sequence. Without primitives none of the calls is made, so the flag is cleared here.
MessageId ProcessEventsNow(bool* changed) {
  if (Digital().primitiveCount == 0) {
    if (changed) *changed = false;
    return 0;
  }
  if (MessageId r = ProcessDigitalEvents(static_cast<std::int32_t>(CurrentTick()), changed)) return r;
  if (MessageId r = DacInputsChanged(changed)) return r;
  return DtoaNodesChanged(changed);
}

// The outputs' drive and scheduled values at the last accepted point, which a rejected
// step returns to (kept only where steps can be rejected: with analog unknowns).
struct AcceptedOutputs {
  std::vector<std::int16_t> drive, scheduled;
};
// Empty until the first accepted point of a run with analog unknowns. A rejection compares its
// size with that of the outputs, so an empty copy is not restored over a circuit that has outputs.
AcceptedOutputs g_acceptedOutputs;
void ForgetAcceptedOutputs() { g_acceptedOutputs = AcceptedOutputs{}; }
[[maybe_unused]] const bool g_acceptedOutputsRegistered = RegisterStateReset(&ForgetAcceptedOutputs);

MessageId InitForRun(bool full) {
  DigitalRun().undoLog = !Solver().g_noAnalogNodes;
  // A second run of the same circuit has as many outputs as the first, so old values would pass
  // the size test and a rejection before the first accepted point would restore them.
  ForgetAcceptedOutputs();
  if (MessageId r = InitDigitalDevices(full)) return r;
  return ResetInterfaceBridges();
}

void SetNodeState(int node, int state) {
  DigitalStore& d = Digital();
  if (node < 1 || node > d.nodeCount) return;
  // The three copies are set together, so the given state does not differ from the previous or the
  // projected one. Node 0, an unconnected pin, is ignored.
  d.states[node] = d.previousStates[node] = d.projectedStates[node] = static_cast<std::int16_t>(state);
}

void EndRun(MessageId result) {
  DigitalStore& d = Digital();
  // Both arrays are sized alike when the netlist is built, so the copy fits.
  if (!d.states.empty()) {
    std::copy(d.states.begin(), d.states.end(), d.displayStates.begin());
  }
  ReportDigitalWarningCount(result != 0);
}

MessageId Replay(EmitTimePoint emit, void* context, const DigitalStatesRead* only) {
  return ReplayDigitalChanges(emit, context, only);
}

}  // namespace

int AcceptDigitalPoint(bool* interfaceChanged) {
  DigitalStore& d = Digital();
  // The bridges come first because they exist even without digital primitives. If they fail, the
  // point is neither counted nor saved.
  if (MessageId r = AcceptBridgePoint(interfaceChanged)) return r;
  ++DigitalRun().acceptedPoints;
  if (d.primitiveCount == 0) return 0;
  AdvanceConstraintHistory();
  AdvancePinDelayHistory();
  d.savedStates = d.states;
  d.savedPreviousStates = d.previousStates;
  d.savedProjectedStates = d.projectedStates;
  for (int p = 1; p <= d.primitiveCount; ++p) {
    d.savedLowStrength[static_cast<std::size_t>(p)] = d.prim[static_cast<std::size_t>(p)].low;
    d.savedHighStrength[static_cast<std::size_t>(p)] = d.prim[static_cast<std::size_t>(p)].high;
  }
  if (!Solver().g_noAnalogNodes) {
    g_acceptedOutputs.drive.resize(d.outputs.size());
    g_acceptedOutputs.scheduled.resize(d.outputs.size());
    for (std::size_t i = 0; i < d.outputs.size(); ++i) {
      g_acceptedOutputs.drive[i] = d.outputs[i].drive;
      g_acceptedOutputs.scheduled[i] = d.outputs[i].scheduled;
    }
  }
  return ResetDigitalMarks();
}

void RejectDigitalPoint() {
  DigitalStore& d = Digital();
  RejectBridgePoint();
  if (d.primitiveCount == 0) return;
  UndoDigitalTransitions();
  ResetDigitalMarks();
  // The saved copies overwrite the node states after the undo, so they have the last word on them.
  if (d.savedStates.size() == d.states.size()) {
    d.states = d.savedStates;
    d.previousStates = d.savedPreviousStates;
    d.projectedStates = d.savedProjectedStates;
    for (int p = 1; p <= d.primitiveCount; ++p) {
      d.prim[static_cast<std::size_t>(p)].low = d.savedLowStrength[static_cast<std::size_t>(p)];
      d.prim[static_cast<std::size_t>(p)].high = d.savedHighStrength[static_cast<std::size_t>(p)];
    }
  }
  // The logs give back the nodes' states, not what each output last drove and has
  // scheduled: left at the values of the step undone, a gate met its own old value as new
  // and took the delay of no transition (its minimum), each one earlier than it should.
  if (g_acceptedOutputs.drive.size() == d.outputs.size())
    for (std::size_t i = 0; i < d.outputs.size(); ++i) {
      d.outputs[i].drive = g_acceptedOutputs.drive[i];
      d.outputs[i].scheduled = g_acceptedOutputs.scheduled[i];
    }
  // The drivers' trees hold the strengths and drive values of the rejected point.
  ++d.driveGeneration;
}

// The solver finds none of these functions in its tables until this has run. The forgetChanges
// entry drops the message that ResetDigitalMarks returns, while the accept step passes it on.
void InstallDigitalSimulator() {
  Hooks().settleDigitalOperatingPoint = SettleDigitalOperatingPoint;
  Hooks().processDigitalEvents = ProcessEventsNow;
  TransientHooks().initDigitalDevices = InitForRun;
  TransientHooks().applyInitialDigitalEvents = ApplyInitialDigitalEvents;
  InitialConditions().setDigitalNodeState = SetNodeState;
  DigitalRunHookTable& table = DigitalRunHooks();
  table.replayChanges = Replay;
  table.forgetChanges = [] { ResetDigitalMarks(); };
  table.acceptPoint = AcceptDigitalPoint;
  table.rejectPoint = RejectDigitalPoint;
  table.endRun = EndRun;
  RegisterBreakpointRoutine(BreakpointSource::DigitalStimuli, ScheduleDigitalStimuli);
  RegisterBreakpointRoutine(BreakpointSource::ImportedCurves, ScheduleImportedDigitalCurves);
  InstallInterfaceBridges();
}

}  // namespace qv
