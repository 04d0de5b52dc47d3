// Polynomial sources E, F, G and H: branch numbering, set-up, load (the polynomial
// linearised at the present controls) and AC load (the partial derivatives of the last
// load pass as gains).
#include <cmath>

#include "models/controlled_sources.h"
#include "solver/ac_stamping.h"
#include "solver/limiting.h"
#include "solver/newton.h"
#include "solver/solver_state.h"
#include "solver/stamping.h"

namespace qv {
namespace {

bool HasVoltageOutput(const PolySource* s) { return PolyHasVoltageOutput(s->electricalType); }
bool IsPolyType(const PolySource* s) {
  return s->electricalType >= kTypeGIofV && s->electricalType <= kTypeHVofI && s->controls && s->coefficients;
}

// The stamps of one control's gain g, in the order SetUpPolySources allocated them.
void StampControlGain(const PolySource* s, double g) {
  switch (s->electricalType) {
    case kTypeGIofV:  // (p,c+), (p,c-), (m,c+), (m,c-)
      StampNext(g);
      StampNext(-g);
      StampNext(-g);
      StampNext(g);
      break;
    case kTypeFIofI:  // (p,b), (m,b)
      StampNext(g);
      StampNext(-g);
      break;
    case kTypeEVofV:  // (k,c+), (k,c-)
      StampNext(-g);
      StampNext(g);
      break;
    default:  // HVofI: (k,b)
      StampNext(-g);
      break;
  }
}

MessageId SetUpControlElements(const PolySource* s, const PolyControl& c) {
  MessageId r = 0;
  switch (s->electricalType) {
    case kTypeGIofV:
      return SetUpTransconductance(c.plus, c.minus, s->p, s->m);
    case kTypeFIofI:
      if ((r = MatrixElement(s->p, c.plus)) || (r = MatrixElement(s->m, c.plus))) return r;
      return 0;
    case kTypeEVofV:
      if ((r = MatrixElement(s->branch, c.plus)) || (r = MatrixElement(s->branch, c.minus))) return r;
      return 0;
    default:
      return MatrixElement(s->branch, c.plus);
  }
}

// The present control values; true when any of them is not the solution's own.
bool UpdateControlValues(PolySource* s) {
  bool anyChanged = false;
  for (int j = 1; j <= s->controlCount; ++j) {
    PolyControl& c = s->controls[j];
    bool changed = false;
    c.value = PolyControlValue(c.plus, c.minus, c.initialValue, &changed);
    anyChanged = anyChanged || changed;
  }
  return anyChanged;
}

// Counts the source as not converged when its controls were set rather than solved, or
// its output moved since the last pass.
void TestPolyConvergence(PolySource* s, bool controlsChanged, double y) {
  SolverState& st = Solver();
  if (controlsChanged || st.g_initMode == kInitPredict) {
    ++st.g_nonConvergedCount;
    RecordNonConvergence(&s->header, kPolyInputNonConvergenceCode, 0.0);
    return;
  }
  const double previous = s->outputValue;
  const int failed =
      HasVoltageOutput(s) ? TestUnknownConvergence(y, previous) : TestPolyCurrentConvergence(previous, y);
  if (failed) RecordNonConvergence(&s->header, kPolyValueNonConvergenceCode, previous);
}

}  // namespace

int NumberPolySourceBranches(DeviceInstance* d, int last) {
  auto* s = reinterpret_cast<PolySource*>(d);
  s->branch = HasVoltageOutput(s) ? ++last : 0;
  if (PolyIsCurrentControlled(s->electricalType) && s->controls) {
    // Every control, however many: a control left unnumbered would read ground.
    for (int j = 1; j <= s->controlCount; ++j) {
      PolyControl& c = s->controls[j];
      if (!c.source) continue;
      c.plus = VoltageSourceBranch(c.source);
      c.minus = 0;
    }
  }
  return last;
}

MessageId SetUpPolySources() {
  for (PolySource* s : Devices<PolySource>(DeviceKind::PolySource)) {
    if (!IsPolyType(s)) continue;
    if (HasVoltageOutput(s))
      if (MessageId e = SetUpBranch(s->branch, s->p, s->m)) return e;
    for (int j = 1; j <= s->controlCount; ++j)
      if (MessageId e = SetUpControlElements(s, s->controls[j])) return e;
  }
  return 0;
}

MessageId LoadPolySources() {
  SolverState& st = Solver();
  std::vector<double>& rhs = st.g_rhsVector;
  const std::vector<double>& x = st.g_solution;
  for (PolySource* s : Devices<PolySource>(DeviceKind::PolySource)) {
    if (!IsPolyType(s)) continue;
    const bool controlsChanged = UpdateControlValues(s);
    const double y = PolyEvaluate(*s, 0);
    TestPolyConvergence(s, controlsChanged, y);
    s->outputValue = y;
    const bool voltageOutput = HasVoltageOutput(s);
    if (voltageOutput) {
      StampNext(1.0);
      StampNext(-1.0);
      StampNext(1.0);
      StampNext(-1.0);
    }
    // Linearised: y = sum g_j x_j + equivalent, with the equivalent source on the right.
    double equivalent = y;
    for (int j = 1; j <= s->controlCount; ++j) {
      PolyControl& c = s->controls[j];
      c.derivative = PolyEvaluate(*s, j);
      equivalent -= c.derivative * c.value;
      StampControlGain(s, c.derivative);
    }
    if (voltageOutput) {
      rhs[s->branch] = equivalent;
    } else {
      rhs[s->p] -= equivalent;
      rhs[s->m] += equivalent;
    }
    DeviceInstance& h = s->header;
    if (h.flagsA || h.flagsB) {
      const double current = voltageOutput ? x[s->branch] : y;
      h.deviceCurrent.real = current;
      h.powers->generatedPower.real = -(current * (x[s->p] - x[s->m]));
      st.g_generatedTotal.real += h.powers->generatedPower.real;
    }
  }
  return 0;
}

MessageId LoadAcPolySources(int powerPass) {
  for (PolySource* s : Devices<PolySource>(DeviceKind::PolySource)) {
    if (!IsPolyType(s)) continue;
    const int type = s->electricalType - kTypeGIofV;
    if (!powerPass) {
      for (int j = 1; j <= s->controlCount; ++j) {
        const PolyControl& c = s->controls[j];
        if (MessageId e = StampAcControlledSource(j, c.plus, s->branch, c.plus, s->p, s->m, c.derivative, 0.0, type, 0,
                                                  c.minus))
          return e;
      }
      continue;
    }
    DeviceInstance& h = s->header;
    h.acDeviceCurrent = h.powers->acDissipatedPower = h.powers->acStoredPower = h.powers->acGeneratedPower = ComplexValue{0.0, 0.0};
    if (HasVoltageOutput(s)) {
      // The branch current is the whole output: counted once, not once per term.
      AcVcvsPower(&h.acDeviceCurrent, &h.powers->acGeneratedPower, s->m, s->branch, s->p);
      continue;
    }
    // A current output is the sum of its terms' currents; so are the powers.
    for (int j = 1; j <= s->controlCount; ++j) {
      const PolyControl& c = s->controls[j];
      const ComplexValue gain{c.derivative, 0.0};
      ComplexValue term{0.0, 0.0};
      if (type == 0)
        AcVccsPower(&term, gain, &h.powers->acGeneratedPower, c.plus, c.minus, s->p, s->m);
      else
        AcCccsPower(&term, &h.powers->acGeneratedPower, s->m, gain, c.plus, s->p);
      h.acDeviceCurrent.real += term.real;
      h.acDeviceCurrent.imaginary += term.imaginary;
    }
  }
  return 0;
}

}  // namespace qv
