// JFETs (Shichman-Hodges) and GaAsFETs (Curtice, Statz, TriQuint): temperature update,
// matrix set-up, load and AC load. Both kinds share one record and one load skeleton:
// initial voltages, bypass, junction and gate-voltage limiting, gate junctions, drain
// current, charges, convergence and companion stamps; the GaAsFET adds a gate resistance,
// an emission coefficient, its three drain-current laws and the Statz gate charge.
#include <algorithm>
#include <cmath>

#include "core/guarded_math.h"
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

// The kind's model slots and report codes.
struct FetKind {
  DeviceKind kind;
  // Selects the GaAsFET additions throughout the shared routines.
  bool gaas;
  // Indexes into the model's working values. A slot of -1 marks a parameter the JFET lacks, and
  // has to be guarded before it is used as an index.
  int vto, is, rd, rs, rg, cgs, cgd, cds, pb, m, fc, f2, vt, vcrit;
  int codeJunction;  // then gate current, drain current
};
// The initialisers are positional, so a field added to FetKind must be added at the same place in
// both tables.
constexpr FetKind kJfetKind{DeviceKind::Jfet, false, kJVto, kJIs, kJRd, kJRs, -1, kJCgs, kJCgd, -1,
                            kJPb, kJM, kJFc, kJF2, kJVt, kJVcrit, 8};
constexpr FetKind kGaasKind{DeviceKind::GaasFet, true, kGVto, kGIs, kGRd, kGRs, kGRg, kGCgs, kGCgd, kGCds,
                            kGVbi, kGM, kGFc, kGF2, kGVt, kGVcrit, 11};

// Changes the working values in place, mostly by multiplying, so it must start from values not yet
// adjusted; a second call would apply the temperature shift twice.
void UpdateJfetModelTemperature(ModelInstance& model, double runTemperature) {
  double* v = model.working.values.data();
  double deviceTemperature = runTemperature;
  DeviceTemperatureDelta(model, kJTMeasured, runTemperature, &deviceTemperature);
  v[kJDeviceTemperature] = deviceTemperature;
  const double pbOld = v[kJPb];
  AdjustJunctionForTemperature(v, kJCgd, kJPb, v[kJM], deviceTemperature, v[kJTMeasured]);
  // The capacitance adjustment also moves the junction potential. It is put back so that the
  // second call starts from the same potential and the shift is not applied twice.
  v[kJPb] = pbOld;
  const JunctionTemperature t = AdjustJunctionForTemperature(v, kJCgs, kJPb, v[kJM], deviceTemperature, v[kJTMeasured]);
  // The coefficient is in percent per degree, compounded: -0.5 over 20 degrees gives 1.01^-10,
  // about 0.905.
  if (v[kJBetatce] != 0.0) v[kJBeta] *= std::pow(1.01, v[kJBetatce] * t.dT);
  if (v[kJVtotc] != 0.0) v[kJVto] += v[kJVtotc] * t.dT;
  v[kJVt] = t.vt;
  v[kJIs] *= SaturationCurrentFactor(t.ratio, 1.0, t.vt, 1.11, v[kJXti]);
  const double r = v[kJPb] / pbOld;
  // The forward-bias coefficients were worked out with the old potential, so they are rescaled by
  // its ratio: a drop from 1.0 to 0.9 multiplies FC and F4 by 0.9 and divides F3 by it.
  v[kJFc] *= r;
  v[kJF4] *= r;
  v[kJF3] /= r;
  // Taken last because it depends on the saturation current just adjusted.
  v[kJVcrit] = CriticalVoltage(t.vt, v[kJIs]);
  const double gmax = Temperatures().g_maxConductance;
  // These slots hold conductances, so the cap is a floor on resistance. Zero means no series
  // resistor and stays zero.
  for (int slot : {kJRd, kJRs})
    if (v[slot] != 0.0) v[slot] = std::min(v[slot], gmax);
}

