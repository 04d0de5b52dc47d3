// MOSFETs of levels 1 to 3: instance temperature set-up, the 32 matrix elements, the load
// (trial voltages, clamping, bypass, limiting, bulk junctions, drain current, junction and
// Meyer gate charges, companion stamps, convergence), the accepted-point history and the
// AC load. Level 1 is the Shichman-Hodges law evaluated here. NMOS and PMOS share the
// code through the
// model's polarity. (The compiler builds levels 1 to 3; the level-2 and level-3 channel
// laws are not built yet, so it refuses those models.)
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "core/analysis_kind.h"
#include "core/guarded_math.h"
#include "devices/model_type_table.h"
#include "devices/semiconductor_records.h"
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

constexpr double kBoltzmann = 1.3806226e-23;
constexpr double kCharge = 1.6021918e-19;
constexpr double kBoltzmannOverCharge = 8.617086918058125e-5;
constexpr double kReference = 300.15;
// State k of a device begins k * kHistorySlots after its base, with the present value in slot 0
// and earlier points behind it. The load uses states 0 to 4: gate-source, gate-drain, gate-bulk,
// bulk-drain and bulk-source.
constexpr int kStatesPerMosfet = 7;
// Tells RecordNonConvergence which test failed: a limited junction voltage, the drain current or
// the bulk current.
constexpr int kCodePn = 1, kCodeDrain = 2, kCodeBulk = 3;

bool IsLevel123(const Mosfet& m) { return m.level < 4; }

double BandGap(double t) { return 1.16 - 0.000702 * t * t / (t + 1108.0); }

// A square root of a temperature-adjusted potential: 0.001 for a value that is not
// positive (the model preparation records the warning for the model).
double PotentialSqrt(double x) { return x > 0.0 ? std::sqrt(x) : 0.001; }

// The sidewall or bottom capacitance factor of AdjustMosfetJunctionCaps for grading m.
struct CapAdjust {
  double before = 1.0;  // divide-by factor at Tnom
  double after = 1.0;   // multiply-by factor at T
  double potential = 0.0;
};

CapAdjust JunctionCapAdjust(double pb, double m, double tnom, double t, double pbfact1, double pbfact, double fact1,
                            double fact2) {
  CapAdjust a;
  // The potential is undone from Tnom to 300.15 K first because both capacitance factors are
  // expressed as changes from that reference.
  const double pbo = (pb - pbfact1) / fact1;
  a.before = 1.0 / (1.0 + m * (4e-4 * (tnom - kReference) - (pb - pbo) / pbo));
  a.potential = pbo * fact2 + pbfact;
  a.after = 1.0 + m * (4e-4 * (t - kReference) - (a.potential - pbo) / pbo);
  return a;
}

// The bottom and sidewall junction coefficients f2, f3, f4 of one junction.
void JunctionCoefficients(double cz, double czsw, double mj, double mjsw, double fc, double pb, double depCap,
                          double* f2, double* f3, double* f4) {
  // Above the bias depCap = FC * PB the capacitance goes on as the straight line f2 + f3 vb, which
  // avoids the pole at PB. With cz 1, mj 0.5 and FC 0.5, sarg is 1.414, f2 0.707 and f3 PB 1.414;
  // at vb = PB / 2 the line gives 0.707 + 0.707 = 1.414, equal to the power law. f4 is the
  // constant that makes the charge meet there too.
  const double arg = 1.0 - fc;
  const double sarg = std::exp(std::clamp(-mj * std::log(arg), -350.0, 350.0));
  const double sargsw = std::exp(std::clamp(-mjsw * std::log(arg), -350.0, 350.0));
  *f2 = (cz * sarg * (1.0 - fc * (1.0 + mj)) + czsw * sargsw * (1.0 - fc * (1.0 + mjsw))) / arg;
  *f3 = (cz * mj * sarg + czsw * mjsw * sargsw) / (arg * pb);
  *f4 = cz * pb * (1.0 - arg * sarg) / (1.0 - mj) + czsw * pb * (1.0 - arg * sargsw) / (1.0 - mjsw) -
        *f3 * depCap * depCap / 2.0 - depCap * *f2;
}

