// The set-up, load, AC load and accepted-point history of the EKV MOSFETs, organised like
// the SPICE level-1 load: three gate capacitances integrated as charges, two junction
// charges integrated on their own, series resistances at all four terminals, the channel
// and substrate currents of the EKV 2.6 equations.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/guarded_math.h"
#include "devices/ekv_records.h"
#include "devices/model_records.h"
#include "models/mosfet/ekv.h"
#include "models/mosfet/mosfet_ac.h"
#include "models/mosfet/mosfet_frame.h"
#include "models/semiconductor_load.h"
#include "solver/integration.h"

namespace qv {

namespace {

// The 28 elements of an EKV instance: those of the Mosfet kind's 32-element order without
// the four of RDS, in the order of EKV (numbers of the Mosfet order).
constexpr int kEkvElements[28] = {9,  8,  7,  14, 13, 12, 5,  6,  10, 11, 15, 16, 17, 18,
                                  19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};

int Node(const EkvMosfet& d, MosfetTerminal t) {
  switch (t) {
    case kTermD: return d.drainNode;
    case kTermG: return d.gateNode;
    case kTermS: return d.sourceNode;
    case kTermB: return d.bulkNode;
    case kTermDp: return d.drainNodePrime;
    case kTermGp: return d.gateNodePrime;
    case kTermSp: return d.sourceNodePrime;
    case kTermBp: return d.bulkNodePrime;
    case kTermQ: break;  // EKV has no charge node
  }
  return 0;
}

// Current and conductance of one bulk junction: GMIN in the conductance only.
QV_LOAD_STEP void Junction(double vj, double isat, double vt, double gmin, double* c, double* g) {
  // The two branches meet at vj = 0, with zero current and a conductance of isat / vt + gmin.
  // Forward, the exponent is held at 300 so that exp stays finite. Reverse, the curve is a
  // straight line: isat = 1e-14, vt = 0.02585 and vj = -1 give about -3.9e-13 A.
  if (vj > 0.0) {
    const double e = std::exp(std::min(vj / vt, 300.0));
    *g = isat * e / vt + gmin;
    *c = isat * (e - 1.0);
  } else {
    *g = isat / vt + gmin;
    *c = vj * isat / vt;
  }
}

}  // namespace

// LoadEkvDevices stamps by position and passes no nodes, so devices and elements must be
// registered here in the same sequence as they are stamped there. The first nonzero message ends
// the set-up.
MessageId SetUpEkvDevices() {
  for (EkvMosfet* d : Devices<EkvMosfet>(DeviceKind::EkvMosfet))
    for (int k : kEkvElements) {
      const MosfetElement& e = kMosfetElementOrder[k - 1];
      if (MessageId r = MatrixElement(Node(*d, e.row), Node(*d, e.column))) return r;
    }
  return 0;
}

// Finds the instance's block by walking the device list as the load does, then takes the first
// slot of each state; the states lie kHistorySlots apart. An index beyond the end of a history
// leaves that value at zero.
EkvStateValues EkvStates(const EkvMosfet& d) {
  static_assert(kEkvStateCount == kEkvStates);
  EkvStateValues out{};
  const SolverState& s = Solver();
  int base = MosfetStateBase(DeviceKind::EkvMosfet);
  for (const EkvMosfet* other : Devices<EkvMosfet>(DeviceKind::EkvMosfet)) {
    if (other == &d) break;
    base += kEkvStates * kHistorySlots;
  }
  for (int k = 0; k < kEkvStates; ++k) {
    const auto at = static_cast<std::size_t>(base + k * kHistorySlots);
    if (at < s.g_chargeHistory.size()) out.charge[k] = s.g_chargeHistory[at];
    if (at < s.g_currentHistory.size()) out.current[k] = s.g_currentHistory[at];
  }
  return out;
}

MessageId LoadEkvDevices() {
  SolverState& s = Solver();
  if (!s.g_devicesSetUp) {
    // Zeros keep the number of stamps equal to that of a full load: three instances take 84 calls.
    for (int i = 0; i < 28 * DeviceCount(DeviceKind::EkvMosfet); ++i) StampNext(0.0);
    return 0;
  }
  const double gmin = Options().GMIN;
  const bool timeLoop = s.g_dcSolution == 0 && s.g_runPhase == 2;
  const bool firstPoint = s.g_initMode == kInitFirstTimePoint;
  const bool predicted = s.g_firstOrPredictedStep != 0;
  const bool charges = s.g_chargeLoad != 0;
  int base = MosfetStateBase(DeviceKind::EkvMosfet);
  for (EkvMosfet* d : Devices<EkvMosfet>(DeviceKind::EkvMosfet)) {
    const int b0 = base;
    base += kEkvStates * kHistorySlots;
    const double* v = d->header.model->working.values.data();
    const double pol = v[kEkvPolarity];
    const double vt = 8.617086918058125e-5 * d->deviceTemperature;
    const int dp = d->drainNodePrime, gp = d->gateNodePrime, sp = d->sourceNodePrime, bp = d->bulkNodePrime;
    double* qh = s.g_chargeHistory.data() + b0;
    double* ih = s.g_currentHistory.data() + b0;
    d->junctionLimited = 0;

    // 1. Trial voltages by the init mode.
    double vbs = 0.0, vgs = 0.0, vds = 0.0;
    bool direct = false;
    // The stored voltages go back to the last accepted point before the record is handed to the
    // prediction and the limiting. The trial values extrapolate the last two points: with factors
    // 2 and 1, accepted voltages of 1.0 and then 0.9 before it give 1.1.
    if (predicted) {
      d->vbs = d->vbs1;
      d->vgs = d->vgs1;
      d->vds = d->vds1;
      d->vbd = d->vbs - d->vds;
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
      vbs = pol * (x[bp] - x[sp]);
      vgs = pol * (x[gp] - x[sp]);
      vds = pol * (x[dp] - x[sp]);
    } else if (s.g_initMode == kInitJunction && !d->off) {
      direct = true;
      vds = pol * d->icVds.value;
      vgs = pol * d->icVgs.value;
      vbs = pol * d->icVbs.value;
      // Without initial conditions to honour, an all-zero start is replaced by a reverse-biased
      // bulk and a gate at threshold. The product pol * vt0 is positive for the usual PMOS too: -1
      // times -0.5 gives 0.5.
      if (vds == 0.0 && vgs == 0.0 && vbs == 0.0 &&
          (s.g_runPhase == 2 || s.g_solverAnalysis == 1 || s.g_solverAnalysis == 3 || !s.g_useInitialConditions)) {
        vbs = -1.0;
        vgs = pol * d->vt0;
        vds = 0.0;
      }
    } else {
      // An instance marked off starts from zero volts in the junction and fix modes; direct then
      // skips prediction, bypass and limiting.
      direct = true;
    }
    double vbd = vbs - vds, vgd = vgs - vds;

    // 2-4. Predicted currents, bypass (modes 1 and 3) and limiting.
    bool bypass = false;
    MosfetPrediction prediction;
    if (!direct) {
      prediction = PredictMosfetCurrents(*d, vbs, vgs, vds);
      vbd = prediction.vbd;
      vgd = prediction.vgd;
      if ((s.g_initMode == kInitNormal || s.g_initMode == kInitFix) && MosfetBypassAllowed(*d, prediction, vbs, vgs, vds)) {
        bypass = true;
        TakeStoredMosfetVoltages(*d, vbs, vbd, vgs, vds, vgd);
      } else {
        // The stored von carries the polarity sign, so pol turns it back into the frame of the
        // trial voltages. The two drain-referred voltages are rebuilt afterwards because limiting
        // may have moved the others.
        d->junctionLimited = LimitMosfetVoltages(*d, pol * d->von, vt, vbs, vgs, vds, vbd, vgd);
        vbd = vbs - vds;
        vgd = vgs - vds;
      }
    }
    const double vgb = vgs - vbs;

    double cdrain = 0.0;
    if (bypass) {
      // Inverts cd = mode * cdrain - cbd from the full evaluation. With mode -1, cdrain 2 mA and
      // cbd 0.5 mA, cd was -2.5 mA, and -1 * (-2.5 + 0.5) gives back 2 mA.
      cdrain = d->mode * (d->cd + d->cbd);
    } else {
      // 5-6. Junctions and channel.
      Junction(vbs, d->sourceSatCurrent, vt, gmin, &d->cbs, &d->gbs);
      Junction(vbd, d->drainSatCurrent, vt, gmin, &d->cbd, &d->gbd);
      // For negative vds the drain and source change roles, so that the equations see a drain
      // voltage of zero or more. With vds = -1, vgs = 2 and vbs = -1, vgd is 3 and vbd is 0, and
      // ComputeEkv receives 1, 3 and 0.
      d->mode = vds >= 0.0 ? 1 : -1;
      const bool normal = d->mode > 0;
      const EkvOutput out = normal ? ComputeEkv(vds, vgs, vbs, *d, pol, charges)
                                   : ComputeEkv(-vds, vgd, vbd, *d, pol, charges);
      cdrain = out.cd;
      d->substrateCurrent = out.substrateCurrent;
      d->gm = out.gm;
      d->gds = out.gds;
      d->gms = out.gms;
      d->gmbs = out.gmbs;
      d->von = pol * out.von;
      d->vdsat = pol * out.vdsat;
      d->vp = out.vp;
      d->slope = out.slope;
      d->beta = out.beta;
      d->forwardCurrent = out.forward;
      d->reverseCurrent = out.reverse;
      d->reverseUnsaturatedCurrent = out.reverseUnsaturated;
      d->vgPrime = out.vgPrime;
      d->vgEff = out.vgEff;
      d->cd = d->mode * cdrain - d->cbd;
      if (charges) {
        // Half capacitances: the load uses twice the present half (or present plus
        // previous), as for the Meyer halves of level 1.
        d->cgs = 0.5 * (normal ? out.cgs : out.cgd);
        d->cgd = 0.5 * (normal ? out.cgd : out.cgs);
        d->cgb = 0.5 * out.cgb;
        // 7. Junction charges (transit time with the current's magnitude).
        double qbs = 0.0, qbd = 0.0;
        const double tt = v[kEkvTt], mj = v[kEkvMj], mjsw = v[kEkvMjsw];
        MosfetJunctionCharge(vbs, d->czbs, d->czbssw, d->f2s, d->f3s, d->f4s, d->depCapThreshold, d->tpb, mj, mjsw, tt,
                             std::fabs(d->cbs), d->gbs, &qbs, &d->capbs);
        MosfetJunctionCharge(vbd, d->czbd, d->czbdsw, d->f2d, d->f3d, d->f4d, d->depCapThreshold, d->tpb, mj, mjsw, tt,
                             std::fabs(d->cbd), d->gbd, &qbd, &d->capbd);
        MosfetJunctionStates(*d, b0, qbd, qbs, timeLoop);
      }
      // 8. Convergence.
      if (!(d->off && (s.g_initMode == kInitFix || s.g_initMode == kInitSmallSignal)))
        TestMosfetConvergence(d, d->junctionLimited != 0, !direct, prediction.cdhat, d->cd, prediction.cbhat,
                              d->cbs + d->cbd, kEkvPnCheck);
      // Stored last, since prediction, bypass and limiting above read the record while it still
      // describes the previous evaluation.
      d->vbs = vbs;
      d->vbd = vbd;
      d->vgs = vgs;
      d->vds = vds;
    }

    // 9. Gate charges.
    double gc[3] = {}, ceq[3] = {};
    // The gate-source and gate-drain overlaps scale with the width, the gate-bulk overlap with the
    // length. Without a charge load, gc and ceq stay zero and the gate adds nothing below.
    if (charges) {
      const double half[3] = {d->cgs, d->cgd, d->cgb}, previous[3] = {d->cgs1, d->cgd1, d->cgb1};
      const double overlap[3] = {v[kEkvCgso] * d->effectiveWidth, v[kEkvCgdo] * d->effectiveWidth,
                                 v[kEkvCgbo] * d->effectiveLength};
      double cap[3];
      MosfetGateCapacitances(half, previous, overlap,
                             (s.g_solverAnalysis == 2 && !timeLoop) || s.g_initMode == kInitSmallSignal, cap);
      d->capgs = cap[0];
      d->capgd = cap[1];
      d->capgb = cap[2];
      const double vgx[3] = {vgs, vgd, vgb};
      // A bypassed instance keeps the charges it has, but still needs the companion conductances
      // and currents for its stamps.
      if (!bypass) {
        const double vgx1[3] = {d->vgs1, d->vgs1 - d->vds1, d->vgs1 - d->vbs1};
        MosfetGateCharges(qh, cap, vgx, vgx1, predicted && timeLoop, timeLoop);
      }
      MosfetGateCompanions(b0, cap, vgx, timeLoop && !firstPoint, gc, ceq);
    }
    const double gcgs = gc[0], gcgd = gc[1], gcgb = gc[2], ceqgs = ceq[0], ceqgd = ceq[1], ceqgb = ceq[2];

    // 10. Right-hand side.
    const double gm = d->gm, gds = d->gds, gmbs = d->gmbs, gbd = d->gbd, gbs = d->gbs;
    const bool normal = d->mode >= 0;
    // The matrix holds the full gbs, while the junction current was computed without GMIN. Taking
    // GMIN out here makes gbs * vbs plus this term equal cbs + gmin * vbs, so GMIN acts as a real
    // conductance across the junction. The drain side works the same way.
    double ceqbs = pol * (d->cbs - (gbs - gmin) * vbs);
    double ceqbd = pol * (d->cbd - (gbd - gmin) * vbd);
    const double cdreq = MosfetDrainEquivalent(normal, pol, cdrain, gm, gds, gmbs, vgs, vds, vbs, vgd, vbd);
    // The substrate current leaves through the bulk junction on the drain side.
    (normal ? ceqbs : ceqbd) -= pol * d->substrateCurrent;
    AddMosfetRightHandSide(pol, ceqbs, ceqbd, cdreq, ceqgs, ceqgd, ceqgb, gp, bp, dp, sp);

    // 11. Matrix in the set-up order.
    const double gD = d->drainConductance, gS = d->sourceConductance, gG = d->gateConductance, gB = d->bulkConductance;
    double values[32];
    MosfetCompanionValues({0.0, gD, gS, gG, gB, gds, gbd, gbs, gm, gmbs, gcgs, gcgd, gcgb, normal}, values);
    // All 32 values are computed, but the sequence of kEkvElements picks the 28 that
    // SetUpEkvDevices registered.
    for (int k : kEkvElements) StampNext(values[k - 1]);

    // 12. Outputs.
    if (!bypass) {
      // The five states are gate-source, gate-drain, gate-bulk, bulk-drain and bulk-source, in
      // that order, kHistorySlots apart.
      const double cqgs = ih[0], cqgd = ih[kHistorySlots], cqgb = ih[2 * kHistorySlots];
      const double cqbd = ih[3 * kHistorySlots], cqbs = ih[4 * kHistorySlots];
      d->ig = pol * (cqgs + cqgd + cqgb);
      d->id = pol * (d->cd - cqgd);
      d->ib = pol * (d->cbd + d->cbs - cqgb);
      // Taken from the other three so that the four terminal currents sum to zero.
      d->is = -(d->ig + d->id + d->ib);
      d->header.deviceCurrent.real = d->id;
      DeviceInstance& h = d->header;
      // The charging currents are subtracted from the junction currents, so that they count as
      // stored power rather than as dissipation.
      double pd = std::fabs(cdrain * vds) + std::fabs((d->cbs - cqbs) * vbs) + std::fabs((d->cbd - cqbd) * vbd);
      pd += MosfetSeriesPower(d->id, d->is, d->ig, d->ib, gD, gS, gG, gB);
      h.powers->dissipatedPower.real = pd;
      h.powers->storedPower.real = vgs * cqgs + vgd * cqgd + vgb * cqgb + vbs * cqbs + vbd * cqbd;
      if (pd > h.powerLimit) h.region = 4;
    }
    // Also runs after a bypass, with the powers left by the last full evaluation.
    AddMosfetPowerTotals(d->header);
  }
  return 0;
}

// Moves the history on by one point. The older values must be shifted before the newer ones are
// overwritten, or both would end up equal. LoadEkvDevices uses the pair for its extrapolation, and
// the previous capacitance halves for its gate charges.
void AcceptEkvPoint() {
  const bool timeLoop = Solver().g_runPhase == 2;
  for (EkvMosfet* d : Devices<EkvMosfet>(DeviceKind::EkvMosfet)) {
    d->vbs2 = d->vbs1;
    d->vgs2 = d->vgs1;
    d->vds2 = d->vds1;
    d->vbs1 = d->vbs;
    d->vgs1 = d->vgs;
    d->vds1 = d->vds;
    if (timeLoop) {
      d->cgs1 = d->cgs;
      d->cgd1 = d->cgd;
      d->cgb1 = d->cgb;
    }
  }
}

MessageId LoadEkvAc(int powerPass) {
  if (powerPass) return 0;
  const double w = Solver().g_omega;
  for (EkvMosfet* d : Devices<EkvMosfet>(DeviceKind::EkvMosfet)) {
    const double* v = d->header.model->working.values.data();
    const int dn = d->drainNode, g = d->gateNode, src = d->sourceNode, bk = d->bulkNode;
    const int dp = d->drainNodePrime, gp = d->gateNodePrime, sp = d->sourceNodePrime, bp = d->bulkNodePrime;
    // The stored gate capacitances are halves, hence the factor 2: a half of 1 fF and an overlap
    // of 0.5 fF give w * 2.5 fF. The junction capacitances below are full values and are not
    // doubled.
    const double xgs = w * (v[kEkvCgso] * d->effectiveWidth + 2.0 * d->cgs);
    const double xgd = w * (v[kEkvCgdo] * d->effectiveWidth + 2.0 * d->cgd);
    const double xgb = w * (v[kEkvCgbo] * d->effectiveLength + 2.0 * d->cgb);
    const double xbd = w * d->capbd, xbs = w * d->capbs;
    const bool normal = d->mode >= 0;
    const double gm = d->gm, gmb = d->gmbs, gds = d->gds, gbd = d->gbd, gbs = d->gbs;
    const double gD = d->drainConductance, gS = d->sourceConductance, gG = d->gateConductance, gB = d->bulkConductance;
    const MosfetAcNodes nodes{dn, g, src, bk, dp, gp, sp, bp};
    if (MessageId r = StampMosfetAcSusceptances(nodes, xgs, xgd, xgb, xbd, xbs)) return r;
    if (MessageId r = StampMosfetAcConductances(nodes, {gD, gS, gG, gB, gds, gbd, gbs, gm, gmb, 0.0, normal}))
      return r;
  }
  return 0;
}

}  // namespace qv