void UpdateGaasModelTemperature(ModelInstance& model, double runTemperature) {
  double* v = model.working.values.data();
  double deviceTemperature = runTemperature;
  DeviceTemperatureDelta(model, kGTMeasured, runTemperature, &deviceTemperature);
  v[kGDeviceTemperature] = deviceTemperature;
  const double vbiOld = v[kGVbi];
  AdjustJunctionForTemperature(v, kGCgd, kGVbi, v[kGM], deviceTemperature, v[kGTMeasured]);
  v[kGVbi] = vbiOld;
  const JunctionTemperature t = AdjustJunctionForTemperature(v, kGCgs, kGVbi, v[kGM], deviceTemperature, v[kGTMeasured]);
  v[kGVt] = t.vt;
  v[kGIs] *= SaturationCurrentFactor(t.ratio, v[kGN], t.vt, v[kGEg], v[kGXti]);
  const double r = v[kGVbi] / vbiOld;
  v[kGFc] *= r;
  v[kGF4] *= r;
  v[kGF3] /= r;
  v[kGVcrit] = CriticalVoltage(t.vt, v[kGIs]);
  if (v[kGBetatce] != 0.0) v[kGBeta] *= std::pow(1.01, v[kGBetatce] * t.dT);
  if (v[kGVtotc] != 0.0) v[kGVto] += v[kGVtotc] * t.dT;
  const double gmax = Temperatures().g_maxConductance;
  const int pairs[3][2] = {{kGRd, kGTrd1}, {kGRs, kGTrs1}, {kGRg, kGTrg1}};
  for (const auto& p : pairs) {
    // The slot holds a conductance, so a resistance that grows divides it: 0.1 S (10 ohms) with a
    // coefficient of 0.01 over 50 degrees becomes 0.0667 S, or 15 ohms.
    v[p[0]] /= 1.0 + v[p[1]] * t.dT;
    if (v[p[0]] != 0.0) v[p[0]] = std::min(v[p[0]], gmax);
  }
}

// Drain current with its derivatives in the normal direction (vds >= 0).
struct DrainCurrent {
  double id = 0.0, gm = 0.0, gds = 0.0;
  // Stays 3 when the gate does not exceed the threshold. The laws set 1 in saturation, 6 below it,
  // and 2 for Curtice; the load may replace it with 4 when the power limit is exceeded.
  int region = 3;
};

DrainCurrent ShichmanHodges(double vgs, double vds, double vto, double beta, double lambda) {
  DrainCurrent c;
  const double vgst = vgs - vto;
  if (vgst <= 0.0) return c;
  const double betap = beta * (1.0 + lambda * vds);
  // With vgst = 2, beta = 1 mA/V^2 and lambda = 0, vds = 5 gives 4 mA from this branch and vds = 1
  // gives 3 mA from the other. At vds = vgst both formulas agree, so current and slopes have no
  // jump.
  if (vgst <= vds) {
    c.region = 1;
    c.id = betap * vgst * vgst;
    c.gm = 2.0 * betap * vgst;
    c.gds = lambda * beta * vgst * vgst;
  } else {
    c.region = 6;
    c.id = betap * vds * (2.0 * vgst - vds);
    c.gm = 2.0 * betap * vds;
    c.gds = 2.0 * betap * (vgst - vds) + lambda * beta * vds * (2.0 * vgst - vds);
  }
  return c;
}

DrainCurrent Curtice(double vgs, double vds, double vto, double beta, double lambda, double alpha) {
  DrainCurrent c;
  const double vgst = vgs - vto;
  if (vgst <= 0.0) return c;
  const double x = alpha * vds;
  const double ep = ClampedExp(x), em = ClampedExp(-x);
  // The hyperbolic tangent is built from clamped exponentials because the same two values also
  // give sech, whose square is the slope needed for gds.
  const double th = (ep - em) / (ep + em);
  const double sech = 2.0 / (ep + em);
  const double betap = beta * (1.0 + lambda * vds);
  c.region = 2;
  c.id = betap * vgst * vgst * th;
  c.gm = 2.0 * betap * vgst * th;
  c.gds = lambda * beta * vgst * vgst * th + betap * vgst * vgst * alpha * sech * sech;
  return c;
}

// The polynomial saturation factor 1 - (1 - ALPHA vds / 3)^3 below 3 / ALPHA, and its slope.
void SaturationFactor(double vds, double alpha, double* p, double* dp, int* region) {
  // With alpha = 2 the knee is at 1.5 V; vds = 0.75 gives u = 0.5, a factor of 0.875 and a slope
  // of 0.5. At the knee u is 0, so value and slope both meet the constant part.
  if (vds >= 3.0 / alpha) {
    *p = 1.0;
    *dp = 0.0;
    *region = 1;
    return;
  }
  const double u = 1.0 - alpha * vds / 3.0;
  *p = 1.0 - u * u * u;
  *dp = alpha * u * u;
  *region = 6;
}