// Derives from the model's prepared values what the load reads of an instance. It has to run
// before SetUpMosfetDevices, whose element mask depends on the series conductances found here, and
// again whenever the temperature changes.
void SetUpInstanceTemperature(Mosfet& d, double runTemperature) {
  ModelInstance& model = *d.header.model;
  double* v = model.working.values.data();
  double deviceTemperature = runTemperature;
  DeviceTemperatureDelta(model, kMTMeasured, runTemperature, &deviceTemperature);
  const double pol = v[kMPolarity];
  const double tnom = v[kMTMeasured] + 273.15, t = deviceTemperature + 273.15;
  const double fact1 = tnom / kReference, fact2 = t / kReference;
  const double vtnom = tnom * kBoltzmannOverCharge, vt = t * kBoltzmannOverCharge;
  const double egfet1 = BandGap(tnom), egfet = BandGap(t);
  const double pbfact1 =
      -2.0 * vtnom * (1.5 * std::log(fact1) + kCharge * (1.345444239894147e20 - egfet1 / (2.0 * kBoltzmann * tnom)));
  const double pbfact =
      -2.0 * vt * (1.5 * std::log(fact2) + kCharge * (1.345444239894147e20 - egfet / (2.0 * kBoltzmann * t)));
  const double ratio = t / tnom;
  Level123Params& p = d.p;
  p.tKp = v[kMKp] / (ratio * std::sqrt(ratio));
  p.tUo = v[kMUo] / (ratio * std::sqrt(ratio));
  const double phi = v[kMPhi], gamma = v[kMGamma];
  // The surface potential passes through its value at 300.15 K, and the threshold below follows
  // from it together with the change of the band gap.
  p.tPhi = fact2 * (phi - pbfact1) / fact1 + pbfact;
  p.tVbi = v[kMVto] - pol * gamma * PotentialSqrt(phi) + 0.5 * (pol * (p.tPhi - phi) + egfet1 - egfet);
  d.tVto = p.tVbi + pol * gamma * PotentialSqrt(p.tPhi);
  p.vt = vt;
  d.junctionNVt = v[kMN] * vt;
  // The growth of the saturation currents by the band gap; it is 1 at Tnom. The clamp keeps the
  // exponential finite at extreme temperatures.
  const double f = std::exp(std::clamp(egfet1 / vtnom - egfet / vt, -350.0, 350.0));
  const double ist = v[kMIs] * f, jst = v[kMJs] * f;

  // The instance's sizes with its multiplier.
  const double m = d.m;
  const double w = d.w * m, ad = d.ad * m, as = d.as * m, pd = d.pd * m, ps = d.ps * m;
  const double pb = v[kMPb];
  // A sidewall potential that is missing or 0 takes the bottom one, as JunctionCapAdjust divides
  // by a value derived from it.
  const double pbsw = IsNotGiven(v[kMPbsw]) || v[kMPbsw] == 0.0 ? pb : v[kMPbsw];
  const CapAdjust bottom = JunctionCapAdjust(pb, v[kMMj], tnom, t, pbfact1, pbfact, fact1, fact2);
  const CapAdjust side = JunctionCapAdjust(pbsw, v[kMMjsw], tnom, t, pbfact1, pbfact, fact1, fact2);
  p.tPb = bottom.potential;
  const double cbdT = v[kMCbd] * bottom.before * bottom.after, cbsT = v[kMCbs] * bottom.before * bottom.after;
  const double cjT = v[kMCj] * bottom.before * bottom.after, cjswT = v[kMCjsw] * side.before * side.after;
  const double fcPrepared = v[kMFc];
  p.tDepCap = p.tPb * fcPrepared;
  if (jst != 0.0 && ad != 0.0 && as != 0.0) {
    // The critical voltage is where LimitJunctionVoltage starts to hold back steps on the
    // exponential. It falls as the saturation current rises, so drain and source get their own
    // when their areas differ.
    d.vcritDrain = vt * std::log(vt / (std::sqrt(2.0) * jst * ad));
    d.vcritSource = vt * std::log(vt / (std::sqrt(2.0) * jst * as));
    d.drainSatCurrent = jst * ad + (v[kMJssw] != 0.0 ? v[kMJssw] * pd : 0.0);
    d.sourceSatCurrent = jst * as + (v[kMJssw] != 0.0 ? v[kMJssw] * ps : 0.0);
  } else {
    d.vcritDrain = d.vcritSource = vt * std::log(vt / (std::sqrt(2.0) * ist));
    d.drainSatCurrent = d.sourceSatCurrent = ist;
  }
  d.czbd = cbdT != 0.0 ? cbdT : cjT * ad;
  d.czbdsw = cjswT * pd;
  d.czbs = cbsT != 0.0 ? cbsT : cjT * as;
  d.czbssw = cjswT * ps;
  JunctionCoefficients(d.czbd, d.czbdsw, v[kMMj], v[kMMjsw], fcPrepared, p.tPb, p.tDepCap, &p.f2d, &p.f3d, &p.f4d);
  JunctionCoefficients(d.czbs, d.czbssw, v[kMMj], v[kMMjsw], fcPrepared, p.tPb, p.tDepCap, &p.f2s, &p.f3s, &p.f4s);

  d.effectiveWidth = w - 2.0 * v[kMWd] * m;
  d.effectiveLength = d.l - 2.0 * v[kMLd];
  d.gateSourceOverlapCap = d.effectiveWidth * v[kMCgso];
  d.gateDrainOverlapCap = d.effectiveWidth * v[kMCgdo];
  d.gateBulkOverlapCap = v[kMCgbo] * d.effectiveLength;
  p.oxideCap = v[kMCox] * d.effectiveLength * d.effectiveWidth;
  p.beta = d.effectiveWidth / d.effectiveLength * p.tKp;

  // Series conductances (the model's are conductances already; RSH a sheet conductance).
  const double gmax = Temperatures().g_maxConductance;
  // The model's conductance wins when it is above 0; otherwise the sheet conductance divided by
  // the squares is used. Returning exactly 0 matters, because ElementMask compares with 0 to leave
  // the terminal's elements out.
  auto series = [&](int slot, double squares) {
    double g = v[slot];
    if (g != 0.0) g = std::min(g, gmax);
    if (g > 0.0) return g * m;
    if (squares > 0.0 && v[kMRsh] > 0.0) return v[kMRsh] / squares * m;
    return 0.0;
  };
  d.drainConductance = series(kMRd, d.nrd);
  d.sourceConductance = series(kMRs, d.nrs);
  d.gateConductance = series(kMRg, d.nrg);
  d.bulkConductance = series(kMRb, d.nrb);
  if (v[kMRds] != 0.0) v[kMRds] = std::min(v[kMRds], gmax);

  // Clears the accepted-point history, so a new run does not extrapolate from voltages of an
  // earlier one.
  d.vgs1 = d.vbs1 = d.vds1 = d.vbs2 = d.vgs2 = d.vds2 = 0.0;
  // The load adds a present and a previous half to get each gate capacitance, so both need a
  // starting value before the first point is accepted.
  if (CurrentAnalysis().g_analysisKind != 1)
    p.capgsHalf = p.capgsHalfPrevious = p.capgdHalf = p.capgdHalfPrevious = p.capgbHalf = p.capgbHalfPrevious = 1e-12;
}

// Which of the 32 elements of the load an instance uses: the elements of a series
// resistance that is 0 (and of RDS when it is 0) would only ever receive 0, so the
// set-up leaves them out and the load skips them, in the same order. The conductances
// are fixed by the temperature set-up, which precedes every matrix set-up, and a
// resistance of 0 stays 0 at every temperature.
std::uint32_t ElementMask(const Mosfet& d, const double* v) {
  // Bit e - 1 stands for element e of the list in SetUpMosfetDevices. Without a drain resistance,
  // elements 5, 17 and 25 go, that is (dn,dn), (dn,dp) and (dp,dn), and the mask becomes
  // 0xFEFEFFEF. The numbers here must follow any change in the order of that list.
  std::uint32_t mask = 0xFFFFFFFFu;
  auto drop = [&mask](std::initializer_list<int> elements) {
    for (int e : elements) mask &= ~(1u << (e - 1));
  };
  if (v[kMRds] == 0.0) drop({1, 2, 3, 4});
  if (d.drainConductance == 0.0) drop({5, 17, 25});
  if (d.gateConductance == 0.0) drop({7, 8, 9});
  if (d.sourceConductance == 0.0) drop({10, 21, 29});
  if (d.bulkConductance == 0.0) drop({12, 13, 14});
  return mask;
}

// Keeps the magnitude between 1e-10 and 1e10 and the sign as it was: -3e-12 becomes -1e-10, and 0
// becomes +1e-10.
double ClampTrial(double x) {
  const double a = std::fabs(x);
  if (a > 1e10) return std::copysign(1e10, x);
  if (a < 1e-10) return x < 0.0 ? -1e-10 : 1e-10;
  return x;
}

// Replaces a current too small to matter by 1e-100 with its sign, so a stored junction current is
// never exactly 0 when it leaves the junction evaluation.
double AwayFromZero(double x) {
  if (std::fabs(x) >= 1e-100) return x;
  return x < 0.0 ? -1e-100 : 1e-100;
}

