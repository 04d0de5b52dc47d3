#pragma once
// Modified nodal analysis: numbering of the branch unknowns, the recorded matrix stamps and
// the set-up and load passes over all device kinds.
//
// The set-up pass allocates, kind by kind in a fixed order, every matrix element a device
// will touch (MatrixElement and the patterns below append one ElementHandle each); every
// load pass then adds into the same elements in the same order through the stamp cursor.
// A kind's set-up routine and its load routine are therefore one contract.
//
// The device kinds live in other modules: they register their routines here at start-up,
// so the solver walks a fixed table and never depends on the models.
#include "core/message_id.h"
#include "devices/device_list.h"
#include "solver/solver_state.h"

namespace qv {

// ---- Equation numbers ----
// Numbers the branch unknowns into the instances; returns the number of unknowns.
int NumberBranchEquations();
// NumberBranchEquations, doubled in an AC analysis.
int EquationCount();

// A kind's branch numbering: gives the instance its numbers after `last` and returns the
// last number handed out (last itself when the instance needs none).
using BranchNumbering = int (*)(DeviceInstance* instance, int last);
bool RegisterBranchNumbering(DeviceKind kind, BranchNumbering numbering);

// ---- Set-up patterns ----
MessageId MatrixElement(int row, int column);
MessageId SetUpConductance(int a, int b);
MessageId SetUpTransconductance(int controlPlus, int controlMinus, int outPlus, int outMinus);
MessageId SetUpBranch(int k, int p, int n);
MessageId SetUpControlledSource(int type, int k, int controlPlus, int controlMinus, int outPlus, int outMinus);

// ---- Load stamps ----
// Adds into the element under the cursor and moves the cursor to the next handle.
inline void StampNext(double value) {
  SolverState& s = Solver();
  *s.g_stampCursor->value += value;
  ++s.g_stampCursor;
}
// The same for a load that keeps the cursor in a local for its pass: adds under `cursor`
// and returns the next handle (the load stores the cursor back when it is done).
inline ElementHandle* StampAt(ElementHandle* cursor, double value) {
  *cursor->value += value;
  return cursor + 1;
}
void StampVoltageBranch(int k, double value);
// The resistors' constant stamps of the matrix in use when this load pass may use them (a
// time loop of a real matrix, where no resistor given by a number changes), else null.
ConstantStamps* ResistorConstantsOfPass();
// The capacitors' device table under the same conditions, else null.
DeviceTable* CapacitorTableOfPass();
// A time-loop pass entered in the normal init mode ends its point unless a device reports
// non-convergence, and then no factorisation reads its matrix (the next pass clears it).
// True when no device of the circuit can report it: resistors and capacitors that load
// from the loop's constant stamps and table, independent sources, nothing else.
bool MatrixUnusedThisPass();
// A time-loop pass (predicting or normal) of such a circuit whose matrix would equal the
// one last loaded (the same integration coefficient a0) while that matrix's factors are
// still current: the pass loads only the right-hand side and the solve reuses the factors.
bool MatrixKeptThisPass();
// For tests: every load pass loads the matrix.
extern bool g_matrixSkipOff;
// Drops the constant stamps of the matrix in use: a time loop starts (values may have
// changed since the last one on the same matrix: stepping, temperature).
void DropConstantStamps();
void StampControlledSource(int type, double gain);

// ---- Passes ----
void BeginLoadPass(bool setUpPass);
MessageId SetUpAllDevices();
MessageId LoadAllDevices();
void FreeMatrixAndHandles(MatrixHolder& holder);
void FreeSecondaryMatrices();

// The set-up routines in their order.
enum class SetUpStep : int {
  Diodes, LossyLines, DependentSources, PolySources, LaplaceSources, Table3Sources,
  FunctionSources, SampleAndHolds, TableSources, BjtDevices, Opamps, Igbts, MosfetDevices,
  Bsim12Devices, Bsim3Devices, Bsim4Devices, EkvDevices, JfetDevices, GaasFetDevices,
  TransmissionLines, IndependentSources, Resistors, VoltageSwitches, CurrentSwitches,
  Switches, Inductors, Capacitors, InitialConditions, Count
};

// The load routines (each appears once in the load order).
enum class LoadStep : int {
  Diodes, LossyLines, DependentSources, PolySources, LaplaceSources, Table3Sources,
  FunctionSources, Timers, SampleAndHolds, TableSources, BjtDevices, OpampDevices, Igbts,
  MosfetDevices, Bsim12Devices, Bsim3Devices, Bsim4Devices, EkvDevices, JfetDevices,
  GaasFetDevices, TransmissionLines, IndependentSources, DtoaBridges, Resistors,
  VoltageSwitches, CurrentSwitches, Switches, Inductors, Capacitors, AtodBridges,
  UpdateAdcConverters, DacConverters, InitialConditions, Count
};

using DeviceRoutine = MessageId (*)();
bool RegisterSetUpRoutine(SetUpStep step, DeviceRoutine routine);
bool RegisterLoadRoutine(LoadStep step, DeviceRoutine routine);

}  // namespace qv