DrainCurrent Statz(double vgs, double vds, double vto, double beta, double lambda, double alpha, double b) {
  DrainCurrent c;
  const double vgst = vgs - vto;
  if (vgst <= 0.0) return c;
  double p = 1.0, dp = 0.0;
  SaturationFactor(vds, alpha, &p, &dp, &c.region);
  const double k = 1.0 + b * vgst;
  const double lam = 1.0 + lambda * vds;
  const double core = vgst * vgst / k;
  c.id = beta * lam * core * p;
  // The derivative of vgst^2 / (1 + b vgst): b = 0.5 and vgst = 2 give 2 * 3 / 4 = 1.5.
  c.gm = beta * lam * p * vgst * (2.0 + b * vgst) / (k * k);
  c.gds = beta * lambda * core * p + beta * lam * core * dp;
  return c;
}

DrainCurrent TriQuint(double vgs, double vds, double vto, double beta, double alpha, double gamma, double delta,
                      double q) {
  DrainCurrent c;
  // The drain voltage shifts the effective threshold, so gds must include the gate slope times
  // gamma as well as the slope of the saturation factor.
  const double vgst = vgs - vto + gamma * vds;
  if (vgst <= 0.0) return c;
  double p = 1.0, dp = 0.0;
  SaturationFactor(vds, alpha, &p, &dp, &c.region);
  const double power = std::pow(vgst, q);
  const double ido = beta * power * p;
  const double dIdoDvgs = beta * q * power / vgst * p;
  const double dIdoDvds = dIdoDvgs * gamma + beta * power * dp;
  // The current is reduced by its own power: ido = 10 mA, vds = 4 and delta = 5 give d = 1.2 and a
  // current of 8.33 mA. The derivatives below follow from the quotient rule, which is where d
  // squared comes from.
  const double d = 1.0 + delta * vds * ido;
  c.id = ido / d;
  c.gm = dIdoDvgs / (d * d);
  c.gds = (dIdoDvds - delta * ido * ido) / (d * d);
  return c;
}

// Device area enters here through beta alone, so the four laws need no knowledge of it. Any level
// other than 2 or 3 uses Curtice.
DrainCurrent NormalDrainCurrent(const FetKind& k, const double* v, double vgs, double vds, double area) {
  if (!k.gaas) return ShichmanHodges(vgs, vds, v[kJVto], v[kJBeta] * area, v[kJLambda]);
  const double beta = v[kGBeta] * area;
  switch (static_cast<int>(v[kGLevel])) {
    case 2: return Statz(vgs, vds, v[kGVto], beta, v[kGLambda], v[kGAlpha], v[kGB]);
    case 3: return TriQuint(vgs, vds, v[kGVto], beta, v[kGAlpha], v[kGGamma], v[kGDelta], v[kGQ]);
    default: return Curtice(vgs, vds, v[kGVto], beta, v[kGLambda], v[kGAlpha]);
  }
}

// Either direction: in inverse mode the law runs on vgd with the roles of drain and source
// exchanged.
DrainCurrent FetDrainCurrent(const FetKind& k, const double* v, double vgs, double vgd, double area) {
  const double vds = vgs - vgd;
  if (vds >= 0.0) return NormalDrainCurrent(k, v, vgs, vds, area);
  const DrainCurrent n = NormalDrainCurrent(k, v, vgd, -vds, area);
  DrainCurrent c;
  c.region = n.region;
  c.id = -n.id;
  // The load differentiates with respect to vgs and vds, but the law ran on vgd = vgs - vds, so
  // the slopes must be converted. Normal-direction slopes of 4 and 1 mS become gm = -4 and gds = 5
  // mS.
  c.gm = -n.gm;
  c.gds = n.gds + n.gm;
  return c;
}

// The Statz gate charge and its two capacitances.
struct GateCharge {
  double q = 0.0, capgs = 0.0, capgd = 0.0;
};

