// The set-up and load of the MOSFETs of levels 1 to 3 through the MOSFET frame: trial
// voltages, clamping, bypass, limiting, bulk junctions, the drain current of the
// instance's level, junction and Meyer gate charges, companion stamps, convergence,
// terminal currents and power. Level 1 (Shichman-Hodges) is evaluated here; levels 2
// and 3 have files of their own. NMOS and PMOS share the code through the polarity.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/guarded_math.h"
#include "devices/model_records.h"
#include "devices/model_type_table.h"
#include "devices/semiconductor_records.h"
#include "models/mosfet/bsim12.h"
#include "models/mosfet/mosfet_frame.h"
#include "models/mosfet/mosfet_instances.h"
#include "models/mosfet/mosfet_level123.h"
#include "solver/integration.h"
#include "solver/load_output.h"

namespace qv {

namespace {

double AwayFromZero(double x) {
  if (std::fabs(x) >= 1e-100) return x;
  return x < 0.0 ? -1e-100 : 1e-100;
}

// A square root of a temperature-adjusted potential: 0.001 for a value that is not
// positive (the model preparation records the warning for the model).
double PotentialSqrt(double x) { return x > 0.0 ? std::sqrt(x) : 0.001; }

// Current and conductance of one bulk junction, GMIN included.
QV_LOAD_STEP void JunctionCurrent(double vj, double isat, double nvt, double gmin, double* c, double* gj) {
  if (vj <= 0.0) {
    *gj = isat / nvt + gmin;
    *c = *gj * vj;
  } else {
    const double x = vj / nvt;
    // A conducting transistor's channel end sits within microvolts of its bulk, of either
    // sign: most forward biases are tiny (the 101-stage ring's and the gate chain's nearly
    // all below 1e-6 of nVt), where exp is 1 + x + x^2/2 to within 1.7e-19, well inside
    // the last place, and the library's exp a few per cent of the run.
    const double e = x < 1e-6 ? 1.0 + x * (1.0 + 0.5 * x) : std::exp(std::min(x, 300.0));
    *gj = isat * e / nvt + gmin;
    *c = isat * (e - 1.0) + gmin * vj;
  }
  *c = AwayFromZero(*c);
}

QV_LOAD_STEP double ShichmanHodges(Mosfet& d, const double* v, double vgs, double vgd, double vds, double vbs,
                                   double vbd) {
  const Level123Params& p = d.p;
  const bool normal = d.mode > 0.0;
  const double lvbs = normal ? vbs : vbd, lvgs = normal ? vgs : vgd, vdsm = vds * d.mode;
  const double pol = v[kMPolarity], gamma = v[kMGamma], lambda = v[kMLambda];
  double sarg;
  if (lvbs <= 0.0) {
    sarg = PotentialSqrt(p.tPhi - lvbs);
  } else {
    const double s = PotentialSqrt(p.tPhi);
    sarg = std::max(0.0, s - lvbs / (2.0 * s));
  }
  const double von = pol * p.tVbi + gamma * sarg;
  const double vgst = lvgs - von;
  const double vdsat = std::max(vgst, 0.0);
  const double arg = sarg > 0.0 ? gamma / (2.0 * sarg) : 0.0;
  double cdrain = 0.0;
  if (vgst <= 0.0) {
    d.gm = d.gds = d.gmbs = 0.0;
    d.header.region = 3;
  } else {
    const double betap = p.beta * (1.0 + lambda * vdsm);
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
  d.von = pol * von;
  d.vdsat = pol * vdsat;
  return cdrain;
}

// The channel current of the instance's level.
QV_LOAD_STEP double ChannelCurrent(Mosfet& d, const double* v, double vgs, double vgd, double vds, double vbs,
                                   double vbd) {
  switch (d.level) {
    case 2:
      return Level2DrainCurrent(d, v, vgs, vgd, vds, vbs, vbd);
    case 3:
      return Level3DrainCurrent(d, v, vgs, vgd, vds, vbs, vbd);
    default:
      return ShichmanHodges(d, v, vgs, vgd, vds, vbs, vbd);
  }
}

}  // namespace

void MeyerCapacitances(double vgs, double vgd, double von, double vdsat, double phi, double cox, double* capgs,
                       double* capgd, double* capgb) {
  const double vgst = vgs - von;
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
      const double vddif = 2.0 * vdsat - vds;
      const double vddif1 = vdsat - vds;
      *capgd = cox * (1.0 - vdsat * vdsat / (vddif * vddif)) / 3.0;
      *capgs = cox * (1.0 - vddif1 * vddif1 / (vddif * vddif)) / 3.0;
    }
  }
}

