// Bipolar transistors: the integral-charge Gummel-Poon model of NPN, PNP and lateral PNP
// devices, with a substrate diode (ISS, NS), a roll-off exponent NK, resistance
// temperature coefficients, region codes and powers. Temperature update, instance
// constants, matrix set-up, load and AC load.
#include <algorithm>
#include <cmath>

#include "core/guarded_math.h"
#include "devices/model_type_table.h"
#include "devices/semiconductor_records.h"
#include "models/junction_temperature.h"
#include "models/semiconductor_devices.h"
#include "models/semiconductor_load.h"
#include "models/temperature_update.h"
#include "solver/ac_stamping.h"
#include "solver/integration.h"
#include "solver/limiting.h"
#include "solver/newton.h"
#include "solver/solver_options.h"
#include "solver/stamping.h"

namespace qv {

namespace {

// Codes stored with a non-convergence record; they tell whether junction limiting or the
// collector, base or substrate current test failed.
constexpr int kCodeJunction = 14, kCodeCollector = 15, kCodeBase = 16, kCodeSubstrate = 17;
// In order: base-emitter, internal base-collector, substrate and external base-collector charge,
// then the excess phase history. Each takes kHistorySlots entries, and the load's offsets rely on
// this order.
constexpr int kStatesPerBjt = 5;

// A lateral device has its substrate junction at the internal base, the others at the internal
// collector. Set-up, load and AC load must all pick the same node.
bool IsLateral(const Bjt& q) { return q.modelType == kModelLpnp; }

// Scales the working values in place, mostly by multiplying, so they must hold the values for the
// measured temperature on entry; running it twice on the same values would compound the factors.
void UpdateBjtModelTemperature(ModelInstance& model, double runTemperature) {
  double* v = model.working.values.data();
  double deviceTemperature = runTemperature;
  DeviceTemperatureDelta(model, kQTMeasured, runTemperature, &deviceTemperature);
  v[kQDeviceTemperature] = deviceTemperature;
  // The adjustment below overwrites the potential, so the old one is kept to form the ratio that
  // rescales the values derived from it.
  const double vjeOld = v[kQVje];
  const JunctionTemperature t =
      AdjustJunctionForTemperature(v, kQCje, kQVje, v[kQMje], deviceTemperature, v[kQTMeasured]);
  v[kQVt] = t.vt;
  v[kQIs] *= SaturationCurrentFactor(t.ratio, 1.0, t.vt, v[kQEg], v[kQXti]);
  const double beta = std::pow(t.ratio, v[kQXtb]);
  v[kQBf] *= beta;
  v[kQBr] *= beta;
  v[kQIse] *= SaturationCurrentFactor(t.ratio, v[kQNe], t.vt, v[kQEg], v[kQXti]);
  v[kQIsc] *= SaturationCurrentFactor(t.ratio, v[kQNc], t.vt, v[kQEg], v[kQXti]);
  v[kQIss] *= SaturationCurrentFactor(t.ratio, v[kQNs], t.vt, v[kQEg], v[kQXti]);
  // The forward-bias limit is stored as a voltage and moves with the junction potential. If the
  // potential falls from 0.75 to 0.60, the ratio is 0.8, so the limit and kQBeF4 shrink to 80
  // percent and kQBeF3 grows by 1.25.
  const double re = v[kQVje] / vjeOld;
  v[kQFc] *= re;
  v[kQBeF4] *= re;
  v[kQBeF3] /= re;
  const double vjcOld = v[kQVjc];
  AdjustJunctionForTemperature(v, kQCjc, kQVjc, v[kQMjc], deviceTemperature, v[kQTMeasured]);
  const double rc = v[kQVjc] / vjcOld;
  v[kQBcLimit] *= rc;
  v[kQBcF4] *= rc;
  v[kQBcF3] /= rc;
  // Computed after the saturation current has been scaled, because the critical voltage depends on
  // the current at the device temperature.
  v[kQVcritBe] = CriticalVoltage(v[kQNf] * t.vt, v[kQIs]);
  v[kQVcritBc] = CriticalVoltage(v[kQNr] * t.vt, v[kQIs]);
  // The base values are resistances and are multiplied, while the emitter and collector values are
  // conductances and are divided by the same kind of polynomial. A first-order coefficient of
  // 0.001 over 50 degrees raises a resistance by 1.05 and divides a conductance by 1.05.
  v[kQRb] *= 1.0 + v[kQTrb1] * t.dT + v[kQTrb2] * t.dT2;
  v[kQRe] /= 1.0 + v[kQTre1] * t.dT + v[kQTre2] * t.dT2;
  v[kQRc] /= 1.0 + v[kQTrc1] * t.dT + v[kQTrc2] * t.dT2;
  v[kQRbm] *= 1.0 + v[kQTrm1] * t.dT + v[kQTrm2] * t.dT2;
  const double rmin = Options().RMIN, gmax = Temperatures().g_maxConductance;
  // Zero means that the resistor is absent and must stay zero. Other base resistances are raised
  // to at least RMIN, and the conductances below are capped at the largest one allowed.
  for (int slot : {kQRb, kQRbm})
    if (v[slot] != 0.0) v[slot] = std::max(v[slot], rmin);
  for (int slot : {kQRe, kQRc})
    if (v[slot] != 0.0) v[slot] = std::min(v[slot], gmax);
}

// Turns the model values into those of one instance: currents and conductances grow with the area,
// resistances and the reciprocal knee currents shrink with it. It reads the scaled model values,
// so it has to run after the model's temperature update.
void SetUpBjtInstance(Bjt& q) {
  const double* v = q.header.model->working.values.data();
  const double area = q.area;
  q.is = v[kQIs] * area;
  q.ise = v[kQIse] * area;
  q.isc = v[kQIsc] * area;
  q.iss = v[kQIss] * area;
  q.irb = v[kQIrb] * area;
  q.gRE = v[kQRe] * area;
  q.gRC = v[kQRc] * area;
  q.invIkf = v[kQIkf] / area;
  q.invIkr = v[kQIkr] / area;
  // Taking the smaller value keeps the variable part from going negative. With 100 and 10 ohms and
  // an area of 2, the fixed part is 5 and the variable part 45.
  q.rbMin = std::min(v[kQRbm], v[kQRb]) / area;
  q.rbRest = v[kQRb] / area - q.rbMin;
}

// Junction current and conductance with the leakage term of one junction.
struct JunctionCurrents {
  double c = 0.0, g = 0.0, cn = 0.0, gn = 0.0;
};

// Above -5 nVt the diode equation and its exact slope are used. Below it the current settles at
// -is + gmin v, and the conductance returned is the chord c / v, not the slope; v is negative
// there, so the division cannot meet zero. The leakage part is kept apart because it does not pass
// through the base charge.
JunctionCurrents Junction(double v, double is, double nVt, double leak, double nLeakVt, double gmin) {
  JunctionCurrents j;
  if (v > -5.0 * nVt) {
    const double e = ClampedExp(v / nVt);
    j.c = is * (e - 1.0) + gmin * v;
    j.g = is * e / nVt + gmin;
    if (leak != 0.0) {
      const double en = ClampedExp(v / nLeakVt);
      j.cn = leak * (en - 1.0);
      j.gn = leak * en / nLeakVt;
    }
  } else {
    j.g = gmin - is / v;
    j.c = j.g * v;
    j.gn = -leak / v;
    j.cn = j.gn * v;
  }
  return j;
}

// Normalised base charge qb and its derivatives. The roll-off term s = arg^NK enters qb
// as q1 (1 + s) / 2, so its derivative carries NK arg^(NK - 1) for every NK.
struct BaseCharge {
  double qb = 1.0, dqbdve = 0.0, dqbdvc = 0.0;
};

BaseCharge BaseChargeOf(const Bjt& q, const double* v, double vbe, double vbc, double cbe, double cbc, double gbe,
                        double gbc) {
  // Both Early voltages are stored as reciprocals, so zero stands for an infinite voltage and
  // needs no special case.
  const double invVaf = v[kQVaf], invVar = v[kQVar];
  BaseCharge b;
  const double q1 = 1.0 / (1.0 - vbc * invVaf - vbe * invVar);
  // Without knee currents only the Early effect is left, and the root or power is skipped.
  if (q.invIkf == 0.0 && q.invIkr == 0.0) {
    b.qb = q1;
    b.dqbdve = q1 * q1 * invVar;
    b.dqbdvc = q1 * q1 * invVaf;
    return b;
  }
  const double nk = v[kQNk];
  // The clamp keeps the root and power real for strongly negative currents; at zero, s stays 1
  // with no slope. With cbe / IKF = 2 and no collector term, arg is 9, and an exponent of 0.5
  // gives s = 3 and qb = 2 q1.
  const double arg = std::max(0.0, 1.0 + 4.0 * (cbe * q.invIkf + cbc * q.invIkr));
  double s = 1.0, slope = 0.0;  // s and ds/darg / 4 ... times 4 below
  if (arg != 0.0) {
    if (nk == 0.5) {
      s = std::sqrt(arg);
      slope = 0.5 / s;
    } else {
      s = std::pow(arg, nk);
      slope = nk * s / arg;
    }
  }
  b.qb = q1 * (1.0 + s) / 2.0;
  // d qb = q1^2 (1 + s)/2 d(q1 terms) + q1/2 ds, ds = slope x 4 (gbe/IKF dvbe + gbc/IKR dvbc)
  b.dqbdve = q1 * (b.qb * invVar + 2.0 * slope * gbe * q.invIkf);
  b.dqbdvc = q1 * (b.qb * invVaf + 2.0 * slope * gbc * q.invIkr);
  return b;
}

}  // namespace

// All models are updated before the instances, since each instance copies values that the model
// update has just scaled.
MessageId UpdateBjtTemperatures(double runTemperature) {
  ForEachDeviceModel(DeviceKind::Bjt,
                     [runTemperature](ModelInstance& model) { UpdateBjtModelTemperature(model, runTemperature); });
  for (Bjt* q : Devices<Bjt>(DeviceKind::Bjt)) SetUpBjtInstance(*q);
  return 0;
}

// Reserves the matrix elements in the exact order in which LoadBjtDevices later fills them with
// StampNext. The conditions on gRE and gRC must be the same in both places, or every later stamp
// would land in the wrong element. The first non-zero message ends the set-up.
MessageId SetUpBjtDevices() {
  for (Bjt* q : Devices<Bjt>(DeviceKind::Bjt)) {
    const int b = q->base, e = q->emitter, c = q->collector, s = q->substrate;
    const int bp = q->baseInternal, ep = q->emitterInternal, cp = q->collectorInternal;
    const int x = IsLateral(*q) ? bp : cp;
    MessageId r = MatrixElement(b, b);
    if (!r && q->gRE != 0.0) {
      if (!(r = MatrixElement(e, e)) && !(r = MatrixElement(e, ep))) r = MatrixElement(ep, e);
    }
    if (!r && q->gRC != 0.0) {
      if (!(r = MatrixElement(c, cp)) && !(r = MatrixElement(cp, c))) r = MatrixElement(c, c);
    }
    // These sixteen elements are reserved for every device, whatever its resistances, and match
    // the last sixteen stamps of the load one for one.
    const int pairs[][2] = {{cp, cp}, {bp, bp}, {ep, ep}, {b, bp}, {cp, bp}, {cp, ep}, {bp, b}, {bp, cp},
                            {bp, ep}, {ep, cp}, {ep, bp}, {s, s},   {x, s},   {s, x},   {b, cp}, {cp, b}};
    for (const auto& p : pairs)
      if (!r) r = MatrixElement(p[0], p[1]);
    if (r) return r;
  }
  return 0;
}

// For each device it chooses the junction voltages, limits them or finds that the last evaluation
// still holds, evaluates currents, conductances and charges, and stamps the linearised result. The
// voltages are in NPN sense: the polarity factor is applied on reading the solution and again on
// writing the right-hand side.
MessageId LoadBjtDevices() {
  SolverState& s = Solver();
  const double gmin = Options().GMIN;
  const double* x = s.g_solution.data();
  const auto [uicOperatingPoint, chargeStep] = CurrentChargePasses();
  int state = ComputeStateLayout().bjtBase;
  for (Bjt* q : Devices<Bjt>(DeviceKind::Bjt)) {
    const double* v = q->header.model->working.values.data();
    const double d = q->polarity;
    const double vt = v[kQVt];
    const double nfVt = v[kQNf] * vt, nrVt = v[kQNr] * vt, nsVt = v[kQNs] * vt;
    const int b = q->base, sub = q->substrate;
    const int bp = q->baseInternal, ep = q->emitterInternal, cp = q->collectorInternal;
    const bool lateral = IsLateral(*q);
    double vbe = 0.0, vbc = 0.0, vcs = 0.0, vbx = 0.0;
    bool limitingMode = false;
    auto fromSolution = [&](const double* sol) {
      vbe = d * (sol[bp] - sol[ep]);
      vbc = d * (sol[bp] - sol[cp]);
    };
    auto substrateAndExternal = [&](const double* sol) {
      // The lateral substrate junction is measured from the internal base without the polarity
      // factor, and its equivalent current below leaves the factor out as well.
      vcs = lateral ? sol[sub] - sol[bp] : d * (sol[sub] - sol[cp]);
      vbx = d * (sol[b] - sol[cp]);
    };
    switch (s.g_initMode) {
      case kInitJunction:
        if (uicOperatingPoint) {
          vbe = d * q->icVbe;
          vbc = vbx = d * (q->icVbe - q->icVce);
          vcs = 0.0;
        } else {
          // The base-emitter junction starts at its critical voltage so that the first iteration
          // already conducts; a device marked off starts at zero.
          vbc = vbx = vcs = 0.0;
          vbe = q->off ? 0.0 : v[kQVcritBe];
        }
        break;
      case kInitFix:
        // A device marked off is held at zero volts on all junctions during this pass, and the
        // convergence count below leaves it out.
        if (q->off) break;
        fromSolution(x);
        substrateAndExternal(x);
        limitingMode = true;
        break;
      case kInitSmallSignal:
        vbe = q->vbe;
        vbc = q->vbc;
        vcs = q->vcs;
        vbx = d * (x[b] - x[cp]);
        break;
      case kInitFirstTimePoint:
        vbe = q->vbe;
        vbc = q->vbc;
        vcs = q->vcs;
        vbx = s.g_runPhase == 2 && s.g_useInitialConditions
                  ? d * (q->icVbe - q->icVce)
                  : d * (s.g_acceptedSolution[b] - s.g_acceptedSolution[cp]);
        break;
      case kInitPredict: {
        const double* a = s.g_acceptedSolution.data();
        const double* p = s.g_priorAcceptedSolution.data();
        // The stored voltages become those of the accepted point, since limiting and the
        // convergence test compare against them. The new ones extrapolate the last two points:
        // 0.68 then 0.70 with a factor of 1 predicts 0.72. The substrate and external voltages
        // come from the present solution instead.
        q->vbe = d * (a[bp] - a[ep]);
        q->vbc = d * (a[bp] - a[cp]);
        const double f = s.g_predictorFactor;
        vbe = (1.0 + f) * q->vbe - f * d * (p[bp] - p[ep]);
        vbc = (1.0 + f) * q->vbc - f * d * (p[bp] - p[cp]);
        substrateAndExternal(x);
        limitingMode = true;
        break;
      }
      default:
        fromSolution(x);
        substrateAndExternal(x);
        limitingMode = true;
        break;
    }

    // Starts set, so that a pass whose voltages were imposed and not taken from the solution
    // counts as not converged and a further iteration follows.
    int check = 1;
    bool bypass = false;
    double cchat = 0.0, cbhat = 0.0, ccshat = 0.0;
    if (limitingMode) {
      // Predicts each current from the last evaluation's conductances. The predictions serve the
      // bypass test here and the convergence test after the evaluation.
      const double dvbe = vbe - q->vbe, dvbc = vbc - q->vbc;
      ccshat = q->ccs + q->gcs * (vcs - q->vcs);
      cchat = q->cc + (q->gm + q->go) * dvbe - (q->go + q->gmu) * dvbc;
      // The base current's prediction carries every conductance the stamps give it: the
      // base-emitter charge's dependence on vbc (geqcb, from the Early and VTF terms) as
      // well. Without it, a transistor whose collector swings at a high-impedance node
      // fails this test at every small step and the run creeps at femtosecond steps.
      cbhat = q->cb + q->gpi * dvbe + (q->gmu + q->geqcb) * dvbc;
      if (s.g_deviceChecksEnabled && TestVoltageConvergence(vbe, q->vbe) && TestVoltageConvergence(vbc, q->vbc) &&
          TestVoltageConvergence(vcs, q->vcs) && TestCurrentConvergence(ccshat, q->ccs) &&
          TestCurrentConvergence(cchat, q->cc) && TestCurrentConvergence(cbhat, q->cb)) {
        // All voltages and currents agree with the last evaluation, so its stored results are
        // stamped again without evaluating the exponentials.
        bypass = true;
      } else {
        // The third flag starts clear because a device without substrate saturation current has no
        // such junction to limit; left set, it would keep the device from ever converging.
        int c1 = 1, c2 = 1, c3 = 0;
        LimitJunctionVoltageInPlace(&vbe, &c1, q->vbe, nfVt, v[kQVcritBe]);
        LimitJunctionVoltageInPlace(&vbc, &c2, q->vbc, nrVt, v[kQVcritBc]);
        if (q->iss != 0.0) {
          c3 = 1;
          LimitJunctionVoltageInPlace(&vcs, &c3, q->vcs, nsVt, CriticalVoltage(nsVt, q->iss));
        }
        check = c1 || c2 || c3;
      }
    }

    if (!bypass) {
      const JunctionCurrents be = Junction(vbe, q->is, nfVt, q->ise, v[kQNe] * vt, gmin);
      const JunctionCurrents bc = Junction(vbc, q->is, nrVt, q->isc, v[kQNc] * vt, gmin);
      double ccs = 0.0, gcs = 0.0;
      // Follows the same two-range form as Junction, without a leakage term. With no saturation
      // current both values stay zero, gmin included.
      if (q->iss != 0.0) {
        if (vcs > -5.0 * nsVt) {
          const double ex = ClampedExp(vcs / nsVt);
          ccs = q->iss * (ex - 1.0) + gmin * vcs;
          gcs = q->iss * ex / nsVt + gmin;
        } else {
          gcs = gmin - q->iss / vcs;
          ccs = gcs * vcs;
        }
      }
      double cbe = be.c, gbe = be.g;
      const double cbc = bc.c, gbc = bc.g;
      const BaseCharge charge = BaseChargeOf(*q, v, vbe, vbc, cbe, cbc, gbe, gbc);
      const double qb = charge.qb;

      // Excess phase: a second-order filter over the transport current's history.
      double cex = cbe, gex = gbe, ccExcess = 0.0;
      const double td = v[kQPtf];
      // The fifth state has no charge; its current history holds the filtered transport current of
      // the present and the earlier time points.
      double* excess = &s.g_currentHistory[state + 4 * kHistorySlots];
      if (s.g_runPhase != 1 && td != 0.0) {
        const double h = s.g_timeStepHistory[0], hOld = s.g_timeStepHistory[1];
        const double a = h / td, b3 = 3.0 * a, a2 = b3 * a;
        const double denom = 1.0 + a2 + b3;
        const double arg3 = a2 / denom;
        // Seeding both earlier values with the steady current starts the filter at rest.
        if (s.g_initMode == kInitFirstTimePoint) excess[1] = excess[2] = cbe / qb;
        const double ratio = hOld != 0.0 ? h / hOld : 1.0;
        // With h equal to td and equal steps, denom is 7 and the result is (5 excess[1] -
        // excess[2]) / 7 plus 3/7 of the new current. For a steady current that is 4/7 + 3/7, so
        // the filter leaves it unchanged.
        ccExcess = (excess[1] * (1.0 + ratio + b3) - excess[2] * ratio) / denom;
        cex = cbe * arg3;
        gex = gbe * arg3;
        excess[0] = ccExcess + cex / qb;
      }
      // The transport current is divided by the base charge, while the recombination and leakage
      // currents are not. When the filter is idle, cex equals cbe and ccExcess is zero.
      double cc = ccExcess + (cex - cbc) / qb - cbc / v[kQBr] - bc.cn;
      double cb = cbe / v[kQBf] + be.cn + cbc / v[kQBr] + bc.cn;
      double gpi = gbe / v[kQBf] + be.gn;
      double gmu = gbc / v[kQBr] + bc.gn;
      // This is minus the transport current's derivative with respect to vbc. The derivative with
      // respect to vbe is gm + go, which is why go is subtracted on the next line and must be
      // computed first.
      double go = (gbc + (cex - cbc) * charge.dqbdvc / qb) / qb;
      double gm = (gex - (cex - cbc) * charge.dqbdve / qb) / qb - go;
      // Holds a resistance until it is inverted below. The part above the minimum falls as the
      // base charge grows.
      double gx = q->rbMin + q->rbRest / qb;
      if (q->irb != 0.0) {
        // The floor keeps the root and z away from zero, where the expression would divide by
        // zero. For small z, tz - z approaches z^3 / 3, so the resistance approaches rbMin +
        // rbRest.
        const double xr = std::max(cb / q->irb, 1e-9);
        const double z = (std::sqrt(1.0 + 14.59025 * xr) - 1.0) * 0.4112349385203766805 / std::sqrt(xr);
        const double tz = std::tan(z);
        gx = q->rbMin + 3.0 * q->rbRest * (tz - z) / (z * tz * tz);
      }
      // Zero resistance stays zero and is not inverted; the stamps then add no base conductance.
      if (gx != 0.0) gx = 1.0 / gx;

      double geqcb = 0.0, gcsub = gcs, geqbx = 0.0;
      bool smallSignalOnly = false;
      if (chargeStep) {
        const double tf = v[kQTf];
        double cbeCharge = cbe, gbeCharge = gbe;
        // Transit-time charge that varies with bias. Only the current and conductance are prepared
        // here; tf itself is applied in JunctionCharge, except for geqcb, which is stamped
        // directly and so includes it.
        if (tf != 0.0 && vbe > 0.0) {
          double argtf = 0.0, arg2 = 0.0, arg3 = 0.0;
          if (v[kQXtf] != 0.0) {
            argtf = v[kQXtf];
            if (v[kQVtf] != 0.0) argtf *= SafeExp(vbc * v[kQVtf]);
            arg2 = argtf;
            const double itf = v[kQItf] * q->area;
            if (itf != 0.0) {
              // The factor 3 - 2t comes from differentiating cbe t^2. At cbe equal to itf, t is
              // 0.5, so the charge term is scaled by 0.25 and its derivative by 0.5.
              const double t = cbe / (cbe + itf);
              argtf *= t * t;
              arg2 = argtf * (3.0 - 2.0 * t);
            }
            arg3 = cbe * argtf * v[kQVtf];
          }
          cbeCharge = cbe * (1.0 + argtf) / qb;
          // Quotient rule: the charge is divided by qb, which itself depends on vbe. The next line
          // does the same for vbc.
          gbeCharge = (gbe * (1.0 + arg2) - cbeCharge * charge.dqbdve) / qb;
          geqcb = tf * (arg3 - cbeCharge * charge.dqbdvc) / qb;
        }
        const double czcs = v[kQCjs] * q->area;
        double qcs = 0.0, capcs = 0.0;
        if (czcs > 0.0) {
          const double vjs = v[kQVjs], mjs = v[kQMjs];
          // The power law serves reverse bias only; forward bias uses its linear continuation,
          // which has no pole at vjs. Both give zero charge and capacitance czcs at zero volts.
          // With vjs 0.75, mjs 0.5 and vcs -2.25, u is 4 and w is 0.5, so the capacitance is half
          // of czcs.
          if (vcs < 0.0) {
            const double u = 1.0 - vcs / vjs;
            const double w = mjs == 0.0 ? 1.0 : mjs == 0.5 ? 1.0 / std::sqrt(u) : std::exp(-mjs * std::log(u));
            qcs = vjs * czcs * (1.0 - u * w) / (1.0 - mjs);
            capcs = czcs * w;
          } else {
            qcs = vcs * czcs * (1.0 + mjs * vcs / (2.0 * vjs));
            capcs = czcs * (1.0 + mjs * vcs / vjs);
          }
        }
        s.g_chargeHistory[state + 2 * kHistorySlots] = qcs;
        const double czc = v[kQCjc] * q->area;
        double capbe = 0.0, capbc = 0.0, capbx = 0.0;
        JunctionCharge(v, kQFc, kQBeF2, state, vbe, v[kQVje], v[kQMje], tf, cbeCharge, v[kQCje] * q->area, gbeCharge,
                       &capbe, false);
        // The collector capacitance is split: the fraction kQXcjc lies at the internal base, and
        // the rest, without transit-time charge, between the external base and the internal
        // collector. A fraction of 0.4 leaves 0.6 for the external part.
        JunctionCharge(v, kQBcLimit, kQBcF2, state + kHistorySlots, vbc, v[kQVjc], v[kQMjc], v[kQTr], cbc,
                       czc * v[kQXcjc], gbc, &capbc, false);
        JunctionCharge(v, kQBcLimit, kQBcF2, state + 3 * kHistorySlots, vbx, v[kQVjc], v[kQMjc], 0.0, 0.0,
                       czc * (1.0 - v[kQXcjc]), 0.0, &capbx, false);
        if (!uicOperatingPoint) {
          q->capbe = capbe;
          q->capbc = capbc;
          q->capcs = capcs;
          q->capbx = capbx;
          q->geqcb = geqcb;
          // The small-signal pass needs only the capacitances just stored and does not integrate
          // them into currents.
          if (s.g_initMode == kInitSmallSignal) {
            smallSignalOnly = true;
          } else {
            double* qh = s.g_chargeHistory.data() + state;
            double* ih = s.g_currentHistory.data() + state;
            // Copies the four charges into the previous slot, so the first step does not see a
            // jump from an unset history.
            if (s.g_initMode == kInitFirstTimePoint)
              for (int k = 0; k < 4; ++k) qh[k * kHistorySlots + 1] = qh[k * kHistorySlots];
            double geq = 0.0;
            IntegrateChargeConductance(&geq, state, capbe);
            // Makes a conductance of the charge's derivative with respect to vbc. The AC load
            // multiplies the unscaled value by the angular frequency instead.
            geqcb *= s.g_integrationCoefficients[0];
            // The base-emitter charging current enters the base only, while the base-collector one
            // enters the base and leaves the collector, hence the opposite signs below.
            gpi += geq;
            cb += ih[0];
            IntegrateChargeConductance(&geq, state + kHistorySlots, capbc);
            gmu += geq;
            cb += ih[kHistorySlots];
            cc -= ih[kHistorySlots];
            if (s.g_initMode == kInitFirstTimePoint) ih[kHistorySlots + 1] = ih[kHistorySlots];
            if (s.g_runPhase != 1) {
              IntegrateChargeConductance(&geq, state + 2 * kHistorySlots, capcs);
              gcsub = geq + gcs;
              ccs += ih[2 * kHistorySlots];
              IntegrateChargeConductance(&geq, state + 3 * kHistorySlots, capbx);
              geqbx = geq;
            }
          }
        }
      }

      // The tests form one chain, so a device records at most one cause per pass. The base and
      // substrate currents are tested only while nothing has been counted as failing, because a
      // single failure already forces another iteration.
      if (!smallSignalOnly && !(s.g_initMode == kInitFix && q->off)) {
        if (check) {
          ++s.g_nonConvergedCount;
          RecordNonConvergence(q, kCodeJunction, 0.0);
        } else if (CountCurrentNonConvergence(cc, cchat)) {
          RecordNonConvergence(q, kCodeCollector, cchat);
        } else if (s.g_nonConvergedCount == 0 && CountCurrentNonConvergence(cb, cbhat)) {
          RecordNonConvergence(q, kCodeBase, cbhat);
        } else if (s.g_nonConvergedCount == 0 && CountCurrentNonConvergence(ccs, ccshat)) {
          RecordNonConvergence(q, kCodeSubstrate, ccshat);
        }
      }
      // The stored values are the reference for the next iteration's limiting and bypass, and the
      // stamps below read them too.
      q->vbe = vbe;
      q->vbc = vbc;
      q->vcs = vcs;
      q->vbx = vbx;
      q->ccs = ccs;
      q->gcs = gcs;
      q->cc = cc;
      q->cb = cb;
      q->cbe = cbe;
      q->cbc = cbc;
      q->qb = qb;
      q->gpi = gpi;
      q->gmu = gmu;
      q->gm = gm;
      q->go = go;
      q->gx = gx;
      q->gcsub = gcsub;
      q->geqbx = geqbx;
      if (!smallSignalOnly) q->geqcb = geqcb;
      if (q->header.flagsA) {
        const double substrate = d * ccs;
        q->terminalCurrents[0] = {d * cc - (lateral ? 0.0 : substrate), 0.0};
        q->terminalCurrents[1] = {d * cb - (lateral ? substrate : 0.0), 0.0};
        q->terminalCurrents[3] = {substrate, 0.0};
        // The emitter current is minus the sum of the other three, so the collector and base
        // entries must be set before it.
        q->terminalCurrents[2] = {-(q->terminalCurrents[0].real + q->terminalCurrents[1].real + substrate), 0.0};
        q->header.deviceCurrent = q->terminalCurrents[0];
      }
      if (q->header.flagsB) {
        DeviceInstance& h = q->header;
        // Transport current times collector-emitter voltage, plus the recombination and leakage
        // currents times their junction voltages. The series resistances follow, each only when
        // present; the charging currents count as stored power.
        double pd = (vbe - vbc) * (cbe - cbc) / qb + vbc * (cbc / v[kQBr] + bc.cn) + vbe * (cbe / v[kQBf] + be.cn);
        const double ic = d * cc, ib = d * cb, ie = -(ic + ib);
        if (q->gRC != 0.0) pd += ic * ic / q->gRC;
        if (q->gRE != 0.0) pd += ie * ie / q->gRE;
        if (gx != 0.0) pd += ib * ib / gx;
        const double* ih = s.g_currentHistory.data() + state;
        const double ps = vbc * ih[kHistorySlots] + vcs * ih[2 * kHistorySlots] + vbe * ih[0];
        h.powers->dissipatedPower.real = pd;
        h.powers->storedPower.real = ps;
        s.g_dissipatedTotal.real += pd;
        s.g_storedTotal.real += ps;
        // Exceeding the power limit overrides the other codes. Otherwise vbe 0.7 with vbc 0.5
        // leaves 0.2 V across collector and emitter and gives 1, vbc -4 gives 6, and vbe 0.3 gives
        // 3.
        h.region = pd > h.powerLimit ? 4 : vbe > 0.5 ? (std::fabs(vbe - vbc) < 0.3 ? 1 : 6) : 3;
      }
    }

    // Right-hand side and matrix, in set-up order.
    const double cc = q->cc, cb = q->cb, gm = q->gm, go = q->go, gpi = q->gpi, gmu = q->gmu, gx = q->gx;
    const double geqcb = q->geqcb, gcsub = q->gcsub, geqbx = q->geqbx;
    const double vbeS = q->vbe, vbcS = q->vbc, vcsS = q->vcs, vbxS = q->vbx;
    // Each equivalent source is the current minus its conductances times the voltages at which it
    // was evaluated, so the linear system reproduces the device exactly at that point.
    const double ceqbe = d * (cc + cb - vbeS * (gm + go + gpi) + vbcS * (go - geqcb));
    const double ceqbc = d * (-cc + vbeS * (gm + go) - vbcS * (gmu + go));
    double ceqcs = q->ccs - gcsub * vcsS;
    if (!lateral) ceqcs *= d;
    const double ceqbx = d * (s.g_currentHistory[state + 3 * kHistorySlots] - vbxS * geqbx);
    double* rhs = s.g_rhsVector.data();
    // Every source is taken from one node and given to another, so the five entries add up to
    // zero.
    rhs[b] -= ceqbx;
    rhs[cp] += ceqbx + ceqbc + (lateral ? 0.0 : ceqcs);
    rhs[bp] -= ceqbe + ceqbc + (lateral ? ceqcs : 0.0);
    rhs[sub] -= ceqcs;
    rhs[ep] += ceqbe;
    StampNext(gx + geqbx);
    if (q->gRE != 0.0) {
      StampNext(q->gRE);
      StampNext(-q->gRE);
      StampNext(-q->gRE);
    }
    if (q->gRC != 0.0) {
      StampNext(-q->gRC);
      StampNext(-q->gRC);
      StampNext(q->gRC);
    }
    // From here the stamps follow the pairs array of the set-up. Without resistances and a lateral
    // substrate, the internal base row adds up to zero: gmu + gpi + geqcb against -gmu - geqcb and
    // -gpi.
    StampNext(q->gRC + geqbx + go + gmu + (lateral ? 0.0 : gcsub));
    StampNext(gx + gmu + gpi + geqcb + (lateral ? gcsub : 0.0));
    StampNext(go + gm + gpi + q->gRE);
    StampNext(-gx);
    StampNext(-gmu + gm);
    StampNext(-gm - go);
    StampNext(-gx);
    StampNext(-gmu - geqcb);
    StampNext(-gpi);
    StampNext(-go + geqcb);
    StampNext(-gm - gpi - geqcb);
    StampNext(gcsub);
    StampNext(-gcsub);
    StampNext(-gcsub);
    StampNext(-geqbx);
    StampNext(-geqbx);
    // Runs for bypassed devices too; otherwise the next device would use this one's history.
    state += kStatesPerBjt * kHistorySlots;
  }
  return 0;
}

// Uses the conductances and capacitances stored by the last load. With powerPass zero it stamps
// the AC matrix; otherwise it stamps nothing and derives powers and terminal currents from the
// solved AC voltages.
MessageId LoadAcBjts(int powerPass) {
  SolverState& s = Solver();
  const double w = s.g_omega;
  for (Bjt* q : Devices<Bjt>(DeviceKind::Bjt)) {
    const double* v = q->header.model->working.values.data();
    const int b = q->base, e = q->emitter, c = q->collector, sub = q->substrate;
    const int bp = q->baseInternal, ep = q->emitterInternal, cp = q->collectorInternal;
    const bool lateral = IsLateral(*q);
    const int x = lateral ? bp : cp;
    const double gpi = q->gpi, gmu = q->gmu, go = q->go, gx = q->gx, gcs = q->gcs;
    const double bbe = w * q->capbe, bbc = w * q->capbc, bbx = w * q->capbx, bcs = w * q->capcs;
    const double bcb = w * q->geqcb;
    double gm = q->gm, xgm = 0.0;
    // Excess phase turns the whole transconductance gm + go by the angle a, and go is then taken
    // off the real part again. At a = 0 this gives the plain gm and no imaginary part.
    if (v[kQPtf] != 0.0) {
      const double a = v[kQPtf] * w;
      gm = (q->gm + go) * std::cos(a) - go;
      xgm = -(q->gm + go) * std::sin(a);
    }
    if (powerPass) {
      DeviceInstance& h = q->header;
      // Cleared first because the calls below add their shares one after another.
      h.powers->acDissipatedPower = h.powers->acStoredPower = h.powers->acGeneratedPower = h.acDeviceCurrent = ComplexValue{0.0, 0.0};
      ComplexValue unused{}, ipi{}, imu{}, igo{}, igcs{}, igm{}, ibe{}, ibc{}, ibx{}, ics{};
      const double gBase = v[kQRb] != 0.0 ? q->area / std::min(v[kQRbm], v[kQRb]) : 0.0;
      AcConductancePower(&h.powers->acDissipatedPower, cp, c, &unused, q->gRC);
      AcConductancePower(&h.powers->acDissipatedPower, ep, e, &unused, q->gRE);
      AcConductancePower(&h.powers->acDissipatedPower, bp, b, &unused, gBase);
      AcConductancePower(&h.powers->acDissipatedPower, ep, bp, &ipi, gpi);
      AcConductancePower(&h.powers->acDissipatedPower, cp, bp, &imu, gmu);
      AcConductancePower(&h.powers->acDissipatedPower, ep, cp, &igo, go);
      // The order of the two substrate junction nodes depends on the device type. For a vertical
      // PNP it is reversed, which dsign makes up for when the terminal currents are formed.
      const int sa = lateral ? bp : q->polarity < 0 ? sub : cp, sb = lateral ? sub : q->polarity < 0 ? cp : sub;
      AcConductancePower(&h.powers->acDissipatedPower, sb, sa, &igcs, gcs);
      AcVccsPower(&igm, {gm, 0.0}, &h.powers->acGeneratedPower, bp, ep, cp, ep);
      AcSusceptancePower(&h.powers->acStoredPower, ep, bp, &ibe, bbe);
      AcSusceptancePower(&h.powers->acStoredPower, cp, bp, &ibc, bbc);
      AcSusceptancePower(&h.powers->acStoredPower, cp, b, &ibx, bbx);
      AcSusceptancePower(&h.powers->acStoredPower, sb, sa, &ics, bcs);
      // The solution holds the real and imaginary parts of a node side by side, at 2n and 2n + 1.
      const ComplexValue vbc = {s.g_acSolution[2 * bp] - s.g_acSolution[2 * cp],
                                s.g_acSolution[2 * bp + 1] - s.g_acSolution[2 * cp + 1]};
      // Multiplying by j bcb swaps the parts and negates the new real one. This current flows from
      // base to emitter although vbc controls it.
      const ComplexValue icb = {-bcb * vbc.imaginary, bcb * vbc.real};
      // The substrate junction's current into the device at its sb end (both parts flow
      // from sa to sb).
      const ComplexValue isub = {-(igcs.real + ics.real), -(igcs.imaginary + ics.imaginary)};
      const double dsign = q->polarity < 0 ? -1.0 : 1.0;
      auto sum = [](std::initializer_list<ComplexValue> terms, double sign = 1.0) {
        ComplexValue r{0.0, 0.0};
        for (const ComplexValue& t : terms) {
          r.real += sign * t.real;
          r.imaginary += sign * t.imaginary;
        }
        return r;
      };
      ComplexValue base = sum({ipi, imu, ibe, ibc, ibx, icb});
      ComplexValue collector = sum({igm, igo});
      const ComplexValue collectorOut = sum({imu, ibc, ibx});
      collector.real -= collectorOut.real;
      collector.imaginary -= collectorOut.imaginary;
      // The substrate current is taken from the terminal that its junction connects to, the base
      // of a lateral device or the collector of the others.
      if (lateral) {
        base.real -= isub.real;
        base.imaginary -= isub.imaginary;
      } else {
        collector.real -= dsign * isub.real;
        collector.imaginary -= dsign * isub.imaginary;
      }
      q->terminalCurrents[0] = collector;
      q->terminalCurrents[1] = base;
      q->terminalCurrents[2] = sum({igm, ipi, ibe, igo, icb}, -1.0);
      q->terminalCurrents[3] = lateral ? isub : ComplexValue{dsign * isub.real, dsign * isub.imaginary};
      h.acDeviceCurrent = collector;
      continue;
    }
    // True marks a susceptance and false a conductance. Unlike the load's stamps, each entry names
    // its own row and column; those with x put the substrate junction at the node chosen above.
    const AcStamp stamps[] = {
        {false, -gcs, x, sub},  {false, -gcs, sub, x},         {false, gcs, sub, sub},
        {false, gcs, x, x},     {false, q->gRC, c, c},         {false, gx, b, b},
        {true, bbx, b, b},      {false, q->gRE, e, e},         {false, go + gmu + q->gRC, cp, cp},
        {true, bcs, x, x},      {true, bbx + bbc, cp, cp},     {false, gx + gmu + gpi, bp, bp},
        {true, bcb + bbc + bbe, bp, bp}, {false, go + gm + gpi + q->gRE, ep, ep}, {true, bbe + xgm, ep, ep},
        {false, -q->gRC, c, cp}, {false, -gx, b, bp},          {false, -q->gRE, e, ep},
        {false, -q->gRC, cp, c}, {false, gm - gmu, cp, bp},    {true, xgm - bbc, cp, bp},
        {false, -gm - go, cp, ep}, {true, -xgm, cp, ep},       {false, -gx, bp, b},
        {false, -gmu, bp, cp},  {true, -bbc - bcb, bp, cp},    {false, -gpi, bp, ep},
        {true, -bbe, bp, ep},   {false, -q->gRE, ep, e},       {false, -go, ep, cp},
        {true, bcb, ep, cp},    {false, -gpi - gm, ep, bp},    {true, -bbe - xgm - bcb, ep, bp},
        {true, bcs, sub, sub},  {true, -bcs, x, sub},          {true, -bcs, sub, x},
        {true, -bbx, b, cp},    {true, -bbx, cp, b},
    };
    if (MessageId r = StampAcList(stamps)) return r;
  }
  return 0;
}

}  // namespace qv