// Junction charge and capacitance of one bulk junction.
void BulkJunctionCharge(double vb, double cz, double czsw, double f2, double f3, double f4, double depCap, double pb,
                        double mj, double mjsw, double tt, double current, double conductance, double* q,
                        double* cap) {
  // A junction without bottom and sidewall capacitance returns 0 for both results, and its
  // transit-time charge is left out as well.
  if (cz == 0.0 && czsw == 0.0) {
    *q = 0.0;
    *cap = 0.0;
    return;
  }
  // In forward bias beyond depCap the line from JunctionCoefficients replaces the power law; the
  // charge is its integral plus the transit-time part.
  if (vb >= depCap) {
    *q = tt * current + f4 + vb * (f2 + vb * f3 / 2.0);
    *cap = tt * conductance + f2 + f3 * vb;
    return;
  }
  // Here vb is below FC * PB, so arg stays positive for an FC under 1. With PB 0.8, vb -2.4 and a
  // grading of 0.5, arg is 4 and sarg 0.5: the reverse bias halves the capacitance.
  const double arg = 1.0 - vb / pb;
  // The common grading 0.5 takes a square root in place of a logarithm and an exponential, and
  // equal gradings share one result below.
  auto power = [&](double g) { return g == 0.5 ? 1.0 / std::sqrt(std::fabs(arg)) : std::exp(-g * std::log(arg)); };
  const double sarg = power(mj);
  const double sargsw = mj == mjsw ? sarg : power(mjsw);
  *q = tt * current + pb * (cz * (1.0 - arg * sarg) / (1.0 - mj) + czsw * (1.0 - arg * sargsw) / (1.0 - mjsw));
  *cap = tt * conductance + cz * sarg + czsw * sargsw;
}

// The Shichman-Hodges channel (level 1) in the normal direction.
double Level1DrainCurrent(Mosfet& d, const double* v, double lvbs, double lvgs, double vdsm) {
  // The arguments are in n-channel sense with the acting source as reference, so vdsm is not
  // negative; the caller has already exchanged drain and source for reverse operation. The
  // conductances, region, von and vdsat are left in the instance and the channel current is
  // returned.
  const Level123Params& p = d.p;
  const double pol = v[kMPolarity], gamma = v[kMGamma], lambda = v[kMLambda];
  double sarg;
  if (lvbs <= 0.0) {
    sarg = PotentialSqrt(p.tPhi - lvbs);
  } else {
    // A forward-biased bulk would bring the root's argument to 0, so its tangent at 0 V is used
    // instead, floored at 0. With tPhi 0.64 and lvbs 0.32 it gives 0.8 - 0.2 = 0.6.
    const double s = PotentialSqrt(p.tPhi);
    sarg = std::max(0.0, s - lvbs / (2.0 * s));
  }
  const double von = pol * p.tVbi + gamma * sarg;
  const double vgst = lvgs - von;
  const double vdsat = std::max(vgst, 0.0);
  // The slope of the threshold by the bulk voltage, which turns gm into gmbs. It is set to 0 when
  // sarg has reached its floor, where the division would fail.
  const double arg = sarg > 0.0 ? gamma / (2.0 * sarg) : 0.0;
  double cdrain = 0.0;
  if (vgst <= 0.0) {
    d.gm = d.gds = d.gmbs = 0.0;
    d.header.region = 3;
  } else {
    // The length modulation factor applies below saturation as well, which makes the two current
    // formulas agree at vdsm = vgst.
    const double betap = p.beta * (1.0 + lambda * vdsm);
    // With betap 1 mA/V^2, LAMBDA 0 and vgst 2, a vdsm of 1 is below saturation: the current is 1
    // * (2 - 0.5) = 1.5 mA, gm 1 mS and gds 1 mS. A vdsm of 3 is in saturation: gm is 2 mS, the
    // current 2 mA and gds 0.
    if (vgst > vdsm) {
      d.header.region = 6;
      cdrain = betap * vdsm * (vgst - vdsm / 2.0);
      d.gm = betap * vdsm;
      d.gds = betap * (vgst - vdsm) + lambda * p.beta * vdsm * (vgst - vdsm / 2.0);
    } else {
      d.header.region = 1;
      d.gm = betap * vgst;
      cdrain = d.gm * vgst / 2.0;
      d.gds = lambda * p.beta * vgst * vgst / 2.0;
    }
    d.gmbs = d.gm * arg;
  }
  // Both are stored with the device's polarity; the load multiplies by the polarity again before
  // it uses them.
  d.von = pol * von;
  d.vdsat = pol * vdsat;
  return cdrain;
}

}  // namespace

void MeyerCapacitances(double vgs, double vgd, double von, double vdsat, double phi, double cox, double* capgs,
                       double* capgd, double* capgb) {
  // Gives half of each gate capacitance, so that a present and a previous half add up to a time
  // average. In strong accumulation capgb is cox / 2, and two such halves make the full oxide
  // capacitance. The voltages are in n-channel sense, and phi must be positive as it divides.
  const double vgst = vgs - von;
  // The ranges meet without a jump: at -phi the sloping form also gives cox / 2, at -phi / 2 the
  // gate-source part starts from 0, and at 0 it reaches cox / 3, the value in saturation.
  if (vgst <= -phi) {
    *capgb = cox / 2.0;
    *capgs = *capgd = 0.0;
  } else if (vgst <= -phi / 2.0) {
    *capgb = -vgst * cox / (2.0 * phi);
    *capgs = *capgd = 0.0;
  } else if (vgst <= 0.0) {
    *capgb = -vgst * cox / (2.0 * phi);
    *capgs = vgst * cox / (1.5 * phi) + cox / 3.0;
    *capgd = 0.0;
  } else {
    *capgb = 0.0;
    const double vds = vgs - vgd;
    if (vdsat <= vds) {
      *capgs = cox / 3.0;
      *capgd = 0.0;
    } else {
      // vdsat is above vds here, so vddif is positive. At vds 0 it is 2 vdsat and both halves are
      // cox * (1 - 1/4) / 3 = cox / 4, an even split between source and drain.
      const double vddif = 2.0 * vdsat - vds;
      const double vddif1 = vdsat - vds;
      *capgd = cox * (1.0 - vdsat * vdsat / (vddif * vddif)) / 3.0;
      *capgs = cox * (1.0 - vddif1 * vddif1 / (vddif * vddif)) / 3.0;
    }
  }
}

MessageId SetUpMosfetInstanceTemperatures(double runTemperature) {
  for (Mosfet* d : Devices<Mosfet>(DeviceKind::Mosfet))
    if (IsLevel123(*d)) SetUpInstanceTemperature(*d, runTemperature);
  return 0;
}

