/*
 * Numbers the unknowns that follow the node voltages and runs the set-up and load passes through
 * tables of registered device routines. Set-up appends element handles to one flat list and marks
 * where each step ends. A load pass rewinds the shared stamp cursor to the head of that list, runs
 * the load routines in table order and compares the cursor with the mark after each. The two
 * passes agree only by order, so a changed set-up pattern needs the same change in its load
 * stamps. The time-loop helpers further down decide when constant stamps, or the whole matrix of
 * an earlier load, can be used again.
 */
#include "solver/stamping.h"

#include <algorithm>

#include "solver/run_counts.h"
#include "solver/solver_hooks.h"
#include "solver/stamp_contract.h"

namespace qv {

namespace {

// Indexed by DeviceKind. A null entry means that the kind's instances get no numbers here, even if
// the kind is listed in kBranchOrder.
BranchNumbering g_branchNumbering[kDeviceKindCount] = {};
DeviceRoutine g_setUpRoutines[static_cast<int>(SetUpStep::Count)] = {};
// A null entry is skipped without moving the cursor. If the matching set-up step did make
// elements, the cursor check after that entry then ends the pass.
DeviceRoutine g_loadRoutines[static_cast<int>(LoadStep::Count)] = {};

// The kinds that own branch unknowns, in numbering order: the independent sources come
// before the polynomial sources, which copy their controlling sources' numbers.
constexpr DeviceKind kBranchOrder[] = {
    DeviceKind::SineSource,     DeviceKind::PulseSource,      DeviceKind::UserSource,
    DeviceKind::SpiceSource,    DeviceKind::DependentSource,  DeviceKind::PolySource,
    DeviceKind::FunctionSource, DeviceKind::SampleAndHold,    DeviceKind::TableSource,
    DeviceKind::LaplaceSource,  DeviceKind::Table3Source,     DeviceKind::TransmissionLine,
    DeviceKind::LossyLine,      DeviceKind::DacConverter};

// One entry of the load order: the routine, the kind whose list must not be empty (or
// none), whether an error ends the pass, whether it runs only for DC solutions, the set-up
// routine whose elements it stamps (or none: it stamps nothing) and its devices' name.
struct LoadEntry {
  LoadStep step;
  int guardKind;
  // When this is false, the routine's error code is dropped and the pass goes on to the next
  // entry. The cursor check still follows and can end the pass by itself.
  bool stops;
  bool dcOnly;
  int setUp;
  const char* devices;
};

constexpr int kNoGuard = -1;
constexpr int kNoSetUp = -1;
constexpr int Guard(DeviceKind kind) { return static_cast<int>(kind); }
constexpr int SetUp(SetUpStep step) { return static_cast<int>(step); }

// Entries that name a set-up step must stand in the order of SetUpStep, because their handles lie
// in one list in that order. Entries with kNoSetUp can stand between them, as Timers does, since
// they must leave the cursor where it was.
constexpr LoadEntry kLoadOrder[] = {
    {LoadStep::Diodes, kNoGuard, false, false, SetUp(SetUpStep::Diodes), "diode"},
    {LoadStep::LossyLines, Guard(DeviceKind::LossyLine), true, false, SetUp(SetUpStep::LossyLines), "lossy line"},
    {LoadStep::DependentSources, kNoGuard, false, false, SetUp(SetUpStep::DependentSources), "dependent source"},
    {LoadStep::PolySources, kNoGuard, false, false, SetUp(SetUpStep::PolySources), "polynomial source"},
    {LoadStep::LaplaceSources, Guard(DeviceKind::LaplaceSource), true, false, SetUp(SetUpStep::LaplaceSources),
     "Laplace source"},
    {LoadStep::Table3Sources, Guard(DeviceKind::Table3Source), true, false, SetUp(SetUpStep::Table3Sources),
     "frequency table source"},
    {LoadStep::FunctionSources, Guard(DeviceKind::FunctionSource), true, false, SetUp(SetUpStep::FunctionSources),
     "function source"},
    {LoadStep::Timers, kNoGuard, true, false, kNoSetUp, "timer"},
    {LoadStep::SampleAndHolds, kNoGuard, true, false, SetUp(SetUpStep::SampleAndHolds), "sample-and-hold"},
    {LoadStep::TableSources, kNoGuard, false, false, SetUp(SetUpStep::TableSources), "table source"},
    {LoadStep::BjtDevices, kNoGuard, false, false, SetUp(SetUpStep::BjtDevices), "bipolar transistor"},
    {LoadStep::OpampDevices, kNoGuard, false, false, SetUp(SetUpStep::Opamps), "opamp"},
    {LoadStep::Igbts, kNoGuard, false, false, SetUp(SetUpStep::Igbts), "IGBT"},
    {LoadStep::MosfetDevices, Guard(DeviceKind::Mosfet), false, false, SetUp(SetUpStep::MosfetDevices), "MOSFET"},
    {LoadStep::Bsim12Devices, Guard(DeviceKind::Mosfet), false, false, SetUp(SetUpStep::Bsim12Devices),
     "BSIM1 and BSIM2 MOSFET"},
    {LoadStep::Bsim3Devices, Guard(DeviceKind::Mosfet), false, false, SetUp(SetUpStep::Bsim3Devices), "BSIM3 MOSFET"},
    {LoadStep::Bsim4Devices, Guard(DeviceKind::Bsim4Mosfet), false, false, SetUp(SetUpStep::Bsim4Devices),
     "BSIM4 MOSFET"},
    {LoadStep::EkvDevices, Guard(DeviceKind::EkvMosfet), false, false, SetUp(SetUpStep::EkvDevices), "EKV MOSFET"},
    {LoadStep::JfetDevices, kNoGuard, false, false, SetUp(SetUpStep::JfetDevices), "JFET"},
    {LoadStep::GaasFetDevices, kNoGuard, false, false, SetUp(SetUpStep::GaasFetDevices), "GaAsFET"},
    {LoadStep::TransmissionLines, kNoGuard, false, false, SetUp(SetUpStep::TransmissionLines), "transmission line"},
    {LoadStep::IndependentSources, kNoGuard, false, false, SetUp(SetUpStep::IndependentSources),
     "independent source"},
    {LoadStep::DtoaBridges, kNoGuard, false, false, kNoSetUp, "D/A bridge"},
    {LoadStep::Resistors, kNoGuard, true, false, SetUp(SetUpStep::Resistors), "resistor"},
    {LoadStep::VoltageSwitches, kNoGuard, false, false, SetUp(SetUpStep::VoltageSwitches),
     "voltage-controlled switch"},
    {LoadStep::CurrentSwitches, kNoGuard, false, false, SetUp(SetUpStep::CurrentSwitches),
     "current-controlled switch"},
    {LoadStep::Switches, kNoGuard, false, false, SetUp(SetUpStep::Switches), "switch"},
    {LoadStep::Inductors, kNoGuard, true, false, SetUp(SetUpStep::Inductors), "inductor"},
    {LoadStep::Capacitors, kNoGuard, true, false, SetUp(SetUpStep::Capacitors), "capacitor"},
    {LoadStep::AtodBridges, kNoGuard, true, false, kNoSetUp, "A/D bridge"},
    {LoadStep::UpdateAdcConverters, kNoGuard, true, true, kNoSetUp, "A/D converter"},
    {LoadStep::DacConverters, kNoGuard, true, true, kNoSetUp, "D/A converter"},
    {LoadStep::InitialConditions, kNoGuard, false, false, SetUp(SetUpStep::InitialConditions), "initial condition"},
};

void ComputeLoadFlags(SolverState& s) {
  // False in two cases: run phase 1 in junction mode, and the first time point with initial
  // conditions in use. The same first time point without initial conditions gives true.
  s.g_loadFromSolution = !((s.g_runPhase == 1 && s.g_initMode == kInitJunction) ||
                           (s.g_useInitialConditions && s.g_initMode == kInitFirstTimePoint));
  s.g_transientOrAcLoad = s.g_runPhase == 2 || s.g_runPhase == 3;
  s.g_transientOpWithUic = s.g_solverAnalysis == 2 && s.g_useInitialConditions;
  // Differs from g_storeCharges below. Analysis 2 in run phase 1 without initial conditions sets
  // this flag but not that one, while run phase 3 under another analysis does the reverse
  // (small-signal mode sets both).
  s.g_chargeLoad = s.g_runPhase == 2 || s.g_solverAnalysis == 2 || s.g_initMode == kInitSmallSignal;
  s.g_uicFirstStep = s.g_initMode == kInitFirstTimePoint && s.g_useInitialConditions;
  s.g_firstOrPredictedStep = s.g_initMode == kInitFirstTimePoint || s.g_initMode == kInitPredict;
  // Built from two flags set above, so it must stay after them.
  s.g_storeCharges = s.g_transientOrAcLoad || s.g_transientOpWithUic || s.g_initMode == kInitSmallSignal;
}

}  // namespace

// A later registration for the same kind replaces the earlier one. The constant result lets a call
// initialise a namespace-scope variable, and the table, being constant-initialised, is ready
// before such initialisers run in other modules.
bool RegisterBranchNumbering(DeviceKind kind, BranchNumbering numbering) {
  g_branchNumbering[static_cast<int>(kind)] = numbering;
  return true;
}

bool RegisterSetUpRoutine(SetUpStep step, DeviceRoutine routine) {
  g_setUpRoutines[static_cast<int>(step)] = routine;
  return true;
}

bool RegisterLoadRoutine(LoadStep step, DeviceRoutine routine) {
  g_loadRoutines[static_cast<int>(step)] = routine;
  return true;
}

int NumberBranchEquations() {
  // Inductors take the numbers straight after the nodes. With 5 nodes and 2 inductors, `last`
  // starts at 7 and the first branch numbered below can get 8.
  int last = Solver().g_nodeCount + DeviceCount(DeviceKind::Inductor);
  for (DeviceKind kind : kBranchOrder) {
    BranchNumbering numbering = g_branchNumbering[static_cast<int>(kind)];
    if (!numbering) continue;
    for (DeviceInstance* d : Devices(kind)) last = numbering(d, last);
  }
  return last;
}

int EquationCount() {
  // Runs the numbering again, so asking for the count also rewrites the instances' branch numbers.
  int count = NumberBranchEquations();
  return Solver().g_solveKind == 1 ? 2 * count : count;
}

MessageId MatrixElement(int row, int column) {
  SolverState& s = Solver();
  ElementHandle* handle = s.g_elementHandles ? s.g_elementHandles->NewNode() : nullptr;
  if (!handle) return kMsgOutOfMemory;
  // During set-up the cursor follows the newest handle, so it ends on the last one made.
  // LoadAllDevices has to rewind it before stamping.
  s.g_stampCursor = handle;
  handle->value = s.g_circuitMatrix ? SparseGetElement(s.g_circuitMatrix, row, column) : nullptr;
  return handle->value ? 0 : kMsgOutOfMemory;
}

// The off-diagonal elements come first, so a load of conductance g has to stamp -g, -g, g, g in
// that order.
MessageId SetUpConductance(int a, int b) {
  MessageId r;
  if ((r = MatrixElement(a, b)) || (r = MatrixElement(b, a)) || (r = MatrixElement(a, a)) ||
      (r = MatrixElement(b, b)))
    return r;
  return 0;
}

MessageId SetUpTransconductance(int controlPlus, int controlMinus, int outPlus, int outMinus) {
  MessageId r;
  if ((r = MatrixElement(outPlus, controlPlus)) || (r = MatrixElement(outPlus, controlMinus)) ||
      (r = MatrixElement(outMinus, controlPlus)) || (r = MatrixElement(outMinus, controlMinus)))
    return r;
  return 0;
}

// Row k takes the voltage from p to n, and column k puts the branch current into the node
// equations of p and n. Loads fill the four elements with 1, -1, 1, -1, as StampVoltageBranch
// does.
MessageId SetUpBranch(int k, int p, int n) {
  MessageId r;
  if ((r = MatrixElement(k, p)) || (r = MatrixElement(k, n)) || (r = MatrixElement(p, k)) ||
      (r = MatrixElement(n, k)))
    return r;
  return 0;
}

// Makes 4, 6, 6 or 9 elements for types 0 to 3, in the order in which StampControlledSource fills
// them. Types 1 and 3 sense the controlling current through branch k. Type 3 also uses k + 1 for
// its output, so its instance must own two consecutive branch numbers. Any other type makes
// nothing here and stamps nothing there, which keeps the cursor in step.
MessageId SetUpControlledSource(int type, int k, int controlPlus, int controlMinus, int outPlus, int outMinus) {
  MessageId r = 0;
  switch (type) {
    case 0:
      return SetUpTransconductance(controlPlus, controlMinus, outPlus, outMinus);
    case 1:
      if ((r = SetUpBranch(k, controlPlus, controlMinus)) || (r = MatrixElement(outPlus, k)) ||
          (r = MatrixElement(outMinus, k)))
        return r;
      return 0;
    case 2:
      if ((r = MatrixElement(k, controlPlus)) || (r = MatrixElement(k, controlMinus)) ||
          (r = SetUpBranch(k, outPlus, outMinus)))
        return r;
      return 0;
    case 3:
      if ((r = SetUpBranch(k, controlPlus, controlMinus)) || (r = SetUpBranch(k + 1, outPlus, outMinus)) ||
          (r = MatrixElement(k + 1, k)))
        return r;
      return 0;
    default:
      return 0;
  }
}

void StampVoltageBranch(int k, double value) {
  StampNext(1.0);
  StampNext(-1.0);
  StampNext(1.0);
  StampNext(-1.0);
  // Makes row k read v(p) - v(n) = value. The value is added, so it relies on the vector having
  // been zeroed at the start of the pass.
  Solver().g_rhsVector[k] += value;
}

ConstantStamps* ResistorConstantsOfPass() {
  SolverState& s = Solver();
  if (g_constantStampsOff || s.g_runPhase != 2 || s.g_solveKind != 0 || !s.g_circuitMatrix || !s.g_elementHandles)
    return nullptr;
  return &s.g_elementHandles->resistorConstants;
}

// Shares the resistors' test, so both are available or withheld together. With constant stamps
// switched off, MatrixUnusedThisPass and MatrixKeptThisPass therefore return false too.
DeviceTable* CapacitorTableOfPass() {
  return ResistorConstantsOfPass() ? &Solver().g_elementHandles->capacitorTable : nullptr;
}

bool g_matrixSkipOff = false;

namespace {

// Every device of the circuit loads its matrix entries from the time loop's constant stamps
// and capacitor table (capacitances times a0) or stamps constants (independent sources):
// no device can report non-convergence, and the matrix depends on a0 alone.
bool TimeInvariantLinearPass() {
  const SolverState& s = Solver();
  const ConstantStamps* base = ResistorConstantsOfPass();  // a time loop of a real matrix
  if (!base) return false;
  // An unbuilt table matters only if the circuit has such devices: a circuit without resistors
  // passes this test with nothing built.
  if (DeviceCount(DeviceKind::Resistor) > 0 && (!base->built || base->walkNeeded)) return false;
  const DeviceTable& table = s.g_elementHandles->capacitorTable;
  if (DeviceCount(DeviceKind::Capacitor) > 0 && (!table.built || !table.usable)) return false;
  for (int k = 0; k < kDeviceKindCount; ++k) {
    switch (static_cast<DeviceKind>(k)) {
      case DeviceKind::Resistor:
      case DeviceKind::Capacitor:
      case DeviceKind::SpiceSource:
      case DeviceKind::PulseSource:
      case DeviceKind::SineSource:
        break;
      default:
        // Kinds not listed above count as unsuitable, so a newly added kind turns the shortcut off
        // until it is listed here. A single diode is enough to return false.
        if (DeviceCount(static_cast<DeviceKind>(k)) > 0) return false;
    }
  }
  return true;
}

}  // namespace

bool MatrixUnusedThisPass() {
  const SolverState& s = Solver();
  if (g_matrixSkipOff || s.g_initMode != kInitNormal) return false;
  return TimeInvariantLinearPass();
}

bool MatrixKeptThisPass() {
  const SolverState& s = Solver();
  if (g_matrixSkipOff || (s.g_initMode != kInitNormal && s.g_initMode != kInitPredict)) return false;
  if (!s.g_elementHandles || !s.g_elementHandles->matrixLoadRecorded) return false;
  // Compared exactly, because the capacitors' entries are capacitance times a0. For 1 uF, a0 = 2e6
  // gives 2 and a0 = 4e6 gives 4, so factors kept across that change would solve a different
  // circuit.
  if (s.g_elementHandles->matrixLoadA0 != s.g_integrationCoefficients[0]) return false;
  if (!SparseFactorsCurrent(s.g_circuitMatrix)) return false;
  return TimeInvariantLinearPass();
}

void DropConstantStamps() {
  if (ElementHandleList* handles = Solver().g_elementHandles) {
    handles->resistorConstants.Clear();
    handles->capacitorTable.Clear();
    // Must go together with the tables. Otherwise a new loop that starts with the same a0 could
    // keep a matrix loaded with the old values.
    handles->matrixLoadRecorded = false;
  }
}

void StampControlledSource(int type, double gain) {
  // The same four stamps as StampVoltageBranch, but without touching the right-hand side: these
  // rows equate to zero.
  auto branch = [] {
    StampNext(1.0);
    StampNext(-1.0);
    StampNext(1.0);
    StampNext(-1.0);
  };
  switch (type) {
    case 0:
      StampNext(gain);
      StampNext(-gain);
      StampNext(-gain);
      StampNext(gain);
      break;
    case 1:
      branch();
      StampNext(gain);
      StampNext(-gain);
      break;
    case 2:
      // Row k reads v(out+) - v(out-) - gain * (v(c+) - v(c-)) = 0. With gain 10 and 0.5 V of
      // control, the output is 5 V. The control entries come first because set-up made them first.
      StampNext(-gain);
      StampNext(gain);
      branch();
      break;
    case 3:
      branch();
      branch();
      // Falls on element (k + 1, k), so the output voltage equals gain times the sensed current: a
      // gain of 100 and 20 mA give 2 V.
      StampNext(-gain);
      break;
    default:
      break;
  }
}

void BeginLoadPass(bool setUpPass) {
  SolverState& s = Solver();
  if (!s.g_circuitMatrix) return;
  // A set-up pass records the handles afresh, so a repeated set-up on the same matrix
  // cannot leave stale handles in front of the new ones.
  if (setUpPass && s.g_elementHandles) s.g_elementHandles->Clear();
  s.g_stampCursor = s.g_elementHandles ? s.g_elementHandles->head() : nullptr;
  std::fill(s.g_rhsVector.begin(), s.g_rhsVector.end(), 0.0);
  if (!setUpPass) SparseClear(s.g_circuitMatrix);
}

MessageId SetUpAllDevices() {
  if (Solver().g_equationCount == 0) return 0;
  BeginLoadPass(true);
  for (int step = 0; step < static_cast<int>(SetUpStep::Count); ++step) {
    if (DeviceRoutine routine = g_setUpRoutines[step])
      if (MessageId r = routine()) return r;
    // Marked even when no routine is registered, so that CursorAfter has a place for each step,
    // equal to the previous one if nothing was added.
    if (ElementHandleList* handles = Solver().g_elementHandles) handles->MarkStep(step);
  }
  return 0;
}

MessageId LoadAllDevices() {
  SolverState& s = Solver();
  if (s.g_equationCount == 0) return 0;
  ++Counts().loadPasses;
  s.g_generatedTotal = s.g_dissipatedTotal = s.g_storedTotal = ComplexValue{0.0, 0.0};
  // Limits the refresh to passes that start a point or a DC solution, so the random values hold
  // still while the iterations converge.
  if (s.g_devicesSetUp && (s.g_initMode == kInitFirstTimePoint || s.g_initMode == kInitPredict ||
                           (s.g_dcSolution && s.g_iterationCount == 0)))
    if (Hooks().refreshPeriodicRandomValues) Hooks().refreshPeriodicRandomValues();
  ComputeLoadFlags(s);
  // 1.0 means no threshold crossing. The time loop cuts the step back when it finds a smaller
  // factor after the solve, so a value left from an earlier pass must not survive.
  s.g_atodStepFactor = 1.0;
  // Taken before the set-up runs, so the choice about clearing below does not depend on what the
  // flag becomes meanwhile.
  bool freshSetUp = s.g_devicesSetUp == 0;
  if (freshSetUp)
    if (MessageId r = SetUpAllDevices()) return r;
  // After a fresh set-up the values are all zero already and are not cleared again.
  if (s.g_circuitMatrix) {
    s.g_stampCursor = s.g_elementHandles ? s.g_elementHandles->head() : nullptr;
    std::fill(s.g_rhsVector.begin(), s.g_rhsVector.end(), 0.0);
    // A pass without matrix loading must leave the values of the earlier load in place. Its
    // routines still have to move the cursor past their elements, since the check below applies to
    // them as well.
    if (!freshSetUp && !s.g_loadWithoutMatrix) SparseClear(s.g_circuitMatrix);
  }
  const ElementHandleList* handles = s.g_circuitMatrix ? s.g_elementHandles : nullptr;
  for (const LoadEntry& entry : kLoadOrder) {
    const ElementHandle* before = s.g_stampCursor;
    DeviceRoutine routine = g_loadRoutines[static_cast<int>(entry.step)];
    const bool runs = routine && (entry.guardKind == kNoGuard || DeviceListTable[entry.guardKind]->count != 0) &&
                      (!entry.dcOnly || s.g_dcSolution);
    if (runs) {
      MessageId r = routine();
      if (r && entry.stops) return r;
    }
    // Skipped or run, the cursor must now stand past the routine's elements.
    if (handles) {
      // If the diodes made 8 handles and the lossy lines none, both entries expect the cursor at
      // index 8. An entry without a set-up step must leave it unmoved.
      const ElementHandle* expected = entry.setUp == kNoSetUp ? before : handles->CursorAfter(entry.setUp);
      if (MessageId r = CheckStampCursor(before, s.g_stampCursor, expected, handles->end(), entry.devices)) return r;
    }
  }
  // A pass that loaded no matrix keeps the earlier record, which still describes the values in the
  // matrix. Reached only when the pass was not cut short, so a partial load is not recorded here.
  if (s.g_elementHandles && !s.g_loadWithoutMatrix) {
    s.g_elementHandles->matrixLoadRecorded = s.g_runPhase == 2;
    s.g_elementHandles->matrixLoadA0 = s.g_integrationCoefficients[0];
  }
  return SolverReportMathError();
}

void FreeMatrixAndHandles(MatrixHolder& holder) {
  SolverState& s = Solver();
  // The solver state may point at this holder's matrix and handles, so those pointers are cleared
  // before the storage goes. If another holder is in use, its pointers stay as they are.
  if (s.g_circuitMatrix == holder.matrix) {
    s.g_circuitMatrix = nullptr;
    s.g_stampCursor = nullptr;
  }
  if (s.g_elementHandles == &holder.handles) s.g_elementHandles = nullptr;
  SparseDestroy(holder.matrix);
  holder.matrix = nullptr;
  holder.handles.Clear();
}

// If either holder is the one in use, the solver is left without a current matrix, and one has to
// be put in place before elements can be set up again.
void FreeSecondaryMatrices() {
  for (MatrixHolder* holder : {&Solver().g_operatingPointMatrix, &Solver().g_timeLoopMatrix}) {
    FreeMatrixAndHandles(*holder);
    holder->released = false;
  }
}

}  // namespace qv