GateCharge StatzCharge(double vgs, double vgd, const double* v, double area) {
  const double vbi = v[kGVbi], vto = v[kGVto], invAlpha = 1.0 / v[kGAlpha];
  const double vdelta = v[kGVdelta], vmax = v[kGVmax];
  const double cgs = v[kGCgs] * area, cgd = v[kGCgd] * area;
  const double d = vgs - vgd;
  // Smooths the choice between the two gate voltages: veff1 is near the larger and veff2 near the
  // smaller. For vgs = -1, vgd = -4 and 1/alpha = 0.4 they are about -0.99 and -4.01. This keeps
  // the capacitances continuous when vds changes sign.
  const double h = std::sqrt(d * d + invAlpha * invAlpha);
  const double veff1 = (vgs + vgd + h) / 2.0;
  const double veff2 = veff1 - h;
  const double root = std::sqrt((veff1 - vto) * (veff1 - vto) + vdelta * vdelta);
  // The same smoothing keeps vnew above the threshold, so the depletion charge flattens out below
  // pinch-off.
  double vnew = (veff1 + vto + root) / 2.0;
  double excess = 0.0;
  // Above vmax the charge continues as a straight line with the slope it had there, which keeps
  // the square root away from its end point at vbi. This needs vmax below vbi.
  if (vnew > vmax) {
    excess = vnew - vmax;
    vnew = vmax;
  }
  GateCharge g;
  g.q = cgs * (2.0 * vbi * (1.0 - std::sqrt(1.0 - vnew / vbi)) + excess / std::sqrt(1.0 - vmax / vbi)) + cgd * veff2;
  const double cs = cgs * (1.0 + (veff1 - vto) / root) / 2.0 / std::sqrt(1.0 - vnew / vbi);
  // Chain rule: the weights are the derivatives of veff1 and veff2 with respect to each gate
  // voltage. At vgs = vgd they are all one half, and they swap when drain and source do.
  g.capgs = cs * (1.0 + d / h) / 2.0 + cgd * (1.0 - d / h) / 2.0;
  g.capgd = cs * (1.0 - d / h) / 2.0 + cgd * (1.0 + d / h) / 2.0;
  return g;
}

double Conductance(const double* v, int slot, double area) { return slot >= 0 ? v[slot] * area : 0.0; }

// Reserves elements in exactly the order LoadFets stamps them. A change to the conditions or the
// pair order here needs the same change there.
MessageId SetUpFets(const FetKind& k) {
  for (JunctionFet* f : Devices<JunctionFet>(k.kind)) {
    const double* v = f->header.model->working.values.data();
    const int g = f->gate, d = f->drain, s = f->source;
    const int gp = f->gateInternal, dp = f->drainInternal, sp = f->sourceInternal;
    MessageId r = 0;
    auto series = [&](int a, int b) {
      // Stops at the first error. Only the outer node's diagonal is reserved here; the inner
      // node's belongs to the nine elements below, where the load adds the series conductance.
      if (!r && !(r = MatrixElement(a, b)) && !(r = MatrixElement(b, a))) r = MatrixElement(a, a);
    };
    if (k.gaas && v[kGRg] != 0.0) series(g, gp);
    if (k.gaas ? v[k.rd] * f->area != 0.0 : v[k.rd] * f->area > 0.0) series(d, dp);
    if (k.gaas ? v[k.rs] * f->area != 0.0 : v[k.rs] * f->area > 0.0) series(s, sp);
    const int pairs[][2] = {{gp, dp}, {gp, sp}, {dp, gp}, {dp, sp}, {sp, gp}, {sp, dp}, {gp, gp}, {dp, dp}, {sp, sp}};
    for (const auto& p : pairs)
      if (!r) r = MatrixElement(p[0], p[1]);
    if (r) return r;
  }
  return 0;
}