namespace {
void ForgetKeptLevel123Values();
}  // namespace

MessageId SetUpMosfetDevices() {
  ForgetKeptLevel123Values();
  for (Mosfet* d : Devices<Mosfet>(DeviceKind::Mosfet)) {
    if (!IsLevel123(d->level)) continue;
    d->elementMask = MosfetElementMask(d->header.model->working.values[kMRds] != 0.0, d->drainConductance,
                                        d->gateConductance, d->sourceConductance, d->bulkConductance);
    if (MessageId r = SetUpMosfetElements(*d, d->elementMask)) return r;
  }
  return 0;
}

namespace {

// One instance's values of a levels 1-3 load pass: its 32 elements (those of its mask)
// and the right-hand side of its four internal nodes.
using Level123Output = LoadOutput<32, 4>;
FamilyPass<Mosfet, Level123Output> g_level123Pass;

// The values of an instance's last pass in the time loop, with the time point and the
// integration coefficient they were made with. An instance bypassed later in the same
// point makes the same values again (the stored voltages, conductances and currents, the
// charge kept from its last computation and the same history and coefficient), so it
// takes these instead.
// Kept for plain transistors (their 16 elements; the others compute their values).
struct KeptLevel123 {
  double stamps[16];
  double rhs[4];
  double time = -1.0, ag0 = 0.0;  // a time of -1: nothing kept
  int count = 0;
};
std::vector<KeptLevel123> g_keptLevel123;  // by place in the Mosfet list
void ForgetKeptLevel123Values() { g_keptLevel123.clear(); }

// What every instance of a pass reads alike.
struct Level123Pass {
  SolverState* s;
  IntegrationRule rule;
  int firstState;
  int states;  // the Mosfet list's states an instance
  double gmin;
  bool timeLoop;   // the transient time loop
  bool predicted;  // modes 5 and 6: the trial voltages are predicted
  bool testGateCharges;  // the last pass integrated the gate charges at this time point
};

// The time point and integration coefficient of the last pass that put the gate charges
// into the matrix as companions (a time of -1: none). The next pass at the same point
// tests its gate currents against them: the charges of a Meyer capacitance that moves with
// the voltages are not what the last pass's companion put into the matrix, which the drain
// and bulk tests cannot see. The pass that would end the
// point at the iteration limit is judged without them: the Meyer capacitances jump
// between regions, so the companions of a gate switching across a region boundary may
// never settle, and a point must not be rejected for that alone (a chain of 2,500 NAND
// gates rejected 419 of its points and took three times as many, five times the passes).
struct GateChargeLinearization {
  double time = -1.0, a0 = 0.0;
};
GateChargeLinearization g_gateChargesIntegrated;

// Steps A to L of one instance into its output (the power totals are added with it).
template <class Out>
QV_LOAD_STEP void EvaluateLevel123(Mosfet& dr, int b0, const Level123Pass& pass, Out& out) {
  SolverState& s = *pass.s;
  Mosfet* d = &dr;
  const bool timeLoop = pass.timeLoop, predicted = pass.predicted;
  const double* v = d->header.model->working.values.data();
  Level123Params& p = d->p;
  const double pol = v[kMPolarity];
  const int dp = d->drainPrimeNode, gp = d->gatePrimeNode, sp = d->sourcePrimeNode, bp = d->bulkPrimeNode;
  double* qh = s.g_chargeHistory.data() + b0;
  double* ih = s.g_currentHistory.data() + b0;
  // The kept values serve the passes of the time loop that integrate (not mode 5).
  KeptLevel123* kept = timeLoop && s.g_initMode != kInitFirstTimePoint && d->elementMask == kPlainMosfetMask
                           ? &g_keptLevel123[static_cast<std::size_t>((b0 - pass.firstState) / (pass.states * kHistorySlots))]
                           : nullptr;
  MosfetTrial trial = MosfetTrialVoltages(*d, pol, d->tVto, bp, gp, dp, sp);
  double vbs = trial.vbs, vgs = trial.vgs, vds = trial.vds;
  // The reversal rule of the time loop: a change of sign of vds is taken only on the
  // second iteration that proposes it.
  if (trial.fromSolution && s.g_dcSolution == 0) {
    if (vds * d->vds < 0.0 && d->reversalCount <= 0) {
      vbs = d->vbs;
      vgs = d->vgs;
      vds = d->vds;
      ++d->reversalCount;
    } else {
      d->reversalCount = 0;
    }
  }

  double vbd = 0.0, vgd = 0.0, cdrain = 0.0;
  int failureCode = 0;
  double failureValue = 0.0;
  bool testGateCharges = false;
  double gateCurrentHat[3] = {0.0, 0.0, 0.0};
  MosfetPrediction prediction;
  bool bypass = false, limited = false;
  if (!trial.direct) {
    vbs = ClampMosfetTrial(vbs);
    vgs = ClampMosfetTrial(vgs);
    vds = ClampMosfetTrial(vds);
    prediction = PredictMosfetCurrents(*d, vbs, vgs, vds);
    vbd = prediction.vbd;
    vgd = prediction.vgd;
    if (!predicted && s.g_initMode != kInitSmallSignal && MosfetBypassAllowed(*d, prediction, vbs, vgs, vds)) {
      bypass = true;
      if (kept && kept->time == s.g_time && kept->ag0 == pass.rule.a[0]) {
        for (int k = 0; k < 4; ++k) out.Rhs(k == 0 ? gp : k == 1 ? bp : k == 2 ? dp : sp, kept->rhs[k]);
        for (int k = 0; k < kept->count; ++k) out.Stamp(kept->stamps[k]);
        return;
      }
      TakeStoredMosfetVoltages(*d, vbs, vbd, vgs, vds, vgd);
      cdrain = d->mode * (d->cd + d->cbd);
      if (timeLoop || s.g_solverAnalysis == 2) {
        d->capgs = p.capgsHalf + p.capgsHalfPrevious + d->gateSourceOverlapCap;
        d->capgd = p.capgdHalf + p.capgdHalfPrevious + d->gateDrainOverlapCap;
        d->capgb = p.capgbHalf + p.capgbHalfPrevious + d->gateBulkOverlapCap;
      }
    } else {
      limited = LimitMosfetVoltages(*d, pol * d->von, d->junctionNVt, vbs, vgs, vds, vbd, vgd);
    }
  }

  const double gRds = v[kMRds];
  double vgb = vgs - vbs;
  if (!bypass) {
    vbd = vbs - vds;
    vgd = vgs - vds;
    vgb = vgs - vbs;
    JunctionCurrent(vbs, d->sourceSatCurrent, d->junctionNVt, pass.gmin, &d->cbs, &d->gbs);
    JunctionCurrent(vbd, d->drainSatCurrent, d->junctionNVt, pass.gmin, &d->cbd, &d->gbd);
    d->mode = vds >= 0.0 ? 1.0 : -1.0;
    cdrain = ChannelCurrent(*d, v, vgs, vgd, vds, vbs, vbd);
    d->cd = d->mode * cdrain - d->cbd;

    if (s.g_chargeLoad) {
      // A junction without capacitance has no charge (nor power) whatever its transit time.
      const bool sourceCharged = d->czbs != 0.0 || d->czbssw != 0.0, drainCharged = d->czbd != 0.0 || d->czbdsw != 0.0;
      double qbs = 0.0, qbd = 0.0;
      if (sourceCharged)
        MosfetJunctionCharge(vbs, d->czbs, d->czbssw, p.f2s, p.f3s, p.f4s, p.tDepCap, p.tPb, v[kMMj], v[kMMjsw],
                             v[kMTt], d->cbs, d->gbs, &qbs, &d->capbs);
      else
        d->capbs = 0.0;
      if (drainCharged)
        MosfetJunctionCharge(vbd, d->czbd, d->czbdsw, p.f2d, p.f3d, p.f4d, p.tDepCap, p.tPb, v[kMMj], v[kMMjsw],
                             v[kMTt], d->cbd, d->gbd, &qbd, &d->capbd);
      else
        d->capbd = 0.0;
      MosfetJunctionStates(pass.rule, *d, qh, ih, qbd, qbs, timeLoop, !sourceCharged && !drainCharged);
    }

    if (!(d->off && (s.g_initMode == kInitFix || s.g_initMode == kInitSmallSignal))) {
      failureCode = MosfetConvergenceCode(limited, !trial.direct, prediction.cdhat, d->cd, prediction.cbhat,
                                          d->cbs + d->cbd, &failureValue);
      testGateCharges = failureCode == 0 && pass.testGateCharges && s.g_chargeLoad;
    }
    if (testGateCharges) {
      // The gate currents the last pass's companions give at these voltages.
      const double cap[3] = {d->capgs, d->capgd, d->capgb};
      const double now[3] = {vgs, vgd, vgb}, last[3] = {d->vgs, d->vgs - d->vds, d->vgs - d->vbs};
      for (int k = 0; k < 3; ++k)
        gateCurrentHat[k] = ih[k * kHistorySlots] + (pass.rule.known ? pass.rule.a[0] : 0.0) * cap[k] * (now[k] - last[k]);
    }
    d->vbs = vbs;
    d->vbd = vbd;
    d->vgs = vgs;
    d->vds = vds;

    if (s.g_chargeLoad) {
      if (p.oxideCap > 0.0) {
        if (d->mode > 0.0)
          MeyerCapacitances(vgs, vgd, pol * d->von, pol * d->vdsat, p.tPhi, p.oxideCap, &p.capgsHalf, &p.capgdHalf,
                            &p.capgbHalf);
        else
          MeyerCapacitances(vgd, vgs, pol * d->von, pol * d->vdsat, p.tPhi, p.oxideCap, &p.capgdHalf, &p.capgsHalf,
                            &p.capgbHalf);
      } else {
        p.capgsHalf = p.capgdHalf = p.capgbHalf = 0.0;
      }
      // The operating point of a transient run (and the small-signal pass) has no previous
      // point: twice the present half. The time loop averages the present and previous.
      const double half[3] = {p.capgsHalf, p.capgdHalf, p.capgbHalf};
      const double previous[3] = {p.capgsHalfPrevious, p.capgdHalfPrevious, p.capgbHalfPrevious};
      const double overlap[3] = {d->gateSourceOverlapCap, d->gateDrainOverlapCap, d->gateBulkOverlapCap};
      double cap[3];
      MosfetGateCapacitances(half, previous, overlap,
                             (s.g_solverAnalysis == 2 && !timeLoop) || s.g_initMode == kInitSmallSignal, cap);
      d->capgs = cap[0];
      d->capgd = cap[1];
      d->capgb = cap[2];
      const double vgx[3] = {vgs, vgd, vgb};
      const double vgx1[3] = {d->vgs1, d->vgs1 - d->vds1, d->vgs1 - d->vbs1};
      // A later point's predicted pass takes the charges of its predicted voltages, as every
      // other pass of the time loop does, rather than extrapolating them from the history:
      // the Meyer charges are not linear in time, and the solve after that pass would
      // otherwise start from charges the next pass's gate test rejects wherever a gate
      // moves (101-stage ring 4.47 -> 3.85 passes a point, the 25-gate chain's last edges
      // 3.3 -> 0.5 ps from ngspice's). The first time point still extrapolates (its
      // history is the operating point's).
      MosfetGateCharges(qh, cap, vgx, vgx1, predicted && s.g_initMode != kInitPredict, timeLoop);
    }
  }

  // Gate-charge companions.
  double gc[3], ceq[3];
  MosfetGateCompanions(pass.rule, qh, ih, {d->capgs, d->capgd, d->capgb}, {vgs, vgd, vgb},
                       timeLoop && s.g_initMode != kInitFirstTimePoint, s.g_initMode == kInitFirstTimePoint, gc, ceq);
  const double gcgs = gc[0], gcgd = gc[1], gcgb = gc[2], ceqgs = ceq[0], ceqgd = ceq[1], ceqgb = ceq[2];
  if (failureCode) {
    out.Fail(failureCode, failureValue);
  } else if (testGateCharges) {
    const double present[3] = {ih[0], ih[kHistorySlots], ih[2 * kHistorySlots]};
    // Counted without a report line: none of the report's lines names a gate charge.
    if (!MosfetGateCurrentsConverged(gateCurrentHat, present)) out.Fail(0, 0.0);
  }

  const double gm = d->gm, gds = d->gds, gmbs = d->gmbs, gbd = d->gbd, gbs = d->gbs;
  const double ceqbs = pol * (d->cbs - gbs * vbs);
  const double ceqbd = pol * (d->cbd - gbd * vbd);
  const bool normal = d->mode >= 0.0;
  const double cdreq = MosfetDrainEquivalent(normal, pol, cdrain, gm, gds, gmbs, vgs, vds, vbs, vgd, vbd);
  const double gD = d->drainConductance, gS = d->sourceConductance, gG = d->gateConductance, gB = d->bulkConductance;
  const MosfetCompanion companion{gRds, gD, gS, gG, gB, gds, gbd, gbs, gm, gmbs, gcgs, gcgd, gcgb, normal};
  if (kept) {
    // The values go through the kept record into the output.
    struct Keeper {
      KeptLevel123& k;
      void Stamp(double x) { k.stamps[k.count++] = x; }
    } keeper{*kept};
    kept->count = 0;
    kept->rhs[0] = -(pol * (ceqgs + ceqgb + ceqgd));
    kept->rhs[1] = -(ceqbs + ceqbd - pol * ceqgb);
    kept->rhs[2] = ceqbd - cdreq + pol * ceqgd;
    kept->rhs[3] = cdreq + ceqbs + pol * ceqgs;
    KeepMosfetCompanion(companion, d->elementMask, keeper);
    kept->time = s.g_time;
    kept->ag0 = pass.rule.a[0];
    for (int k = 0; k < 4; ++k) out.Rhs(k == 0 ? gp : k == 1 ? bp : k == 2 ? dp : sp, kept->rhs[k]);
    for (int k = 0; k < kept->count; ++k) out.Stamp(kept->stamps[k]);
  } else {
    KeepMosfetRightHandSide(out, pol, ceqbs, ceqbd, cdreq, ceqgs, ceqgd, ceqgb, gp, bp, dp, sp);
    KeepMosfetCompanion(companion, d->elementMask, out);
  }

  if (!bypass && d->header.flagsA) {
    d->gateCurrent = pol * (ih[0] + ih[2 * kHistorySlots] + ih[kHistorySlots]);
    d->drainCurrent = pol * (d->cd - ih[kHistorySlots] + gRds * vds);
    d->bulkCurrent = pol * (d->cbd + d->cbs - ih[2 * kHistorySlots]);
    d->sourceCurrent = -(d->gateCurrent + d->drainCurrent + d->bulkCurrent);
    d->header.deviceCurrent.real = d->drainCurrent;
  }
  if (d->header.flagsB && !bypass) {
    DeviceInstance& h = d->header;
    double pd = gRds * vds * vds + std::fabs(vds * cdrain) + std::fabs((d->cbd - ih[3 * kHistorySlots]) * vbd) +
                std::fabs((d->cbs - ih[4 * kHistorySlots]) * vbs);
    pd += MosfetSeriesPower(d->drainCurrent, d->sourceCurrent, d->gateCurrent, d->bulkCurrent, gD, gS, gG, gB);
    h.powers->dissipatedPower.real = pd;
    h.powers->storedPower.real = vgd * ih[kHistorySlots] + vbd * ih[3 * kHistorySlots] + vgs * ih[0] +
                                 vbs * ih[4 * kHistorySlots] + vgb * ih[2 * kHistorySlots];
    if (pd > h.powerLimit) h.region = 4;
  }
}

}  // namespace