// Reserves the matrix elements in the order in which the load later stamps them. StampNext is
// given a value and no nodes, so this list, the stamps array and the element numbers in
// ElementMask have to change together.
MessageId SetUpMosfetDevices() {
  for (Mosfet* d : Devices<Mosfet>(DeviceKind::Mosfet)) {
    if (!IsLevel123(*d)) continue;
    const int dn = d->drainNode, g = d->gateNode, s = d->sourceNode, b = d->bulkNode;
    const int dp = d->drainPrimeNode, gp = d->gatePrimeNode, sp = d->sourcePrimeNode, bp = d->bulkPrimeNode;
    // Some positions occur twice. The first four elements belong to RDS and are separate from the
    // channel's at the same nodes, so they can be dropped when RDS is 0.
    const int pairs[32][2] = {{dp, sp}, {sp, dp}, {dp, dp}, {sp, sp}, {dn, dn}, {gp, gp}, {gp, g},  {g, gp},
                              {g, g},   {s, s},   {bp, bp}, {bp, b},  {b, bp},  {b, b},   {dp, dp}, {sp, sp},
                              {dn, dp}, {gp, bp}, {gp, dp}, {gp, sp}, {s, sp},  {bp, dp}, {bp, sp}, {dp, sp},
                              {dp, dn}, {bp, gp}, {dp, gp}, {sp, gp}, {sp, s},  {dp, bp}, {sp, bp}, {sp, dp}};
    // The mask is stored in the instance so that the load skips exactly the elements skipped here,
    // even if a conductance were changed in between.
    const std::uint32_t mask = d->elementMask = ElementMask(*d, d->header.model->working.values.data());
    for (int i = 0; i < 32; ++i)
      if (mask >> i & 1u)
        if (MessageId r = MatrixElement(pairs[i][0], pairs[i][1])) return r;
  }
  return 0;
}

