// Resistor set-up, load and AC load.
#include <cmath>

#include "models/passive_devices.h"
#include "solver/ac_stamping.h"
#include "solver/limiting.h"
#include "solver/solver_state.h"
#include "solver/stamping.h"

namespace qv {

namespace {

constexpr int kResistorChangeCode = 26;

// The value update at the start of a resistor's load.
MessageId UpdateResistorValue(Resistor* r) {
  PassiveValue& v = r->v;
  if (Solver().g_solveKind == 1 && v.hasFreq) {
    if (v.freqExpression.tokenCount >= 1 && !IsValueStepped(&v.workingValue)) {
      double value = 0.0;
      if (MessageId e = EvaluateDeviceExpression(v.freqExpression, &value)) return e;
      ClampToRmin(&value);
      v.value = v.workingValue = v.effectiveValue = value;
    }
    return 0;
  }
  if (v.valueExpression.tokenCount >= 1 && !IsValueStepped(&v.workingValue)) {
    double value = 0.0;
    if (MessageId e = EvaluateDeviceExpression(v.valueExpression, &value)) return e;
    ClampToRmin(&value);
    v.value = v.workingValue = value;
  } else {
    ClampToRmin(&v.workingValue);
  }
  return 0;
}

}  // namespace

MessageId SetUpResistors() {
  for (Resistor* r : Devices<Resistor>(DeviceKind::Resistor))
    if (MessageId e = SetUpConductance(r->p, r->m)) return e;
  return 0;
}

MessageId LoadResistors() {
  SolverState& s = Solver();
  for (Resistor* r : Devices<Resistor>(DeviceKind::Resistor)) {
    if (MessageId e = UpdateResistorValue(r)) return e;
    PassiveValue& v = r->v;
    double resistance = v.temperatureFactor * v.workingValue;
    if (r->header.model) resistance *= ModelValue(r->header.model, kResR, 1.0);
    // Clamped with or without a model: a zero temperature factor must not divide by zero.
    ClampToRmin(&resistance);
    v.effectiveValue = resistance;
    double g = 1.0 / resistance;
    StampNext(-g);  // (p,m), (m,p), (p,p), (m,m): the set-up order
    StampNext(-g);
    StampNext(g);
    StampNext(g);
    if (v.valueExpression.tokenCount >= 1)
      TestDeviceValueChange(&r->header, kResistorChangeCode, resistance, &v.previousEffective);
    if (r->header.flagsA || r->header.flagsB) {
      double voltage = FloorSmallVoltage(s.g_solution[r->p] - s.g_solution[r->m]);
      double current = voltage * g;
      r->header.deviceCurrent.real = current;
      r->header.dissipatedPower.real = voltage * current;
      s.g_dissipatedTotal.real += voltage * current;
    }
  }
  return 0;
}

MessageId LoadAcResistors(int powerPass) {
  SolverState& s = Solver();
  for (Resistor* r : Devices<Resistor>(DeviceKind::Resistor)) {
    PassiveValue& v = r->v;
    if (!powerPass && v.freqExpression.tokenCount >= 1 && !IsValueStepped(&v.workingValue)) {
      s.g_acIterationNeeded = 1;
      double value = 0.0;
      if (MessageId e = EvaluateDeviceExpression(v.freqExpression, &value)) return e;
      ClampToRmin(&value);
      v.effectiveValue = v.value = v.workingValue = value;
    }
    double g = 1.0 / v.effectiveValue;
    if (powerPass) {
      DeviceInstance& h = r->header;
      h.acDeviceCurrent = h.acDissipatedPower = h.acStoredPower = h.acGeneratedPower = ComplexValue{0.0, 0.0};
      AcAdmittancePower(&h.acDeviceCurrent, &s.g_dissipatedTotal, &h.acDissipatedPower, r->p, r->m, g, 0.0);
    } else if (MessageId e = StampAcConductance(g, r->p, r->m)) {
      return e;
    }
  }
  return 0;
}

}  // namespace qv
