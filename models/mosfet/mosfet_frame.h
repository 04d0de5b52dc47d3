#pragma once
// The frame every MOSFET model loads through: which set-up, load and AC load routine
// serves which instance (by device kind and level), where each family keeps its
// polarity, the charge-state blocks of the three MOSFET kinds, the 32-element order of
// the Mosfet kind, the shared steps of the load skeleton (trial voltages, current
// prediction and bypass, limiting, convergence test, totals) and the non-convergence
// codes. A model family supplies only its own equations; the steps below are templates
// over the instance record, so records of other layouts (BSIM4, EKV) with the same field
// names share them.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "core/message_id.h"
#include "devices/device_list.h"
#include "solver/ac_stamping.h"
#include "solver/integration.h"
#include "solver/limiting.h"
#include "solver/newton.h"
#include "solver/solver_options.h"
#include "solver/solver_state.h"
#include "solver/stamping.h"

// The load steps are part of every load's inner loop.
#define QV_LOAD_STEP [[gnu::always_inline]] inline
// The same for a lambda that evaluates one instance inside a family's walk.
#define QV_LOAD_LAMBDA __attribute__((always_inline))

namespace qv {

struct Mosfet;

// ---- Routine table ----
enum class MosfetFamily : int { Level123, Bsim1, Bsim2, Bsim3, Bsim4, Ekv };

struct MosfetRoutineRow {
  MosfetFamily family;
  DeviceKind kind;
  int firstLevel, lastLevel;  // instance levels of the Mosfet kind (0, 0 for the kinds of their own)
  int polaritySlot;           // model value past the parameter table that holds +1 / -1
  int statesPerInstance;      // charge states of every instance of the kind's list
  SetUpStep setUpStep;
  LoadStep loadStep;
  AcLoadStep acStep;
  DeviceRoutine setUpRoutine;  // null: the family is not built yet
  DeviceRoutine loadRoutine;
  AcLoadRoutine acLoadRoutine;
  const char* name;
};

// The row that serves an instance of the kind (the Mosfet kind: by its level); null for a
// level no row serves.
const MosfetRoutineRow* FindMosfetRoutine(DeviceKind kind, int level);
// True when the instance's routines are built, so the compiler may build the device.
bool MosfetLevelLoads(DeviceKind kind, int level);
// Registers the built rows with the solver and claims the kinds' charge states.
void RegisterMosfetRoutines();

// ---- Charge states ----
inline constexpr int kMosfetStates = 7, kBsim4States = 9, kEkvStates = 5;
// Levels 1-3 use the first five of the Mosfet list's states (gate-source, gate-drain,
// gate-bulk, bulk-drain, bulk-source charges); BSIM1 to BSIM3 all seven.
inline constexpr int kLevel123States = 5;
// Every instance of the Mosfet list takes as many states as its most demanding level
// needs: the builder calls this for each instance it adds (the list's first instance
// sets the count anew), so a circuit of level 1-3 transistors only keeps five states
// and their histories an instance.
void ClaimMosfetListStates(int level);
// Index of the first state slot of the kind's block (4 doubles per state).
int MosfetStateBase(DeviceKind kind);

// ---- Non-convergence codes of the MOSFET report lines ----
enum MosfetNonConvergenceCode : int {
  kMosPnCheck = 1,          // levels 1-3: a bulk junction was limited
  kMosDrainCurrent = 2,     // levels 1-3, BSIM1/BSIM2: drain current prediction
  kMosBulkCurrent = 3,      // levels 1-3: bulk current prediction
  kBsim3DrainCurrent = 4,   // BSIM3: total drain current
  kMosVdsReversal = 5,      // levels 1-3: reversal of vds
  kEkvPnCheck = 33,         // EKV: a bulk junction was limited
};
// The instance values a report line prints (the solver's nonConvergenceValues hook):
// the MOSFET codes here, every other code from the junction semiconductors.
void MosfetNonConvergenceValues(const void* device, int code, double values[4]);

// ---- The 32 elements of the Mosfet kind (levels 1-3, BSIM1, BSIM2) ----
enum MosfetTerminal : int { kTermG, kTermD, kTermS, kTermB, kTermGp, kTermDp, kTermSp, kTermBp, kTermQ };
struct MosfetElement {
  MosfetTerminal row, column;
};
// Elements 15, 16, 24 and 32 repeat 3, 4, 1 and 2: handles of their own on one entry.
inline constexpr MosfetElement kMosfetElementOrder[32] = {
    {kTermDp, kTermSp}, {kTermSp, kTermDp}, {kTermDp, kTermDp}, {kTermSp, kTermSp}, {kTermD, kTermD},
    {kTermGp, kTermGp}, {kTermGp, kTermG},  {kTermG, kTermGp},  {kTermG, kTermG},   {kTermS, kTermS},
    {kTermBp, kTermBp}, {kTermBp, kTermB},  {kTermB, kTermBp},  {kTermB, kTermB},   {kTermDp, kTermDp},
    {kTermSp, kTermSp}, {kTermD, kTermDp},  {kTermGp, kTermBp}, {kTermGp, kTermDp}, {kTermGp, kTermSp},
    {kTermS, kTermSp},  {kTermBp, kTermDp}, {kTermBp, kTermSp}, {kTermDp, kTermSp}, {kTermDp, kTermD},
    {kTermBp, kTermGp}, {kTermDp, kTermGp}, {kTermSp, kTermGp}, {kTermSp, kTermS},  {kTermDp, kTermBp},
    {kTermSp, kTermBp}, {kTermSp, kTermDp}};

// BSIM3's 32 elements: the same up to element 21, then an order of its own; elements 15,
// 16, 28 and 32 repeat 3, 4, 1 and 2.
inline constexpr MosfetElement kBsim3ElementOrder[32] = {
    {kTermDp, kTermSp}, {kTermSp, kTermDp}, {kTermDp, kTermDp}, {kTermSp, kTermSp}, {kTermD, kTermD},
    {kTermGp, kTermGp}, {kTermGp, kTermG},  {kTermG, kTermGp},  {kTermG, kTermG},   {kTermS, kTermS},
    {kTermBp, kTermBp}, {kTermBp, kTermB},  {kTermB, kTermBp},  {kTermB, kTermB},   {kTermDp, kTermDp},
    {kTermSp, kTermSp}, {kTermD, kTermDp},  {kTermGp, kTermBp}, {kTermGp, kTermDp}, {kTermGp, kTermSp},
    {kTermS, kTermSp},  {kTermBp, kTermGp}, {kTermBp, kTermDp}, {kTermBp, kTermSp}, {kTermDp, kTermD},
    {kTermDp, kTermGp}, {kTermDp, kTermBp}, {kTermDp, kTermSp}, {kTermSp, kTermGp}, {kTermSp, kTermS},
    {kTermSp, kTermBp}, {kTermSp, kTermDp}};
// The eight elements of BSIM3's charge node Q (non-quasi-static model), after the 32.
inline constexpr MosfetElement kBsim3ChargeNodeOrder[8] = {
    {kTermQ, kTermQ},  {kTermDp, kTermQ}, {kTermSp, kTermQ}, {kTermGp, kTermQ},
    {kTermQ, kTermGp}, {kTermQ, kTermDp}, {kTermQ, kTermSp}, {kTermQ, kTermBp}};
// Which of the 32 elements an instance of levels 1-5 uses: the elements of a series
// resistance that is 0 (and of RDS when it is 0) would only ever receive 0, so the set-up
// leaves them out and the load skips them, in the same order. The conductances are fixed
// by the temperature set-up, which precedes every matrix set-up, and a resistance of 0
// stays 0 at every temperature.
std::uint32_t MosfetElementMask(bool shunt, double gD, double gG, double gS, double gB);
// The elements each of those conductances alone feeds (bit i: element i + 1).
constexpr std::uint32_t MosfetElementBits(std::initializer_list<int> elements) {
  std::uint32_t bits = 0;
  for (int e : elements) bits |= 1u << (e - 1);
  return bits;
}
inline constexpr std::uint32_t kMosfetShuntElements = MosfetElementBits({1, 2, 3, 4});
inline constexpr std::uint32_t kMosfetDrainElements = MosfetElementBits({5, 17, 25});
inline constexpr std::uint32_t kMosfetGateElements = MosfetElementBits({7, 8, 9});
inline constexpr std::uint32_t kMosfetSourceElements = MosfetElementBits({10, 21, 29});
inline constexpr std::uint32_t kMosfetBulkElements = MosfetElementBits({12, 13, 14});
// The mask of a transistor without series resistances or RDS (the common case).
inline constexpr std::uint32_t kPlainMosfetMask = ~(kMosfetShuntElements | kMosfetDrainElements | kMosfetGateElements |
                                                     kMosfetSourceElements | kMosfetBulkElements);

// The equation number of a terminal of the instance.
int MosfetNode(const Mosfet& d, MosfetTerminal terminal);
// Allocates the instance's elements of the order whose bit is set in mask (bit i: element
// i + 1); 0 or the first allocation failure.
MessageId SetUpMosfetElements(const Mosfet& d, std::uint32_t mask,
                              const MosfetElement (&order)[32] = kMosfetElementOrder);
// Allocates elements of a list in its order; 0 or the first allocation failure.
MessageId SetUpMosfetElementList(const Mosfet& d, const MosfetElement* elements, int count);
// The values of the masked elements, in set-up order, into a load output (the plain
// transistor's 16 as straight-line code).
template <class Output>
QV_LOAD_STEP void KeepMosfetStamps(const double (&values)[32], std::uint32_t mask, Output& out) {
  if (mask == kPlainMosfetMask) {
    [&]<std::size_t... kIndex>(std::index_sequence<kIndex...>) {
      ((kPlainMosfetMask >> kIndex & 1u ? out.Stamp(values[kIndex]) : void()), ...);
    }(std::make_index_sequence<32>{});
  } else {
    for (; mask != 0u; mask &= mask - 1u) out.Stamp(values[std::countr_zero(mask)]);
  }
}
// The values `make` returns (the 32 as a std::array), made inside each path so that a
// plain transistor makes only its 16, into a load output.
template <class Output, class Make>
QV_LOAD_STEP void KeepMosfetValues(std::uint32_t mask, Output& out, Make make) {
  if (mask == kPlainMosfetMask) {
    const auto values = make();
    [&]<std::size_t... kIndex>(std::index_sequence<kIndex...>) {
      ((kPlainMosfetMask >> kIndex & 1u ? out.Stamp(values[kIndex]) : void()), ...);
    }(std::make_index_sequence<32>{});
  } else {
    const auto values = make();
    for (; mask != 0u; mask &= mask - 1u) out.Stamp(values[std::countr_zero(mask)]);
  }
}
// The masked elements receive nothing (the small-signal pass): zeros into the output.
template <class Output>
QV_LOAD_STEP void SkipMosfetStamps(std::uint32_t mask, Output& out) {
  out.Skip(std::popcount(mask));
}
// False when the matrix in use holds no element of the family's set-up step, so no
// instance of the family is in the circuit and its load has nothing to walk (the MOSFET
// families share one device list). True when that is not known (no handle list).
inline bool FamilyHasElements(SetUpStep step) {
  const ElementHandleList* handles = Solver().g_elementHandles;
  const int k = static_cast<int>(step);
  return !handles || handles->CursorAfter(k - 1) != handles->CursorAfter(k);
}

// Walks the masked elements with zeros (the pass right after a set-up stamps no values).
inline void WalkMosfetElements(std::uint32_t mask) {
  for (int i = 0; i < 32; ++i)
    if (mask >> i & 1u) StampNext(0.0);
}

// ---- Load skeleton ----

// Step 3: the trial voltages vbs, vgs, vds (n-channel sense) by the init mode. `direct`
// marks the junction-initialisation and zero starts, which skip clamping, bypass and
// limiting. The predicted start copies the previous point's voltages into the stored ones.
struct MosfetTrial {
  double vbs = 0.0, vgs = 0.0, vds = 0.0;
  bool direct = false;
  bool fromSolution = false;
};
template <class Record>
QV_LOAD_STEP MosfetTrial MosfetTrialVoltages(Record& d, double pol, double vt0, int bulkPrime, int gatePrime,
                                             int drainPrime, int sourcePrime) {
  const SolverState& s = Solver();
  MosfetTrial t;
  if (s.g_firstOrPredictedStep) {
    d.vbs = d.vbs1;
    d.vgs = d.vgs1;
    d.vds = d.vds1;
    d.vbd = d.vbs1 - d.vds1;
    const double a = s.g_predictorFactorPlusOne, x = s.g_predictorFactor;
    t.vbs = a * d.vbs1 - x * d.vbs2;
    t.vgs = a * d.vgs1 - x * d.vgs2;
    t.vds = a * d.vds1 - x * d.vds2;
  } else if (s.g_initMode == kInitSmallSignal) {
    t.vbs = d.vbs;
    t.vgs = d.vgs;
    t.vds = d.vds;
  } else if (s.g_initMode == kInitNormal || (s.g_initMode == kInitFix && !d.off)) {
    const double* x = s.g_solution.data();
    t.vbs = pol * (x[bulkPrime] - x[sourcePrime]);
    t.vgs = pol * (x[gatePrime] - x[sourcePrime]);
    t.vds = pol * (x[drainPrime] - x[sourcePrime]);
    t.fromSolution = true;
  } else if (s.g_initMode == kInitJunction && !d.off) {
    t.direct = true;
    t.vds = pol * d.icVds;
    t.vgs = pol * d.icVgs;
    t.vbs = pol * d.icVbs;
    if (t.vds == 0.0 && t.vgs == 0.0 && t.vbs == 0.0 &&
        (s.g_runPhase == 2 || s.g_solverAnalysis == 1 || s.g_solverAnalysis == 3 || !s.g_useInitialConditions)) {
      t.vbs = -1.0;
      t.vgs = pol * vt0;
      t.vds = 0.0;
    }
  } else {
    t.direct = true;
  }
  return t;
}

// A branch voltage of a later time point's first pass from its values at the last three
// accepted points (newest first): on the quadratic through them where the time loop
// allows it, else on the line through the last two. BSIM3 and BSIM4 predict so: their
// second pass tests the currents at the solved voltages against the linearization at the
// predicted ones, and a point whose prediction was off by more than the linearization
// holds needs a third (the 101-stage BSIM3 ring: 2.34 load passes a point on the line,
// 2.01 on the quadratic; ngspice 2.00).
QV_LOAD_STEP double PredictBranchVoltage(double v1, double v2, double v3) {
  const SolverState& s = Solver();
  if (s.g_quadraticPrediction)
    return s.g_quadraticWeights[0] * v1 + s.g_quadraticWeights[1] * v2 + s.g_quadraticWeights[2] * v3;
  return s.g_predictorFactorPlusOne * v1 - s.g_predictorFactor * v2;
}

// A trial voltage kept between 1e-10 and 1e10 in magnitude, with its sign (0 gives +1e-10).
QV_LOAD_STEP double ClampMosfetTrial(double x) {
  const double a = std::fabs(x);
  if (a > 1e10) return std::copysign(1e10, x);
  if (a < 1e-10) return x < 0.0 ? -1e-10 : 1e-10;
  return x;
}

// Step 4: the drain and bulk currents predicted from the stored conductances.
struct MosfetPrediction {
  double vbd = 0.0, vgd = 0.0;
  double delvbs = 0.0, delvbd = 0.0, delvgs = 0.0, delvds = 0.0, delvgd = 0.0;
  double cdhat = 0.0, cbhat = 0.0;
};
template <class Record>
QV_LOAD_STEP MosfetPrediction PredictMosfetCurrents(const Record& d, double vbs, double vgs, double vds) {
  MosfetPrediction p;
  p.vbd = vbs - vds;
  p.vgd = vgs - vds;
  p.delvbs = vbs - d.vbs;
  p.delvbd = p.vbd - d.vbd;
  p.delvgs = vgs - d.vgs;
  p.delvds = vds - d.vds;
  p.delvgd = p.vgd - (d.vgs - d.vds);
  p.cbhat = d.cbs + d.cbd + d.gbd * p.delvbd + d.gbs * p.delvbs;
  p.cdhat = d.mode >= 0.0 ? d.cd - d.gbd * p.delvbd + d.gmbs * p.delvbs + d.gm * p.delvgs + d.gds * p.delvds
                          : d.cd - (d.gbd - d.gmbs) * p.delvbd - d.gm * p.delvgd + d.gds * p.delvds;
  return p;
}

// Step 4: true when every terminal voltage and both predicted currents moved by less than
// the bypass tolerances (t = RELTOL x 0.001).
template <class Record>
QV_LOAD_STEP bool MosfetBypassAllowed(const Record& d, const MosfetPrediction& p, double vbs, double vgs, double vds) {
  const SolverOptions& o = Options();
  const double t = o.RELTOL * 0.001;
  const double cbOld = d.cbs + d.cbd;
  auto near = [&](double delta, double a, double b) {
    return std::fabs(delta) < t * std::max(std::fabs(a), std::fabs(b)) + o.VNTOL;
  };
  return std::fabs(p.cbhat - cbOld) < t * (std::max(std::fabs(p.cbhat), std::fabs(cbOld)) + o.ABSTOL) &&
         near(p.delvbs, vbs, d.vbs) && near(p.delvbd, p.vbd, d.vbd) && near(p.delvgs, vgs, d.vgs) &&
         near(p.delvds, vds, d.vds) &&
         std::fabs(p.cdhat - d.cd) < t * std::max(std::fabs(p.cdhat), std::fabs(d.cd)) + o.ABSTOL;
}

// Step 4, bypassed: the stored voltages of the last computation are taken again.
template <class Record>
QV_LOAD_STEP void TakeStoredMosfetVoltages(const Record& d, double& vbs, double& vbd, double& vgs, double& vds,
                                           double& vgd) {
  vbs = d.vbs;
  vbd = d.vbd;
  vgs = d.vgs;
  vds = d.vds;
  vgd = vgs - vds;
}

// Step 5: the gate voltage against the threshold vton, vds, then the bulk junction of the
// source (vds at or above 0) or of the drain. Returns true when the junction was limited.
template <class Record>
QV_LOAD_STEP bool LimitMosfetVoltages(const Record& d, double vton, double junctionVt, double& vbs, double& vgs,
                                      double& vds, double& vbd, double vgd) {
  if (d.vds >= 0.0) {
    vgs = LimitFetVoltage(vgs, d.vgs, vton);
    vds = LimitDrainSourceVoltage(vgs - vgd, d.vds);
  } else {
    vgd = LimitFetVoltage(vgd, d.vgs - d.vds, vton);
    vds = -LimitDrainSourceVoltage(-(vgs - vgd), -d.vds);
    vgs = vgd + vds;
  }
  int limited = 0;
  if (vds >= 0.0) {
    vbs = LimitJunctionVoltage(vbs, d.vbs, junctionVt, d.vcritSource, &limited);
  } else {
    vbd = LimitJunctionVoltage(vbd, d.vbd, junctionVt, d.vcritDrain, &limited);
    vbs = vbd + vds;
  }
  return limited != 0;
}

// Step 7: the non-convergence code of the instance (0: converged) when the junction was
// limited or a predicted current differs from the new one by more than RELTOL of the
// larger plus ABSTOL; value: the prediction the report prints.
QV_LOAD_STEP int MosfetConvergenceCode(bool limited, bool testCurrents, double cdhat, double cd, double cbhat,
                                       double cb, double* value) {
  const SolverOptions& o = Options();
  *value = 0.0;
  if (limited) return kMosPnCheck;
  if (testCurrents && std::fabs(cdhat - cd) >= o.RELTOL * std::max(std::fabs(cdhat), std::fabs(cd)) + o.ABSTOL) {
    *value = cdhat;
    return kMosDrainCurrent;
  }
  if (testCurrents && std::fabs(cbhat - cb) > o.RELTOL * std::max(std::fabs(cbhat), std::fabs(cb)) + o.ABSTOL) {
    *value = cbhat;
    return kMosBulkCurrent;
  }
  return 0;
}

// The gate-charge counterpart of the current tests (capacitor-model loads of levels 1-3).
// The last pass put each gate charge into the matrix as its companion, the current
// i + g (v - v_last) with g = a0 C; `predicted` holds those currents at this pass's
// voltages, `present` the currents of the charges recomputed at them. The Meyer charges
// are not linear in the voltages (C moves with them), so a solution can satisfy the drain
// and bulk tests while its gate currents are still those of the last linearization. True when
// every one agrees within RELTOL of the larger plus ABSTOL, as the currents must.
QV_LOAD_STEP bool MosfetGateCurrentsConverged(const double (&predicted)[3], const double (&present)[3]) {
  const SolverOptions& o = Options();
  for (int k = 0; k < 3; ++k)
    if (std::fabs(predicted[k] - present[k]) >=
        o.RELTOL * std::max(std::fabs(predicted[k]), std::fabs(present[k])) + o.ABSTOL)
      return false;
  return true;
}

// Step 7: counts and records the instance when the junction was limited or a predicted
// current differs from the new one by more than RELTOL of the larger plus ABSTOL.
// A family with one report line for every failure (EKV) passes its code as onlyCode.
QV_LOAD_STEP void TestMosfetConvergence(const void* device, bool limited, bool testCurrents, double cdhat, double cd,
                                  double cbhat, double cb, int onlyCode = 0) {
  const SolverOptions& o = Options();
  SolverState& s = Solver();
  int code = 0;
  double value = 0.0;
  if (limited) {
    code = kMosPnCheck;
  } else if (testCurrents && std::fabs(cdhat - cd) >= o.RELTOL * std::max(std::fabs(cdhat), std::fabs(cd)) + o.ABSTOL) {
    code = kMosDrainCurrent;
    value = cdhat;
  } else if (testCurrents && std::fabs(cbhat - cb) > o.RELTOL * std::max(std::fabs(cbhat), std::fabs(cb)) + o.ABSTOL) {
    code = kMosBulkCurrent;
    value = cbhat;
  }
  if (code == 0) return;
  ++s.g_nonConvergedCount;
  if (onlyCode) RecordNonConvergence(device, onlyCode, 0.0);
  else RecordNonConvergence(device, code, value);
}

// A non-positive effective width or length stops the instance set-up: 14549 or 14548 with
// the part, 15055 returned (0 when both are positive).
MessageId CheckMosfetSizes(const DeviceInstance& instance, double effectiveWidth, double effectiveLength);

// Step 9, the charges of a capacitor-model load (levels 1-3, EKV): states 0-2 the gate
// charges to source, drain and bulk, 3 and 4 the drain and source junction charges.
//
// The three gate capacitances (gs, gd, gb) from the present and previous half values and
// the overlaps: twice the present half where there is no previous point (the operating
// point of a transient, the small-signal pass), else present plus previous.
// Written out without a loop: the loop with the choice inside it left its three values on
// the stack, where the load read two of them back as one pair, waiting for both stores.
QV_LOAD_STEP void MosfetGateCapacitances(const double (&half)[3], const double (&previous)[3],
                                         const double (&overlap)[3], bool twice, double (&cap)[3]) {
  if (twice) {
    cap[0] = 2.0 * half[0] + overlap[0];
    cap[1] = 2.0 * half[1] + overlap[1];
    cap[2] = 2.0 * half[2] + overlap[2];
  } else {
    cap[0] = half[0] + previous[0] + overlap[0];
    cap[1] = half[1] + previous[1] + overlap[1];
    cap[2] = half[2] + previous[2] + overlap[2];
  }
}
// The gate charges: extrapolated from the history (`predicted`), stepped from the previous
// point in the time loop, else the voltage times the capacitance.
inline void MosfetGateCharges(double* qh, const double (&cap)[3], const double (&v)[3], const double (&v1)[3],
                              bool predicted, bool timeLoop) {
  const SolverState& s = Solver();
  for (int k = 0; k < 3; ++k) {
    double* q = qh + k * kHistorySlots;
    if (predicted) q[0] = s.g_predictorFactorPlusOne * q[1] - s.g_predictorFactor * q[2];
    else if (timeLoop) q[0] = (v[k] - v1[k]) * cap[k] + q[1];
    else q[0] = v[k] * cap[k];
  }
}
// Their companions g and ceq = i - g v when integrating (0 otherwise); the first time
// point spreads the present currents into the history.
inline void MosfetGateCompanions(int b0, const double (&cap)[3], const double (&v)[3], bool integrate,
                                 double (&g)[3], double (&ceq)[3]) {
  SolverState& s = Solver();
  double* ih = s.g_currentHistory.data() + b0;
  for (int k = 0; k < 3; ++k) {
    g[k] = ceq[k] = 0.0;
    if (!integrate) continue;
    if (cap[k] == 0.0) ih[k * kHistorySlots] = 0.0;
    IntegrateCharge(&g[k], &ceq[k], cap[k], b0 + k * kHistorySlots);
    ceq[k] = ih[k * kHistorySlots] - g[k] * v[k];
  }
  if (s.g_initMode == kInitFirstTimePoint)
    for (int k = 0; k < 3; ++k)
      for (int j = 1; j < 4; ++j) ih[k * kHistorySlots + j] = ih[k * kHistorySlots];
}
// One gate charge's companion of the pass's integration rule.
QV_LOAD_STEP void MosfetGateCompanion(const IntegrationRule& rule, double* q, double* i, double cap, double v,
                                      bool integrate, double& g, double& ceq) {
  g = ceq = 0.0;
  if (!integrate) return;
  if (cap == 0.0) i[0] = 0.0;
  if (rule.known) {
    rule.Integrate(q, i);
    g = rule.a[0] * cap;
  }
  ceq = i[0] - g * v;
}
// The same with the pass's integration rule read once (the load of many instances). The
// three charges are written out, not looped over: the loop left g and ceq on the stack,
// where the load read them back in pairs, waiting for the separate stores.
QV_LOAD_STEP void MosfetGateCompanions(const IntegrationRule& rule, double* qh, double* ih, const double (&cap)[3],
                                 const double (&v)[3], bool integrate, bool firstTimePoint, double (&g)[3],
                                 double (&ceq)[3]) {
  MosfetGateCompanion(rule, qh, ih, cap[0], v[0], integrate, g[0], ceq[0]);
  MosfetGateCompanion(rule, qh + kHistorySlots, ih + kHistorySlots, cap[1], v[1], integrate, g[1], ceq[1]);
  MosfetGateCompanion(rule, qh + 2 * kHistorySlots, ih + 2 * kHistorySlots, cap[2], v[2], integrate, g[2], ceq[2]);
  if (firstTimePoint)
    for (int k = 0; k < 3; ++k)
      for (int j = 1; j < 4; ++j) ih[k * kHistorySlots + j] = ih[k * kHistorySlots];
}
// Charge and capacitance of one bulk junction: the depletion charge of its bottom and
// sidewall (linear in v above depCap), plus transit time times the junction's current.
void MosfetJunctionCharge(double v, double cz, double czsw, double f2, double f3, double f4, double depCap,
                          double pb, double mj, double mjsw, double tt, double current, double conductance, double* q,
                          double* cap);
// The junction charges into states 3 (drain) and 4 (source); the first time point fills
// their history; integrated in the time loop (and at the first point without UIC), their
// companions join the junction conductances and currents, the drain's leaves cd.
template <class Record>
void MosfetJunctionStates(Record& d, int b0, double qbd, double qbs, bool timeLoop) {
  SolverState& s = Solver();
  double* qh = s.g_chargeHistory.data() + b0;
  const double* ih = s.g_currentHistory.data() + b0;
  qh[3 * kHistorySlots] = qbd;
  qh[4 * kHistorySlots] = qbs;
  const bool firstPoint = s.g_initMode == kInitFirstTimePoint;
  if (firstPoint && (timeLoop || !s.g_useInitialConditions))
    for (int k = 1; k < 4; ++k) {
      qh[3 * kHistorySlots + k] = qbd;
      qh[4 * kHistorySlots + k] = qbs;
    }
  if (!(timeLoop || (firstPoint && !s.g_useInitialConditions))) return;
  double geq = 0.0;
  IntegrateChargeConductance(&geq, b0 + 3 * kHistorySlots, d.capbd);
  d.gbd += geq;
  d.cbd += ih[3 * kHistorySlots];
  d.cd -= ih[3 * kHistorySlots];
  IntegrateChargeConductance(&geq, b0 + 4 * kHistorySlots, d.capbs);
  d.gbs += geq;
  d.cbs += ih[4 * kHistorySlots];
}

// The same with the pass's integration rule read once; a junction whose charge is always
// 0 (no capacitance, whatever its transit time: `chargeless`) keeps zero states and adds nothing
// (its companion would add exact zeros).
template <class Record>
void MosfetJunctionStates(const IntegrationRule& rule, Record& d, double* qh, double* ih, double qbd, double qbs,
                          bool timeLoop, bool chargeless) {
  const SolverState& s = Solver();
  qh[3 * kHistorySlots] = qbd;
  qh[4 * kHistorySlots] = qbs;
  const bool firstPoint = s.g_initMode == kInitFirstTimePoint;
  if (firstPoint && (timeLoop || !s.g_useInitialConditions))
    for (int k = 1; k < 4; ++k) {
      qh[3 * kHistorySlots + k] = qbd;
      qh[4 * kHistorySlots + k] = qbs;
    }
  if (!(timeLoop || (firstPoint && !s.g_useInitialConditions))) return;
  double geqd = 0.0, geqs = 0.0;
  if (rule.known) {
    if (chargeless) {
      ih[3 * kHistorySlots] = ih[4 * kHistorySlots] = 0.0;
    } else {
      rule.Integrate(qh + 3 * kHistorySlots, ih + 3 * kHistorySlots);
      rule.Integrate(qh + 4 * kHistorySlots, ih + 4 * kHistorySlots);
    }
    geqd = rule.a[0] * d.capbd;
    geqs = rule.a[0] * d.capbs;
  }
  d.gbd += geqd;
  d.cbd += ih[3 * kHistorySlots];
  d.cd -= ih[3 * kHistorySlots];
  d.gbs += geqs;
  d.cbs += ih[4 * kHistorySlots];
}

// Step 10: the right-hand side of a capacitor-model load (as AddMosfetRightHandSide) into
// a load output.
template <class Output>
QV_LOAD_STEP void KeepMosfetRightHandSide(Output& out, double pol, double ceqbs, double ceqbd, double cdreq,
                                          double ceqgs, double ceqgd, double ceqgb, int gp, int bp, int dp, int sp) {
  out.Rhs(gp, -(pol * (ceqgs + ceqgb + ceqgd)));
  out.Rhs(bp, -(ceqbs + ceqbd - pol * ceqgb));
  out.Rhs(dp, ceqbd - cdreq + pol * ceqgd);
  out.Rhs(sp, cdreq + ceqbs + pol * ceqgs);
}

// Step 10: the equivalent drain current of the channel's linearization (n-channel sense,
// times the polarity), for the normal or the swapped direction.
QV_LOAD_STEP double MosfetDrainEquivalent(bool normal, double pol, double cdrain, double gm, double gds, double gmbs,
                                          double vgs, double vds, double vbs, double vgd, double vbd) {
  return normal ? pol * (cdrain - gds * vds - gm * vgs - gmbs * vbs)
                : -pol * (cdrain + gds * vds - gm * vgd - gmbs * vbd);
}
// Step 10: the right-hand side of a capacitor-model load (levels 1-3, EKV) at the
// internal gate, bulk, drain and source: junction (ceqbs, ceqbd, polarity applied),
// channel (cdreq) and gate-charge equivalent currents.
QV_LOAD_STEP void AddMosfetRightHandSide(double pol, double ceqbs, double ceqbd, double cdreq, double ceqgs,
                                         double ceqgd, double ceqgb, int gp, int bp, int dp, int sp) {
  double* rhs = Solver().g_rhsVector.data();
  rhs[gp] -= pol * (ceqgs + ceqgb + ceqgd);
  rhs[bp] -= ceqbs + ceqbd - pol * ceqgb;
  rhs[dp] += ceqbd - cdreq + pol * ceqgd;
  rhs[sp] += cdreq + ceqbs + pol * ceqgs;
}

// Step 10: the values of a capacitor-model load (levels 1-3, EKV) in the 32-element
// order: RDS (gR), the series conductances, the channel in its direction, the junctions
// and the three gate-charge conductances.
struct MosfetCompanion {
  double gR, gD, gS, gG, gB, gds, gbd, gbs, gm, gmbs, gcgs, gcgd, gcgb;
  bool normal;
};
QV_LOAD_STEP std::array<double, 32> MosfetCompanionArray(const MosfetCompanion& c) {
  const double xnrm = c.normal ? 1.0 : 0.0, xrev = c.normal ? 0.0 : 1.0, sense = xnrm - xrev;
  return {-c.gR,
          -c.gR,
          c.gR,
          c.gR,
          c.gD,
          c.gG + c.gcgd + c.gcgs + c.gcgb,
          -c.gG,
          -c.gG,
          c.gG,
          c.gS,
          c.gbd + c.gB + c.gbs + c.gcgb,
          -c.gB,
          -c.gB,
          c.gB,
          c.gD + c.gds + c.gbd + xrev * (c.gm + c.gmbs) + c.gcgd,
          c.gS + c.gds + c.gbs + xnrm * (c.gm + c.gmbs) + c.gcgs,
          -c.gD,
          -c.gcgb,
          -c.gcgd,
          -c.gcgs,
          -c.gS,
          -c.gbd,
          -c.gbs,
          -(c.gds + xnrm * (c.gm + c.gmbs)),
          -c.gD,
          -c.gcgb,
          sense * c.gm - c.gcgd,
          -sense * c.gm - c.gcgs,
          -c.gS,
          -c.gbd + sense * c.gmbs,
          -c.gbs - sense * c.gmbs,
          -(c.gds + xrev * (c.gm + c.gmbs))};
}
QV_LOAD_STEP void MosfetCompanionValues(const MosfetCompanion& c, double (&v)[32]) {
  const std::array<double, 32> values = MosfetCompanionArray(c);
  for (int i = 0; i < 32; ++i) v[i] = values[i];
}
// The masked companion values into a load output, each made where it is kept (a plain
// transistor's 16 only).
template <class Output>
QV_LOAD_STEP void KeepMosfetCompanion(const MosfetCompanion& c, std::uint32_t mask, Output& out) {
  if (mask == kPlainMosfetMask) {
    const std::array<double, 32> values = MosfetCompanionArray(c);
    [&]<std::size_t... kIndex>(std::index_sequence<kIndex...>) {
      ((kPlainMosfetMask >> kIndex & 1u ? out.Stamp(values[kIndex]) : void()), ...);
    }(std::make_index_sequence<32>{});
  } else {
    const std::array<double, 32> values = MosfetCompanionArray(c);
    for (; mask != 0u; mask &= mask - 1u) out.Stamp(values[std::countr_zero(mask)]);
  }
}

// Step 11: the power of the four series conductances (I^2 / G of each that is not 0).
QV_LOAD_STEP double MosfetSeriesPower(double id, double is, double ig, double ib, double gD, double gS, double gG,
                                      double gB) {
  double p = 0.0;
  if (gD != 0.0) p += id * id / gD;
  if (gS != 0.0) p += is * is / gS;
  if (gG != 0.0) p += ig * ig / gG;
  if (gB != 0.0) p += ib * ib / gB;
  return p;
}

// Step 11: the instance's dissipated power (absolute) and stored power into the totals.
QV_LOAD_STEP void AddMosfetPowerTotals(const DeviceInstance& h) {
  SolverState& s = Solver();
  s.g_dissipatedTotal.real += std::fabs(h.powers->dissipatedPower.real);
  s.g_storedTotal.real += h.powers->storedPower.real;
}

}  // namespace qv