MessageId LoadMosfetDevices() {
  SolverState& s = Solver();
  if (!s.g_devicesSetUp) {
    // The pass right after the set-up stamps no values, but walks the elements.
    for (Mosfet* d : Devices<Mosfet>(DeviceKind::Mosfet))
      if (IsLevel123(d->level)) WalkMosfetElements(d->elementMask);
    return 0;
  }
  if (!FamilyHasElements(SetUpStep::MosfetDevices)) return 0;
  const std::size_t count = static_cast<std::size_t>(DeviceCount(DeviceKind::Mosfet));
  if (g_keptLevel123.size() < count) g_keptLevel123.resize(count);
  const int firstState = MosfetStateBase(DeviceKind::Mosfet);
  const bool timeLoop = s.g_dcSolution == 0 && s.g_runPhase == 2;
  const double a0 = s.g_integrationCoefficients[0];
  const Level123Pass pass{&s,
                          CurrentIntegrationRule(),
                          firstState,
                          StatesPerInstance(DeviceKind::Mosfet),
                          Options().GMIN,
                          timeLoop,
                          s.g_firstOrPredictedStep != 0,
                          timeLoop && s.g_firstOrPredictedStep == 0 && g_gateChargesIntegrated.time == s.g_time &&
                              g_gateChargesIntegrated.a0 == a0 && s.g_iterationCount + 1 < Options().ITL4};
  // This pass's companions are the linearization the next pass at this point tests.
  if (timeLoop && s.g_initMode != kInitFirstTimePoint && s.g_chargeLoad)
    g_gateChargesIntegrated = GateChargeLinearization{s.g_time, a0};
  else
    g_gateChargesIntegrated = GateChargeLinearization{};
  // Levels 1-3 take threads only where the count is set: an instance's evaluation (about
  // 100 ns) is too short for a pass on threads to gain. A small circuit's pass (the
  // 101-stage ring's 20 us) ends before a sleeping worker joins it, and in a large one
  // (the 10,000-transistor chain) each instance's output written, read back for the
  // right-hand side and summed by the plan costs more than its evaluation saves: with two
  // threads 150 ns an instance against 100 on one, at 1.2 to 1.6 times the processor
  // time. The chooser took one thread on both, idle machine or busy, after timing the
  // others; the timing cost the chain 7.5 MB of peak memory (its outputs and plan) and a
  // few per cent of its run.
  g_level123Pass.choice.KeepToOneThreadUnlessSet();
  return LoadFamilyInstances<Mosfet, Level123Output, DirectLoadSink>(
      g_level123Pass, DeviceKind::Mosfet, firstState, StatesPerInstance(DeviceKind::Mosfet), 1.0,
      [](const Mosfet& d) { return IsLevel123(d.level); },
      [pass](Mosfet& d, int b0, auto& out) QV_LOAD_LAMBDA { EvaluateLevel123(d, b0, pass, out); },
      [](Mosfet& d, const auto&) {
        if (d.header.flagsB) AddMosfetPowerTotals(d.header);
        return MessageId{0};
      });
}

void AcceptMosfetPoint() {
  const bool timeLoop = Solver().g_runPhase == 2;
  for (Mosfet* d : Devices<Mosfet>(DeviceKind::Mosfet)) {
    if (IsBsim12(d->level)) AcceptBsim12Point(*d, timeLoop);
    if (!IsLevel123(d->level)) continue;
    d->vbs2 = d->vbs1;
    d->vgs2 = d->vgs1;
    d->vds2 = d->vds1;
    d->vbs1 = d->vbs;
    d->vgs1 = d->vgs;
    d->vds1 = d->vds;
    if (timeLoop) {
      d->p.capgsHalfPrevious = d->p.capgsHalf;
      d->p.capgdHalfPrevious = d->p.capgdHalf;
      d->p.capgbHalfPrevious = d->p.capgbHalf;
    }
  }
}

}  // namespace qv
