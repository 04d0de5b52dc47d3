// IGBTs: constants at the run temperature, the branch currents of the Hefner model with
// their numerical partial derivatives, the six charges, and the DC/transient and AC stamps.
#include "models/igbts.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "devices/model_records.h"
#include "models/temperature_update.h"
#include "solver/ac_stamping.h"
#include "solver/integration.h"
#include "solver/limiting.h"
#include "solver/newton.h"
#include "solver/solver_options.h"
#include "solver/solver_state.h"
#include "solver/stamping.h"

namespace qv {
namespace {

constexpr double kQ = 1.6021918e-19;
constexpr double kEps = 1.035943139907e-12;  // silicon, F/cm
constexpr double kNi0Squared = 2.1025e20;
constexpr double kInverseNi0Squared = 4.756242568370987e-21;
constexpr double kAnodeCritical = 0.55;
constexpr int kStates = 6;
constexpr int kIgbtNonConvergence = 40;

double ClampExp(double x) { return std::exp(std::clamp(x, -350.0, 350.0)); }
double Sign(double x) { return x < 0.0 ? -1.0 : 1.0; }

const double* ModelOf(const Igbt& d) { return d.header.model->working.values.data(); }

double InstanceOr(const IgbtValue& v, double model) { return v.given ? v.value : model; }

// The hole density at the anode edge of the base: (NB + p)^(1 - F) (p / ni0^2 + 1 / NB)
// = e^(veb / Vt) / NB^F, by Newton steps.
double AnodeHoleDensity(double nb, double f, double veb, double vt, bool& converged) {
  const double e = ClampExp(veb / vt);
  const double target = e / std::pow(nb, f);
  double p = e > 1.0 ? kNi0Squared * (e - 1.0) / nb : kNi0Squared;
  converged = false;
  const int limit = Options().ITL1;
  for (int i = 0; i < limit; ++i) {
    const double base = nb + p;
    const double value = std::pow(base, 1.0 - f) * (p * kInverseNi0Squared + 1.0 / nb) - target;
    if (std::fabs(value) <= 1e-15 * std::max(1.0, target)) {
      converged = true;
      break;
    }
    const double slope =
        (1.0 - f) * std::pow(base, -f) * (p * kInverseNi0Squared + 1.0 / nb) + std::pow(base, 1.0 - f) * kInverseNi0Squared;
    double next = p - value / slope;
    if (!(next > 0.0)) next = p / 2.0;
    const double change = std::fabs(next - p) / std::max(p, next);
    p = next;
    if (change <= 1e-9) {
      converged = true;
      break;
    }
  }
  return p;
}

// Which voltages each current depends on (vgs, vds, vae, veb), and where its conductances go.
struct Dependence {
  int current, voltage, slot;
};
constexpr Dependence kDependences[] = {
    {0, 0, kG0gs}, {0, 1, kG0ds}, {1, 3, kG1eb}, {1, 1, kG1ds}, {2, 3, kG2eb}, {2, 1, kG2ds}, {2, 2, kG2ae},
    {3, 0, kG3gs}, {3, 1, kG3ds}, {3, 2, kG3ae}, {3, 3, kG3eb}, {4, 3, kG4eb}, {4, 1, kG4ds}, {4, 2, kG4ae},
};

double DepletionWidth(double v, double nb) { return v > 0.0 ? std::sqrt(2.0 * kEps * v / (kQ * nb)) : 0.0; }

}  // namespace

IgbtCurrents EvaluateIgbtCurrents(const Igbt& d, const double* m, double vgs, double vds, double vae, double veb) {
  IgbtCurrents out{};
  out.converged = true;
  const double nb = m[kIgbtNb], mun = m[kIgbtMun], mup = m[kIgbtMup], kf = m[kIgbtKf];
  // MOS channel.
  const double vgst = vgs - m[kIgbtVt];
  if (vgst >= 0.0) {
    const double theta = 1.0 / (1.0 + m[kIgbtTheta] * vgst);
    if (vgst / kf < std::fabs(vds)) out.i[0] = Sign(vds) * d.kpValue * vgst * vgst * theta / 2.0;
    else out.i[0] = d.kpValue * kf * theta * (vgst * vds - kf * std::fabs(vds) * vds / 2.0);
  }
  // Base geometry and charge.
  const double w = d.w;
  out.wb = std::max(w - DepletionWidth(vds + 0.6, nb), 0.05 * w);
  const double wb = out.wb, l = d.diffusionLength;
  const double depletion =
      veb < 0.6 ? d.a * (std::sqrt(1.2431317678883999e-12 * kQ * nb) - std::sqrt(2.0 * kEps * kQ * nb * (0.6 - veb))) : 0.0;
  const double qbi = kQ * d.a * nb * wb;
  double rb = wb / (kQ * d.a * nb * mun);
  if (veb <= 0.0) {
    out.qb = depletion;
  } else {
    const double p0 = AnodeHoleDensity(nb, d.f, veb, d.vt, out.converged);
    out.qb = kQ * d.a * l * std::tanh(wb / (2.0 * l)) * p0;
    if (veb < 0.6 && depletion > out.qb) out.qb = depletion;
    const double qb = out.qb;
    out.i[1] = qb / d.tauValue + m[kIgbtJsne] * d.a * std::pow(2.0 * nb * qb / qbi, 2) * kInverseNi0Squared;
    const double mueff = mun + mup * qb / (qb + qbi);
    const double x = p0 / std::sinh(wb / l);
    const double s = std::sqrt(nb * nb + x * x);
    const double t = x + nb / std::tanh(wb / (2.0 * l));
    const double y = 0.99999999 * t < s ? Sign(t * s) * 0.5 * std::log(1999.0)
                                        : 0.5 * std::log(std::fabs((1.0 + s / t) / (1.0 - s / t)));
    const double neff = (wb / (2.0 * l)) * s / y;
    rb = wb / (kQ * d.a * mueff * neff);
  }
  out.i[4] = vae / rb;
  if (veb > 0.0) out.i[2] = out.i[4] / (1.0 + d.b) + (4.0 * d.b * mup * d.vt / ((1.0 + d.b) * wb * wb)) * out.qb;
  // Avalanche multiplication and generation.
  out.m = 1.0;
  if (vds > 0.0) {
    const double ratio = vds / d.bv;
    out.m = ratio >= 0.99999999 ? 1.0 / (1.0 - std::pow(0.99999999, m[kIgbtBvn]))
                                : 1.0 / (1.0 - std::pow(ratio, m[kIgbtBvn]));
  }
  const double generation = vds > 0.0 ? std::sqrt(kQ * kEps) * d.a * d.ni / d.tauValue * std::sqrt(2.0 * vds / nb) : 0.0;
  out.i[3] = out.m == 1.0 ? generation : (out.m - 1.0) * (out.i[0] + out.i[2]) + out.m * generation;
  return out;
}

MessageId SetUpIgbtInstances(double runTemperature) {
  for (Igbt* d : Devices<Igbt>(DeviceKind::Igbt)) {
    ModelInstance& model = *const_cast<ModelInstance*>(d->header.model);
    double deviceTemperature = runTemperature;
    DeviceTemperatureDelta(model, kIgbtTMeasured, runTemperature, &deviceTemperature);
    const double* m = model.working.values.data();
    const double tm = m[kIgbtTMeasured] + 273.15;
    const double eg = 1.16 - 7.02e-4 * tm * tm / (tm + 1108.0);
    d->ni = 1.45e10 * std::pow(tm / 300.15, 1.5) * ClampExp(21.5565981 - eg / (2.0 * 8.617087e-5 * tm));
    // A new run has no accepted point yet (0 stands for none).
    d->cPrevious = 0.0;
    std::fill(std::begin(d->capacitance), std::end(d->capacitance), 0.0);
    d->a = InstanceOr(d->area, m[kIgbtArea]) * 1e4;
    d->w = InstanceOr(d->wb, m[kIgbtWb]) * 100.0;
    d->agdArea = InstanceOr(d->agd, m[kIgbtAgd]) * 1e4;
    d->kpValue = InstanceOr(d->kp, m[kIgbtKp]);
    d->tauValue = InstanceOr(d->tau, m[kIgbtTau]);
    d->cgs = m[kIgbtCgs] * (d->a - d->agdArea);
    d->coxd = m[kIgbtCoxd] * d->agdArea;
    d->b = m[kIgbtMun] / m[kIgbtMup];
    d->vt = (deviceTemperature + 273.15) * 8.617086918058125e-5;
    d->mua = 2.0 * m[kIgbtMun] * m[kIgbtMup] / (m[kIgbtMun] + m[kIgbtMup]);
    d->diffusionLength = std::sqrt(d->mua * d->vt * d->tauValue);
    d->f = 2.0 * m[kIgbtMup] / (m[kIgbtMun] + m[kIgbtMup]);
    d->bv = m[kIgbtBvf] * 5.34e13 * std::pow(m[kIgbtNb], -0.75);
  }
  return 0;
}

MessageId SetUpIgbts() {
  for (Igbt* d : Devices<Igbt>(DeviceKind::Igbt)) {
    const int e = d->emitter, g = d->gate, c = d->collector, b = d->base, a = d->anode;
    const int pairs[][2] = {{e, e}, {g, g}, {c, c}, {b, b}, {a, a}, {e, g}, {e, c}, {e, b}, {e, a}, {g, e}, {g, b},
                            {c, e}, {c, b}, {c, a}, {b, e}, {b, g}, {b, c}, {b, a}, {a, e}, {a, c}, {a, b}};
    for (const auto& p : pairs)
      if (MessageId r = MatrixElement(p[0], p[1])) return r;
  }
  return 0;
}

namespace {

// Branch voltages of the present pass (vgs, vds, vae, veb) by the initialisation mode.
void PassVoltages(Igbt* d, const double* m, double v[4], bool& limit) {
  SolverState& s = Solver();
  const double* x = s.g_solution.data();
  auto from = [&](const double* sol, double out[4]) {
    out[0] = sol[d->gate] - sol[d->emitter];
    out[1] = sol[d->base] - sol[d->emitter];
    out[2] = sol[d->collector] - sol[d->anode];
    out[3] = sol[d->anode] - sol[d->base];
  };
  limit = false;
  switch (s.g_initMode) {
    case kInitJunction: {
      // The initial conditions are given as vds, vgs, vae, veb.
      constexpr int kIcOf[4] = {1, 0, 2, 3};
      for (int k = 0; k < 4; ++k) v[k] = d->off || !d->ic[kIcOf[k]].given ? 0.0 : d->ic[kIcOf[k]].value;
      const bool none = v[0] == 0.0 && v[1] == 0.0 && v[2] == 0.0 && v[3] == 0.0;
      if (!d->off && none && (s.g_runPhase == 2 || s.g_solverAnalysis == 1 || s.g_solverAnalysis == 3 || !s.g_useInitialConditions)) {
        v[0] = m[kIgbtVt] + 0.1;
        v[3] = kAnodeCritical;
        v[1] = v[2] = 0.0;
      }
      return;
    }
    case kInitFix:
      if (d->off) {
        v[0] = v[1] = v[2] = v[3] = 0.0;
        return;
      }
      from(x, v);
      limit = true;
      return;
    case kInitSmallSignal:
      v[0] = d->vgs;
      v[1] = d->vds;
      v[2] = d->vae;
      v[3] = d->veb;
      limit = true;
      return;
    case kInitFirstTimePoint:
    case kInitPredict: {
      double accepted[4], prior[4];
      from(s.g_acceptedSolution.data(), accepted);
      from(s.g_priorAcceptedSolution.data(), prior);
      d->vgs = accepted[0];
      d->vds = accepted[1];
      d->vae = accepted[2];
      d->veb = accepted[3];
      // The first time point has no earlier accepted point to extrapolate from (the prior
      // solution is still zero, which would double every voltage): it starts from the
      // accepted one.
      const double f = s.g_initMode == kInitFirstTimePoint ? 0.0 : s.g_predictorFactor;
      for (int k = 0; k < 4; ++k) v[k] = (1.0 + f) * accepted[k] - f * prior[k];
      limit = true;
      return;
    }
    default:
      from(x, v);
      limit = true;
      return;
  }
}

// Limiting of the new voltages against the stored ones; 1 when the anode junction moved.
// While veb is held back, vae keeps its stored value: the Newton step that asked for the
// larger veb also moved the anode, and that vae belongs to a base whose conductivity the
// held-back veb does not give. Taken alone it drives the base current far from anything
// the junction can carry, and at a strong gate the iteration then cycles between the
// collector voltage standing across the junction and standing across the base.
int LimitVoltages(const Igbt* d, const double* m, double v[4]) {
  int check = 0;
  const double veb = v[3];
  v[3] = LimitJunctionVoltage(v[3], d->veb, d->vt, kAnodeCritical, &check);
  v[0] = LimitFetVoltage(v[0], d->vgs, m[kIgbtVt]);
  if (v[1] > 0.0) v[1] = LimitDrainSourceVoltage(v[1], d->vds);
  else v[1] = -LimitDrainSourceVoltage(-v[1], -d->vds);
  if (v[3] > kAnodeCritical && std::fabs(v[3] - d->veb) > 0.05) v[3] = d->veb + (v[3] > d->veb ? 0.05 : -0.05);
  v[3] = std::min(v[3], 2.0);
  v[1] = std::max(v[1], -0.599);
  if (v[3] != veb) v[2] = d->vae;
  return check;
}


// The partial derivatives of the currents by central differences. The currents change
// their form where vds or veb passes 0 V (the generation current's square root starts, the
// anode junction's hole currents start), so a difference there is taken on the side the
// voltage lies on: a slope averaged across the corner matches neither side, and Newton
// steps then swing about 0 V without settling (a gate below threshold with 0 V on the
// collector).
void Conductances(const Igbt& d, const double* m, const double v[4], double g[kIgbtConductances]) {
  IgbtCurrents up[4], down[4];
  double spacing[4];
  for (int k = 0; k < 4; ++k) {
    const double h = 1e-4 * std::max(1.0, std::fabs(v[k]));
    double a[4] = {v[0], v[1], v[2], v[3]}, b[4] = {v[0], v[1], v[2], v[3]};
    const bool cornerAtZero = k == 1 || k == 3;
    if (cornerAtZero && v[k] > 0.0 && v[k] - h <= 0.0) {
      a[k] += h;
      spacing[k] = h;
    } else if (cornerAtZero && v[k] <= 0.0 && v[k] + h > 0.0) {
      b[k] -= h;
      spacing[k] = h;
    } else {
      a[k] += h;
      b[k] -= h;
      spacing[k] = 2.0 * h;
    }
    up[k] = EvaluateIgbtCurrents(d, m, a[0], a[1], a[2], a[3]);
    down[k] = EvaluateIgbtCurrents(d, m, b[0], b[1], b[2], b[3]);
  }
  for (const Dependence& dep : kDependences)
    g[dep.slot] = (up[dep.voltage].i[dep.current] - down[dep.voltage].i[dep.current]) / spacing[dep.voltage];
}

double BaseChargeCapacitance(const Igbt& d, const double* m, const double v[4]) {
  const double h = 1e-4;
  return (EvaluateIgbtCurrents(d, m, v[0], v[1], v[2], v[3] + h).qb -
          EvaluateIgbtCurrents(d, m, v[0], v[1], v[2], v[3] - h).qb) / (2.0 * h);
}

// The bypass test of a pass in the time loop: the anode junction at most 0.6 V, every
// branch voltage and every current the stored linearisation predicts within the bypass
// tolerance of the stored ones, and (after the first time point) state 4's current at
// most twenty times its charge's rate of change. The stored point is then reused.
bool Bypassed(const Igbt& d, const double v[4], const double predicted[5], const double* qh, const double* ih) {
  const SolverState& s = Solver();
  if (v[3] > 0.6 || s.g_runPhase != 2 || s.g_firstOrPredictedStep != 0 || s.g_initMode == kInitSmallSignal)
    return false;
  const SolverOptions& o = Options();
  const double t = s.g_bypassTolerance;
  const double stored[4] = {d.vgs, d.vds, d.vae, d.veb};
  for (int k = 0; k < 4; ++k)
    if (!(std::fabs(v[k] - stored[k]) < (std::max(std::fabs(v[k]), std::fabs(stored[k])) + o.VNTOL) * t)) return false;
  for (int k = 0; k < 5; ++k) {
    const double larger = std::max(std::fabs(predicted[k]), std::fabs(d.current[k]));
    if (!(std::fabs(predicted[k] - d.current[k]) < (larger + o.ABSTOL) * t)) return false;
  }
  if (s.g_initMode == kInitFirstTimePoint) return true;
  const double q4 = qh[4 * kHistorySlots], q4Previous = qh[4 * kHistorySlots + 1];
  return s.g_timeStep > 0.0 && 20.0 * std::fabs((q4 - q4Previous) / s.g_timeStep) >= std::fabs(ih[4 * kHistorySlots]);
}

}  // namespace

void IgbtCharges(const Igbt& d, double charges[6]) {
  // The instances keep their states in list order from the kind's first state on.
  const std::vector<double>& q = Solver().g_chargeHistory;
  int state = ComputeStateLayout().igbtBase;
  for (const Igbt* other : Devices<Igbt>(DeviceKind::Igbt)) {
    if (other == &d) break;
    state += kStates * kHistorySlots;
  }
  for (int k = 0; k < kStates; ++k) {
    const auto at = static_cast<std::size_t>(state + k * kHistorySlots);
    charges[k] = at < q.size() ? q[at] : 0.0;
  }
}

MessageId LoadIgbts() {
  SolverState& s = Solver();
  if (!s.g_devicesSetUp && DeviceCount(DeviceKind::Igbt) == 0) return 0;
  const double gmin = Options().GMIN;
  const bool uicOperatingPoint = s.g_runPhase == 1 && s.g_solverAnalysis == 2 && s.g_useInitialConditions;
  const bool chargeStep = s.g_runPhase != 1 || s.g_initMode == kInitSmallSignal || uicOperatingPoint;
  int state = ComputeStateLayout().igbtBase;
  for (Igbt* d : Devices<Igbt>(DeviceKind::Igbt)) {
    const double* m = ModelOf(*d);
    double v[4];
    bool limit = false;
    PassVoltages(d, m, v, limit);
    if (s.g_initMode != kInitJunction && s.g_initMode != kInitFix) {
      const double* x = s.g_solution.data();
      d->vAnodeEmitter = x[d->anode] - x[d->emitter];
      d->vBaseGate = x[d->base] - x[d->gate];
    }
    const int check = limit ? LimitVoltages(d, m, v) : 1;
    // The currents the stored linearisation predicts, for the convergence test.
    double predicted[5];
    {
      const double dv[4] = {v[0] - d->vgs, v[1] - d->vds, v[2] - d->vae, v[3] - d->veb};
      for (int k = 0; k < 5; ++k) predicted[k] = d->current[k];
      for (const Dependence& dep : kDependences) predicted[dep.current] += d->g[dep.slot] * dv[dep.voltage];
    }
    double* qh = s.g_chargeHistory.data() + state;
    double* ih = s.g_currentHistory.data() + state;
    const bool bypassed = limit && !check && Bypassed(*d, v, predicted, qh, ih);
    if (bypassed) {
      // The stored point stands: its voltages, currents and conductances, and the
      // present charge currents over the stored capacitances.
      v[0] = d->vgs;
      v[1] = d->vds;
      v[2] = d->vae;
      v[3] = d->veb;
    }
    const double vgs = v[0], vds = v[1], vae = v[2], veb = v[3];
    IgbtCurrents c{};
    double g[kIgbtConductances];
    double geq[kStates] = {}, cap[5] = {};
    if (bypassed) {
      for (int k = 0; k < 5; ++k) c.i[k] = d->current[k];
      for (int k = 0; k < kIgbtConductances; ++k) g[k] = d->g[k];
      if (chargeStep)
        for (int k = 0; k < 5; ++k) geq[k] = s.g_integrationCoefficients[0] * d->capacitance[k];
    } else {
      c = EvaluateIgbtCurrents(*d, m, vgs, vds, vae, veb);
      if (!c.converged) ++s.g_nonConvergedCount;
      Conductances(*d, m, v, g);
      if (veb > 0.0) {
        g[kG1eb] += gmin;
        g[kG1ds] += gmin;
        g[kG2eb] += gmin;
        g[kG2ds] += gmin;
      } else {
        g[kG1eb] = g[kG1ds] = gmin;
        g[kG2eb] = g[kG2ds] = 0.0;
      }
      // Charges: 0 gate-source, 1 drain-source depletion, 2 gate-drain, 3 base, 4 the Ccer
      // charge over vds, 5 (M - 1) times it.
      const double nb = m[kIgbtNb];
      if (chargeStep) {
        cap[0] = d->cgs;
        qh[0] = d->cgs * vgs;
        const double wds = vds <= -0.59999999 ? 0.024494897427832698 * std::sqrt(2.0 * kEps / (kQ * nb))
                                              : DepletionWidth(vds + 0.6, nb);
        qh[kHistorySlots] = kQ * nb * (d->a - d->agdArea) * wds;
        cap[1] = vds <= -0.59999999 || wds == 0.0 ? 0.0 : kEps * (d->a - d->agdArea) / wds;
        const double vdg = vds - vgs, vtd = m[kIgbtVtd];
        if (vds <= vgs - vtd) {
          qh[2 * kHistorySlots] = d->coxd * vdg;
          cap[2] = d->coxd;
        } else {
          const double wgd = DepletionWidth(vdg + vtd, nb);
          const double x = d->coxd * wgd / (kEps * d->agdArea);
          qh[2 * kHistorySlots] = (kEps * kQ * nb * d->agdArea * d->agdArea / d->coxd) * (x - std::log(1.0 + x)) - d->coxd * vtd;
          cap[2] = d->coxd / (1.0 + x);
        }
        qh[3 * kHistorySlots] = c.qb;
        cap[3] = BaseChargeCapacitance(*d, m, v);
        const double slope = vds > -0.6 ? std::sqrt(kEps / (2.0 * kQ * nb * (vds + 0.6))) : 0.0;
        double ccer = c.qb / (3.0 * c.wb) * slope;
        if (veb < 0.0 || ccer < 1e-12) ccer = 1e-12;
        cap[4] = ccer;
        if (s.g_runPhase == 1 && s.g_solverAnalysis == 2) {
          qh[4 * kHistorySlots] = ccer * vds;
        } else {
          const double dv = vds - (s.g_acceptedSolution[d->base] - s.g_acceptedSolution[d->emitter]);
          qh[4 * kHistorySlots] = qh[4 * kHistorySlots + 1] + (d->cPrevious != 0.0 ? (ccer + d->cPrevious) / 2.0 : ccer) * dv;
        }
        qh[5 * kHistorySlots] = (c.m - 1.0) * qh[4 * kHistorySlots];
        if (s.g_initMode == kInitFirstTimePoint) d->cPrevious = ccer;
        if (!uicOperatingPoint || s.g_initMode == kInitSmallSignal) {
          for (int k = 0; k < 5; ++k) d->capacitance[k] = cap[k];
          d->capacitance[5] = (c.m - 1.0) * cap[4];
        }
        if (!uicOperatingPoint && s.g_initMode != kInitSmallSignal) {
          if (s.g_initMode == kInitFirstTimePoint)
            for (int k = 0; k < kStates; ++k) qh[k * kHistorySlots + 1] = qh[k * kHistorySlots];
          const double caps[kStates] = {cap[0], cap[1], cap[2], cap[3], cap[4], (c.m - 1.0) * cap[4]};
          for (int k = 0; k < kStates; ++k) IntegrateChargeConductance(&geq[k], state + k * kHistorySlots, caps[k]);
          if (s.g_initMode == kInitFirstTimePoint)
            for (int k = 0; k < kStates; ++k) ih[k * kHistorySlots + 1] = ih[k * kHistorySlots];
        }
      }
      // The unmerged values are kept for AC and the next prediction.
      for (int k = 0; k < 5; ++k) d->current[k] = c.i[k];
      for (int k = 0; k < kIgbtConductances; ++k) d->g[k] = g[k];
      for (int k = 0; k < kStates; ++k) d->chargeConductance[k] = geq[k];
      d->vgs = vgs;
      d->vds = vds;
      d->vae = vae;
      d->veb = veb;
    }
    const bool charges = chargeStep && !uicOperatingPoint && s.g_initMode != kInitSmallSignal && s.g_runPhase != 1;
    double j[kStates] = {};
    if (charges)
      for (int k = 0; k < kStates; ++k) j[k] = ih[k * kHistorySlots] - geq[k] * (k == 0 ? vgs : k == 2 ? vds - vgs : k == 3 ? veb : vds);
    else
      for (double& x : geq) x = 0.0;
    // States 1, 3 and 4 run parallel to I0, I1 and I2.
    double i[5] = {c.i[0], c.i[1], c.i[2], c.i[3], c.i[4]};
    if (charges) {
      i[0] += ih[kHistorySlots];
      g[kG0ds] += geq[1];
      i[1] += ih[3 * kHistorySlots];
      g[kG1eb] += geq[3];
      i[2] += ih[4 * kHistorySlots];
      g[kG2ds] += geq[4];
    }
    if (!bypassed && !(s.g_initMode == kInitFix && d->off)) {
      if (check) {
        ++s.g_nonConvergedCount;
        RecordNonConvergence(d, kIgbtNonConvergence, 0.0);
      } else {
        const SolverOptions& o = Options();
        for (int k : {1, 2, 3, 0, 4}) {
          if (std::fabs(c.i[k] - predicted[k]) > o.RELTOL * std::max(std::fabs(c.i[k]), std::fabs(predicted[k])) + o.ABSTOL) {
            ++s.g_nonConvergedCount;
            RecordNonConvergence(d, kIgbtNonConvergence + 1, c.i[k]);
            break;
          }
        }
      }
    }
    // Equivalent currents of the linearised branches.
    const double vv[4] = {vgs, vds, vae, veb};
    double eq[5] = {i[0], i[1], i[2], i[3], i[4]};
    for (const Dependence& dep : kDependences) eq[dep.current] -= g[dep.slot] * vv[dep.voltage];
    double* rhs = s.g_rhsVector.data();
    rhs[d->emitter] += eq[0] + eq[2] + eq[3] + j[0];
    rhs[d->gate] += j[2] - j[0];
    rhs[d->collector] -= eq[4];
    rhs[d->base] += eq[1] - eq[0] - eq[3] - j[2];
    rhs[d->anode] += eq[4] - eq[1] - eq[2];
    const double* G = g;
    const double g0 = geq[0], g2 = geq[2];
    const double entries[21] = {
        G[kG3ds] + G[kG3gs] + G[kG2ds] + G[kG0ds] + G[kG0gs] + g0,
        g2 + g0,
        G[kG4ae],
        G[kG3ds] + G[kG1eb] + G[kG0ds] + g2 - G[kG3eb] - G[kG1ds],
        G[kG1eb] - G[kG2ae] + G[kG2eb] - G[kG4eb] + G[kG4ae],
        -g0 - G[kG0gs] - G[kG3gs],
        -G[kG2ae] - G[kG3ae],
        G[kG2eb] - G[kG0ds] - G[kG3ds] + G[kG3eb] - G[kG2ds],
        G[kG2ae] - G[kG2eb] + G[kG3ae] - G[kG3eb],
        -g0,
        -g2,
        -G[kG4ds],
        G[kG4ds] - G[kG4eb],
        G[kG4eb] - G[kG4ae],
        G[kG1ds] - G[kG3ds] - G[kG3gs] - G[kG0ds] - G[kG0gs],
        G[kG3gs] + G[kG0gs] - g2,
        G[kG3ae],
        G[kG3eb] - G[kG3ae] - G[kG1eb],
        G[kG4ds] - G[kG2ds] - G[kG1ds],
        G[kG2ae] - G[kG4ae],
        G[kG4eb] - G[kG2eb] - G[kG1eb] + G[kG2ds] + G[kG1ds] - G[kG4ds],
    };
    for (double e : entries) StampNext(e);
    DeviceInstance& h = d->header;
    if (h.flagsA) {
      // Into the collector I4; into the gate the gate-source charge current less the
      // gate-drain one (a current from B to G); out of the emitter the channel, hole and
      // multiplication currents (with the drain-source and Ccer charge currents merged into
      // them in the transient) and the gate-source charge current. A bypassed pass keeps
      // its stored branch currents but its charge currents are the present ones, so the
      // pins still close the nodes at the new time point.
      const double gateSource = charges ? ih[0] : 0.0, gateDrain = charges ? ih[2 * kHistorySlots] : 0.0;
      h.deviceCurrent.real = c.i[4];
      d->terminalCurrents[0] = {c.i[4], 0.0};
      d->terminalCurrents[1] = {gateSource - gateDrain, 0.0};
      d->terminalCurrents[2] = {-(i[0] + i[2] + c.i[3] + gateSource), 0.0};
    }
    if (bypassed) {
      // The outputs of the stored point stand; its powers still count in the totals.
      if (h.flagsB) {
        s.g_dissipatedTotal.real += h.powers->dissipatedPower.real;
        s.g_storedTotal.real += h.powers->storedPower.real;
      }
      state += kStates * kHistorySlots;
      continue;
    }
    if (h.flagsB) {
      const double vAE = s.g_solution[d->anode] - s.g_solution[d->emitter];
      const double pd = vae * c.i[4] + vAE * c.i[2] + veb * c.i[1] + vds * (c.i[0] + c.i[3]);
      double ps = 0.0;
      if (charges) {
        const double stateVoltage[5] = {vgs, vds, vds - vgs, veb, vAE};
        for (int k = 0; k < 5; ++k) ps += ih[k * kHistorySlots] * stateVoltage[k];
      }
      h.powers->dissipatedPower.real = pd;
      h.powers->storedPower.real = ps;
      s.g_dissipatedTotal.real += pd;
      s.g_storedTotal.real += ps;
    }
    state += kStates * kHistorySlots;
  }
  return 0;
}

MessageId LoadAcIgbts(int powerPass) {
  const double w = Solver().g_omega;
  for (Igbt* d : Devices<Igbt>(DeviceKind::Igbt)) {
    const int E = d->emitter, Gt = d->gate, C = d->collector, B = d->base, A = d->anode;
    const double* g = d->g;
    const double bgs = w * d->capacitance[0], bds = w * d->capacitance[1], bgd = w * d->capacitance[2],
                 bb = w * d->capacitance[3], bcer = w * d->capacitance[4];
    if (powerPass) {
      DeviceInstance& h = d->header;
      h.powers->acDissipatedPower = h.powers->acStoredPower = h.powers->acGeneratedPower = h.acDeviceCurrent = ComplexValue{};
      // Each conductance's current in its branch (from, to), controlled by its voltage.
      const int branch[5][2] = {{B, E}, {A, B}, {A, E}, {B, E}, {C, A}};
      const int voltage[4][2] = {{Gt, E}, {B, E}, {C, A}, {A, B}};
      // The collector takes the I4 terms; the emitter gives out the I0, I2 and I3 terms and
      // the gate-source, drain-source and Ccer charge currents; the gate takes the
      // gate-source current less the gate-drain one (from B to G).
      ComplexValue collector{}, emitter{}, share{};
      const auto add = [](ComplexValue& to, const ComplexValue& c, double sign) {
        to.real += sign * c.real;
        to.imaginary += sign * c.imaginary;
      };
      for (const Dependence& dep : kDependences) {
        AcVccsPower(&share, ComplexValue{g[dep.slot], 0.0}, &h.powers->acGeneratedPower, voltage[dep.voltage][0],
                    voltage[dep.voltage][1], branch[dep.current][0], branch[dep.current][1]);
        if (dep.current == 4) add(collector, share, 1.0);
        else if (dep.current != 1) add(emitter, share, -1.0);
      }
      ComplexValue gateSource{}, gateDrain{};
      // Ccer's current jw Ccer vds flows from A to E: the routine's current runs from its
      // last node to its first, so that its power is the one the branch takes in.
      AcTranssusceptancePower(&h.powers->acStoredPower, bcer, E, &share, B, E, A);
      add(emitter, share, -1.0);
      AcSusceptancePower(&h.powers->acStoredPower, B, A, &share, bb);
      AcSusceptancePower(&h.powers->acStoredPower, E, B, &share, bds);
      add(emitter, share, -1.0);
      AcSusceptancePower(&h.powers->acStoredPower, Gt, B, &gateDrain, bgd);
      AcSusceptancePower(&h.powers->acStoredPower, E, Gt, &gateSource, bgs);
      add(emitter, gateSource, -1.0);
      d->terminalCurrents[0] = collector;
      d->terminalCurrents[1] = {gateSource.real - gateDrain.real, gateSource.imaginary - gateDrain.imaginary};
      d->terminalCurrents[2] = emitter;
      h.acDeviceCurrent = collector;
      continue;
    }
    struct Stamp {
      int row, column;
      bool imaginary;
      double value;
    };
    const Stamp stamps[] = {
        {E, E, true, bcer + bds + bgs},
        {E, E, false, g[kG3ds] + g[kG3gs] + g[kG2ds] + g[kG0ds] + g[kG0gs]},
        {Gt, Gt, true, bgd + bgs},
        {C, C, false, g[kG4ae]},
        {B, B, true, bb + bgd + bds},
        {B, B, false, g[kG3ds] + g[kG1eb] + g[kG0ds] - g[kG3eb] - g[kG1ds]},
        {A, A, true, bb},
        {A, A, false, g[kG1eb] - g[kG2ae] + g[kG2eb] - g[kG4eb] + g[kG4ae]},
        {E, Gt, true, -bgs},
        {E, Gt, false, -g[kG0gs] - g[kG3gs]},
        {E, C, false, -g[kG2ae] - g[kG3ae]},
        {E, B, true, -bds - bcer},
        {E, B, false, g[kG2eb] - g[kG0ds] - g[kG3ds] + g[kG3eb] - g[kG2ds]},
        {E, A, false, g[kG2ae] - g[kG2eb] + g[kG3ae] - g[kG3eb]},
        {Gt, E, true, -bgs},
        {Gt, B, true, -bgd},
        {C, E, false, -g[kG4ds]},
        {C, B, false, g[kG4ds] - g[kG4eb]},
        {C, A, false, g[kG4eb] - g[kG4ae]},
        {B, E, true, -bds},
        {B, E, false, g[kG1ds] - g[kG3ds] - g[kG3gs] - g[kG0ds] - g[kG0gs]},
        {B, Gt, true, -bgd},
        {B, Gt, false, g[kG3gs] + g[kG0gs]},
        {B, C, false, g[kG3ae]},
        {B, A, true, -bb},
        {B, A, false, g[kG3eb] - g[kG3ae] - g[kG1eb]},
        {A, E, true, -bcer},
        {A, E, false, g[kG4ds] - g[kG2ds] - g[kG1ds]},
        {A, C, false, g[kG2ae] - g[kG4ae]},
        {A, B, true, bcer - bb},
        {A, B, false, g[kG4eb] - g[kG2eb] - g[kG1eb] + g[kG2ds] + g[kG1ds] - g[kG4ds]},
    };
    for (const Stamp& st : stamps) {
      const MessageId r = st.imaginary ? StampAcImaginary(st.value, st.row, st.column) : StampAcReal(st.value, st.row, st.column);
      if (r) return r;
    }
  }
  return 0;
}

void AcceptIgbtHistory() {
  // The Ccer charge integrates over vds by the trapezoid between the last accepted point
  // and the present one, so the capacitance of the accepted point is kept.
  for (Igbt* d : Devices<Igbt>(DeviceKind::Igbt)) d->cPrevious = d->capacitance[4];
}

void InstallIgbts() {
  RegisterDeviceKind(DeviceKind::Igbt, sizeof(Igbt), nullptr);
  ClaimStateSlots(DeviceKind::Igbt, kStates);
  RegisterSetUpRoutine(SetUpStep::Igbts, SetUpIgbts);
  RegisterLoadRoutine(LoadStep::Igbts, LoadIgbts);
  RegisterAcLoadRoutine(AcLoadStep::Igbts, LoadAcIgbts);
  RegisterDeviceTemperatureStep(SetUpIgbtInstances);
  IntegrationHookTable().acceptIgbtHistory = AcceptIgbtHistory;
}

}  // namespace qv