// One Newton pass over the devices: choose trial voltages, reuse or limit them, evaluate currents
// and charges, test convergence, and stamp the linearized device. Voltages and currents are kept
// in n-channel sense and turned by the polarity as they enter or leave.
MessageId LoadMosfetDevices() {
  SolverState& s = Solver();
  if (!s.g_devicesSetUp) {
    // The pass right after the set-up stamps no values, but walks the elements.
    for (Mosfet* d : Devices<Mosfet>(DeviceKind::Mosfet)) {
      if (!IsLevel123(*d)) continue;
      for (int i = 0; i < 32; ++i)
        if (d->elementMask >> i & 1u) StampNext(0.0);
    }
    return 0;
  }
  const SolverOptions& o = Options();
  const double gmin = o.GMIN;
  const bool timeLoop = s.g_dcSolution == 0 && s.g_runPhase == 2;
  const bool predicted = s.g_firstOrPredictedStep != 0;
  // The bypass test is a thousand times tighter than the convergence tolerance: RELTOL 1e-3 gives
  // 1e-6.
  const double tol = o.RELTOL * 0.001;
  int base = ComputeStateLayout().mosfetBase;
  for (Mosfet* d : Devices<Mosfet>(DeviceKind::Mosfet)) {
    const int b0 = base;
    // The base advances before the level check, since MOSFETs of the other levels occupy state
    // space in the same layout.
    base += kStatesPerMosfet * kHistorySlots;
    if (!IsLevel123(*d)) continue;
    const double* v = d->header.model->working.values.data();
    Level123Params& p = d->p;
    const double pol = v[kMPolarity];
    const int dp = d->drainPrimeNode, gp = d->gatePrimeNode, sp = d->sourcePrimeNode, bp = d->bulkPrimeNode;
    double* qh = s.g_chargeHistory.data() + b0;
    double* ih = s.g_currentHistory.data() + b0;
    double vbs = 0.0, vgs = 0.0, vds = 0.0;
    bool direct = false;  // mode-2 and zero starts skip clamping, bypass and limiting
    // A first or predicted step extrapolates the last two accepted points: with factors 2 and 1,
    // voltages of 0.8 and then 1.0 give 1.2. The stored voltages go back to the accepted point, so
    // limiting and the current estimates start from it.
    if (predicted) {
      d->vbs = d->vbs1;
      d->vgs = d->vgs1;
      d->vds = d->vds1;
      d->vbd = d->vbs1 - d->vds1;
      const double a = s.g_predictorFactorPlusOne, x = s.g_predictorFactor;
      vbs = a * d->vbs1 - x * d->vbs2;
      vgs = a * d->vgs1 - x * d->vgs2;
      vds = a * d->vds1 - x * d->vds2;
    } else if (s.g_initMode == kInitSmallSignal) {
      vbs = d->vbs;
      vgs = d->vgs;
      vds = d->vds;
    } else if (s.g_initMode == kInitNormal || (s.g_initMode == kInitFix && !d->off)) {
      const double* x = s.g_solution.data();
      // The polarity maps a p-channel device to n-channel sense: with its source at 5 V and gate
      // at 0, -1 * (0 - 5) gives vgs = 5.
      vbs = pol * (x[bp] - x[sp]);
      vgs = pol * (x[gp] - x[sp]);
      vds = pol * (x[dp] - x[sp]);
      if (s.g_dcSolution == 0) {
        // When the drain-source voltage changes sign, the old voltages are kept for one pass and
        // the reversal is accepted if it comes again in the next. This damps a device that flips
        // between its two directions from pass to pass.
        if (vds * d->vds < 0.0 && d->reversalCount <= 0) {
          vbs = d->vbs;
          vgs = d->vgs;
          vds = d->vds;
          ++d->reversalCount;
        } else {
          d->reversalCount = 0;
        }
      }
    } else if (s.g_initMode == kInitJunction && !d->off) {
      direct = true;
      // Starts from the given initial voltages. If all three are 0 and the run allows it, the
      // device starts at the edge of conduction instead, with vgs at the threshold and the bulk 1
      // V in reverse, so that the first matrix is not that of a fully cut-off device.
      vds = pol * d->icVds;
      vgs = pol * d->icVgs;
      vbs = pol * d->icVbs;
      if (vds == 0.0 && vgs == 0.0 && vbs == 0.0 &&
          (s.g_runPhase == 2 || s.g_solverAnalysis == 1 || s.g_solverAnalysis == 3 || !s.g_useInitialConditions)) {
        vbs = -1.0;
        vgs = pol * d->tVto;
        vds = 0.0;
      }
    } else {
      direct = true;
    }

    double vbd = 0.0, vgd = 0.0, cdrain = 0.0, cbhat = 0.0, cdhat = 0.0;
    bool bypass = false;
    int check = 0;
    if (!direct) {
      vbs = ClampTrial(vbs);
      vgs = ClampTrial(vgs);
      vds = ClampTrial(vds);
      // Derived after the clamp, so the three junction and gate voltages stay consistent with one
      // another.
      vbd = vbs - vds;
      vgd = vgs - vds;
      const double vgdo = d->vgs - d->vds;
      const double delvbs = vbs - d->vbs, delvbd = vbd - d->vbd, delvgs = vgs - d->vgs, delvds = vds - d->vds;
      const double delvgd = vgd - vgdo;
      // Estimates of the bulk and drain currents at the trial voltages, from the conductances of
      // the previous evaluation. They serve the bypass test here and the convergence test after
      // the new evaluation.
      cbhat = d->cbs + d->cbd + d->gbd * delvbd + d->gbs * delvbs;
      // In reverse operation the drain acts as the source, so gm follows vgd and gmbs follows vbd.
      cdhat = d->mode >= 0.0
                  ? d->cd - d->gbd * delvbd + d->gmbs * delvbs + d->gm * delvgs + d->gds * delvds
                  : d->cd - (d->gbd - d->gmbs) * delvbd - d->gm * delvgd + d->gds * delvds;
      const double cbOld = d->cbs + d->cbd;
      auto near = [&](double delta, double a, double b) {
        return std::fabs(delta) < tol * std::max(std::fabs(a), std::fabs(b)) + o.VNTOL;
      };
      // An instance is reused when the four voltages and the two estimated currents have hardly
      // moved. Predicted and small-signal passes are excluded because they need a fresh
      // evaluation.
      if (!predicted && s.g_initMode != kInitSmallSignal &&
          std::fabs(cbhat - cbOld) < tol * (std::max(std::fabs(cbhat), std::fabs(cbOld)) + o.ABSTOL) &&
          near(delvbs, vbs, d->vbs) && near(delvbd, vbd, d->vbd) && near(delvgs, vgs, d->vgs) &&
          near(delvds, vds, d->vds) &&
          std::fabs(cdhat - d->cd) < tol * std::max(std::fabs(cdhat), std::fabs(d->cd)) + o.ABSTOL) {
        bypass = true;
        // The old voltages must come back along with the old conductances, as the equivalent
        // currents below are formed from both.
        vbs = d->vbs;
        vbd = d->vbd;
        vgs = d->vgs;
        vds = d->vds;
        vgd = vgs - vds;
        // Inverts cd = mode * cdrain - cbd. The charging current was added to cbd and taken from
        // cd, so it drops out of the sum.
        cdrain = d->mode * (d->cd + d->cbd);
        // The previous halves change when a point is accepted, so the sums are formed again even
        // for a bypassed device.
        if (timeLoop || s.g_solverAnalysis == 2) {
          d->capgs = p.capgsHalf + p.capgsHalfPrevious + d->gateSourceOverlapCap;
          d->capgd = p.capgdHalf + p.capgdHalfPrevious + d->gateDrainOverlapCap;
          d->capgb = p.capgbHalf + p.capgbHalfPrevious + d->gateBulkOverlapCap;
        }
      } else {
        const double vton = pol * d->von;
        // The old direction decides which end acts as the source. Its gate voltage is limited
        // first and the drain-source voltage follows from it; in reverse the signs are turned and
        // vgs is rebuilt from vgd.
        if (d->vds >= 0.0) {
          vgs = LimitFetVoltage(vgs, d->vgs, vton);
          vds = LimitDrainSourceVoltage(vgs - vgd, d->vds);
        } else {
          vgd = LimitFetVoltage(vgd, vgdo, vton);
          vds = -LimitDrainSourceVoltage(-(vgs - vgd), -d->vds);
          vgs = vgd + vds;
        }
        // The junction at the acting source is the one limited, being the more forward biased of
        // the two. A set check later marks the device as not converged.
        if (vds >= 0.0) {
          vbs = LimitJunctionVoltage(vbs, d->vbs, d->junctionNVt, d->vcritSource, &check);
        } else {
          vbd = LimitJunctionVoltage(vbd, d->vbd, d->junctionNVt, d->vcritDrain, &check);
          vbs = vbd + vds;
        }
      }
    }

    const double gRds = v[kMRds];
    double vgb = vgs - vbs;
    if (!bypass) {
      // Limiting may have changed any of vbs, vgs and vds, and a direct start has not set the
      // others, so these are derived afresh.
      vbd = vbs - vds;
      vgd = vgs - vds;
      vgb = vgs - vbs;
      // Up to 0 V the junction is a plain conductance of isat / nVt plus GMIN; above it the
      // exponential starts with the same slope. The exponent stops at 300, which keeps the result
      // finite.
      auto junction = [&](double vj, double isat, double* c, double* gj) {
        if (vj <= 0.0) {
          *gj = isat / d->junctionNVt + gmin;
          *c = *gj * vj;
        } else {
          const double e = std::exp(std::min(vj / d->junctionNVt, 300.0));
          *gj = isat * e / d->junctionNVt + gmin;
          *c = isat * (e - 1.0) + gmin * vj;
        }
        *c = AwayFromZero(*c);
      };
      junction(vbs, d->sourceSatCurrent, &d->cbs, &d->gbs);
      junction(vbd, d->drainSatCurrent, &d->cbd, &d->gbd);
      d->mode = vds >= 0.0 ? 1.0 : -1.0;
      const bool normal = d->mode > 0.0;
      // Exchanges drain and source for reverse operation: vgs 2 and vds -1 become a gate voltage
      // of 3 and a vdsm of 1, so the channel law sees the normal direction.
      const double lvbs = normal ? vbs : vbd, lvgs = normal ? vgs : vgd, vdsm = vds * d->mode;
      cdrain = Level1DrainCurrent(*d, v, lvbs, lvgs, vdsm);
      // The drain terminal carries the channel current, signed by the mode, less the current of
      // the bulk-drain junction.
      d->cd = d->mode * cdrain - d->cbd;

      if (s.g_chargeLoad) {
        double qbs = 0.0, qbd = 0.0;
        BulkJunctionCharge(vbs, d->czbs, d->czbssw, p.f2s, p.f3s, p.f4s, p.tDepCap, p.tPb, v[kMMj], v[kMMjsw],
                           v[kMTt], d->cbs, d->gbs, &qbs, &d->capbs);
        BulkJunctionCharge(vbd, d->czbd, d->czbdsw, p.f2d, p.f3d, p.f4d, p.tDepCap, p.tPb, v[kMMj], v[kMMjsw],
                           v[kMTt], d->cbd, d->gbd, &qbd, &d->capbd);
        qh[3 * kHistorySlots] = qbd;
        qh[4 * kHistorySlots] = qbs;
        const bool firstPoint = s.g_initMode == kInitFirstTimePoint;
        // At the first time point there are no earlier charges, so the history slots are filled
        // with the present one and the integration sees no step.
        if (firstPoint && (timeLoop || !s.g_useInitialConditions))
          for (int k = 1; k < 4; ++k) {
            qh[3 * kHistorySlots + k] = qbd;
            qh[4 * kHistorySlots + k] = qbs;
          }
        if (timeLoop || (firstPoint && !s.g_useInitialConditions)) {
          double geq = 0.0;
          IntegrateChargeConductance(&geq, b0 + 3 * kHistorySlots, d->capbd);
          // The companion conductance and charging current are merged into the junction's own, so
          // the stamps need no separate terms. The drain current loses what the bulk-drain
          // junction gains.
          d->gbd += geq;
          d->cbd += ih[3 * kHistorySlots];
          d->cd -= ih[3 * kHistorySlots];
          IntegrateChargeConductance(&geq, b0 + 4 * kHistorySlots, d->capbs);
          d->gbs += geq;
          d->cbs += ih[4 * kHistorySlots];
        }
      }

      // A device given as off is held at zero during these passes and is not expected to agree
      // with the estimates.
      if (!(d->off && (s.g_initMode == kInitFix || s.g_initMode == kInitSmallSignal))) {
        const double cbNow = d->cbs + d->cbd;
        // The tests form one chain, so a device counts at most once per pass. A direct start skips
        // the current tests because it has no estimates.
        if (check) {
          ++s.g_nonConvergedCount;
          RecordNonConvergence(d, kCodePn, 0.0);
        } else if (!direct && std::fabs(cdhat - d->cd) >= o.RELTOL * std::max(std::fabs(cdhat), std::fabs(d->cd)) + o.ABSTOL) {
          ++s.g_nonConvergedCount;
          RecordNonConvergence(d, kCodeDrain, cdhat);
        } else if (!direct &&
                   std::fabs(cbhat - cbNow) > o.RELTOL * std::max(std::fabs(cbhat), std::fabs(cbNow)) + o.ABSTOL) {
          ++s.g_nonConvergedCount;
          RecordNonConvergence(d, kCodeBulk, cbhat);
        }
      }
      // Stored only now, because the limiting and the estimates above compare against the voltages
      // of the previous pass.
      d->vbs = vbs;
      d->vbd = vbd;
      d->vgs = vgs;
      d->vds = vds;

      if (s.g_chargeLoad) {
        if (p.oxideCap > 0.0) {
          // In reverse both the voltages and the two result pointers change places, so each half
          // still lands on its real terminal.
          if (d->mode > 0.0)
            MeyerCapacitances(vgs, vgd, pol * d->von, pol * d->vdsat, p.tPhi, p.oxideCap, &p.capgsHalf, &p.capgdHalf,
                              &p.capgbHalf);
          else
            MeyerCapacitances(vgd, vgs, pol * d->von, pol * d->vdsat, p.tPhi, p.oxideCap, &p.capgdHalf, &p.capgsHalf,
                              &p.capgbHalf);
        } else {
          p.capgsHalf = p.capgdHalf = p.capgbHalf = 0.0;
        }
        const double vgs1 = d->vgs1, vgd1 = d->vgs1 - d->vds1, vgb1 = d->vgs1 - d->vbs1;
        // The operating point of a transient run (and the small-signal pass) has no previous
        // point: twice the present half. The time loop averages the present and previous.
        if ((s.g_solverAnalysis == 2 && !timeLoop) || s.g_initMode == kInitSmallSignal) {
          d->capgs = 2.0 * p.capgsHalf + d->gateSourceOverlapCap;
          d->capgd = 2.0 * p.capgdHalf + d->gateDrainOverlapCap;
          d->capgb = 2.0 * p.capgbHalf + d->gateBulkOverlapCap;
        } else {
          d->capgs = p.capgsHalf + p.capgsHalfPrevious + d->gateSourceOverlapCap;
          d->capgd = p.capgdHalf + p.capgdHalfPrevious + d->gateDrainOverlapCap;
          d->capgb = p.capgbHalf + p.capgbHalfPrevious + d->gateBulkOverlapCap;
        }
        if (predicted) {
          for (int k = 0; k < 3; ++k) {
            double* q = qh + k * kHistorySlots;
            // A predicted step extrapolates the charges in the same way as the voltages.
            q[0] = s.g_predictorFactorPlusOne * q[1] - s.g_predictorFactor * q[2];
          }
        } else if (timeLoop) {
          // The Meyer model gives capacitances and no charge function, so the charge is built up
          // from the last accepted point: 1 pF and a step from 1.0 V to 1.2 V add 0.2 pC.
          qh[0] = (vgs - vgs1) * d->capgs + qh[1];
          qh[kHistorySlots] = (vgd - vgd1) * d->capgd + qh[kHistorySlots + 1];
          qh[2 * kHistorySlots] = (vgb - vgb1) * d->capgb + qh[2 * kHistorySlots + 1];
        } else {
          // Outside the time loop the charge is simply capacitance times voltage, which gives the
          // later increments their starting value.
          qh[0] = vgs * d->capgs;
          qh[kHistorySlots] = vgd * d->capgd;
          qh[2 * kHistorySlots] = vgb * d->capgb;
        }
      }
    }

    // Gate-charge companions.
    double gcgs = 0.0, ceqgs = 0.0, gcgd = 0.0, ceqgd = 0.0, gcgb = 0.0, ceqgb = 0.0;
    // Each gate capacitor becomes a conductance with a parallel current source. At the first time
    // point there is no step to integrate over, so all six terms stay 0.
    if (timeLoop && s.g_initMode != kInitFirstTimePoint) {
      const double ag0 = s.g_integrationCoefficients[0];
      auto integrate = [&](int k, double cap, double vx, double* gc, double* ceq) {
        // Clears the present current of a capacitor of 0 before the integration, so that no value
        // of an earlier pass stays behind.
        if (cap == 0.0) ih[k * kHistorySlots] = 0.0;
        IntegrateCharge(gc, ceq, cap, b0 + k * kHistorySlots);
        *ceq = *ceq - *gc * vx + ag0 * qh[k * kHistorySlots];
      };
      integrate(0, d->capgs, vgs, &gcgs, &ceqgs);
      integrate(1, d->capgd, vgd, &gcgd, &ceqgd);
      integrate(2, d->capgb, vgb, &gcgb, &ceqgb);
    }
    // Copies the present gate currents into the earlier slots, so the first integration step
    // starts from a uniform history.
    if (s.g_initMode == kInitFirstTimePoint)
      for (int k = 0; k < 3; ++k)
        for (int j = 1; j < 4; ++j) ih[k * kHistorySlots + j] = ih[k * kHistorySlots];

    const double gm = d->gm, gds = d->gds, gmbs = d->gmbs, gbd = d->gbd, gbs = d->gbs;
    // What the tangent leaves over: the current minus conductance times voltage. With 1 mA, 0.04 S
    // and 0.7 V it is 1 - 28 = -27 mA.
    const double ceqbs = pol * (d->cbs - gbs * vbs);
    const double ceqbd = pol * (d->cbd - gbd * vbd);
    const bool normal = d->mode >= 0.0;
    const double xnrm = normal ? 1.0 : 0.0, xrev = normal ? 0.0 : 1.0;
    // The reverse form refers the channel to the drain: vds is negative there, hence the plus sign
    // before gds, and the whole term changes direction.
    const double cdreq = normal ? pol * (cdrain - gds * vds - gm * vgs - gmbs * vbs)
                                : -pol * (cdrain + gds * vds - gm * vgd - gmbs * vbd);
    double* rhs = s.g_rhsVector.data();
    // The four contributions add up to 0, so the device passes no net current to the circuit; a
    // changed sign in one line needs its counterpart in another.
    rhs[gp] -= pol * (ceqgs + ceqgb + ceqgd);
    rhs[bp] -= ceqbs + ceqbd - pol * ceqgb;
    rhs[dp] += ceqbd - cdreq + pol * ceqgd;
    rhs[sp] += cdreq + ceqbs + pol * ceqgs;
    const double gD = d->drainConductance, gS = d->sourceConductance, gG = d->gateConductance, gB = d->bulkConductance;
    // Is +1 in normal and -1 in reverse operation, and turns the transconductance entries in the
    // drain and source rows.
    const double sense = xnrm - xrev;
    // Entry i belongs to pair i of SetUpMosfetDevices. Entry 15, for example, is the drain prime
    // diagonal, where gm and gmbs appear only in reverse, when the drain is the controlling
    // terminal.
    const double stamps[32] = {-gRds,
                               -gRds,
                               gRds,
                               gRds,
                               gD,
                               gG + gcgd + gcgs + gcgb,
                               -gG,
                               -gG,
                               gG,
                               gS,
                               gbd + gB + gbs + gcgb,
                               -gB,
                               -gB,
                               gB,
                               gD + gds + gbd + xrev * (gm + gmbs) + gcgd,
                               gS + gds + gbs + xnrm * (gm + gmbs) + gcgs,
                               -gD,
                               -gcgb,
                               -gcgd,
                               -gcgs,
                               -gS,
                               -gbd,
                               -gbs,
                               -(gds + xnrm * (gm + gmbs)),
                               -gD,
                               -gcgb,
                               sense * gm - gcgd,
                               -sense * gm - gcgs,
                               -gS,
                               -gbd + sense * gmbs,
                               -gbs - sense * gmbs,
                               -(gds + xrev * (gm + gmbs))};
    for (int i = 0; i < 32; ++i)
      if (d->elementMask >> i & 1u) StampNext(stamps[i]);

    // A bypassed device keeps its last terminal currents. The source current is taken as minus the
    // sum of the other three, so the four always balance.
    if (!bypass && d->header.flagsA) {
      d->gateCurrent = pol * (ih[0] + ih[2 * kHistorySlots] + ih[kHistorySlots]);
      d->drainCurrent = pol * (d->cd - ih[kHistorySlots] + gRds * vds);
      d->bulkCurrent = pol * (d->cbd + d->cbs - ih[2 * kHistorySlots]);
      d->sourceCurrent = -(d->gateCurrent + d->drainCurrent + d->bulkCurrent);
      d->header.deviceCurrent.real = d->drainCurrent;
    }
    if (d->header.flagsB) {
      DeviceInstance& h = d->header;
      if (!bypass) {
        // The charging currents merged into cbd and cbs are taken out again here, as they belong
        // to the stored power below. This block reads the terminal currents, so it has to follow
        // the one that updates them.
        double pd = gRds * vds * vds + std::fabs(vds * cdrain) + std::fabs((d->cbd - ih[3 * kHistorySlots]) * vbd) +
                    std::fabs((d->cbs - ih[4 * kHistorySlots]) * vbs);
        // Resistive loss of a terminal, I^2 / G; a conductance of 0 means no resistor and would
        // divide by zero.
        if (gD != 0.0) pd += d->drainCurrent * d->drainCurrent / gD;
        if (gS != 0.0) pd += d->sourceCurrent * d->sourceCurrent / gS;
        if (gG != 0.0) pd += d->gateCurrent * d->gateCurrent / gG;
        if (gB != 0.0) pd += d->bulkCurrent * d->bulkCurrent / gB;
        h.dissipatedPower.real = pd;
        h.storedPower.real = vgd * ih[kHistorySlots] + vbd * ih[3 * kHistorySlots] + vgs * ih[0] +
                             vbs * ih[4 * kHistorySlots] + vgb * ih[2 * kHistorySlots];
        // Passing the power limit overwrites the region code set by the channel law.
        if (pd > h.powerLimit) h.region = 4;
      }
      // Bypassed devices add their last powers too, since the totals are summed over the whole
      // pass.
      s.g_dissipatedTotal.real += std::fabs(h.dissipatedPower.real);
      s.g_storedTotal.real += h.storedPower.real;
    }
  }
  return 0;
}