MessageId LoadFets(const FetKind& k) {
  SolverState& s = Solver();
  const double gmin = Options().GMIN;
  const bool uicOperatingPoint = s.g_runPhase == 1 && s.g_solverAnalysis == 2 && s.g_useInitialConditions;
  // Charges are needed while integrating in time, for the small-signal capacitances, and when a
  // transient starts from initial conditions; otherwise they are skipped.
  const bool chargeStep = s.g_runPhase == 2 || s.g_runPhase == 3 || s.g_initMode == kInitSmallSignal ||
                          (s.g_solverAnalysis == 2 && s.g_useInitialConditions);
  const StateLayout layout = ComputeStateLayout();
  int state = k.gaas ? layout.gaasFetBase : layout.jfetBase;
  // Gate-source and gate-drain charges, plus drain-source for the GaAsFET. This must agree with
  // the layout that gave the base, or devices would overwrite each other's history.
  const int statesEach = k.gaas ? 3 : 2;
  for (JunctionFet* f : Devices<JunctionFet>(k.kind)) {
    const double* v = f->header.model->working.values.data();
    const double type = f->polarity, area = f->area;
    const int gp = f->gateInternal, dp = f->drainInternal, sp = f->sourceInternal;
    const double vt = v[k.vt] * (k.gaas ? v[kGN] : 1.0);
    const double gdpr = v[k.rd] * area, gspr = v[k.rs] * area, ggpr = k.gaas ? v[kGRg] * area : 0.0;
    double vgs = 0.0, vgd = 0.0;
    bool limitingMode = false;
    const double* x = s.g_solution.data();
    switch (s.g_initMode) {
      case kInitJunction:
        if (k.gaas ? s.g_solverAnalysis == 2 && s.g_useInitialConditions : uicOperatingPoint) {
          vgs = f->icVgs;
          vgd = vgs - f->icVds;
        } else {
          // With no solution yet, a device starts from -1 V on both junctions, or from 0 if it is
          // marked off.
          vgs = vgd = f->off ? 0.0 : -1.0;
        }
        break;
      case kInitSmallSignal:
      case kInitFirstTimePoint:
        vgs = f->vgs;
        vgd = f->vgd;
        break;
      case kInitPredict: {
        const double* a = s.g_acceptedSolution.data();
        const double* p = s.g_priorAcceptedSolution.data();
        // The stored voltages are set back to the accepted point, so the limiting below measures
        // the step from there and not from the last iteration.
        f->vgs = type * (a[gp] - a[sp]);
        f->vgd = type * (a[gp] - a[dp]);
        const double pf = s.g_predictorFactor;
        // Straight-line extrapolation from two accepted points: with a factor of 1, -1.2 V
        // followed by -1.0 V predicts -0.8 V.
        vgs = (1.0 + pf) * f->vgs - pf * type * (p[gp] - p[sp]);
        vgd = (1.0 + pf) * f->vgd - pf * type * (p[gp] - p[dp]);
        limitingMode = true;
        break;
      }
      case kInitFix:
        // A device marked off is held at zero volts on both junctions during this mode.
        if (f->off) break;
        [[fallthrough]];
      default:
        vgs = type * (x[gp] - x[sp]);
        vgd = type * (x[gp] - x[dp]);
        limitingMode = true;
        break;
    }
    // Starts at 1, so a load that takes its voltages from elsewhere than the solution does not
    // count as converged.
    int check = 1;
    bool bypass = false;
    double cghat = 0.0, cdhat = 0.0;
    if (limitingMode) {
      const double delvgs = vgs - f->vgs, delvgd = vgd - f->vgd;
      // The currents expected at the new voltages from the last linearisation. They serve the
      // bypass test here and the convergence test after the evaluation.
      cghat = f->cg + f->ggs * delvgs + f->ggd * delvgd;
      cdhat = f->cd + f->gm * delvgs + f->gds * (delvgs - delvgd) - f->ggd * delvgd;
      // When voltages and expected currents have hardly moved, the evaluation is skipped and the
      // stored values are stamped again. A predicted point is always evaluated.
      if (s.g_initMode != kInitPredict && s.g_deviceChecksEnabled && TestVoltageConvergence(vgs, f->vgs) &&
          TestVoltageConvergence(vgd, f->vgd) && TestCurrentConvergence(cghat, f->cg) &&
          TestCurrentConvergence(cdhat, f->cd)) {
        bypass = true;
      } else {
        int c1 = 1, c2 = 1;
        LimitJunctionVoltageInPlace(&vgs, &c1, f->vgs, vt, v[k.vcrit]);
        LimitJunctionVoltageInPlace(&vgd, &c2, f->vgd, vt, v[k.vcrit]);
        // Only junction limiting marks the device as not converged; the gate-voltage limiting
        // after it does not change the flag.
        check = c1 || c2;
        LimitFetVoltageInPlace(&vgs, f->vgs, v[k.vto]);
        LimitFetVoltageInPlace(&vgd, f->vgd, v[k.vto]);
      }
    }
    // In each block, entry 0 is the present point and entry 1 the one before; the next charge
    // starts kHistorySlots further on.
    double* qh = s.g_chargeHistory.data() + state;
    double* ih = s.g_currentHistory.data() + state;
    if (!bypass) {
      const double csat = v[k.is] * area;
      auto junction = [&](double vj, double* c, double* g) {
        // Deep in reverse bias the exponential no longer matters. The conductance is chosen as
        // current over voltage, so the current is -csat plus the gmin part and the conductance
        // stays positive for negative vj.
        if (vj > -5.0 * vt) {
          const double e = ClampedExp(vj / vt);
          *g = csat * e / vt + gmin;
          *c = csat * (e - 1.0) + gmin * vj;
        } else {
          *g = gmin - csat / vj;
          *c = *g * vj;
        }
      };
      double cgs = 0.0, ggs = 0.0, cgd = 0.0, ggd = 0.0;
      junction(vgs, &cgs, &ggs);
      junction(vgd, &cgd, &ggd);
      double cg = cgs + cgd;
      const double vds = vgs - vgd;
      const DrainCurrent dc = FetDrainCurrent(k, v, vgs, vgd, area);
      double gm = dc.gm, gds = dc.gds;
      // The drain terminal carries the channel current less what the gate-drain junction feeds
      // into the drain.
      double cd = dc.id - cgd;
      // Taken before the charging currents are added to cgs and cgd, so that only dissipated power
      // is counted.
      const double pdJunctions = std::fabs(dc.id * vds) + std::fabs(cgd * vgd) + std::fabs(cgs * vgs);
      f->header.region = dc.region;
      if (chargeStep) {
        double capgs = 0.0, capgd = 0.0, capds = 0.0;
        if (k.gaas && static_cast<int>(v[kGLevel]) != 1) {
          const GateCharge q1 = StatzCharge(vgs, vgd, v, area);
          capgs = q1.capgs;
          capgd = q1.capgd;
          // Both blocks start from the whole gate charge, since only differences between points
          // matter for the current.
          if (s.g_initMode == kInitFirstTimePoint) qh[1] = qh[kHistorySlots + 1] = q1.q;
          const double* a = s.g_acceptedSolution.data();
          const double vgsA = type * (a[gp] - a[sp]), vgdA = type * (a[gp] - a[dp]);
          const double q2 = StatzCharge(vgsA, vgd, v, area).q, q3 = StatzCharge(vgs, vgdA, v, area).q;
          const double q4 = StatzCharge(vgsA, vgdA, v, area).q;
          // The change in the single gate charge is split between its two voltages by averaging
          // over both orders of moving them. With charges 10, 7, 6 and 4 for q1 to q4 the
          // gate-source part is 2.5 and the gate-drain part 3.5, together the full change of 6.
          // The split thus neither creates nor loses charge.
          qh[0] = qh[1] + ((q1.q - q2) + (q3 - q4)) / 2.0;
          qh[kHistorySlots] = qh[kHistorySlots + 1] + ((q1.q - q3) + (q2 - q4)) / 2.0;
        } else {
          JunctionCharge(v, k.fc, k.f2, state, vgs, v[k.pb], v[k.m], 0.0, 0.0, v[k.cgs] * area, 0.0, &capgs, false);
          JunctionCharge(v, k.fc, k.f2, state + kHistorySlots, vgd, v[k.pb], v[k.m], 0.0, 0.0, v[k.cgd] * area, 0.0,
                         &capgd, false);
        }
        if (k.gaas) {
          capds = v[kGCds] * area;
          qh[2 * kHistorySlots] = capds * vds;
        }
        if (!uicOperatingPoint || s.g_initMode == kInitSmallSignal) {
          // Kept on the device because the AC load reads the capacitances from here.
          f->capgs = capgs;
          f->capgd = capgd;
          f->capds = capds;
          if (s.g_initMode == kInitFirstTimePoint)
            for (int i = 0; i < statesEach; ++i) qh[i * kHistorySlots + 1] = qh[i * kHistorySlots];
        }
        if (!uicOperatingPoint && s.g_initMode != kInitSmallSignal) {
          double geq = 0.0;
          IntegrateChargeConductance(&geq, state, capgs);
          ggs += geq;
          cg += ih[0];
          cgs += ih[0];
          IntegrateChargeConductance(&geq, state + kHistorySlots, capgd);
          ggd += geq;
          cg += ih[kHistorySlots];
          // Gate-drain charging current enters at the gate and leaves at the drain, so it adds to
          // cg and is taken off cd.
          cd -= ih[kHistorySlots];
          cgd += ih[kHistorySlots];
          if (k.gaas) {
            IntegrateChargeConductance(&geq, state + 2 * kHistorySlots, capds);
            gds += geq;
            cd += ih[2 * kHistorySlots];
          }
          if (s.g_initMode == kInitFirstTimePoint)
            for (int i = 0; i < statesEach; ++i) ih[i * kHistorySlots + 1] = ih[i * kHistorySlots];
        }
      }
      // Devices held off and small-signal loads are exempt from the convergence count.
      if (!(s.g_initMode == kInitFix && f->off) && s.g_initMode != kInitSmallSignal) {
        if (check) {
          ++s.g_nonConvergedCount;
          RecordNonConvergence(f, k.codeJunction, 0.0);
        } else if (CountCurrentNonConvergence(cghat, cg)) {
          RecordNonConvergence(f, k.codeJunction + 1, cghat);
        } else if (s.g_nonConvergedCount == 0 && CountCurrentNonConvergence(cdhat, cd)) {
          RecordNonConvergence(f, k.codeJunction + 2, cdhat);
        }
      }
      f->vgs = vgs;
      f->vgd = vgd;
      f->cd = cd;
      f->cg = cg;
      f->cgs = cgs;
      f->cgd = cgd;
      f->gm = gm;
      f->gds = gds;
      f->ggs = ggs;
      f->ggd = ggd;
      if (f->header.flagsA) {
        // With the polarity applied, the three currents sum to zero: what enters at gate and drain
        // leaves at the source.
        f->terminalCurrents[0] = {type * (cgs + cgd), 0.0};
        f->terminalCurrents[1] = {type * (dc.id - cgd), 0.0};
        f->terminalCurrents[2] = {type * (-dc.id - cgs), 0.0};
        f->header.deviceCurrent = f->terminalCurrents[1];
      }
      if (f->header.flagsB) {
        DeviceInstance& h = f->header;
        double pd = pdJunctions;
        const double id = f->terminalCurrents[1].real, is = f->terminalCurrents[2].real;
        if (gdpr != 0.0) pd += id * id / gdpr;
        if (gspr != 0.0) pd += is * is / gspr;
        if (ggpr != 0.0) pd += f->terminalCurrents[0].real * f->terminalCurrents[0].real / ggpr;
        double ps = vgd * ih[kHistorySlots] + vgs * ih[0];
        if (k.gaas) ps += vds * ih[2 * kHistorySlots];
        h.powers->dissipatedPower.real = pd;
        h.powers->storedPower.real = ps;
        s.g_dissipatedTotal.real += std::fabs(pd);
        s.g_storedTotal.real += ps;
        if (pd > h.powerLimit) h.region = 4;
      }
    }
    // Read back from the record, so that a bypassed device and a freshly evaluated one take the
    // same path through the stamps.
    const double vgsS = f->vgs, vgdS = f->vgd, vdsS = vgsS - vgdS;
    const double ggs = f->ggs, ggd = f->ggd, gm = f->gm, gds = f->gds;
    // Each equivalent source is the current less its linear part at the present voltages. In
    // cdreq, adding cgd to cd removes the junction current, which ceqgd already carries.
    const double ceqgd = type * (f->cgd - ggd * vgdS);
    const double ceqgs = type * (f->cgs - ggs * vgsS);
    const double cdreq = type * ((f->cd + f->cgd) - gds * vdsS - gm * vgsS);
    double* rhs = s.g_rhsVector.data();
    // The three entries sum to zero, so the device adds no net current to the circuit.
    rhs[gp] -= ceqgs + ceqgd;
    rhs[dp] += ceqgd - cdreq;
    rhs[sp] += cdreq + ceqgs;
    auto seriesStamps = [](double g) {
      StampNext(-g);
      StampNext(-g);
      StampNext(g);
    };
    // These conditions must match those in SetUpFets, or the stamps after them would shift to
    // other elements.
    if (k.gaas && v[kGRg] != 0.0) seriesStamps(ggpr);
    if (k.gaas ? gdpr != 0.0 : gdpr > 0.0) seriesStamps(gdpr);
    if (k.gaas ? gspr != 0.0 : gspr > 0.0) seriesStamps(gspr);
    // The nine stamps follow the pair table in SetUpFets. The last three are the inner nodes'
    // diagonals, which also take the series conductances.
    StampNext(-ggd);
    StampNext(-ggs);
    StampNext(gm - ggd);
    StampNext(-(gds + gm));
    StampNext(-(ggs + gm));
    StampNext(-gds);
    StampNext(ggd + ggs + ggpr);
    StampNext(ggd + gds + gdpr);
    StampNext(ggs + gds + gm + gspr);
    // Reached for bypassed devices too; otherwise the next device would use this one's history.
    state += statesEach * kHistorySlots;
  }
  return 0;
}

