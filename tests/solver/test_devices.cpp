/*
 * Provides small device models that let tests drive the real solver: a resistor, a diode, a
 * voltage source, a capacitor, a cubic conductance and a device that merely refuses to converge.
 * Install registers their routines with the solver, and the Add functions create instances and
 * return them for further adjustment. Set-up and load routines walk the same device lists, and the
 * load must stamp as many values, in the same order, as set-up made elements. The nonlinear models
 * linearise around a voltage kept in the instance and raise g_nonConvergedCount to ask for another
 * iteration.
 */
#include "tests/solver/test_devices.h"

#include <cmath>

#include "solver/ac_stamping.h"
#include "solver/integration.h"
#include "solver/limiting.h"
#include "solver/newton.h"
#include "solver/solver_options.h"
#include "solver/stamping.h"

namespace qv::test {

namespace {

// With v1 = 0, v2 = 5, td = 1 and tr = 2, time 2 gives x = 1 and a value of 2.5. A zero rise or
// fall time is not divided by, because its range is then empty and the comparison before it fails.
double PulseValue(const SpicePulse& p, double t) {
  if (t <= p.td) return p.v1;
  // A period of zero or less means a single pulse; otherwise the time since the delay is folded
  // into one period.
  double x = p.per > 0.0 ? std::fmod(t - p.td, p.per) : t - p.td;
  if (x < p.tr) return p.v1 + (p.v2 - p.v1) * x / p.tr;
  if (x < p.tr + p.pw) return p.v2;
  if (x < p.tr + p.pw + p.tf) return p.v2 + (p.v1 - p.v2) * (x - p.tr - p.pw) / p.tf;
  return p.v1;
}

MessageId SetUpResistors() {
  for (auto* r : Devices<TestResistor>(DeviceKind::Resistor))
    if (MessageId e = SetUpConductance(r->a, r->b)) return e;
  return 0;
}

// A grounded terminal is stamped like any other: leaving it out would shift the values that follow
// onto the wrong elements.
MessageId LoadResistors() {
  for (auto* r : Devices<TestResistor>(DeviceKind::Resistor)) {
    StampNext(-r->g);  // (a,b), (b,a), (a,a), (b,b): the SetUpConductance order
    StampNext(-r->g);
    StampNext(r->g);
    StampNext(r->g);
  }
  return 0;
}

MessageId SetUpDiodes() {
  for (auto* d : Devices<TestDiode>(DeviceKind::Diode))
    if (MessageId e = SetUpConductance(d->a, d->b)) return e;
  return 0;
}

// Replaces each diode by its tangent at vd: a conductance gd in the matrix and a current source on
// the right-hand side.
MessageId LoadDiodes() {
  SolverState& s = Solver();
  for (auto* d : Devices<TestDiode>(DeviceKind::Diode)) {
    double vcrit = kTestVt * std::log(kTestVt / (std::sqrt(2.0) * d->saturationCurrent));
    double vd;
    // The first pass has no solution to go by, so the junction starts at the critical voltage,
    // where it already conducts.
    if (s.g_initMode == kInitJunction) {
      vd = vcrit;
    } else {
      vd = s.g_solution[d->a] - s.g_solution[d->b];
      int limited = 0;
      // Holds the step from the last pass's voltage in check, so that the exponential cannot run
      // away. A limited voltage is not the one the solution asked for, so the pass counts as not
      // converged.
      vd = LimitJunctionVoltage(vd, d->vd, kTestVt, vcrit, &limited);
      if (limited) ++s.g_nonConvergedCount;
    }
    double e = std::exp(vd / kTestVt);
    double id = d->saturationCurrent * (e - 1.0);
    // The slope of the current; the added 1e-12 keeps the conductance above zero in reverse bias,
    // where the exponential vanishes.
    double gd = d->saturationCurrent * e / kTestVt + 1e-12;
    // Has to come before d->vd is overwritten below, or the difference would be zero and the test
    // would pass without meaning.
    if (s.g_initMode == kInitNormal && std::fabs(vd - d->vd) > Options().VNTOL + Options().RELTOL * std::fabs(vd)) {
      ++s.g_nonConvergedCount;
      RecordNonConvergence(d, 6, 0.0);
    }
    d->vd = vd;
    d->current = id;
    // The tangent's current at zero voltage. It flows from a to b, so it is taken from the
    // right-hand side at a and added at b.
    double equivalent = id - gd * vd;
    StampNext(-gd);
    StampNext(-gd);
    StampNext(gd);
    StampNext(gd);
    s.g_rhsVector[d->a] -= equivalent;
    s.g_rhsVector[d->b] += equivalent;
  }
  return 0;
}

// Takes the last number in use and returns the new last one: after 5 the source gets branch 6 and
// 6 is returned. The cast needs the instance header to stand first in TestSource.
int NumberSource(DeviceInstance* instance, int last) {
  reinterpret_cast<TestSource*>(instance)->branch = last + 1;
  return last + 1;
}

// Uses the branch numbers, so NumberSource must have run before.
MessageId SetUpSources() {
  for (auto* v : Devices<TestSource>(DeviceKind::SpiceSource))
    if (MessageId e = SetUpBranch(v->branch, v->plus, v->minus)) return e;
  return 0;
}

MessageId LoadSources() {
  SolverState& s = Solver();
  for (auto* v : Devices<TestSource>(DeviceKind::SpiceSource)) {
    double value = v->pulse ? PulseValue(v->shape, s.g_time) : v->dc;
    // The factor scales DC and pulse values alike: 2 V at a factor of 0.5 is stamped as 1 V.
    StampVoltageBranch(v->branch, value * s.g_sourceFactor);
  }
  return 0;
}

MessageId ScheduleSourceBreakpoints() {
  for (auto* v : Devices<TestSource>(DeviceKind::SpiceSource))
    if (v->pulse) {
      // Comes first because the breakpoints are worked out from the same shape.
      CompleteSpicePulse(v->shape);
      if (MessageId r = ScheduleSpicePulseBreakpoints(v->shape)) return r;
    }
  return 0;
}

MessageId SetUpCapacitors() {
  for (auto* c : Devices<TestCapacitor>(DeviceKind::Capacitor))
    if (MessageId e = SetUpConductance(c->a, c->b)) return e;
  return 0;
}

// Charge q = C v in the capacitor's state; in the time loop the integration rule turns
// it into the companion conductance geq and current ceq. Outside it: open (all zero).
MessageId LoadCapacitors() {
  SolverState& s = Solver();
  // Relies on the single state claimed in Install: the second capacitor starts kHistorySlots
  // further on. The index moves on even when no charge is loaded, which keeps it in step with the
  // list.
  int state = ComputeStateLayout().capacitorBase;
  for (auto* c : Devices<TestCapacitor>(DeviceKind::Capacitor)) {
    double geq = 0.0, ceq = 0.0;
    if (s.g_chargeLoad) {
      double v = s.g_solution[c->a] - s.g_solution[c->b];
      s.g_chargeHistory[state] = c->c * v;
      // The first time point has no earlier charge. Copying the present one makes the change zero,
      // so that no false current arises; the current history is filled in the same way after the
      // integration.
      if (s.g_initMode == kInitFirstTimePoint) s.g_chargeHistory[state + 1] = s.g_chargeHistory[state];
      if (s.g_runPhase == 2 && s.g_initMode != kInitSmallSignal) {
        IntegrateCharge(&geq, &ceq, c->c, state);
        if (s.g_initMode == kInitFirstTimePoint) s.g_currentHistory[state + 1] = s.g_currentHistory[state];
      }
    }
    // Stamped even when zero, because the cursor has to pass these four handles.
    StampNext(-geq);
    StampNext(-geq);
    StampNext(geq);
    StampNext(geq);
    s.g_rhsVector[c->a] -= ceq;
    s.g_rhsVector[c->b] += ceq;
    state += kHistorySlots;
  }
  return 0;
}

// A non-zero powerPass works out power and current and stamps nothing; zero stamps the matrix.
MessageId AcResistors(int powerPass) {
  for (auto* r : Devices<TestResistor>(DeviceKind::Resistor)) {
    if (powerPass) {
      r->header.powers->acDissipatedPower = {0.0, 0.0};
      ComplexValue current;
      AcConductancePower(&r->header.powers->acDissipatedPower, r->a, r->b, &current, r->g);
      r->header.acDeviceCurrent = current;
    } else if (MessageId e = StampAcConductance(r->g, r->a, r->b)) {
      return e;
    }
  }
  return 0;
}

MessageId AcCapacitors(int powerPass) {
  for (auto* c : Devices<TestCapacitor>(DeviceKind::Capacitor)) {
    // The susceptance omega * C: 1000 rad/s and 1 uF give 1e-3.
    double b = Solver().g_omega * c->c;
    if (powerPass) {
      c->header.powers->acStoredPower = {0.0, 0.0};
      ComplexValue current;
      AcSusceptancePower(&c->header.powers->acStoredPower, c->a, c->b, &current, b);
    } else {
      MessageId e;
      // The diagonal comes first here, unlike in SetUpConductance. That does no harm, since the AC
      // set-up pass runs this same routine and so records the same order. The chain stops at the
      // first error.
      if ((e = StampAcImaginary(b, c->a, c->a)) || (e = StampAcImaginary(b, c->b, c->b)) ||
          (e = StampAcImaginary(-b, c->a, c->b)) || (e = StampAcImaginary(-b, c->b, c->a)))
        return e;
    }
  }
  return 0;
}

MessageId AcSources(int powerPass) {
  for (auto* v : Devices<TestSource>(DeviceKind::SpiceSource)) {
    if (powerPass) {
      AcSourcePower(&v->header, v->branch, v->minus, v->plus);
    } else {
      if (MessageId e = StampAcBranchIncidence(v->branch, v->plus, v->minus)) return e;
      // Complex values take two slots each, so branch 5 writes its real part at index 10; the
      // magnitude thus has phase zero.
      Solver().g_rhsVector[2 * v->branch] += v->acMagnitude;
    }
  }
  return 0;
}

// The cubic conductance is filed under the JFET kind; the solver does not look inside.
MessageId SetUpCubics() {
  for (auto* c : Devices<TestCubic>(DeviceKind::Jfet))
    if (MessageId e = SetUpConductance(c->a, c->b)) return e;
  return 0;
}

MessageId LoadCubics() {
  SolverState& s = Solver();
  for (auto* c : Devices<TestCubic>(DeviceKind::Jfet)) {
    double v = s.g_initMode == kInitJunction ? 0.0 : s.g_solution[c->a] - s.g_solution[c->b];
    // Moves at most maxStep from the last voltage, keeping the direction: from 0 towards 5 with a
    // maxStep of 1 it stops at 1.
    if (std::fabs(v - c->v) > c->maxStep) v = c->v + std::copysign(c->maxStep, v - c->v);
    // Compares the voltage after the clamp, so a clamped step still counts as a change if maxStep
    // exceeds the tolerance. The untested flag leaves the check out.
    if (!c->untested && std::fabs(v - c->v) > Options().VNTOL + Options().RELTOL * std::fabs(v))
      ++s.g_nonConvergedCount;
    c->v = v;
    double current = c->k * v * v * v;
    // The derivative of k v^3, which is zero at the starting voltage of 0; the 1e-12 keeps the
    // elements from vanishing there. With k = 1 and v = 2 the current is 8, g is 12 and the
    // equivalent source is 8 - 24 = -16.
    double g = 3.0 * c->k * v * v + 1e-12;
    double equivalent = current - g * v;
    StampNext(-g);
    StampNext(-g);
    StampNext(g);
    StampNext(g);
    s.g_rhsVector[c->a] -= equivalent;
    s.g_rhsVector[c->b] += equivalent;
  }
  return 0;
}

// The stubborn device is filed under the switch kind.
MessageId LoadStubborn() {
  SolverState& s = Solver();
  for (auto* d : Devices<TestStubborn>(DeviceKind::Switch)) {
    if (s.g_runPhase == 2 && s.g_time > d->afterTime) ++s.g_nonConvergedCount;
    // The watched value lives outside the device, so the pointer must stay valid while the solver
    // runs; null switches this condition off.
    if (s.g_solverAnalysis == 3 && d->watched && *d->watched > d->above) ++s.g_nonConvergedCount;
    if (s.g_runPhase == 1 && s.g_solverAnalysis == 1 && d->operatingPoint) ++s.g_nonConvergedCount;
    // Passes count from 1: a failingPass of 1 matches while g_iterationCount is 0, and a
    // failingPass of 0 matches no pass.
    if (d->failingPass == s.g_iterationCount + 1) ++s.g_nonConvergedCount;
  }
  return 0;
}

}  // namespace

// Has to run before the Add functions, which cast new instances to the test types and so depend on
// the sizes registered here.
void TestDevices::Install() {
  RegisterDeviceKind(DeviceKind::Resistor, sizeof(TestResistor), nullptr);
  RegisterDeviceKind(DeviceKind::Diode, sizeof(TestDiode), nullptr);
  RegisterDeviceKind(DeviceKind::SpiceSource, sizeof(TestSource), nullptr);
  RegisterDeviceKind(DeviceKind::Capacitor, sizeof(TestCapacitor), nullptr);
  ClaimStateSlots(DeviceKind::Capacitor, 1);  // its charge
  RegisterDeviceKind(DeviceKind::Jfet, sizeof(TestCubic), nullptr);
  RegisterDeviceKind(DeviceKind::Switch, sizeof(TestStubborn), nullptr);
  RegisterSetUpRoutine(SetUpStep::JfetDevices, SetUpCubics);
  RegisterLoadRoutine(LoadStep::JfetDevices, LoadCubics);
  RegisterBranchNumbering(DeviceKind::SpiceSource, NumberSource);
  RegisterSetUpRoutine(SetUpStep::Diodes, SetUpDiodes);
  RegisterSetUpRoutine(SetUpStep::IndependentSources, SetUpSources);
  RegisterSetUpRoutine(SetUpStep::Resistors, SetUpResistors);
  RegisterSetUpRoutine(SetUpStep::Capacitors, SetUpCapacitors);
  RegisterLoadRoutine(LoadStep::Diodes, LoadDiodes);
  RegisterLoadRoutine(LoadStep::IndependentSources, LoadSources);
  RegisterLoadRoutine(LoadStep::Resistors, LoadResistors);
  RegisterLoadRoutine(LoadStep::Capacitors, LoadCapacitors);
  RegisterLoadRoutine(LoadStep::Switches, LoadStubborn);
  RegisterAcLoadRoutine(AcLoadStep::Resistors, AcResistors);
  RegisterAcLoadRoutine(AcLoadStep::Capacitors, AcCapacitors);
  RegisterAcLoadRoutine(AcLoadStep::Sources, AcSources);
  RegisterBreakpointRoutine(BreakpointSource::SpiceSources, ScheduleSourceBreakpoints);
}

// Keeps the conductance, so 10 ohms is stored as 0.1; the resistance must not be zero.
TestResistor* TestDevices::AddResistor(int a, int b, double ohms) {
  auto* r = reinterpret_cast<TestResistor*>(NewDeviceInstance(DeviceKind::Resistor, 0));
  r->a = a;
  r->b = b;
  r->g = 1.0 / ohms;
  return r;
}

// The saturation current must be positive, since LoadDiodes divides by it inside a logarithm.
TestDiode* TestDevices::AddDiode(int a, int b, double saturationCurrent) {
  auto* d = reinterpret_cast<TestDiode*>(NewDeviceInstance(DeviceKind::Diode, 0));
  d->a = a;
  d->b = b;
  d->saturationCurrent = saturationCurrent;
  return d;
}

// The branch number is left to NumberSource, and the source gives its DC value until a test sets
// pulse and a shape.
TestSource* TestDevices::AddSource(int plus, int minus, double dc, double acMagnitude) {
  auto* v = reinterpret_cast<TestSource*>(NewDeviceInstance(DeviceKind::SpiceSource, 0));
  v->plus = plus;
  v->minus = minus;
  v->dc = dc;
  v->acMagnitude = acMagnitude;
  return v;
}

TestCapacitor* TestDevices::AddCapacitor(int a, int b, double farads) {
  auto* c = reinterpret_cast<TestCapacitor*>(NewDeviceInstance(DeviceKind::Capacitor, 0));
  c->a = a;
  c->b = b;
  c->c = farads;
  return c;
}

// A maxStep of 0 would pin the device to its last voltage, so it must be positive.
TestCubic* TestDevices::AddCubic(int a, int b, double k, double maxStep) {
  auto* c = reinterpret_cast<TestCubic*>(NewDeviceInstance(DeviceKind::Jfet, 0));
  c->a = a;
  c->b = b;
  c->k = k;
  c->maxStep = maxStep;
  return c;
}

TestStubborn* TestDevices::AddStubborn() {
  auto* d = reinterpret_cast<TestStubborn*>(NewDeviceInstance(DeviceKind::Switch, 0));
  // Far beyond the time of a run, so the time condition stays off until a test lowers it.
  d->afterTime = 1e300;
  return d;
}

}  // namespace qv::test
