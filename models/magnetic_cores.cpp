// Windings on magnetic cores: the applied field of a core is the sum of turns x current /
// path over its windings; the magnetisation follows a Jiles-Atherton hysteresis model
// (no inter-domain coupling) integrated implicitly over the field change since the last
// accepted point; the windings then take their flux and inductance from it.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "expr/run_data.h"
#include "models/core_model.h"

#include "models/inductors.h"
#include "solver/newton.h"
#include "solver/solver_options.h"
#include "solver/solver_state.h"

namespace qv {

namespace {

constexpr int kCoreNotConvergedCode = 19;
constexpr int kCoreMagnetisationCode = 20;
constexpr int kCoreFieldCode = 21;
constexpr int kCoreIterationLimit = 50;

// The core tolerance (RELTOL x 0.001) is the solver's g_inductorTolerance; the change
// target of the step control (0.01 x 2^log10 RELTOL) its g_coreTolerance.
double CoreTolerance() { return Solver().g_inductorTolerance; }
double CoreChangeTarget() { return Solver().g_coreTolerance; }

// The relative test scales with the larger of the two magnitudes. The 1e-20 floor makes two zeros
// count as unchanged.
bool Changed(double previous, double value) {
  return std::fabs(value - previous) > CoreTolerance() * std::max(std::fabs(value), std::fabs(previous)) + 1e-20;
}

// Unlike Changed, this has a side effect: a true result also adds to the solver's non-convergence
// count, so call it once per check.
bool MagnetizationChanged(double previous, double value) {
  if (!Changed(previous, value)) return false;
  ++Solver().g_nonConvergedCount;
  return true;
}

// Sets a winding's inductance and flux from its core, which must already be solved. A winding can
// belong to several couplings; fluxDone lets only the first one met in a load act, and that
// coupling supplies k.
void CoreWindingFlux(Inductor* l, double k) {
  if (!l->core || l->fluxDone) return;
  l->fluxDone = 1;
  SolverState& s = Solver();
  MagneticCore* core = l->core;
  const double n = l->turns;
  // On the first step from given initial conditions, the core state is derived from the initial
  // current instead. Current and accepted values are set alike, so the field change starts at
  // zero, and the return leaves the flux history untouched.
  if (s.g_uicFirstStep && l->initialCurrentGiven) {
    const double i0 = l->initialCurrent;
    core->HI = core->HIL = core->H = core->HL = n / core->pathMetres * i0;
    core->M = core->ML = l->v.effectiveValue * i0 / (core->areaSquareMetres * kMu0);
    return;
  }
  l->v.effectiveValue = l->v.value = n * n * (1.0 + core->magnetisingSlope) * core->mu0AreaPerPath;
  double flux = n * (core->HI + core->M) * core->mu0Area * k;
  s.g_chargeHistory[InductorState(l)] = flux;
  l->fluxCopy = flux;
}

}  // namespace

// Finds the internal field HI and the magnetisation M for the applied field H. Without a gap HI
// equals H and one pass is enough; with a gap, Newton steps on HI start from 0.
void SolveCoreMagnetization(MagneticCore* core) {
  SolverState& s = Solver();
  if (!s.g_devicesSetUp) return;
  const ModelInstance* model = core->header.model;
  const double path = ModelValue(model, kCorePath, 1.0), gapLength = ModelValue(model, kCoreGap, 0.0);
  const double ms = ModelValue(model, kCoreMs, 4e5), a = ModelValue(model, kCoreA, 25.0);
  const double c = ModelValue(model, kCoreC, 0.001), kPin = ModelValue(model, kCoreK, 25.0);
  const bool gap = gapLength > 0.0;
  const double g = gap ? path / gapLength : 0.0;
  const double tolerance = CoreTolerance();
  const int limit = Options().ITL4;
  double hi = gap ? 0.0 : core->H;
  double hiPrevious = 0.0;
  double m = core->M, man = core->MAN, dmdh = core->DMDH;
  double w = 1.0;
  for (int i = 1; i <= limit && w > tolerance; ++i) {
    // The field change is measured from the accepted point, not from the last iteration, so
    // repeated solves at one time point do not build up hysteresis.
    const double dh = hi - core->HIL;
    const double e = std::fabs(hi) + a;
    man = ms * hi / e;
    const double sign = hi < 0.0 ? -1.0 : 1.0;
    // This is the exact derivative of man. With ms = 4e5 and a = 25, hi = 25 gives e = 50, man =
    // 200000 and slope = 8000 - 4000 = 4000.
    const double slope = ms * (1.0 / e - sign * hi / (e * e));
    if (kPin != 0.0) {
      // For positive kPin, delta takes the sign of dh, which selects the rising or falling branch
      // of the loop.
      const double delta = dh >= 0.0 ? kPin * (c + 1.0) : -kPin * (c + 1.0);
      const double r = slope * c / (c + 1.0);
      // Solves (m - ML) / dh = (man - m) / delta + r for m, with the new m on both sides. For ML =
      // 0, man = 100, dh = 10, delta = 40 and r = 0, m = 1000 / 50 = 20, and the irreversible
      // slope is 80 / 40 = 2.
      m = dh + delta == 0.0 ? man : (delta * core->ML + dh * (man + delta * r)) / (dh + delta);
      double irreversible = delta != 0.0 ? (man - m) / delta : 0.0;
      // A negative irreversible slope would move the magnetisation against the field change, so
      // only the reversible part r is kept.
      if (irreversible < 0.0) {
        m = core->ML + r * dh;
        irreversible = 0.0;
      }
      dmdh = irreversible + r;
    } else {
      dmdh = slope;
    }
    const double derivative = dmdh + g - 1.0;
    if (!gap || kPin == 0.0 || derivative == 0.0) {
      w = 0.0;
      break;
    }
    // One Newton step on f(HI) = M - g (H - HI) - HI.
    hi -= (m - g * (core->H - hi) - hi) / derivative;
    if (hi == 0.0) {
      w = 0.0;
      break;
    }
    // ABSTOL keeps the divisor away from zero when both fields are tiny.
    w = std::fabs(hiPrevious - hi) / std::max({std::fabs(hiPrevious), std::fabs(hi), Options().ABSTOL});
    hiPrevious = hi;
  }
  core->MAN = man;
  core->DMDH = dmdh;
  core->M = m;
  // On failure HI, previousM and magnetisingSlope keep their earlier values, while M, MAN and DMDH
  // already hold the last iterate.
  if (w > tolerance) {
    ++s.g_nonConvergedCount;
    RecordNonConvergence(core, kCoreNotConvergedCode, 0.0);
    return;
  }
  if (s.g_iterationCount > 0 || s.g_dcSolution) {
    if (s.g_initMode != kInitFix && MagnetizationChanged(core->previousM, m))
      RecordNonConvergence(core, kCoreMagnetisationCode, core->previousM);
    if (s.g_nonConvergedCount == 0) {
      // The step factor shrinks when M moves by more than the target fraction of ms. With a target
      // of 0.00125, a change of 0.0025 gives 0.5, and 0.05 gives 0.025, raised to 0.2. The
      // smallest factor over the cores wins.
      double r = std::fabs((m - core->ML) / ms);
      if (r != 0.0) s.g_coreStepFactor = std::min(s.g_coreStepFactor, std::max(CoreChangeTarget() / r, 0.2));
    }
  }
  // The secant slope since the accepted point sets the winding inductance. An unchanged H would
  // divide by zero, so the accepted slope is reused.
  core->magnetisingSlope =
      core->H == core->HL ? core->savedMagnetisingSlope : (m - core->ML) / (core->H - core->HL);
  core->previousM = m;
  core->HI = hi;
}

namespace {

// Pointers to entries of an unordered_map survive insertions and rehashing, so a state handed out
// stays valid until its own entry is erased.
std::unordered_map<const MagneticCore*, ExprCoreState>& CoreStates() {
  static std::unordered_map<const MagneticCore*, ExprCoreState> states;
  return states;
}

void PublishCoreState(const MagneticCore& c) {
  auto& states = CoreStates();
  const auto found = states.find(&c);
  if (found == states.end()) return;  // no expression reads this core
  ExprCoreState& e = found->second;
  e.field = c.H;
  e.m = c.M;
  e.manl = c.MANL;
  e.man = c.MAN;
  e.ml = c.ML;
  e.hl = c.HL;
  e.dmdh = c.DMDH;
  e.hi = c.HI;
  e.hil = c.HIL;
}

}  // namespace

// Registers the core for expressions and fills its state at once. Later solves and updates refresh
// it through PublishCoreState.
ExprCoreState* CoreExpressionState(const MagneticCore* core) {
  if (!core) return nullptr;
  auto& states = CoreStates();
  // Entries of cores an earlier circuit had go when they outnumber the present ones.
  const std::size_t present = static_cast<std::size_t>(DeviceCount(DeviceKind::MagneticCore));
  // With 2 cores present, the sweep starts once there are more than 24 entries.
  if (states.size() > 4 * present + 16)
    std::erase_if(states, [](const auto& entry) {
      for (const MagneticCore* c : Devices<MagneticCore>(DeviceKind::MagneticCore))
        if (c == entry.first) return false;
      return true;
    });
  ExprCoreState* state = &states[core];
  PublishCoreState(*core);
  return state;
}

// The passes must stay in this order: clear the marks and fields, sum the winding fields, solve
// each core once, then derive the fluxes. Solving before the sum is complete would use only part
// of H.
MessageId LoadInductorCouplings() {
  SolverState& s = Solver();
  auto couplings = Devices<InductorCoupling>(DeviceKind::InductorCoupling);
  for (InductorCoupling* c : couplings) {
    if (c->first && c->first->core) {
      c->first->fieldAdded = c->first->fluxDone = 0;
      c->first->core->H = 0.0;
      c->first->core->solved = 0;
    }
    if (c->second && c->second->core) {
      c->second->core->solved = 0;
      c->second->fieldAdded = c->second->fluxDone = 0;
    }
  }
  for (InductorCoupling* c : couplings)
    for (Inductor* l : {c->first, c->second})
      if (l && l->core && !l->fieldAdded) {
        // fieldAdded stops a winding in several couplings from being counted twice. As an example,
        // 100 turns carrying 0.1 over a path of 0.05 add 200 to H.
        l->core->H += l->turns / l->core->pathMetres * s.g_solution[InductorBranch(l)];
        l->fieldAdded = 1;
      }
  for (InductorCoupling* c : couplings) {
    if (!c->first || !c->first->core) continue;
    MagneticCore* core = c->first->core;
    Options().ITL4 = kCoreIterationLimit;
    if (!core->solved) SolveCoreMagnetization(core);
    core->solved = 1;
    PublishCoreState(*core);
    // Because previousHI is updated below, further couplings on the same core find no change and
    // do not count it again.
    if (Changed(core->previousHI, core->HI)) {
      ++s.g_nonConvergedCount;
      RecordNonConvergence(core, kCoreFieldCode, core->HI);
    }
    core->previousHI = core->HI;
  }
  for (InductorCoupling* c : couplings) {
    double k = 0.0;
    if (MessageId e = CouplingValue(c, &k)) return e;
    if (c->first) CoreWindingFlux(c->first, k);
    if (c->second) CoreWindingFlux(c->second, k);
  }
  return 0;
}

// Mode 0 clears the cores for a fresh start, mode 1 makes the present state the accepted one, and
// mode 2 returns to the accepted state. Other modes only publish.
void UpdateMagneticCores(int mode) {
  for (MagneticCore* core : Devices<MagneticCore>(DeviceKind::MagneticCore)) {
    MagneticCore& c = *core;
    switch (mode) {
      case 0:
        c.MAN = c.MANL = c.M = c.ML = c.HI = c.HIL = c.H = c.HL = c.DMDH = 0.0;
        c.magnetisingSlope = c.savedDmdh = c.savedMagnetisingSlope = c.previousM = 0.0;
        break;
      case 1:
        c.HIL = c.HI;
        c.HL = c.H;
        // previousM follows M here and in mode 2, so the next convergence check compares against
        // the state the core really holds.
        c.ML = c.previousM = c.M;
        c.MANL = c.MAN;
        c.savedDmdh = c.DMDH;
        c.savedMagnetisingSlope = c.magnetisingSlope;
        break;
      case 2:
        c.HI = c.HIL;
        c.H = c.HL;
        c.M = c.previousM = c.ML;
        c.MAN = c.MANL;
        c.DMDH = c.savedDmdh;
        c.magnetisingSlope = c.savedMagnetisingSlope;
        break;
      default:
        break;
    }
    PublishCoreState(c);
  }
}

// Mode 0 writes the states to block, mode 1 reads them back, and other modes only count, without
// touching block. Each coupling with a core takes six values, even when cores are shared, so three
// couplings on one core need 18.
int SaveInductorCouplingStates(double* block, int mode) {
  int count = 0;
  for (InductorCoupling* c : Devices<InductorCoupling>(DeviceKind::InductorCoupling)) {
    if (!c->first || !c->first->core) continue;
    MagneticCore* core = c->first->core;
    // This order, with the order of the couplings, is the layout of block, so saving and restoring
    // must agree on both.
    double* fields[6] = {&core->MAN, &core->HL, &core->HIL, &core->ML, &core->savedDmdh, &core->savedMagnetisingSlope};
    for (double* f : fields) {
      if (mode == 0) block[count] = *f;
      else if (mode == 1) *f = block[count];
      ++count;
    }
  }
  return count;
}

}  // namespace qv
