// Capacitor set-up, load (charge integration) and AC load.
#include <cmath>
#include <new>

#include "models/passive_devices.h"
#include "solver/ac_stamping.h"
#include "solver/integration.h"
#include "solver/limiting.h"
#include "solver/solver_state.h"
#include "solver/constant_stamps.h"
#include "solver/stamping.h"

namespace qv {

namespace {

constexpr int kCapacitorChangeCode = 27;
constexpr double kCurrentSourceLimit = 1e50;

MessageId UpdateCapacitorValue(Capacitor* c) {
  PassiveValue& v = c->v;
  const DeviceExpression& e =
      Solver().g_solveKind == 1 && v.HasFreq() ? v.FreqExpression() : v.ValueExpression();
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

namespace {

// What holds for a whole load pass, read once.
struct CapacitorPass {
  IntegrationRule rule;
  double a0;
  int initMode;
  bool fromSolution, useInitialConditions;
  const double* solution;
  double* rhs;
  double* charges;
  double* currents;
  // The stamp cursor lives in a local for the pass (StampNext keeps it in the state).
  // Where the cursor stands on the capacitors' first handle (`values`), the stamps go by
  // index.
  ElementHandle* cursor;
  const ElementHandle* values;
  bool matrix;  // the pass loads the matrix (false: g_loadWithoutMatrix)
};

// A linear capacitor's charge q0 (step 5).
inline void LinearCharge(const CapacitorPass& pass, double* q, double voltage, double ceff, double initialVoltage) {
  if (pass.initMode == kInitPredict) {
    q[0] = q[1];
  } else if (pass.initMode == kInitFirstTimePoint) {
    // Without initial conditions the charge keeps what the initial state gave it.
    if (pass.useInitialConditions) q[0] = initialVoltage * ceff;
    q[1] = q[0];
  } else {
    q[0] = voltage * ceff;
  }
}

// The companion model (IntegrateCharge): geq = a0 C, ceq = i0 - a0 q0 (step 6).
inline void Companion(const CapacitorPass& pass, double* q, double* i, double ceff, double* geq, double* ceq) {
  if (!pass.rule.known) return;
  pass.rule.Integrate(q, i);
  *geq = pass.a0 * ceff;
  *ceq = i[0] - pass.a0 * q[0];
}

// Steps 7-9 and 11: the limited current source, the first point's current history, the
// right-hand side and the stamps. Ground's right-hand side entry and matrix element are
// one cell each that nothing reads; writing them would chain every capacitor to ground
// through them, so they are left out.
inline void StampCompanion(CapacitorPass& pass, int p, int m, double* i, double geq, double ceq) {
  if (std::fabs(ceq) > kCurrentSourceLimit) ceq = std::copysign(kCurrentSourceLimit, ceq);
  if (pass.initMode == kInitFirstTimePoint) i[1] = i[0];
  if (p) pass.rhs[p] -= ceq;
  if (m) pass.rhs[m] += ceq;
  // (p,m), (m,p), (p,p), (m,m): the set-up order.
  if (pass.values) {
    const ElementHandle* v = pass.values;
    if (pass.matrix) {
      if (p && m) {
        *v[0].value += -geq;
        *v[1].value += -geq;
      }
      if (p) *v[2].value += geq;
      if (m) *v[3].value += geq;
    }
    pass.values += 4;
  } else {
    ElementHandle* const h = pass.cursor;
    if (p && m) {
      StampAt(h, -geq);
      StampAt(h + 1, -geq);
    }
    if (p) StampAt(h + 2, geq);
    if (m) StampAt(h + 3, geq);
    pass.cursor = h + 4;
  }
}

// A capacitor whose load needs nothing of its record but nodes, capacitance and initial
// voltage for a whole time loop: linear, given by a number, neither current nor power
// asked for.
bool PlainCapacitor(const Capacitor* c) {
  return c->linear && c->v.ValueExpression().tokenCount < 1 && !c->header.flagsA && !c->header.flagsB;
}

// A later pass of a time loop over the plain capacitors' table.
void LoadFromTable(CapacitorPass& pass, const DeviceTable& table) {
  const std::size_t count = table.nodes.size() / 2;
  const std::int32_t* nodes = table.nodes.data();
  const double* numbers = table.values.data();
  for (std::size_t k = 0; k < count; ++k) {
    const int p = nodes[2 * k], m = nodes[2 * k + 1];
    const double ceff = numbers[2 * k], initialVoltage = numbers[2 * k + 1];
    const double voltage = pass.fromSolution ? FloorSmallVoltage(pass.solution[p] - pass.solution[m]) : initialVoltage;
    double* q = pass.charges + kHistorySlots * k;
    double* i = pass.currents + kHistorySlots * k;
    LinearCharge(pass, q, voltage, ceff, initialVoltage);
    double geq = 0.0, ceq = 0.0;
    Companion(pass, q, i, ceff, &geq, &ceq);
    StampCompanion(pass, p, m, i, geq, ceq);
  }
}

// The table's loop of the passes that make most of a run, the predicted and the normal
// passes of trapezoidal integration, made for one kind of pass at a time: the choices the
// general loop makes for every capacitor (init mode, rule, order, matrix or not) are made
// once, and the predicted pass reads no solution (its charges come from the history). The
// operations and their order are the general loop's, so the values are the same to the bit.
template <bool kPredicted, bool kSecondOrder, bool kMatrix>
void LoadTableTrapezoidal(CapacitorPass& pass, const DeviceTable& table) {
  const std::size_t count = table.nodes.size() / 2;
  const std::int32_t* nodes = table.nodes.data();
  const double* numbers = table.values.data();
  const double a0 = pass.rule.a[0], a1 = pass.rule.a[1];
  const double* solution = pass.solution;
  double* rhs = pass.rhs;
  double* q = pass.charges;
  double* i = pass.currents;
  const ElementHandle* v = pass.values;
  for (std::size_t k = 0; k < count; ++k, q += kHistorySlots, i += kHistorySlots, v += 4) {
    const int p = nodes[2 * k], m = nodes[2 * k + 1];
    const double ceff = numbers[2 * k];
    if constexpr (kPredicted) q[0] = q[1];
    else q[0] = FloorSmallVoltage(solution[p] - solution[m]) * ceff;
    if constexpr (kSecondOrder) i[0] = a0 * (q[0] - q[1]) - a1 * i[1];
    else i[0] = a0 * q[0] + a1 * q[1];
    const double geq = pass.a0 * ceff;
    double ceq = i[0] - pass.a0 * q[0];
    if (std::fabs(ceq) > kCurrentSourceLimit) ceq = std::copysign(kCurrentSourceLimit, ceq);
    if (p) rhs[p] -= ceq;
    if (m) rhs[m] += ceq;
    if constexpr (kMatrix) {
      if (p && m) {
        *v[0].value += -geq;
        *v[1].value += -geq;
      }
      if (p) *v[2].value += geq;
      if (m) *v[3].value += geq;
    }
  }
  pass.values = v;
}

// Loads the table through the loop made for the pass where there is one.
void LoadTable(CapacitorPass& pass, const DeviceTable& table) {
  const bool predicted = pass.initMode == kInitPredict, normal = pass.initMode == kInitNormal && pass.fromSolution;
  if (!pass.values || !pass.rule.known || !pass.rule.trapezoidal || pass.rule.order > 2 || !(predicted || normal)) {
    LoadFromTable(pass, table);
    return;
  }
  const bool second = pass.rule.order == 2;
  auto run = [&]<bool kPredicted>() {
    if (second && pass.matrix) LoadTableTrapezoidal<kPredicted, true, true>(pass, table);
    else if (second) LoadTableTrapezoidal<kPredicted, true, false>(pass, table);
    else if (pass.matrix) LoadTableTrapezoidal<kPredicted, false, true>(pass, table);
    else LoadTableTrapezoidal<kPredicted, false, false>(pass, table);
  };
  if (predicted) run.template operator()<true>();
  else run.template operator()<false>();
}

}  // namespace

MessageId LoadCapacitors() {
  SolverState& s = Solver();
  constexpr int kStep = static_cast<int>(SetUpStep::Capacitors);
  ElementHandleList* handles = s.g_circuitMatrix ? s.g_elementHandles : nullptr;
  CapacitorPass pass{CurrentIntegrationRule(),
                     s.g_integrationCoefficients[0],
                     s.g_initMode,
                     s.g_loadFromSolution != 0,
                     s.g_useInitialConditions != 0,
                     s.g_solution.data(),
                     s.g_rhsVector.data(),
                     s.g_chargeHistory.data(),
                     s.g_currentHistory.data(),
                     s.g_stampCursor,
                     nullptr,
                     !s.g_loadWithoutMatrix};
  if (handles && pass.cursor && pass.cursor == handles->CursorAfter(kStep - 1)) pass.values = handles->StepValues(kStep);
  // In a time loop the plain capacitors load from a table made on the loop's first pass.
  DeviceTable* table = pass.values ? CapacitorTableOfPass() : nullptr;
  if (table && table->built && table->usable) {
    LoadTable(pass, *table);
    s.g_stampCursor = handles->CursorAfter(kStep);
    return 0;
  }
  bool allPlain = true;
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
    double voltage =
        pass.fromSolution ? FloorSmallVoltage(pass.solution[c->p] - pass.solution[c->m]) : c->initialVoltage;
    if (!c->linear) ceff *= 1.0 + vc1 * voltage + vc2 * voltage * voltage;

    double* q = pass.charges + state;
    double* i = pass.currents + state;
    auto nonlinearCharge = [&](double x) {
      return v.workingValue * v.temperatureFactor * multiplier * x * (1.0 + vc1 * x / 2.0 + vc2 * x * x / 3.0);
    };
    if (c->linear) {
      LinearCharge(pass, q, voltage, ceff, c->initialVoltage);
    } else if (pass.initMode == kInitPredict) {
      q[0] = q[1];
    } else {
      q[0] = nonlinearCharge(voltage);
      if (pass.initMode == kInitFirstTimePoint) {
        if (pass.useInitialConditions) q[0] = nonlinearCharge(c->initialVoltage);
        q[1] = q[0];
      }
    }
    double geq = 0.0, ceq = 0.0;
    Companion(pass, q, i, ceff, &geq, &ceq);
    if (!c->linear) ceq = i[0] - geq * voltage;
    if (v.ValueExpression().tokenCount >= 1)
      TestDeviceValueChange(&c->header, kCapacitorChangeCode, ceff, &v.previousEffective);
    v.effectiveValue = ceff;
    StampCompanion(pass, c->p, c->m, i, geq, ceq);
    if (c->header.flagsB) {
      c->header.powers->storedPower.real = voltage * i[0];
      s.g_storedTotal.real += voltage * i[0];
    }
    if (c->header.flagsA) {
      int own = c->stateNumber > 0 ? kHistorySlots * (c->stateNumber - 1) : state;
      c->header.deviceCurrent.real = pass.currents[own];
      c->acceptedCurrent = pass.currents[own + 1];
    }
    allPlain = allPlain && PlainCapacitor(c);
    state += kHistorySlots;
  }
  s.g_stampCursor = pass.values ? handles->CursorAfter(kStep) : pass.cursor;
  if (table) {
    table->Clear();
    table->built = true;
    table->usable = allPlain;
    try {
      if (allPlain)
        for (Capacitor* c : Devices<Capacitor>(DeviceKind::Capacitor)) {
          table->nodes.push_back(c->p);
          table->nodes.push_back(c->m);
          table->values.push_back(c->v.effectiveValue);
          table->values.push_back(c->initialVoltage);
        }
    } catch (const std::bad_alloc&) {
      table->Clear();  // loads as before
      table->built = true;
    }
  }
  return 0;
}

MessageId LoadAcCapacitors(int powerPass) {
  SolverState& s = Solver();
  for (Capacitor* c : Devices<Capacitor>(DeviceKind::Capacitor)) {
    PassiveValue& v = c->v;
    if (!powerPass && v.FreqExpression().tokenCount >= 1 && !IsValueStepped(&v.workingValue)) {
      s.g_acIterationNeeded = 1;
      double value = 0.0;
      if (MessageId e = EvaluateDeviceExpression(v.FreqExpression(), &value)) return e;
      ClampAwayFromZero(&value);
      v.effectiveValue = v.value = v.workingValue = value;
    }
    double b = s.g_omega * v.effectiveValue;
    if (powerPass) {
      DeviceInstance& h = c->header;
      h.acDeviceCurrent = h.powers->acDissipatedPower = h.powers->acStoredPower = h.powers->acGeneratedPower = ComplexValue{0.0, 0.0};
      AcAdmittancePower(&h.acDeviceCurrent, &s.g_storedTotal, &h.powers->acStoredPower, c->p, c->m, 0.0, b);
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
