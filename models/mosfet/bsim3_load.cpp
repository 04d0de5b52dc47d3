// The BSIM3 set-up and load through the MOSFET frame: terminal voltages by the solver's
// initialisation mode, current prediction and bypass, limiting, the junctions, channel
// and charges of the equations, the convergence test, charge states and their
// integration, the non-quasi-static charge node, the equivalent currents and the 32 (or
// 40) stamps, and the terminal currents and powers. Everything is computed for one device
// and multiplied by the instance's M where it enters the circuit.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "core/guarded_math.h"
#include "devices/bsim3_records.h"
#include "devices/model_records.h"
#include "devices/semiconductor_records.h"
#include "models/mosfet/bsim3.h"
#include "models/mosfet/bsim3_constants.h"
#include "models/mosfet/bsim3_equations.h"
#include "models/mosfet/mosfet_frame.h"
#include "models/mosfet/mosfet_instances.h"
#include "models/mosfet/mosfet_pair_values.h"
#include "solver/integration.h"
#include "solver/load_output.h"

namespace qv {

namespace {

// States of a BSIM3 instance (index s + 4 k): gate, bulk and drain charges, the charge
// deficit (times 1e-9) and the NQS equivalent charge.
constexpr int kStateGate = 0, kStateBulk = 1, kStateDrain = 2, kStateDeficit = 3, kStateCheq = 4;

// The elements an instance leaves out: those of a series resistance of 0 (and of RDS 0),
// which only ever receive 0.
std::uint32_t ElementMask(const Mosfet& d, double gRds) {
  std::uint32_t mask = 0xFFFFFFFFu;
  auto drop = [&mask](std::initializer_list<int> elements) {
    for (int e : elements) mask &= ~(1u << (e - 1));
  };
  if (gRds == 0.0) drop({1, 2, 3, 4});
  if (d.drainConductance == 0.0) drop({5, 17, 25});
  if (d.gateConductance == 0.0) drop({7, 8, 9});
  if (d.sourceConductance == 0.0) drop({10, 21, 30});
  if (d.bulkConductance == 0.0) drop({12, 13, 14});
  return mask;
}

bool HasChargeNode(const Mosfet& d) { return d.bsim3->nqsMod == 1; }

// Current and conductance of one bulk junction, GMIN included, linear above vjm (IJTH).
void JunctionCurrent(double v, double isat, double nvtm, double ijth, double vjm, double isEvjm, double gmin,
                     double* c, double* g) {
  if (isat <= 0.0) {
    *g = gmin;
    *c = gmin * v;
  } else if (ijth == 0.0 || v < vjm) {
    const double e = v == 0.0 ? 1.0 : SafeExp(v / nvtm);  // a junction at 0 V (source to bulk) is common
    *g = isat * e / nvtm + gmin;
    *c = isat * (e - 1.0) + gmin * v;
  } else {
    const double slope = isEvjm / nvtm;
    *g = slope + gmin;
    *c = isEvjm - isat + slope * (v - vjm) + gmin * v;
  }
}

// Charge and capacitance of one junction with its bottom, sidewall and gate-edge parts.
// Parts of equal potential share their logarithm, and of equal grading too their power.
void JunctionCharge(double v, const double (&cz)[3], const double (&pb)[3], const double (&mj)[3], double* q,
                    double* cap) {
  *q = 0.0;
  *cap = 0.0;
  if (v == 0.0) {
    *cap = cz[0] + cz[1] + cz[2];
  } else if (v < 0.0) {
    double lastPb = 0.0, lastMj = 0.0, logArg = 0.0, s = 0.0;
    bool haveLog = false, haveS = false;
    for (int k = 0; k < 3; ++k) {
      if (!(cz[k] > 0.0)) continue;
      const double arg = 1.0 - v / pb[k];
      if (mj[k] == 0.5) {
        s = 1.0 / std::sqrt(arg);
        haveS = false;
      } else {
        if (!haveLog || pb[k] != lastPb) {
          logArg = std::log(arg);
          lastPb = pb[k];
          haveLog = true;
          haveS = false;
        }
        if (!haveS || mj[k] != lastMj) {
          s = SafeExp(-mj[k] * logArg);
          lastMj = mj[k];
          haveS = true;
        }
      }
      *q += pb[k] * cz[k] * (1.0 - arg * s) / (1.0 - mj[k]);
      *cap += cz[k] * s;
    }
  } else {
    const double t0 = cz[0] + cz[1] + cz[2];
    const double t1 = v * (cz[0] * mj[0] / pb[0] + cz[1] * mj[1] / pb[1] + cz[2] * mj[2] / pb[2]);
    *q = v * (t0 + 0.5 * t1);
    *cap = t0 + t1;
  }
}

// An overlap charge and capacitance of the model's CAPMOD: constant (0), piecewise (1) or
// smooth (2, 3). cgxo the constant part, wl = Weff_CV x CGDL (or CGSL).
void Overlap(const Bsim3Record& r, double v, double cgxo, double wl, double* q, double* c) {
  if (r.capMod == 0) {
    *c = cgxo;
    *q = cgxo * v;
  } else if (r.capMod == 1) {
    if (v < 0.0) {
      const double t1 = std::sqrt(1.0 - 4.0 * v / r.ckappa);
      *c = cgxo + wl / t1;
      *q = cgxo * v - wl * 0.5 * r.ckappa * (t1 - 1.0);
    } else {
      *c = cgxo + wl;
      *q = (wl + cgxo) * v;
    }
  } else {
    const double t0 = v + 0.02;
    const double t1 = std::sqrt(t0 * t0 + 0.08);
    const double t2 = 0.5 * (t0 - t1);
    const double t4 = std::sqrt(1.0 - 4.0 * t2 / r.ckappa);
    *c = cgxo + wl - wl * (1.0 - 1.0 / t4) * (0.5 - 0.5 * t0 / t1);
    *q = (cgxo + wl) * v - wl * (t2 + 0.5 * r.ckappa * (t4 - 1.0));
  }
}

// The charge conductances and the partition of one computation.
struct ChargeTerms {
  double gcggb = 0, gcgdb = 0, gcgsb = 0, gcdgb = 0, gcddb = 0, gcdsb = 0, gcsgb = 0, gcsdb = 0, gcssb = 0;
  double gcbgb = 0, gcbdb = 0, gcbsb = 0;
  double ggtg = 0, ggtd = 0, ggts = 0, ggtb = 0, gqdef = 0, gcqgb = 0, gcqdb = 0, gcqsb = 0, gcqbb = 0;
  double dxpart = 0.4, sxpart = 0.6;
  double ddxpart[4] = {0, 0, 0, 0}, dsxpart[4] = {0, 0, 0, 0};  // by Vd, Vg, Vs, Vb
  double qgate = 0, qbulk = 0, qdrn = 0;                          // the charges of the states
  double qcheq = 0;
};

// The conductances and terminal charges of one computation from the capacitances in the
// record and the instance (intrinsic charges in the record's qgate, qbulk, qdrn, the
// overlap charges given), as the published model builds them.
QV_LOAD_STEP ChargeTerms BuildChargeTerms(const Mosfet& d, const Bsim3Record& r, double ag0, double qdef, double qgdo,
                             double qgso, double vgb) {
  ChargeTerms t;
  const double cgdo = r.cgdOverlapBias, cgso = r.cgsOverlapBias, cgbo = r.cgbo;
  const double qgb = cgbo * vgb;
  const bool normal = d.mode > 0.0;
  if (r.nqsMod == 0) {
    if (normal) {
      t.gcggb = (r.cggb + cgdo + cgso + cgbo) * ag0;
      t.gcgdb = (r.cgdb - cgdo) * ag0;
      t.gcgsb = (r.cgsb - cgso) * ag0;
      t.gcdgb = (r.cdgb - cgdo) * ag0;
      t.gcddb = (r.cddb + d.capbd + cgdo) * ag0;
      t.gcdsb = r.cdsb * ag0;
      t.gcsgb = -(r.cggb + r.cbgb + r.cdgb + cgso) * ag0;
      t.gcsdb = -(r.cgdb + r.cbdb + r.cddb) * ag0;
      t.gcssb = (d.capbs + cgso - (r.cgsb + r.cbsb + r.cdsb)) * ag0;
      t.gcbgb = (r.cbgb - cgbo) * ag0;
      t.gcbdb = (r.cbdb - d.capbd) * ag0;
      t.gcbsb = (r.cbsb - d.capbs) * ag0;
      t.qgate = r.qgate + qgdo + qgso + qgb;
      t.qbulk = r.qbulk - qgb;
      t.qdrn = r.qdrn - qgdo;
    } else {
      t.gcggb = (r.cggb + cgdo + cgso + cgbo) * ag0;
      t.gcgdb = (r.cgsb - cgdo) * ag0;
      t.gcgsb = (r.cgdb - cgso) * ag0;
      t.gcdgb = -(r.cggb + r.cbgb + r.cdgb + cgdo) * ag0;
      t.gcddb = (d.capbd + cgdo - (r.cgsb + r.cbsb + r.cdsb)) * ag0;
      t.gcdsb = -(r.cgdb + r.cbdb + r.cddb) * ag0;
      t.gcsgb = (r.cdgb - cgso) * ag0;
      t.gcsdb = r.cdsb * ag0;
      t.gcssb = (r.cddb + d.capbs + cgso) * ag0;
      t.gcbgb = (r.cbgb - cgbo) * ag0;
      t.gcbdb = (r.cbsb - d.capbd) * ag0;
      t.gcbsb = (r.cbdb - d.capbs) * ag0;
      t.qgate = r.qgate + qgdo + qgso + qgb;
      t.qbulk = r.qbulk - qgb;
      const double qsrc = r.qdrn - qgso;
      t.qdrn = -(t.qgate + t.qbulk + qsrc);
    }
    t.dxpart = normal ? 0.4 : 0.6;
    t.sxpart = 1.0 - t.dxpart;
    return t;
  }
  // Non-quasi-static: the intrinsic charge reaches the terminals through the charge node.
  t.qcheq = -(r.qbulk + r.qgate);
  const double t0 = (t.qcheq > 0.0 ? 1.0 : -1.0) * r.tconst * qdef * kNqsScaling;
  const double cqdb = normal ? r.cqdb : r.cqsb, cqsb = normal ? r.cqsb : r.cqdb;
  t.ggtg = t0 * r.cqgb;
  t.ggtd = t0 * cqdb;
  t.ggts = t0 * cqsb;
  t.ggtb = t0 * r.cqbb;
  t.gqdef = kNqsScaling * ag0;
  t.gcqgb = r.cqgb * ag0;
  t.gcqdb = cqdb * ag0;
  t.gcqsb = cqsb * ag0;
  t.gcqbb = r.cqbb * ag0;
  t.gcggb = (cgdo + cgso + cgbo) * ag0;
  t.gcgdb = -cgdo * ag0;
  t.gcgsb = -cgso * ag0;
  t.gcdgb = -cgdo * ag0;
  t.gcddb = (d.capbd + cgdo) * ag0;
  t.gcsgb = -cgso * ag0;
  t.gcssb = (d.capbs + cgso) * ag0;
  t.gcbgb = -cgbo * ag0;
  t.gcbdb = -d.capbd * ag0;
  t.gcbsb = -d.capbs * ag0;
  const Bsim3Partition part = Bsim3NqsPartition(r, normal);
  t.dxpart = part.dxpart;
  t.sxpart = part.sxpart;
  std::copy(part.ddxpart, part.ddxpart + 4, t.ddxpart);
  std::copy(part.dsxpart, part.dsxpart + 4, t.dsxpart);
  t.qgate = qgdo + qgso + qgb;
  t.qbulk = -qgb;
  t.qdrn = -qgdo;
  return t;
}

// The charges and capacitances between two pins: the intrinsic charges of the
// computation (the quasi-static ones, also under NQS) with the overlap and junction
// charges, turned from the channel's direction to the instance's own drain and source.
QV_LOAD_STEP void KeepBsim3PairValues(Mosfet& d, const Bsim3Record& r, double qgdo, double qgso, double vgb) {
  const bool normal = d.mode > 0.0;
  const double qsrc = -(r.qgate + r.qbulk + r.qdrn), csgb = -(r.cggb + r.cbgb + r.cdgb);
  const double qd = normal ? r.qdrn : qsrc, qs = normal ? qsrc : r.qdrn;
  const double cdg = normal ? r.cdgb : csgb, csg = normal ? csgb : r.cdgb;
  const MosfetTerminalCharges t{qd - qgdo,
                                qs - qgso,
                                r.qbulk - r.cgbo * vgb,
                                cdg - r.cgdOverlapBias,
                                csg - r.cgsOverlapBias,
                                r.cbgb - r.cgbo};
  MosfetPairCharges(t, r.qbd, r.qbs, d.bsim3->pairCharge);
  MosfetGatePairCapacitances(t, &d.capgs, &d.capgd, &d.capgb);
}

// The drain current the convergence test compares with the prediction cdhat, in the frame
// of the prediction: cd + csub - cbd in mode +1 and cd - cbd in mode -1 (cd is the
// current of the device as the mode sees it). When vds changed sign since the prediction's
// computation, the predicted frame's total at the new voltages is -cd - cbd of the new
// computation in either direction (the substrate current leaves the old drain side);
// comparing the new frame's total instead would fail every device whose vds crosses 0,
// however little its currents moved (a fully-on transistor at a rail).
double DrainTestCurrent(const Mosfet& d, const Bsim3Record& r, double predictionMode) {
  if (d.mode != predictionMode) return -d.cd - d.cbd;
  return d.mode >= 0.0 ? d.cd + r.csub - d.cbd : d.cd - d.cbd;
}

// The terminal currents (polarity and M applied) and, when an output reads them, the
// dissipated and stored powers. ih: the charge currents of the instance's states, or null
// without charges.
// Returns true when the powers were computed (they then join the pass's totals).
bool StoreBsim3Outputs(Mosfet& d, double vbs, double vgs, double vds, double cdrain, const double* ih) {
  const Bsim3Record& r = *d.bsim3;
  const double* v = d.header.model->working.values.data();
  const double pol = v[kB3Polarity], m = r.m, gRds = v[kB3Rds];
  const bool normal = d.mode >= 0.0;
  const double vbd = vbs - vds;
  const double iqg = ih ? ih[kStateGate * kHistorySlots] : 0.0, iqb = ih ? ih[kStateBulk * kHistorySlots] : 0.0;
  const double iqd = ih ? ih[kStateDrain * kHistorySlots] : 0.0;
  d.gateCurrent = pol * m * iqg;
  d.drainCurrent = pol * m * (gRds * vds + iqd + d.mode * d.cd - d.cbd + (normal ? r.csub : 0.0));
  d.bulkCurrent = pol * m * (iqb + d.cbs + d.cbd - r.csub);
  d.sourceCurrent = -(d.gateCurrent + d.drainCurrent + d.bulkCurrent);
  DeviceInstance& h = d.header;
  if (h.flagsA) h.deviceCurrent.real = d.drainCurrent;
  if (!h.flagsB) return false;
  const double gD = d.drainConductance, gS = d.sourceConductance, gG = d.gateConductance, gB = d.bulkConductance;
  const double vdb = normal ? vds - vbs : -vds - vbd;
  double pd = m * (std::fabs(cdrain * vds) + std::fabs(r.csub * vdb) + gRds * vds * vds + std::fabs(d.cbd * vbd) +
                   std::fabs(d.cbs * vbs));
  if (gD != 0.0) pd += d.drainCurrent * d.drainCurrent / (m * gD);
  if (gS != 0.0) pd += d.sourceCurrent * d.sourceCurrent / (m * gS);
  if (gG != 0.0) pd += d.gateCurrent * d.gateCurrent / (m * gG);
  if (gB != 0.0) pd += d.bulkCurrent * d.bulkCurrent / (m * gB);
  h.powers->dissipatedPower.real = pd;
  // The power into the charges: each terminal's charge current times its voltage to the
  // source (the source charge is minus the sum of the three).
  h.powers->storedPower.real = m * (vgs * iqg + vbs * iqb + vds * iqd);
  if (pd > h.powerLimit) h.region = 4;
  return true;
}

bool KeptStampsApply(const Bsim3KeptStamps& k, double ag0, const double* ih) {
  return k.ag0 == ag0 && k.chargeCurrents[0] == ih[kStateGate * kHistorySlots] &&
         k.chargeCurrents[1] == ih[kStateBulk * kHistorySlots] && k.chargeCurrents[2] == ih[kStateDrain * kHistorySlots];
}

void KeepStamps(Bsim3KeptStamps& k, const double (&stamps)[32], const double (&rhs)[4], double ag0, const double* ih) {
  std::copy(stamps, stamps + 32, k.matrix);
  std::copy(rhs, rhs + 4, k.rhs);
  k.ag0 = ag0;
  k.chargeCurrents[0] = ih[kStateGate * kHistorySlots];
  k.chargeCurrents[1] = ih[kStateBulk * kHistorySlots];
  k.chargeCurrents[2] = ih[kStateDrain * kHistorySlots];
  k.valid = true;
}

// One instance's values of a BSIM3 load pass: its 32 elements (those of its mask) and
// the 8 of its charge node, the right-hand side of its four internal nodes and the charge
// node; whether its powers join the totals.
template <class Base>
struct Bsim3Values : Base {
  bool powers = false;
  void Clear() {
    Base::Clear();
    powers = false;
  }
};
using Bsim3Output = Bsim3Values<LoadOutput<40, 5>>;
using Bsim3Direct = Bsim3Values<DirectLoadSink>;

template <class Out>
void KeepKeptStamps(const Bsim3KeptStamps& k, std::uint32_t mask, int gp, int bp, int dp, int sp, Out& out) {
  out.Rhs(gp, k.rhs[0]);
  out.Rhs(bp, k.rhs[1]);
  out.Rhs(dp, k.rhs[2]);
  out.Rhs(sp, k.rhs[3]);
  KeepMosfetStamps(k.matrix, mask, out);
}

FamilyPass<Mosfet, Bsim3Output> g_bsim3Pass;

// What every instance of a pass reads alike.
struct Bsim3Pass {
  SolverState* s;
  IntegrationRule rule;
  int mode;
  bool chargesNeeded, chargesActive;
  double ag0, bypassTol, gmin;
};

}  // namespace

MessageId SetUpBsim3Devices() {
  for (Mosfet* d : Devices<Mosfet>(DeviceKind::Mosfet)) {
    if (d->level != kBsim3Level || !d->bsim3) continue;
    d->elementMask = ElementMask(*d, d->header.model->working.values[kB3Rds]);
    if (MessageId r = SetUpMosfetElements(*d, d->elementMask, kBsim3ElementOrder)) return r;
    if (HasChargeNode(*d))
      if (MessageId r = SetUpMosfetElementList(*d, kBsim3ChargeNodeOrder, 8)) return r;
  }
  return 0;
}

namespace {

// Steps 1 to 9 of one instance into its output.
template <class Out>
QV_LOAD_STEP void EvaluateBsim3(Mosfet& instance, int b0, const Bsim3Pass& pass, Out& out) {
  SolverState& s = *pass.s;
  Mosfet* d = &instance;
  const SolverOptions& o = Options();
  const int mode = pass.mode;
  const bool chargesNeeded = pass.chargesNeeded, chargesActive = pass.chargesActive;
  const double ag0 = pass.ag0, bypassTol = pass.bypassTol, gmin = pass.gmin;
  Bsim3Record& r = *d->bsim3;
  const double* v = d->header.model->working.values.data();
  const double pol = v[kB3Polarity], m = r.m;
  const bool nqs = HasChargeNode(*d);
  double* qh = s.g_chargeHistory.data() + b0;
  double* ih = s.g_currentHistory.data() + b0;
  const int dp = d->drainPrimeNode, gp = d->gatePrimeNode, sp = d->sourcePrimeNode, bp = d->bulkPrimeNode;
  const int qn = d->extraNode;

  // Step 1: terminal voltages by the initialisation mode.
  double vbs = 0.0, vgs = 0.0, vds = 0.0, qdef = 0.0;
  bool fromSolution = false, predicted = false;
  if (mode == kInitSmallSignal) {
    vbs = d->vbs;
    vgs = d->vgs;
    vds = d->vds;
    qdef = r.qdef;
  } else if (mode == kInitFirstTimePoint) {
    vbs = d->vbs1;
    vgs = d->vgs1;
    vds = d->vds1;
    qdef = qh[kStateDeficit * kHistorySlots + 1] / kNqsScaling;
  } else if (mode == kInitJunction && !d->off) {
    vds = pol * d->icVds;
    vgs = pol * d->icVgs;
    vbs = pol * d->icVbs;
    if (vds == 0.0 && vgs == 0.0 && vbs == 0.0 &&
        (chargesActive || s.g_solverAnalysis == 1 || s.g_solverAnalysis == 3 || !s.g_useInitialConditions)) {
      vbs = 0.0;
      vgs = r.vth0 + 0.1;
      vds = 0.1;
    }
  } else if ((mode == kInitJunction || mode == kInitFix) && d->off) {
    // All three stay 0.
  } else if (mode == kInitPredict) {
    predicted = true;
    d->vbs = d->vbs1;
    d->vgs = d->vgs1;
    d->vds = d->vds1;
    d->vbd = d->vbs1 - d->vds1;
    const double a = s.g_predictorFactorPlusOne, x = s.g_predictorFactor;
    vbs = PredictBranchVoltage(d->vbs1, d->vbs2, r.vbs3);
    vgs = PredictBranchVoltage(d->vgs1, d->vgs2, r.vgs3);
    vds = PredictBranchVoltage(d->vds1, d->vds2, r.vds3);
    r.qdef = r.qdef1;
    qdef = a * r.qdef1 - x * r.qdef2;
  } else {
    const double* x = s.g_solution.data();
    vbs = pol * (x[bp] - x[sp]);
    vgs = pol * (x[gp] - x[sp]);
    vds = pol * (x[dp] - x[sp]);
    qdef = nqs ? pol * x[qn] : 0.0;
    fromSolution = true;
  }

  // Step 2: predicted currents and bypass.
  double vbd = vbs - vds, vgd = vgs - vds;
  double cdhat = 0.0, cbhat = 0.0, cdrain = 0.0;
  bool bypass = false, check = true;
  if (fromSolution || predicted) {
    const double delvbs = vbs - d->vbs, delvbd = vbd - d->vbd, delvgs = vgs - d->vgs, delvds = vds - d->vds;
    const double delvgd = vgd - (d->vgs - d->vds);
    double idtot, ibtot = d->cbs + d->cbd - r.csub;
    if (d->mode >= 0.0) {
      idtot = d->cd + r.csub - d->cbd;
      cdhat = idtot - d->gbd * delvbd + (d->gmbs + r.gbbs) * delvbs + (d->gm + r.gbgs) * delvgs +
              (d->gds + r.gbds) * delvds;
      cbhat = ibtot + d->gbd * delvbd + (d->gbs - r.gbbs) * delvbs - r.gbgs * delvgs - r.gbds * delvds;
    } else {
      idtot = d->cd - d->cbd;
      cdhat = idtot - (d->gbd - d->gmbs) * delvbd + d->gm * delvgd - d->gds * delvds;
      cbhat = ibtot + d->gbs * delvbs + (d->gbd - r.gbbs) * delvbd - r.gbgs * delvgd + r.gbds * delvds;
    }
    auto near = [&](double delta, double a, double b) {
      return std::fabs(delta) < bypassTol * std::max(std::fabs(a), std::fabs(b)) + o.VNTOL;
    };
    if (!predicted && near(delvbs, vbs, d->vbs) && near(delvbd, vbd, d->vbd) && near(delvgs, vgs, d->vgs) &&
        near(delvds, vds, d->vds) &&
        std::fabs(cdhat - idtot) < bypassTol * std::max(std::fabs(cdhat), std::fabs(idtot)) + o.ABSTOL &&
        std::fabs(cbhat - ibtot) < bypassTol * (std::max(std::fabs(cbhat), std::fabs(ibtot)) + o.ABSTOL)) {
      bypass = true;
      vbs = d->vbs;
      vbd = d->vbd;
      vgs = d->vgs;
      vds = d->vds;
      vgd = vgs - vds;
      qdef = r.qdef;
      cdrain = d->cd;
    } else {
      // Step 3: limiting.
      check = LimitMosfetVoltages(*d, d->von, d->junctionNVt, vbs, vgs, vds, vbd, vgd);
      vbd = vbs - vds;
      vgd = vgs - vds;
    }
  }
  // A bypassed instance of the time loop whose last computation's stamps were built with
  // this pass's coefficient and charge currents adds them again.
  if (bypass && r.kept.valid && chargesNeeded && chargesActive && KeptStampsApply(r.kept, ag0, ih)) {
    KeepKeptStamps(r.kept, d->elementMask, gp, bp, dp, sp, out);
    return;
  }
  if (!bypass) r.kept.valid = false;
  const double vgb = vgs - vbs;

  double qgdo = 0.0, qgso = 0.0;
  if (!bypass) {
    // Step 4: the model.
    JunctionCurrent(vbs, d->sourceSatCurrent, r.nvtm, r.ijth, r.vjsm, r.isEvjsm, gmin, &d->cbs, &d->gbs);
    JunctionCurrent(vbd, d->drainSatCurrent, r.nvtm, r.ijth, r.vjdm, r.isEvjdm, gmin, &d->cbd, &d->gbd);
    const bool normal = vds >= 0.0;
    const double predictionMode = d->mode;  // the frame cdhat and cbhat were predicted in
    d->mode = normal ? 1.0 : -1.0;
    const double mvds = normal ? vds : -vds, mvgs = normal ? vgs : vgd, mvbs = normal ? vbs : vbd;
    const Bsim3Channel c = ComputeBsim3Channel(r, mvgs, mvds, mvbs);
    d->von = c.vth.v;
    d->vdsat = c.vdsat.v;
    cdrain = c.ids.v;
    d->cd = cdrain;
    d->gm = c.ids.dg;
    d->gds = c.ids.dd;
    d->gmbs = c.ids.db;
    r.csub = c.isub.v;
    r.gbgs = c.isub.dg;
    r.gbds = c.isub.dd;
    r.gbbs = c.isub.db;
    if (chargesNeeded) {
      if (r.xpart < 0.0) {
        r.qgate = r.qbulk = r.qdrn = 0.0;
        r.cggb = r.cgdb = r.cgsb = r.cbgb = r.cbdb = r.cbsb = r.cdgb = r.cddb = r.cdsb = 0.0;
        r.cqgb = r.cqdb = r.cqsb = r.cqbb = r.gtau = 0.0;
      } else {
        const Bsim3Charges q = ComputeBsim3Charges(r, c, mvds, mvbs);
        r.qgate = q.qgate.v;
        r.qbulk = q.qbulk.v;
        r.qdrn = q.qdrn.v;
        r.cggb = q.qgate.dg;
        r.cgdb = q.qgate.dd;
        r.cgsb = -(q.qgate.dg + q.qgate.dd + q.qgate.db);
        r.cbgb = q.qbulk.dg;
        r.cbdb = q.qbulk.dd;
        r.cbsb = -(q.qbulk.dg + q.qbulk.dd + q.qbulk.db);
        r.cdgb = q.qdrn.dg;
        r.cddb = q.qdrn.dd;
        r.cdsb = -(q.qdrn.dg + q.qdrn.dd + q.qdrn.db);
        if (nqs) {
          const double qcheq = -(r.qbulk + r.qgate);
          r.cqgb = -(r.cggb + r.cbgb);
          r.cqdb = -(r.cgdb + r.cbdb);
          r.cqsb = -(r.cgsb + r.cbsb);
          r.cqbb = -(r.cqgb + r.cqdb + r.cqsb);
          r.gtau = std::fabs(r.tconst * qcheq) * kNqsScaling +
                   16.0 * r.u0temp * r.vtm / (r.leffCV * r.leffCV) * kNqsScaling;
        }
      }
      r.qinv = -(r.qgate + r.qbulk);
      // Junction charges (with the transit time).
      const double mj[3] = {r.mj, r.mjsw, r.mjswg}, pb[3] = {r.pb, r.pbsw, r.pbswg};
      JunctionCharge(vbs, {d->czbs, d->czbssw, r.czbsswg}, pb, mj, &r.qbs, &d->capbs);
      JunctionCharge(vbd, {d->czbd, d->czbdsw, r.czbdswg}, pb, mj, &r.qbd, &d->capbd);
      if (r.tt > 0.0) {
        r.qbs += r.tt * d->cbs;
        d->capbs += r.tt * d->gbs;
        r.qbd += r.tt * d->cbd;
        d->capbd += r.tt * d->gbd;
      }
    }

    // Step 5: convergence.
    if (!(d->off && mode == kInitFix)) {
      if (check) {
        out.Fail(kMosPnCheck, 0.0);
      } else {
        const double idtot = DrainTestCurrent(*d, r, predictionMode);
        const double ibtot = d->cbs + d->cbd - r.csub;
        if (std::fabs(cdhat - idtot) >= o.RELTOL * std::max(std::fabs(cdhat), std::fabs(idtot)) + o.ABSTOL) {
          r.idtot = idtot;
          out.Fail(kBsim3DrainCurrent, cdhat);
        } else if (std::fabs(cbhat - ibtot) > o.RELTOL * std::max(std::fabs(cbhat), std::fabs(ibtot)) + o.ABSTOL) {
          r.idtot = idtot;
          out.Fail(kBsim3DrainCurrent, cdhat);
        }
      }
    }
    // Step 6: store.
    d->vbs = vbs;
    d->vbd = vbd;
    d->vgs = vgs;
    d->vds = vds;
    r.qdef = qdef;
  }

  // Overlap charges (bias-dependent capacitances kept for the AC analysis).
  const double wl = r.weffCV;
  if (chargesNeeded) {
    double cgdo = 0.0, cgso = 0.0;
    Overlap(r, vgd, r.cgdo, wl * r.cgdl, &qgdo, &cgdo);
    Overlap(r, vgs, r.cgso, wl * r.cgsl, &qgso, &cgso);
    if (!bypass) {
      r.cgdOverlapBias = cgdo;
      r.cgsOverlapBias = cgso;
    }
  }

  // Steps 7 and 8: charge states, integration, charge currents.
  double ceqqg = 0.0, ceqqb = 0.0, ceqqd = 0.0, cqdef = 0.0, cqcheq = 0.0;
  const bool charges = chargesNeeded && (!bypass || chargesActive);
  ChargeTerms t = charges ? BuildChargeTerms(*d, r, ag0, qdef, qgdo, qgso, vgb) : ChargeTerms{};
  if (!charges) {
    t.dxpart = d->mode >= 0.0 ? 0.4 : 0.6;
    t.sxpart = 1.0 - t.dxpart;
  }
  if (charges) {
    r.gtg = t.ggtg;
    r.gtd = t.ggtd;
    r.gts = t.ggts;
    r.gtb = t.ggtb;
    if (!bypass) {
      KeepBsim3PairValues(*d, r, qgdo, qgso, vgb);
      qh[kStateGate * kHistorySlots] = t.qgate;
      qh[kStateDrain * kHistorySlots] = t.qdrn - r.qbd;
      qh[kStateBulk * kHistorySlots] = t.qbulk + r.qbd + r.qbs;
      if (nqs) {
        qh[kStateDeficit * kHistorySlots] = qdef * kNqsScaling;
        qh[kStateCheq * kHistorySlots] = t.qcheq;
      }
    }
  }
  if (mode == kInitSmallSignal) {
    // The capacitances stay for the small-signal analysis; nothing is stamped, and the
    // outputs are those of the operating point (no charge currents).
    SkipMosfetStamps(d->elementMask, out);
    if (nqs) out.Skip(8);
    out.powers = StoreBsim3Outputs(*d, vbs, vgs, vds, cdrain, nullptr);
    return;
  }
  if (charges) {
    const int states = nqs ? 5 : 3;
    if (!bypass) {
      if (mode == kInitFirstTimePoint)
        for (int k = 0; k < states; ++k) qh[k * kHistorySlots + 1] = qh[k * kHistorySlots];
      if (pass.rule.known) {
        for (int k : {kStateBulk, kStateGate, kStateDrain}) pass.rule.Integrate(qh + k * kHistorySlots, ih + k * kHistorySlots);
        if (nqs)
          for (int k : {kStateDeficit, kStateCheq})
            pass.rule.Integrate(qh + k * kHistorySlots, ih + k * kHistorySlots);
      }
    }
    ceqqg = ih[kStateGate * kHistorySlots] - t.gcggb * vgb + t.gcgdb * vbd + t.gcgsb * vbs;
    ceqqb = ih[kStateBulk * kHistorySlots] - t.gcbgb * vgb + t.gcbdb * vbd + t.gcbsb * vbs;
    ceqqd = ih[kStateDrain * kHistorySlots] - t.gcdgb * vgb + t.gcddb * vbd + t.gcdsb * vbs;
    if (nqs) {
      const double t0 = t.ggtg * vgb - t.ggtd * vbd - t.ggts * vbs;
      ceqqg += t0;
      ceqqd -= t.dxpart * t0 + qdef * r.gtau * (t.ddxpart[1] * vgb - t.ddxpart[0] * vbd - t.ddxpart[2] * vbs);
      cqdef = ih[kStateDeficit * kHistorySlots] - t.gqdef * qdef;
      cqcheq = ih[kStateCheq * kHistorySlots] - (t.gcqgb * vgb - t.gcqdb * vbd - t.gcqsb * vbs) + t0;
    }
    if (mode == kInitFirstTimePoint)
      for (int k = 0; k < states; ++k)
        for (int j = 1; j < 4; ++j) ih[k * kHistorySlots + j] = ih[k * kHistorySlots];
  } else if (nqs) {
    r.gtau = 16.0 * r.u0temp * r.vtm / (r.leffCV * r.leffCV) * kNqsScaling;
  }
  if (!nqs && !charges) r.gtau = 0.0;

  // The equivalent currents.
  const bool normal = d->mode >= 0.0;
  const double gm = d->gm, gds = d->gds, gmbs = d->gmbs, gbd = d->gbd, gbs = d->gbs;
  const double gbbs = r.gbbs, gbgs = r.gbgs, gbds = r.gbds;
  double Gm, Gmbs, fwdSum, revSum, cdreq, ceqbd, ceqbs;
  double gbbdp, gbbsp, gbdpg = 0, gbdpdp = 0, gbdpb = 0, gbdpsp = 0, gbspg = 0, gbspsp = 0, gbspb = 0, gbspdp = 0;
  if (normal) {
    Gm = gm;
    Gmbs = gmbs;
    fwdSum = Gm + Gmbs;
    revSum = 0.0;
    cdreq = pol * (cdrain - gds * vds - Gm * vgs - Gmbs * vbs);
    ceqbd = -pol * (r.csub - gbds * vds - gbgs * vgs - gbbs * vbs);
    ceqbs = 0.0;
    gbbdp = -gbds;
    gbbsp = gbds + gbgs + gbbs;
    gbdpg = gbgs;
    gbdpdp = gbds;
    gbdpb = gbbs;
    gbdpsp = -(gbdpg + gbdpdp + gbdpb);
  } else {
    Gm = -gm;
    Gmbs = -gmbs;
    fwdSum = 0.0;
    revSum = -(Gm + Gmbs);
    cdreq = -pol * (cdrain + gds * vds + Gm * vgd + Gmbs * vbd);
    ceqbs = -pol * (r.csub + gbds * vds - gbgs * vgd - gbbs * vbd);
    ceqbd = 0.0;
    gbbsp = -gbds;
    gbbdp = gbds + gbgs + gbbs;
    gbspg = gbgs;
    gbspsp = gbds;
    gbspb = gbbs;
    gbspdp = -(gbspg + gbspsp + gbspb);
  }
  ceqbs += pol * (d->cbs - gbs * vbs);
  ceqbd += pol * (d->cbd - gbd * vbd);
  ceqqg *= pol;
  ceqqb *= pol;
  ceqqd *= pol;
  cqdef *= pol;
  cqcheq *= pol;
  const double rhsValues[4] = {-(m * ceqqg), -(m * (ceqbs + ceqbd + ceqqb)), m * (ceqbd - cdreq - ceqqd),
                               m * (cdreq + ceqbs + ceqqg + ceqqb + ceqqd)};
  out.Rhs(gp, rhsValues[0]);
  out.Rhs(bp, rhsValues[1]);
  out.Rhs(dp, rhsValues[2]);
  out.Rhs(sp, rhsValues[3]);
  if (nqs) out.Rhs(qn, m * (cqcheq - cqdef));

  // The stamps.
  const double gRds = v[kB3Rds];
  const double gD = d->drainConductance, gS = d->sourceConductance, gG = d->gateConductance,
               gB = d->bulkConductance;
  const double t1 = qdef * r.gtau;
  const double* dd = t.ddxpart;  // by Vd, Vg, Vs, Vb
  const double* ds = t.dsxpart;
  double stamps[32] = {-gRds,
                       -gRds,
                       gRds,
                       gRds,
                       gD,
                       t.gcggb - t.ggtg + gG,
                       -gG,
                       -gG,
                       gG,
                       gS,
                       gbd + gbs - t.gcbgb - t.gcbdb - t.gcbsb - gbbs + gB,
                       -gB,
                       -gB,
                       gB,
                       gD + gds + gbd + revSum + t.gcddb + t.dxpart * t.ggtd + t1 * dd[0] + gbdpdp,
                       gS + gds + gbs + fwdSum + t.gcssb + t.sxpart * t.ggts + t1 * ds[2] + gbspsp,
                       -gD,
                       -(t.gcggb + t.gcgdb + t.gcgsb + t.ggtb),
                       t.gcgdb - t.ggtd,
                       t.gcgsb - t.ggts,
                       -gS,
                       t.gcbgb - gbgs,
                       t.gcbdb - gbd + gbbdp,
                       t.gcbsb - gbs + gbbsp,
                       -gD,
                       Gm + t.gcdgb + t.dxpart * t.ggtg + t1 * dd[1] + gbdpg,
                       -(gbd - Gmbs + t.gcdgb + t.gcddb + t.gcdsb - t.dxpart * t.ggtb - t1 * dd[3] - gbdpb),
                       -(gds + fwdSum - t.gcdsb - t.dxpart * t.ggts - t1 * dd[2] - gbdpsp),
                       t.gcsgb - Gm + t.sxpart * t.ggtg + t1 * ds[1] + gbspg,
                       -gS,
                       -(gbs + Gmbs + t.gcsgb + t.gcsdb + t.gcssb - t.sxpart * t.ggtb - t1 * ds[3] - gbspb),
                       -(gds + revSum - t.gcsdb - t.sxpart * t.ggtd - t1 * ds[0] - gbspdp)};
  if (m != 1.0)
    for (double& x : stamps) x *= m;
  KeepMosfetStamps(stamps, d->elementMask, out);
  if (!bypass && charges && !nqs && mode != kInitFirstTimePoint) KeepStamps(r.kept, stamps, rhsValues, ag0, ih);
  if (nqs) {
    const double gtau = r.gtau;
    for (double x : {t.gqdef + gtau, t.dxpart * gtau, t.sxpart * gtau, -gtau, t.ggtg - t.gcqgb,
                     t.ggtd - t.gcqdb, t.ggts - t.gcqsb, t.ggtb - t.gcqbb})
      out.Stamp(m * x);
  }

  // Step 9: cached outputs.
  if (!bypass) out.powers = StoreBsim3Outputs(*d, vbs, vgs, vds, cdrain, charges ? ih : nullptr);
}

}  // namespace

MessageId LoadBsim3Devices() {
  SolverState& s = Solver();
  if (!s.g_devicesSetUp) {
    // The pass right after the set-up stamps no values, but walks the elements.
    for (Mosfet* d : Devices<Mosfet>(DeviceKind::Mosfet)) {
      if (d->level != kBsim3Level || !d->bsim3) continue;
      WalkMosfetElements(d->elementMask);
      if (HasChargeNode(*d))
        for (int k = 0; k < 8; ++k) StampNext(0.0);
    }
    return 0;
  }
  if (!FamilyHasElements(SetUpStep::Bsim3Devices)) return 0;
  const Bsim3Pass pass{&s,
                       CurrentIntegrationRule(),
                       s.g_initMode,
                       s.g_storeCharges != 0,
                       s.g_transientOrAcLoad != 0 || s.g_transientOpWithUic != 0,
                       s.g_integrationCoefficients[0],
                       Options().RELTOL * 0.001,
                       Options().GMIN};
  return LoadFamilyInstances<Mosfet, Bsim3Output, Bsim3Direct>(
      g_bsim3Pass, DeviceKind::Mosfet, MosfetStateBase(DeviceKind::Mosfet), StatesPerInstance(DeviceKind::Mosfet), 5.0,
      [](const Mosfet& d) { return d.level == kBsim3Level && d.bsim3; },
      [pass](Mosfet& d, int b0, auto& out) QV_LOAD_LAMBDA { EvaluateBsim3(d, b0, pass, out); },
      [](Mosfet& d, const auto& out) {
        if (out.powers) AddMosfetPowerTotals(d.header);
        return MessageId{0};
      });
}


void AcceptBsim3Point() {
  for (Mosfet* d : Devices<Mosfet>(DeviceKind::Mosfet)) {
    if (d->level != kBsim3Level || !d->bsim3) continue;
    d->bsim3->vbs3 = d->vbs2;
    d->bsim3->vgs3 = d->vgs2;
    d->bsim3->vds3 = d->vds2;
    d->vbs2 = d->vbs1;
    d->vgs2 = d->vgs1;
    d->vds2 = d->vds1;
    d->vbs1 = d->vbs;
    d->vgs1 = d->vgs;
    d->vds1 = d->vds;
    d->bsim3->qdef2 = d->bsim3->qdef1;
    d->bsim3->qdef1 = d->bsim3->qdef;
  }
}

}  // namespace qv
