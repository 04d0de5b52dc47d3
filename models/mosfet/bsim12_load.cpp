// The set-up and load of the BSIM1 and BSIM2 MOSFETs through the MOSFET frame: trial
// voltages, bypass, limiting, bulk junctions, the intrinsic device of the instance's
// level, the gate, bulk and drain charges with their twelve integration conductances,
// the companion stamps of the 32-element order, convergence, terminal currents and power.
// The instance keeps the operating point, its record the charge derivatives and their
// values at the previous accepted time point.
#include <algorithm>
#include <cmath>

#include "core/guarded_math.h"
#include "devices/bsim12_records.h"
#include "devices/model_records.h"
#include "devices/semiconductor_records.h"
#include "models/mosfet/bsim12.h"
#include "models/mosfet/mosfet_frame.h"
#include "models/mosfet/mosfet_instances.h"
#include "models/mosfet/mosfet_pair_values.h"
#include "solver/integration.h"
#include "solver/load_output.h"

namespace qv {

namespace {

// Current and conductance of one bulk junction: GMIN in both; reverse is the instance's
// isat / vt.
QV_LOAD_STEP void Junction(double vj, double isat, double vt, double reverse, double gmin, double* c, double* g) {
  if (vj > 0.0) {
    const double e = SafeExp(vj / vt);
    *g = isat * e / vt + gmin;
    *c = isat * (e - 1.0) + gmin * vj;
  } else {
    *g = reverse + gmin;
    *c = *g * vj;
  }
}

// Charge and capacitance of one bulk junction (bottom and sidewall), with transit time;
// slope is the instance's mj cz / pb + mjsw czsw / pbsw.
void JunctionChargeOf(double vj, double cz, double czsw, double pb, double pbsw, double mj, double mjsw, double slope,
                      double tt, double current, double conductance, double* q, double* cap) {
  if (vj >= 0.0) {
    *q = vj * (cz + czsw + vj * slope / 2.0);
    *cap = cz + czsw + vj * slope;
  } else {
    // a^-m, with the grading of 0.5 as a square root and one power for equal junctions.
    // (exp(-m log a) costs less than pow, but its round-off alone sets the phase of a ring
    // started from its balanced point: a 5-stage ring's printed waveform moved by volts.)
    // A part of zero capacitance (no area or no perimeter given) adds 0 and takes no
    // power (a grading of 1 would make its 0 x 0 / 0 a NaN).
    auto power = [](double a, double m) { return m == 0.5 ? 1.0 / std::sqrt(a) : std::pow(a, -m); };
    const double a = 1.0 - vj / pb;
    double s = 0.0;
    *q = *cap = 0.0;
    if (cz != 0.0) {
      s = power(a, mj);
      *q = pb * cz * (1.0 - a * s) / (1.0 - mj);
      *cap = cz * s;
    }
    if (czsw != 0.0) {
      const double asw = pbsw == pb ? a : 1.0 - vj / pbsw;
      const double ssw = cz != 0.0 && asw == a && mjsw == mj ? s : power(asw, mjsw);
      *q += pbsw * czsw * (1.0 - asw * ssw) / (1.0 - mjsw);
      *cap += czsw * ssw;
    }
  }
  if (tt > 0.0) {
    *q += tt * current;
    *cap += tt * conductance;
  }
}

// The same, 0 at once for a junction with neither capacitance nor transit time.
QV_LOAD_STEP void JunctionCharge(double vj, double cz, double czsw, double pb, double pbsw, double mj, double mjsw,
                                 double slope, double tt, double current, double conductance, double* q, double* cap) {
  if (cz == 0.0 && czsw == 0.0 && !(tt > 0.0)) {
    *q = *cap = 0.0;
    return;
  }
  JunctionChargeOf(vj, cz, czsw, pb, pbsw, mj, mjsw, slope, tt, current, conductance, q, cap);
}

// The charge derivatives of a computation in the swapped direction, seen from the
// instance's own drain and source: the drain charge is the one the swapped device leaves
// to its source.
Bsim12Capacitances Unswap(const Bsim12Capacitances& c) {
  return {c.cggb, c.cgsb, c.cgdb, c.cbgb, c.cbsb, c.cbdb,
          -(c.cggb + c.cbgb + c.cdgb), -(c.cgsb + c.cbsb + c.cdsb), -(c.cgdb + c.cbdb + c.cddb)};
}

Bsim12Output Compute(const Mosfet& d, const double* v, double vds, double vbs, double vgs, bool charges) {
  Bsim12Record& r = *d.bsim12;
  if (d.level == 5) {
    Bsim2Inputs in;
    in.vtm = v[kB2Vt];
    in.vdd = v[kB2Vdd];
    in.vdsMax = v[kB2Vdd2];
    in.vgsMax = v[kB2Vgg2];
    in.vbsMin = v[kB2Vbb2];
    in.xpart = v[kB2Xpart];
    return ComputeBsim2(vds, vbs, vgs, r.b2, in, charges, &r.bulk2);
  }
  Bsim1Inputs in;
  in.vdd = v[kB1Vdd];
  in.xpart = v[kB1Xpart];
  in.vtm = r.subthresholdVt;
  in.wlCox = r.wlCox;
  in.leffMicron = r.leffMicron;
  return ComputeBsim1(vds, vbs, vgs, r.b1, in, charges, &r.bulk1);
}

// The charges and capacitances between two pins, from the terminal charges (gate, bulk
// and drain with their junction and overlap parts) and the intrinsic capacitances turned
// to the instance's own drain and source.
void KeepBsim12PairValues(Mosfet& d, const Bsim12Capacitances& c, double qgate, double qbulk, double qdrain,
                          double qbd, double qbs) {
  const double cgso = d.gateSourceOverlapCap, cgdo = d.gateDrainOverlapCap, cgbo = d.gateBulkOverlapCap;
  const MosfetTerminalCharges t{qdrain + qbd,  qbs - (qgate + qbulk + qdrain),     qbulk - qbd - qbs,
                                c.cdgb - cgdo, -(c.cggb + c.cbgb + c.cdgb + cgso), c.cbgb - cgbo};
  MosfetPairCharges(t, qbd, qbs, d.bsim12->pairCharge);
  MosfetGatePairCapacitances(t, &d.capgs, &d.capgd, &d.capgb);
}

}  // namespace

MessageId SetUpBsim12Devices() {
  for (Mosfet* d : Devices<Mosfet>(DeviceKind::Mosfet))
    if (IsBsim12(d->level) && d->bsim12) {
      d->elementMask = MosfetElementMask(Bsim12ShuntConductance(d->header.model->working.values.data()) != 0.0,
                                         d->drainConductance, d->gateConductance, d->sourceConductance,
                                         d->bulkConductance);
      if (MessageId r = SetUpMosfetElements(*d, d->elementMask)) return r;
    }
  return 0;
}

namespace {

// One instance's values of a BSIM1/BSIM2 load pass: its 32 elements (those of its mask)
// and the right-hand side of its four internal nodes.
using Bsim12Values = LoadOutput<32, 4>;
FamilyPass<Mosfet, Bsim12Values> g_bsim12Pass;

// What every instance of a pass reads alike.
struct Bsim12Pass {
  SolverState* s;
  IntegrationRule rule;  // read once for the three states of each instance
  double gmin, ag0;
  bool timeLoop, predicted, firstPoint;
};

template <class Out>
QV_LOAD_STEP void EvaluateBsim12(Mosfet& instance, int b0, const Bsim12Pass& pass, Out& out) {
  SolverState& s = *pass.s;
  Mosfet* d = &instance;
  const double gmin = pass.gmin;
  const bool timeLoop = pass.timeLoop, predicted = pass.predicted, firstPoint = pass.firstPoint;
  const double* v = d->header.model->working.values.data();
  Bsim12Record& r = *d->bsim12;
  const double pol = v[Bsim12PolaritySlot(d->level)];
  const int dp = d->drainPrimeNode, gp = d->gatePrimeNode, sp = d->sourcePrimeNode, bp = d->bulkPrimeNode;
  double* qh = s.g_chargeHistory.data() + b0;
  double* ih = s.g_currentHistory.data() + b0;
  if (s.g_initMode == kInitPredict) {
    d->cd = r.cdPrevious;
    d->cbs = r.cbsPrevious;
    d->cbd = r.cbdPrevious;
    d->gm = r.gmPrevious;
    d->gds = r.gdsPrevious;
    d->gmbs = r.gmbsPrevious;
    d->gbd = r.gbdPrevious;
    d->gbs = r.gbsPrevious;
    r.caps = r.capsPrevious;
  }
  const MosfetTrial trial = MosfetTrialVoltages(*d, pol, d->tVto, bp, gp, dp, sp);
  double vbs = trial.vbs, vgs = trial.vgs, vds = trial.vds;
  double vbd = vbs - vds, vgd = vgs - vds;
  MosfetPrediction prediction;
  bool bypass = false, limited = false;
  if (!trial.direct) {
    prediction = PredictMosfetCurrents(*d, vbs, vgs, vds);
    vbd = prediction.vbd;
    vgd = prediction.vgd;
    if (!predicted && s.g_initMode != kInitSmallSignal && MosfetBypassAllowed(*d, prediction, vbs, vgs, vds)) {
      bypass = true;
      TakeStoredMosfetVoltages(*d, vbs, vbd, vgs, vds, vgd);
    } else {
      limited = LimitMosfetVoltages(*d, pol * d->von, d->junctionNVt, vbs, vgs, vds, vbd, vgd);
    }
  }

  const bool charges = s.g_storeCharges != 0;
  double cdrain = 0.0;
  double qgate = 0.0, qbulk = 0.0, qdrain = 0.0;
  if (bypass) {
    cdrain = d->mode * (d->cd + d->cbd);
  } else {
    vbd = vbs - vds;
    vgd = vgs - vds;
    Junction(vbs, d->sourceSatCurrent, d->junctionNVt, r.sourceReverseConductance, gmin, &d->cbs, &d->gbs);
    Junction(vbd, d->drainSatCurrent, d->junctionNVt, r.drainReverseConductance, gmin, &d->cbd, &d->gbd);
    d->mode = vds >= 0.0 ? 1.0 : -1.0;
    const bool normal = d->mode > 0.0;
    const Bsim12Output o = normal ? Compute(*d, v, vds, vbs, vgs, charges) : Compute(*d, v, -vds, vbd, vgd, charges);
    cdrain = o.cdrain;
    d->gm = o.gm;
    d->gds = o.gds;
    d->gmbs = o.gmbs;
    d->von = pol * o.von;
    d->vdsat = pol * o.vdsat;
    d->header.region = o.region;
    d->cd = d->mode * cdrain - d->cbd;
    if (charges) {
      r.caps = normal ? o.caps : Unswap(o.caps);
      qgate = o.qgate;
      qbulk = o.qbulk;
      qdrain = normal ? o.qdrain : -(o.qgate + o.qbulk + o.qdrain);
      double qbs = 0.0, qbd = 0.0;
      const double tt = v[kB12Tt];
      JunctionCharge(vbs, d->czbs, d->czbssw, r.tPb, r.tPbsw, v[kB12Mj], v[kB12Mjsw], r.sourceCapSlope, tt, d->cbs,
                     d->gbs, &qbs, &d->capbs);
      JunctionCharge(vbd, d->czbd, d->czbdsw, r.tPb, r.tPbsw, v[kB12Mj], v[kB12Mjsw], r.drainCapSlope, tt, d->cbd,
                     d->gbd, &qbd, &d->capbd);
      qh[3 * kHistorySlots] = qbd;
      qh[4 * kHistorySlots] = qbs;
      qbulk += qbs + qbd;
      qdrain -= qbd;
    }
    if (!(d->off && s.g_initMode == kInitFix)) {
      double value = 0.0;
      if (const int code = MosfetConvergenceCode(limited, !trial.direct, prediction.cdhat, d->cd, prediction.cbhat,
                                                 d->cbs + d->cbd, &value))
        out.Fail(code, value);
    }
    d->vbs = vbs;
    d->vbd = vbd;
    d->vgs = vgs;
    d->vds = vds;
  }
  const double vgb = vgs - vbs;

  // The twelve integration conductances and the charge currents.
  double gc[12] = {};  // gg gd gs bg bd bs dg dd ds sg sd ss
  double ceqqg = 0.0, ceqqb = 0.0, ceqqd = 0.0;
  if (charges) {
    const double cgso = d->gateSourceOverlapCap, cgdo = d->gateDrainOverlapCap, cgbo = d->gateBulkOverlapCap;
    if (!bypass) {
      qgate += cgdo * vgd + cgso * vgs + cgbo * vgb;
      qbulk -= cgbo * vgb;
      qdrain -= cgdo * vgd;
      qh[0] = qgate;
      qh[kHistorySlots] = qbulk;
      qh[2 * kHistorySlots] = qdrain;
      KeepBsim12PairValues(*d, r.caps, qgate, qbulk, qdrain, qh[3 * kHistorySlots], qh[4 * kHistorySlots]);
    }
    if (timeLoop) {
      const Bsim12Capacitances& c = r.caps;
      const double ag0 = pass.ag0;
      const double capbd = d->capbd, capbs = d->capbs;
      const double values[12] = {c.cggb + cgdo + cgso + cgbo,
                                 c.cgdb - cgdo,
                                 c.cgsb - cgso,
                                 c.cbgb - cgbo,
                                 c.cbdb - capbd,
                                 c.cbsb - capbs,
                                 c.cdgb - cgdo,
                                 c.cddb + capbd + cgdo,
                                 c.cdsb,
                                 -(c.cggb + c.cbgb + c.cdgb + cgso),
                                 -(c.cgdb + c.cbdb + c.cddb),
                                 capbs + cgso - (c.cgsb + c.cbsb + c.cdsb)};
      for (int k = 0; k < 12; ++k) gc[k] = values[k] * ag0;
      if (!bypass) {
        if (firstPoint)
          for (int k = 0; k < 3; ++k) qh[k * kHistorySlots + 1] = qh[k * kHistorySlots];
        if (pass.rule.known) pass.rule.IntegrateStates(qh, ih, 3, kHistorySlots);
      }
      ceqqg = ih[0] - gc[0] * vgb + gc[1] * vbd + gc[2] * vbs;
      ceqqb = ih[kHistorySlots] - gc[3] * vgb + gc[4] * vbd + gc[5] * vbs;
      ceqqd = ih[2 * kHistorySlots] - gc[6] * vgb + gc[7] * vbd + gc[8] * vbs;
      if (firstPoint)
        for (int k = 0; k < 3; ++k)
          for (int j = 1; j < 4; ++j) ih[k * kHistorySlots + j] = ih[k * kHistorySlots];
    }
  }

  const double gm = d->gm, gds = d->gds, gmbs = d->gmbs, gbd = d->gbd, gbs = d->gbs;
  const double ceqbs = pol * (d->cbs - (gbs - gmin) * vbs);
  const double ceqbd = pol * (d->cbd - (gbd - gmin) * vbd);
  const bool normal = d->mode >= 0.0;
  const double xnrm = normal ? 1.0 : 0.0, xrev = normal ? 0.0 : 1.0, sense = xnrm - xrev;
  const double cdreq = MosfetDrainEquivalent(normal, pol, cdrain, gm, gds, gmbs, vgs, vds, vbs, vgd, vbd);
  out.Rhs(gp, -(pol * ceqqg));
  out.Rhs(bp, -(ceqbs + ceqbd + pol * ceqqb));
  out.Rhs(dp, ceqbd - cdreq - pol * ceqqd);
  out.Rhs(sp, cdreq + ceqbs + pol * ceqqg + pol * ceqqb + pol * ceqqd);
  const double gD = d->drainConductance, gS = d->sourceConductance, gG = d->gateConductance, gB = d->bulkConductance;
  const double gR = Bsim12ShuntConductance(v);
  KeepMosfetValues(d->elementMask, out, [&] {
    return std::array<double, 32>{-gR,
                                   -gR,
                                   gR,
                                   gR,
                                   gD,
                                   gc[0] + gG,
                                   -gG,
                                   -gG,
                                   gG,
                                   gS,
                                   gbd + gbs - gc[3] - gc[4] - gc[5] + gB,
                                   -gB,
                                   -gB,
                                   gB,
                                   gD + gds + gbd + xrev * (gm + gmbs) + gc[7],
                                   gS + gds + gbs + xnrm * (gm + gmbs) + gc[11],
                                   -gD,
                                   -gc[0] - gc[1] - gc[2],
                                   gc[1],
                                   gc[2],
                                   -gS,
                                   gc[4] - gbd,
                                   gc[5] - gbs,
                                   gc[8] - gds - xnrm * (gm + gmbs),
                                   -gD,
                                   gc[3],
                                   sense * gm + gc[6],
                                   gc[9] - sense * gm,
                                   -gS,
                                   sense * gmbs - gbd - gc[6] - gc[7] - gc[8],
                                   -gbs - sense * gmbs - gc[9] - gc[10] - gc[11],
                                   gc[10] - gds - xrev * (gm + gmbs)};
  });

  if (!bypass && d->header.flagsA) {
    d->gateCurrent = pol * ih[0];
    d->drainCurrent = pol * (gR * vds + ih[2 * kHistorySlots] + d->cd);
    d->bulkCurrent = pol * (ih[kHistorySlots] + d->cbd + d->cbs);
    d->sourceCurrent = -(d->gateCurrent + d->drainCurrent + d->bulkCurrent);
    d->header.deviceCurrent.real = d->drainCurrent;
  }
  if (d->header.flagsB && !bypass) {
    DeviceInstance& h = d->header;
    double pd = gR * vds * vds + std::fabs(vds * cdrain) + std::fabs(vbs * d->cbs) + std::fabs(vbd * d->cbd);
    pd += MosfetSeriesPower(d->drainCurrent, d->sourceCurrent, d->gateCurrent, d->bulkCurrent, gD, gS, gG, gB);
    h.powers->dissipatedPower.real = pd;
    h.powers->storedPower.real = vgs * ih[0] + vbs * ih[kHistorySlots] + vds * ih[2 * kHistorySlots];
  }
}

}  // namespace

MessageId LoadBsim12Devices() {
  SolverState& s = Solver();
  if (!s.g_devicesSetUp) {
    for (Mosfet* d : Devices<Mosfet>(DeviceKind::Mosfet))
      if (IsBsim12(d->level) && d->bsim12) WalkMosfetElements(d->elementMask);
    return 0;
  }
  if (!FamilyHasElements(SetUpStep::Bsim12Devices)) return 0;
  const Bsim12Pass pass{&s,
                        CurrentIntegrationRule(),
                        Options().GMIN,
                        s.g_integrationCoefficients[0],
                        s.g_dcSolution == 0 && s.g_runPhase == 2,
                        s.g_firstOrPredictedStep != 0,
                        s.g_initMode == kInitFirstTimePoint};
  return LoadFamilyInstances<Mosfet, Bsim12Values, DirectLoadSink>(
      g_bsim12Pass, DeviceKind::Mosfet, MosfetStateBase(DeviceKind::Mosfet), StatesPerInstance(DeviceKind::Mosfet), 2.0,
      [](const Mosfet& d) { return IsBsim12(d.level) && d.bsim12; },
      [pass](Mosfet& d, int b0, auto& out) QV_LOAD_LAMBDA { EvaluateBsim12(d, b0, pass, out); },
      [](Mosfet& d, const auto&) {
        if (d.header.flagsB) AddMosfetPowerTotals(d.header);
        return MessageId{0};
      });
}

void AcceptBsim12Point(Mosfet& d, bool timeLoop) {
  d.vbs2 = d.vbs1;
  d.vgs2 = d.vgs1;
  d.vds2 = d.vds1;
  d.vbs1 = d.vbs;
  d.vgs1 = d.vgs;
  d.vds1 = d.vds;
  if (!timeLoop || !d.bsim12) return;
  Bsim12Record& r = *d.bsim12;
  r.capsPrevious = r.caps;
  r.cdPrevious = d.cd;
  r.cbsPrevious = d.cbs;
  r.cbdPrevious = d.cbd;
  r.gmPrevious = d.gm;
  r.gdsPrevious = d.gds;
  r.gmbsPrevious = d.gmbs;
  r.gbdPrevious = d.gbd;
  r.gbsPrevious = d.gbs;
}

}  // namespace qv
