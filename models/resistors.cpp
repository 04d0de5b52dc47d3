// Resistor set-up, load and AC load.
#include <cmath>

#include "circuit/circuit_element.h"
#include "circuit/electrical_types.h"
#include "models/passive_devices.h"
#include "solver/ac_stamping.h"
#include "solver/limiting.h"
#include "solver/solver_state.h"
#include "solver/constant_stamps.h"
#include "solver/stamping.h"

namespace qv {

namespace {

constexpr int kResistorChangeCode = 26;

// The value update at the start of a resistor's load.
MessageId UpdateResistorValue(Resistor* r) {
  PassiveValue& v = r->v;
  if (Solver().g_solveKind == 1 && v.HasFreq()) {
    if (v.FreqExpression().tokenCount >= 1 && !IsValueStepped(&v.workingValue)) {
      double value = 0.0;
      if (MessageId e = EvaluateDeviceExpression(v.FreqExpression(), &value)) return e;
      ClampToRmin(&value);
      v.value = v.workingValue = v.effectiveValue = value;
    }
    return 0;
  }
  if (v.ValueExpression().tokenCount >= 1 && !IsValueStepped(&v.workingValue)) {
    double value = 0.0;
    if (MessageId e = EvaluateDeviceExpression(v.ValueExpression(), &value)) return e;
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

namespace {

// A resistor given by a number: its conductance holds for a whole time loop.
// The resistors of a D/A bridge (an N part) take the values the bridge sets each pass.
bool ConstantResistor(const Resistor* r) {
  return r->v.ValueExpression().tokenCount < 1 &&
         !(r->header.part && r->header.part->ElectricalType() == kTypeDigitalInput);
}

// The current and dissipated power, when the circuit's outputs ask for them.
void ResistorOutputs(Resistor* r, double g) {
  if (!r->header.flagsA && !r->header.flagsB) return;
  SolverState& s = Solver();
  double voltage = FloorSmallVoltage(s.g_solution[r->p] - s.g_solution[r->m]);
  double current = voltage * g;
  r->header.deviceCurrent.real = current;
  r->header.powers->dissipatedPower.real = voltage * current;
  s.g_dissipatedTotal.real += voltage * current;
}

// One resistor's load; its constant stamps also go to `constants` when given.
MessageId LoadResistor(Resistor* r, ConstantStampBuilder* constants) {
  SolverState& s = Solver();
  if (MessageId e = UpdateResistorValue(r)) return e;
  PassiveValue& v = r->v;
  double resistance = v.temperatureFactor * v.workingValue;
  if (r->header.model) resistance *= ModelValue(r->header.model, kResR, 1.0);
  // Clamped with or without a model: a zero temperature factor must not divide by zero.
  ClampToRmin(&resistance);
  v.effectiveValue = resistance;
  double g = 1.0 / resistance;
  if (constants && ConstantResistor(r)) {
    const ElementHandle* h = s.g_stampCursor;
    constants->Add(h[0].value, -g);
    constants->Add(h[1].value, -g);
    constants->Add(h[2].value, g);
    constants->Add(h[3].value, g);
  }
  StampNext(-g);  // (p,m), (m,p), (p,p), (m,m): the set-up order
  StampNext(-g);
  StampNext(g);
  StampNext(g);
  if (v.ValueExpression().tokenCount >= 1)
    TestDeviceValueChange(&r->header, kResistorChangeCode, resistance, &v.previousEffective);
  ResistorOutputs(r, g);
  return 0;
}

// A later pass of a time loop: the constant resistors' stamps come from the base.
MessageId LoadResistorsOverBase(const ConstantStamps& base) {
  SolverState& s = Solver();
  if (!s.g_loadWithoutMatrix) base.Apply();
  if (!base.walkNeeded) {
    s.g_stampCursor = base.cursorAfter;
    return 0;
  }
  for (Resistor* r : Devices<Resistor>(DeviceKind::Resistor)) {
    if (ConstantResistor(r)) {
      ResistorOutputs(r, 1.0 / r->v.effectiveValue);
      s.g_stampCursor += 4;
      continue;
    }
    if (MessageId e = LoadResistor(r, nullptr)) return e;
  }
  return 0;
}

}  // namespace

MessageId LoadResistors() {
  ConstantStamps* base = ResistorConstantsOfPass();
  if (base && base->built) return LoadResistorsOverBase(*base);
  // Without a base the resistors load one by one; in a time loop this pass also builds it.
  ConstantStampBuilder builder;
  bool walkNeeded = false;
  for (Resistor* r : Devices<Resistor>(DeviceKind::Resistor)) {
    if (MessageId e = LoadResistor(r, base ? &builder : nullptr)) return e;
    walkNeeded = walkNeeded || !ConstantResistor(r) || r->header.flagsA || r->header.flagsB;
  }
  if (base) builder.Finish(*base, walkNeeded, Solver().g_stampCursor);
  return 0;
}

MessageId LoadAcResistors(int powerPass) {
  SolverState& s = Solver();
  for (Resistor* r : Devices<Resistor>(DeviceKind::Resistor)) {
    PassiveValue& v = r->v;
    if (!powerPass && v.FreqExpression().tokenCount >= 1 && !IsValueStepped(&v.workingValue)) {
      s.g_acIterationNeeded = 1;
      double value = 0.0;
      if (MessageId e = EvaluateDeviceExpression(v.FreqExpression(), &value)) return e;
      ClampToRmin(&value);
      v.effectiveValue = v.value = v.workingValue = value;
    }
    double g = 1.0 / v.effectiveValue;
    if (powerPass) {
      DeviceInstance& h = r->header;
      h.acDeviceCurrent = h.powers->acDissipatedPower = h.powers->acStoredPower = h.powers->acGeneratedPower = ComplexValue{0.0, 0.0};
      AcAdmittancePower(&h.acDeviceCurrent, &s.g_dissipatedTotal, &h.powers->acDissipatedPower, r->p, r->m, g, 0.0);
    } else if (MessageId e = StampAcConductance(g, r->p, r->m)) {
      return e;
    }
  }
  return 0;
}

}  // namespace qv