// Uses the conductances and capacitances left by the last small-signal load, so that load has to
// come first. The stamping pass stops after the admittances; the power pass reads the solution and
// stamps nothing.
MessageId LoadAcFets(const FetKind& k, int powerPass) {
  SolverState& s = Solver();
  for (JunctionFet* f : Devices<JunctionFet>(k.kind)) {
    const double* v = f->header.model->working.values.data();
    const double area = f->area;
    FetAdmittances y{};
    y.gG = k.gaas ? Conductance(v, kGRg, area) : 0.0;
    y.gD = Conductance(v, k.rd, area);
    y.gS = Conductance(v, k.rs, area);
    y.gm = f->gm;
    y.gds = f->gds;
    y.ggs = f->ggs;
    y.ggd = f->ggd;
    y.sgs = s.g_omega * f->capgs;
    y.sgd = s.g_omega * f->capgd;
    y.sds = k.gaas ? s.g_omega * f->capds : 0.0;
    const int g = f->gate, d = f->drain, src = f->source;
    const int gp = f->gateInternal, dp = f->drainInternal, sp = f->sourceInternal;
    if (!powerPass) {
      if (MessageId r = StampAcFetAdmittances(g, gp, sp, dp, src, d, y)) return r;
      continue;
    }
    DeviceInstance& h = f->header;
    h.powers->acDissipatedPower = h.powers->acStoredPower = h.powers->acGeneratedPower = h.acDeviceCurrent = ComplexValue{0.0, 0.0};
    ComplexValue unused{}, igs{}, igd{}, ids{}, igm{}, bgs{}, bgd{}, bds{};
    AcConductancePower(&h.powers->acDissipatedPower, gp, g, &unused, y.gG);
    AcConductancePower(&h.powers->acDissipatedPower, dp, d, &unused, y.gD);
    AcConductancePower(&h.powers->acDissipatedPower, sp, src, &unused, y.gS);
    AcConductancePower(&h.powers->acDissipatedPower, sp, gp, &igs, y.ggs);
    AcConductancePower(&h.powers->acDissipatedPower, dp, gp, &igd, y.ggd);
    AcConductancePower(&h.powers->acDissipatedPower, sp, dp, &ids, y.gds);
    // The controlled channel source is booked as generated power, apart from the dissipation of
    // the conductances.
    AcVccsPower(&igm, {y.gm, 0.0}, &h.powers->acGeneratedPower, gp, sp, dp, sp);
    AcSusceptancePower(&h.powers->acStoredPower, sp, gp, &bgs, y.sgs);
    AcSusceptancePower(&h.powers->acStoredPower, dp, gp, &bgd, y.sgd);
    AcSusceptancePower(&h.powers->acStoredPower, sp, dp, &bds, y.sds);
    const ComplexValue gate{igs.real + igd.real + bgs.real + bgd.real,
                            igs.imaginary + igd.imaginary + bgs.imaginary + bgd.imaginary};
    const ComplexValue drain{igm.real + ids.real + bds.real - igd.real - bgd.real,
                             igm.imaginary + ids.imaginary + bds.imaginary - igd.imaginary - bgd.imaginary};
    f->terminalCurrents[0] = gate;
    f->terminalCurrents[1] = drain;
    // The source current is whatever makes the three sum to zero.
    f->terminalCurrents[2] = {-gate.real - drain.real, -gate.imaginary - drain.imaginary};
    h.acDeviceCurrent = drain;
  }
  return 0;
}

}  // namespace

