// Capacitor set-up, load (charge integration) and AC load.
#include <cmath>

#include "models/passive_devices.h"
#include "solver/ac_stamping.h"
#include "solver/integration.h"
#include "solver/limiting.h"
#include "solver/solver_state.h"
#include "solver/stamping.h"

namespace qv {

namespace {

constexpr int kCapacitorChangeCode = 27;
constexpr double kCurrentSourceLimit = 1e50;

MessageId UpdateCapacitorValue(Capacitor* c) {
  PassiveValue& v = c->v;
  const DeviceExpression& e =
      Solver().g_solveKind == 1 && v.hasFreq ? v.freqExpression : v.valueExpression;
  if (e.tokenCount >= 1 && !IsValueStepped(&v.workingValue)) {
    double value = 0.0;
    if (MessageId r = EvaluateDeviceExpression(e, &value)) return r;
    ClampAwayFromZero(&value);
    v.value = v.workingValue = value;
  }
  return 0;
}

}  // namespace

MessageId SetUpCapacitors() {
  int number = 0;
  for (Capacitor* c : Devices<Capacitor>(DeviceKind::Capacitor)) {
    c->stateNumber = ++number;  // the k-th capacitor owns charge state 4 (k - 1)
    if (MessageId e = SetUpConductance(c->p, c->m)) return e;
  }
  return 0;
}

MessageId LoadCapacitors() {
  SolverState& s = Solver();
  // What holds for the whole pass is read once.
  const IntegrationRule rule = CurrentIntegrationRule();
  const double a0 = s.g_integrationCoefficients[0];
  const int initMode = s.g_initMode;
  const bool fromSolution = s.g_loadFromSolution != 0;
  const bool useInitialConditions = s.g_useInitialConditions != 0;
  const double* solution = s.g_solution.data();
  double* rhs = s.g_rhsVector.data();
  double* charges = s.g_chargeHistory.data();
  double* currents = s.g_currentHistory.data();
  // The stamp cursor lives in a register for the pass (StampNext keeps it in the state).
  // Where the capacitors' handles are also had as one array, the stamps go by index: the
  // handle links would chain every capacitor to the one before through four loads.
  ElementHandle* cursor = s.g_stampCursor;
  constexpr int kStep = static_cast<int>(SetUpStep::Capacitors);
  ElementHandleList* handles = s.g_circuitMatrix ? s.g_elementHandles : nullptr;
  double* const* values =
      handles && cursor && cursor == handles->CursorAfter(kStep - 1) ? handles->StepValues(kStep) : nullptr;
  int state = 0;
  for (Capacitor* c : Devices<Capacitor>(DeviceKind::Capacitor)) {
    if (MessageId e = UpdateCapacitorValue(c)) return e;  // the pass ends: the cursor no longer matters
    PassiveValue& v = c->v;
    double multiplier = 1.0, vc1 = 0.0, vc2 = 0.0;
    if (const ModelInstance* model = c->header.model) {
      multiplier = ModelValue(model, kCapC, 1.0);
      vc1 = ModelValue(model, kCapVc1, 0.0);
      vc2 = ModelValue(model, kCapVc2, 0.0);
    }
    double ceff = v.temperatureFactor * v.workingValue * multiplier;
    double voltage = fromSolution ? FloorSmallVoltage(solution[c->p] - solution[c->m]) : c->initialVoltage;
    if (!c->linear) ceff *= 1.0 + vc1 * voltage + vc2 * voltage * voltage;

    double* q = charges + state;
    double* i = currents + state;
    auto nonlinearCharge = [&](double x) {
      return v.workingValue * v.temperatureFactor * multiplier * x * (1.0 + vc1 * x / 2.0 + vc2 * x * x / 3.0);
    };
    if (initMode == kInitPredict) {
      q[0] = q[1];
    } else if (!c->linear) {
      q[0] = nonlinearCharge(voltage);
      if (initMode == kInitFirstTimePoint) {
        if (useInitialConditions) q[0] = nonlinearCharge(c->initialVoltage);
        q[1] = q[0];
      }
    } else if (initMode == kInitFirstTimePoint) {
      // Without initial conditions the charge keeps what the initial state gave it.
      if (useInitialConditions) q[0] = c->initialVoltage * ceff;
      q[1] = q[0];
    } else {
      q[0] = voltage * ceff;
    }

    // The companion model (IntegrateCharge): geq = a0 C, ceq = i0 - a0 q0.
    double geq = 0.0, ceq = 0.0;
    if (rule.known) {
      rule.Integrate(q, i);
      geq = a0 * ceff;
      ceq = i[0] - a0 * q[0];
    }
    if (!c->linear) ceq = i[0] - geq * voltage;
    if (std::fabs(ceq) > kCurrentSourceLimit) ceq = std::copysign(kCurrentSourceLimit, ceq);
    if (initMode == kInitFirstTimePoint) i[1] = i[0];
    // Ground's right-hand side entry, like its matrix element below, is not written.
    const int p = c->p, m = c->m;
    if (p) rhs[p] -= ceq;
    if (m) rhs[m] += ceq;
    if (v.valueExpression.tokenCount >= 1)
      TestDeviceValueChange(&c->header, kCapacitorChangeCode, ceff, &v.previousEffective);
    v.effectiveValue = ceff;
    // (p,m), (m,p), (p,p), (m,m): the set-up order. Ground's row and column are one
    // element that nothing reads; stamping it would chain every capacitor to ground
    // through that one memory cell, so its stamps are left out.
    if (values) {
      if (p && m) {
        *values[0] += -geq;
        *values[1] += -geq;
      }
      if (p) *values[2] += geq;
      if (m) *values[3] += geq;
      values += 4;
    } else {
      ElementHandle* const h = cursor;
      if (p && m) {
        StampAt(h, -geq);
        StampAt(h->next, -geq);
      }
      if (p) StampAt(h->next->next, geq);
      if (m) StampAt(h->next->next->next, geq);
      cursor = h->next->next->next->next;
    }
    if (c->header.flagsB) {
      c->header.storedPower.real = voltage * i[0];
      s.g_storedTotal.real += voltage * i[0];
    }
    if (c->header.flagsA) {
      int own = c->stateNumber > 0 ? kHistorySlots * (c->stateNumber - 1) : state;
      c->header.deviceCurrent.real = currents[own];
      c->acceptedCurrent = currents[own + 1];
    }
    state += kHistorySlots;
  }
  s.g_stampCursor = values ? handles->CursorAfter(kStep) : cursor;
  return 0;
}

MessageId LoadAcCapacitors(int powerPass) {
  SolverState& s = Solver();
  for (Capacitor* c : Devices<Capacitor>(DeviceKind::Capacitor)) {
    PassiveValue& v = c->v;
    if (!powerPass && v.freqExpression.tokenCount >= 1 && !IsValueStepped(&v.workingValue)) {
      s.g_acIterationNeeded = 1;
      double value = 0.0;
      if (MessageId e = EvaluateDeviceExpression(v.freqExpression, &value)) return e;
      ClampAwayFromZero(&value);
      v.effectiveValue = v.value = v.workingValue = value;
    }
    double b = s.g_omega * v.effectiveValue;
    if (powerPass) {
      DeviceInstance& h = c->header;
      h.acDeviceCurrent = h.acDissipatedPower = h.acStoredPower = h.acGeneratedPower = ComplexValue{0.0, 0.0};
      AcAdmittancePower(&h.acDeviceCurrent, &s.g_storedTotal, &h.acStoredPower, c->p, c->m, 0.0, b);
      continue;
    }
    MessageId e;
    if ((e = StampAcImaginary(b, c->p, c->p)) || (e = StampAcImaginary(b, c->m, c->m)) ||
        (e = StampAcImaginary(-b, c->p, c->m)) || (e = StampAcImaginary(-b, c->m, c->p)))
      return e;
  }
  return 0;
}

}  // namespace qv