void AcceptMosfetPoint() {
  const bool timeLoop = Solver().g_runPhase == 2;
  for (Mosfet* d : Devices<Mosfet>(DeviceKind::Mosfet)) {
    if (!IsLevel123(*d)) continue;
    // The older point must be saved before the newer one is overwritten. Each call moves the
    // history by one point, so it belongs to accepted points and not to iterations.
    d->vbs2 = d->vbs1;
    d->vgs2 = d->vgs1;
    d->vds2 = d->vds1;
    d->vbs1 = d->vbs;
    d->vgs1 = d->vgs;
    d->vds1 = d->vds;
    // Capacitance halves become history inside the time loop only; before it, the load uses twice
    // the present half for a transient's operating point.
    if (timeLoop) {
      d->p.capgsHalfPrevious = d->p.capgsHalf;
      d->p.capgdHalfPrevious = d->p.capgdHalf;
      d->p.capgbHalfPrevious = d->p.capgbHalf;
    }
  }
}

// Works from the conductances and capacitances the last DC load left in the instance, so that load
// has to come first. With powerPass set it sums powers from the solved voltages and stamps
// nothing.
MessageId LoadAcMosfets(int powerPass) {
  SolverState& s = Solver();
  const double w = s.g_omega;
  for (Mosfet* d : Devices<Mosfet>(DeviceKind::Mosfet)) {
    if (!IsLevel123(*d)) continue;
    const double* v = d->header.model->working.values.data();
    const Level123Params& p = d->p;
    const int dn = d->drainNode, g = d->gateNode, src = d->sourceNode, bk = d->bulkNode;
    const int dp = d->drainPrimeNode, gp = d->gatePrimeNode, sp = d->sourcePrimeNode, bp = d->bulkPrimeNode;
    const bool normal = d->mode >= 0.0;
    const double xnrm = normal ? 1.0 : 0.0, xrev = normal ? 0.0 : 1.0, sense = xnrm - xrev;
    // The small-signal analysis has one operating point and no previous one, so the present half
    // is doubled before the overlap is added.
    const double xgs = w * (2.0 * p.capgsHalf + d->gateSourceOverlapCap);
    const double xgd = w * (2.0 * p.capgdHalf + d->gateDrainOverlapCap);
    const double xgb = w * (2.0 * p.capgbHalf + d->gateBulkOverlapCap);
    const double xbd = w * d->capbd, xbs = w * d->capbs;
    const double gm = d->gm, gds = d->gds, gmbs = d->gmbs, gbd = d->gbd, gbs = d->gbs;
    const double gD = d->drainConductance, gS = d->sourceConductance, gG = d->gateConductance, gB = d->bulkConductance;
    const double gRds = v[kMRds];
    if (powerPass) {
      DeviceInstance& h = d->header;
      // The calls below accumulate into these values, so they are cleared for each frequency.
      h.acDissipatedPower = h.acStoredPower = h.acGeneratedPower = h.acDeviceCurrent = ComplexValue{0.0, 0.0};
      ComplexValue unused{}, i2{}, i3{}, i4{}, i5{}, i6{}, i7{}, i8{}, i9{}, ir{}, ic{};
      AcConductancePower(&h.acDissipatedPower, dp, dn, &unused, gD);
      AcConductancePower(&h.acDissipatedPower, src, sp, &unused, gS);
      AcConductancePower(&h.acDissipatedPower, g, gp, &unused, gG);
      AcConductancePower(&h.acDissipatedPower, bk, bp, &unused, gB);
      AcConductancePower(&h.acDissipatedPower, sp, dp, &i2, gds);
      AcConductancePower(&h.acDissipatedPower, dp, bp, &i3, gbd);
      AcConductancePower(&h.acDissipatedPower, sp, bp, &i4, gbs);
      AcConductancePower(&h.acDissipatedPower, sp, dp, &ir, gRds);
      const struct {
        double gain;
        int cp, cm, op, om;
      } sources[4] = {{xnrm * gm, gp, sp, dp, sp}, {xnrm * gmbs, bp, sp, dp, sp}, {xrev * gm, gp, dp, sp, dp},
                      {xrev * gmbs, bp, dp, sp, dp}};
      // Two of the four sources have a gain of 0, depending on the mode. Those of the reverse mode
      // drive out of the source node, so their current is subtracted to keep the sum in drain
      // sense.
      for (const auto& c : sources) {
        ComplexValue i{};
        AcVccsPower(&i, {c.gain, 0.0}, &h.acGeneratedPower, c.cp, c.cm, c.op, c.om);
        const double sign = c.op == dp ? 1.0 : -1.0;
        ic.real += sign * i.real;
        ic.imaginary += sign * i.imaginary;
      }
      AcSusceptancePower(&h.acStoredPower, sp, gp, &i5, xgs);
      AcSusceptancePower(&h.acStoredPower, dp, gp, &i6, xgd);
      AcSusceptancePower(&h.acStoredPower, bp, gp, &i7, xgb);
      AcSusceptancePower(&h.acStoredPower, dp, bp, &i8, xbd);
      AcSusceptancePower(&h.acStoredPower, sp, bp, &i9, xbs);
      // The drain current gathers the channel, gds and RDS currents and takes off those through
      // the gate-drain capacitance and the bulk-drain junction.
      h.acDeviceCurrent = {ic.real - i6.real + i2.real + ir.real - i3.real - i8.real,
                           ic.imaginary - i6.imaginary + i2.imaginary + ir.imaginary - i3.imaginary - i8.imaginary};
      continue;
    }
    // The entries marked true are susceptances, the others conductances. Each names its row and
    // column, so their order is free, unlike in the DC load, and a conductance of 0 is listed like
    // the rest.
    const AcStamp stamps[] = {
        {true, xgd + xgs + xgb, gp, gp},
        {true, xgb + xbd + xbs, bp, bp},
        {true, xgd + xbd, dp, dp},
        {true, xgs + xbs, sp, sp},
        {true, -xgb, gp, bp},
        {true, -xgd, gp, dp},
        {true, -xgs, gp, sp},
        {true, -xgb, bp, gp},
        {true, -xbd, bp, dp},
        {true, -xbs, bp, sp},
        {true, -xgd, dp, gp},
        {true, -xbd, dp, bp},
        {true, -xgs, sp, gp},
        {true, -xbs, sp, bp},
        {false, gG, g, g},
        {false, gG, gp, gp},
        {false, -gG, g, gp},
        {false, -gG, gp, g},
        {false, gD, dn, dn},
        {false, gS, src, src},
        {false, gB + gbs + gbd, bp, bp},
        {false, -gB, bp, bk},
        {false, -gB, bk, bp},
        {false, gB, bk, bk},
        {false, xrev * (gm + gmbs) + gds + gD + gbd, dp, dp},
        {false, xnrm * (gm + gmbs) + gds + gbs + gS, sp, sp},
        {false, -gD, dn, dp},
        {false, -gS, src, sp},
        {false, -gbd, bp, dp},
        {false, -gbs, bp, sp},
        {false, -gD, dp, dn},
        {false, sense * gm, dp, gp},
        {false, sense * gmbs - gbd, dp, bp},
        {false, -(gds + xnrm * (gm + gmbs)), dp, sp},
        {false, -sense * gm, sp, gp},
        {false, -gS, sp, src},
        {false, -(gbs + sense * gmbs), sp, bp},
        {false, -(gds + xrev * (gm + gmbs)), sp, dp},
        // The drain-source resistance RDS of the DC model, so AC and DC agree.
        {false, gRds, dp, dp},
        {false, gRds, sp, sp},
        {false, -gRds, dp, sp},
        {false, -gRds, sp, dp},
    };
    if (MessageId r = StampAcList(stamps)) return r;
  }
  return 0;
}

}  // namespace qv