MessageId UpdateGaasFetModels(bool keepResistances) {
  ForEachDeviceModel(DeviceKind::GaasFet, [keepResistances](ModelInstance& model) {
    double* v = model.working.values.data();
    v[kGAf] = std::max(v[kGAf], 0.1);
    v[kGFc] = std::min(v[kGFc], 0.95);
    // Turns resistances into conductances, with RMIN as the smallest resistance; 2 ohms becomes
    // 0.5 S. Pass true when the slots already hold conductances, as a second inversion would undo
    // the first.
    if (!keepResistances)
      for (int slot : {kGRd, kGRs, kGRg})
        if (v[slot] != 0.0) v[slot] = 1.0 / std::max(v[slot], Options().RMIN);
    static constexpr int kPositions[4] = {kGFc, kGF2, kGF3, kGF4};
    JunctionCapCoefficients(v[kGFc], v[kGVbi], 0.5, v, kPositions);
  });
  return 0;
}

// Expects series conductances rather than resistances, so the model update has to come first.
MessageId UpdateJunctionFetTemperatures(double runTemperature) {
  ForEachDeviceModel(DeviceKind::Jfet,
                     [runTemperature](ModelInstance& model) { UpdateJfetModelTemperature(model, runTemperature); });
  ForEachDeviceModel(DeviceKind::GaasFet,
                     [runTemperature](ModelInstance& model) { UpdateGaasModelTemperature(model, runTemperature); });
  return 0;
}

MessageId SetUpJfetDevices() { return SetUpFets(kJfetKind); }
MessageId SetUpGaasFetDevices() { return SetUpFets(kGaasKind); }
MessageId LoadJfetDevices() { return LoadFets(kJfetKind); }
MessageId LoadGaasFetDevices() { return LoadFets(kGaasKind); }
MessageId LoadAcJfets(int powerPass) { return LoadAcFets(kJfetKind, powerPass); }
MessageId LoadAcGaasFets(int powerPass) { return LoadAcFets(kGaasKind, powerPass); }

}  // namespace qv
