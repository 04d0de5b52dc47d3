// Inductors and their linear couplings: set-up, fluxes, companion model and AC load.
#include "models/inductors.h"

#include <cmath>

#include "core/report_message.h"
#include "models/core_model.h"
#include "solver/ac_stamping.h"
#include "solver/integration.h"
#include "solver/limiting.h"
#include "solver/newton.h"
#include "solver/solver_options.h"
#include "solver/solver_state.h"
#include "solver/stamping.h"

namespace qv {

namespace {

// Gives each inductor a branch current as an extra unknown and ties it to the node voltages
// through the rate of change of flux. A load first writes every inductor's own flux, then adds the
// mutual parts, lets the core routine finish its windings, and only then stamps. The flux lives in
// the shared charge history, with fluxCopy holding the part without coupling. Stamps carry no
// matrix position, so the set-up and load loops must visit the same devices, skip the same ones
// and use the same element order.
constexpr int kInductorChangeCode = 22;
constexpr MessageId kMsgCouplingRange = 10836;

// Set-up and load both use this test. If only one of them skipped the inductor, the StampNext
// calls after it would land in the wrong elements.
bool SkippedAtOperatingPoint(const Inductor* l) {
  return l->initialCurrentGiven && Solver().g_runPhase == 1;
}

double BranchCurrent(const Inductor* l) { return Solver().g_solution[InductorBranch(l)]; }

MessageId SetUpInductorBranches() {
  int ordinal = 0;
  for (Inductor* l : Devices<Inductor>(DeviceKind::Inductor)) {
    // Numbered before the skip, so a skipped inductor still uses up its branch number and the
    // others keep theirs.
    l->ordinal = ++ordinal;
    if (SkippedAtOperatingPoint(l)) continue;
    int b = InductorBranch(l);
    MessageId r;
    if ((r = MatrixElement(b, b)) || (r = MatrixElement(l->p, b)) || (r = MatrixElement(b, l->p)) ||
        (r = MatrixElement(b, l->m)) || (r = MatrixElement(l->m, b)))
      return r;
  }
  return 0;
}

MessageId SetUpCouplingElements() {
  for (InductorCoupling* k : Devices<InductorCoupling>(DeviceKind::InductorCoupling)) {
    if (!k->first || !k->second) continue;
    int b1 = InductorBranch(k->first), b2 = InductorBranch(k->second);
    MessageId r;
    if ((r = MatrixElement(b1, b2)) || (r = MatrixElement(b2, b1))) return r;
  }
  return 0;
}

MessageId ComputeInductorFluxes() {
  SolverState& s = Solver();
  for (Inductor* l : Devices<Inductor>(DeviceKind::Inductor)) {
    PassiveValue& v = l->v;
    const int state = InductorState(l);
    const double current = BranchCurrent(l);
    const ModelInstance* model = l->header.model;
    double l0 = v.effectiveValue;
    if (!l->core) {
      double value = 0.0;
      if (s.g_solveKind == 1 && v.HasFreq()) {
        // A value that is being stepped is left alone, since evaluating its expression would
        // overwrite the step.
        if (v.FreqExpression().tokenCount >= 1 && !IsValueStepped(&v.workingValue)) {
          if (MessageId e = EvaluateDeviceExpression(v.FreqExpression(), &value)) return e;
          ClampToRmin(&value);
          v.value = v.workingValue = value;
        }
      } else if (v.ValueExpression().tokenCount >= 1 && !IsValueStepped(&v.workingValue)) {
        if (MessageId e = EvaluateDeviceExpression(v.ValueExpression(), &value)) return e;
        ClampAwayFromZero(&value);
        v.value = v.workingValue = value;
      }
      // l0 is the inductance at zero current. It is rebuilt from the working value on each pass,
      // so the current-dependent factor applied below does not build up from one iteration to the
      // next.
      l0 = v.temperatureFactor * v.workingValue * (model ? ModelValue(model, kIndL, 1.0) : 1.0);
      v.effectiveValue = l0;
      l->lastValue = v.workingValue;
    }
    bool written = true;
    double flux = 0.0;
    if (!l->linear) {
      const double il1 = ModelValue(model, kIndIl1, 0.0), il2 = ModelValue(model, kIndIl2, 0.0);
      v.effectiveValue *= 1.0 + il1 * current + il2 * current * current;
      // The flux is the integral of L(I), not L(I) times I. With l0 = 1, IL1 = 0.2, IL2 = 0 and I
      // = 2, the inductance is 1.4 but the flux is 2.4, not 2.8.
      flux = l0 * (1.0 + il1 * current / 2.0 + il2 * current * current / 3.0) * current;
    } else if (s.g_uicFirstStep && l->initialCurrentGiven) {
      // In the first UIC step the given initial current sets the flux in place of the solution's
      // branch current.
      flux = l->initialCurrent * v.effectiveValue;
    } else if (!l->core) {
      flux = current * v.effectiveValue;
    } else {
      written = false;  // the core computation writes a winding's flux
    }
    if (written) {
      s.g_chargeHistory[state] = flux;
      // AddMutualFluxes needs the flux without coupling. Reading the history there would pass on a
      // share that an earlier coupling had already added.
      l->fluxCopy = flux;
    }
    if (v.ValueExpression().tokenCount > 0 && TestValueConvergence(&v.previousEffective, v.effectiveValue))
      RecordNonConvergence(l, kInductorChangeCode, v.effectiveValue);
  }
  return 0;
}

// Signed magnitude floor of an inductance in the mutual-flux ratio.
double FlooredInductance(double l) { return std::fabs(l) < 1e-30 ? std::copysign(1e-30, l) : l; }

// Adds M times the other current, written as K sqrt(L1 / L2) times the other's own flux. With L1 =
// 4, L2 = 1, K = 0.5 and I2 = 3 the first inductor gains 0.5 * 2 * 3 = 3, which equals M I2 with M
// = 1. Pairs with a core winding are left to the core's own computation.
MessageId AddMutualFluxes() {
  SolverState& s = Solver();
  for (InductorCoupling* c : Devices<InductorCoupling>(DeviceKind::InductorCoupling)) {
    if (!c->first || !c->second || c->first->core || c->second->core) continue;
    double k = 0.0;
    if (MessageId e = CouplingValue(c, &k)) return e;
    double l1 = FlooredInductance(c->first->v.effectiveValue);
    double l2 = FlooredInductance(c->second->v.effectiveValue);
    s.g_chargeHistory[InductorState(c->first)] += k * std::sqrt(l1 / l2) * c->second->fluxCopy;
    s.g_chargeHistory[InductorState(c->second)] += k * std::sqrt(l2 / l1) * c->first->fluxCopy;
  }
  return 0;
}

MessageId StampInductors() {
  SolverState& s = Solver();
  for (Inductor* l : Devices<Inductor>(DeviceKind::Inductor)) {
    if (SkippedAtOperatingPoint(l)) continue;
    const int state = InductorState(l);
    const int b = InductorBranch(l);
    const double current = s.g_solution[b];
    double geq = 0.0, ceq = 0.0;
    // In phase 1 both terms stay zero, so the branch row reads v(p) - v(m) = 0 and the inductor is
    // a short circuit.
    if (s.g_runPhase != 1) {
      double* q = &s.g_chargeHistory[state];
      double* i = &s.g_currentHistory[state];
      if (s.g_initMode == kInitPredict) q[0] = q[1];
      // The first time point has no earlier flux, so the present one is copied back and the flux
      // starts with no change.
      if (s.g_initMode == kInitFirstTimePoint) q[1] = q[0];
      IntegrateCharge(&geq, &ceq, l->v.effectiveValue, state);
      // Here flux is not a constant times current, so the constant term is taken from the tangent
      // at the present current: a voltage of 3, geq = 2 and a current of 1 give ceq = 1.
      if (!l->linear || l->core) ceq = i[0] - geq * current;
      if (s.g_initMode == kInitFirstTimePoint) i[1] = i[0];
    }
    s.g_rhsVector[b] += ceq;
    StampNext(-geq);  // (b,b), (p,b), (b,p), (b,m), (m,b): the set-up order
    StampNext(1.0);
    StampNext(1.0);
    StampNext(-1.0);
    StampNext(-1.0);
    if (l->header.flagsB) {
      double power = (s.g_solution[l->p] - s.g_solution[l->m]) * current;
      l->header.powers->storedPower.real = power;
      s.g_storedTotal.real += power;
    }
    if (l->header.flagsA) l->header.deviceCurrent.real = current;
  }
  return 0;
}

double MutualCurrentTerm(double x, const Inductor* l) {
  if (l->linear && !l->core) return 0.0;
  return x * (Solver().g_uicFirstStep && l->initialCurrentGiven ? l->initialCurrent : BranchCurrent(l));
}

MessageId StampCouplings() {
  SolverState& s = Solver();
  for (InductorCoupling* c : Devices<InductorCoupling>(DeviceKind::InductorCoupling)) {
    if (!c->first || !c->second) continue;
    double k = 0.0;
    if (MessageId e = CouplingValue(c, &k)) return e;
    // M times the leading integration coefficient: 4 mH and 1 mH with K = 0.5 give M = 1 mH, and a
    // coefficient of 2e6 gives x = 2000.
    double x = std::sqrt(c->second->v.effectiveValue * c->first->v.effectiveValue) * s.g_integrationCoefficients[0] * k;
    StampNext(-x);
    StampNext(-x);
    s.g_rhsVector[InductorBranch(c->first)] -= MutualCurrentTerm(x, c->second);
    s.g_rhsVector[InductorBranch(c->second)] -= MutualCurrentTerm(x, c->first);
  }
  return 0;
}

}  // namespace

// Ordinals start at 1, so with 10 nodes the first inductor owns equation 11.
int InductorBranch(const Inductor* inductor) { return Solver().g_nodeCount + inductor->ordinal; }

// With 3 capacitors, the second inductor's block starts at 4 * kHistorySlots.
int InductorState(const Inductor* inductor) {
  return kHistorySlots * (DeviceCount(DeviceKind::Capacitor) + inductor->ordinal - 1);
}

MessageId SetUpInductors() {
  if (MessageId r = SetUpInductorBranches()) return r;
  return SetUpCouplingElements();
}

MessageId CouplingValue(InductorCoupling* coupling, double* k) {
  if (coupling->kExpression.tokenCount >= 1 && !IsValueStepped(&coupling->k)) {
    if (MessageId e = EvaluateDeviceExpression(coupling->kExpression, &coupling->k)) return e;
  }
  if (coupling->k < -1.0 || coupling->k > 1.0) {
    // The message appears once per coupling; later calls still fail but stay quiet. Exactly -1 and
    // 1 are accepted.
    if (!coupling->reported) ReportMessage("NE", coupling->header.part, kMsgCouplingRange);
    coupling->reported = 1;
    return kMsgAlreadyReported;
  }
  *k = coupling->k;
  return 0;
}

MessageId LoadInductors() {
  // Ordinals first: the fluxes read the branch currents by them.
  int ordinal = 0;
  for (Inductor* l : Devices<Inductor>(DeviceKind::Inductor)) l->ordinal = ++ordinal;
  Solver().g_coreStepFactor = NotGivenCoreStepFactor();
  MessageId r;
  // The order matters: the stamps integrate the flux, so the mutual and core parts must be
  // complete by then, and the couplings' elements were set up after all the inductors' own.
  if ((r = ComputeInductorFluxes()) || (r = AddMutualFluxes()) || (r = LoadInductorCouplings()) ||
      (r = StampInductors()) || (r = StampCouplings()))
    return r;
  return 0;
}

MessageId LoadAcInductors(int powerPass) {
  SolverState& s = Solver();
  int position = 0;
  for (Inductor* l : Devices<Inductor>(DeviceKind::Inductor)) {
    const int b = s.g_nodeCount + ++position;
    PassiveValue& v = l->v;
    if (!powerPass && v.HasFreq() && v.FreqExpression().tokenCount >= 1 && !IsValueStepped(&v.workingValue)) {
      // Tells the AC solver that this value comes from an expression and the point needs
      // iterating.
      s.g_acIterationNeeded = 1;
      double value = 0.0;
      if (MessageId e = EvaluateDeviceExpression(v.FreqExpression(), &value)) return e;
      ClampAwayFromZero(&value);
      v.value = v.workingValue = v.effectiveValue = value;
    }
    if (powerPass) {
      DeviceInstance& h = l->header;
      h.powers->acDissipatedPower = h.powers->acStoredPower = h.powers->acGeneratedPower = ComplexValue{0.0, 0.0};
      const std::vector<double>& x = s.g_acSolution;
      ComplexValue ib{x[2 * b], x[2 * b + 1]};
      ComplexValue vd{x[2 * l->p] - x[2 * l->m], x[2 * l->p + 1] - x[2 * l->m + 1]};
      h.acDeviceCurrent = ib;
      h.powers->acStoredPower = {vd.real * ib.real - vd.imaginary * ib.imaginary, vd.real * ib.imaginary + vd.imaginary * ib.real};
      s.g_storedTotal.real += h.powers->acStoredPower.real;
      s.g_storedTotal.imaginary += h.powers->acStoredPower.imaginary;
      continue;
    }
    MessageId e;
    // The branch row reads v(p) - v(m) - j omega L I = 0: omega = 1000 and L = 2 mH put -2 on the
    // imaginary diagonal.
    if ((e = StampAcReal(1.0, l->p, b)) || (e = StampAcReal(1.0, b, l->p)) || (e = StampAcReal(-1.0, b, l->m)) ||
        (e = StampAcReal(-1.0, l->m, b)) || (e = StampAcImaginary(-s.g_omega * v.effectiveValue, b, b)))
      return e;
  }
  return 0;
}

MessageId LoadAcCouplings() {
  SolverState& s = Solver();
  for (InductorCoupling* c : Devices<InductorCoupling>(DeviceKind::InductorCoupling)) {
    if (!c->first || !c->second) continue;
    double k = 0.0;
    if (MessageId e = CouplingValue(c, &k)) return e;
    // The same term as an inductor's own, with M in place of L, placed symmetrically in both
    // branch rows.
    double x = -s.g_omega * std::sqrt(c->second->v.effectiveValue * c->first->v.effectiveValue) * k;
    int b1 = InductorBranch(c->first), b2 = InductorBranch(c->second);
    MessageId e;
    if ((e = StampAcImaginary(x, b1, b2)) || (e = StampAcImaginary(x, b2, b1))) return e;
  }
  return 0;
}

}  // namespace qv
