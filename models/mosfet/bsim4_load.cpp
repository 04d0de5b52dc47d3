// The BSIM4 load of one Newton iteration: the terminal voltages by the initialisation
// mode, limiting, the junction, channel, substrate and gate-induced leakage currents with
// their conductances, the convergence test against the currents predicted from the last
// iteration, and the stamps in the set-up's order. Each current between the internal
// nodes is kept as its value and slopes by vgs, vds, vbs of the instance's own orientation
// (the channel of a reversed instance is computed with source and drain interchanged and
// its slopes turned back), so one routine stamps both directions.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/report_message.h"
#include "devices/model_records.h"
#include "models/mosfet/bsim4.h"
#include "models/mosfet/bsim4_channel.h"
#include "models/mosfet/bsim4_power.h"
#include "models/mosfet/bsim4_charges.h"
#include "models/mosfet/bsim4_nqs.h"
#include "models/mosfet/bsim4_tunnelling.h"
#include "models/mosfet/mosfet_frame.h"
#include "models/mosfet/mosfet_instances.h"
#include "models/mosfet/mosfet_pair_values.h"
#include "solver/ac_stamping.h"
#include "solver/limiting.h"
#include "solver/newton.h"
#include "solver/solver_options.h"
#include "solver/solver_state.h"
#include "solver/solver_hooks.h"
#include "solver/load_output.h"
#include "solver/stamping.h"

namespace qv {

namespace {

constexpr MessageId kMsgPartNotSimulated = 10997;  // "%EParts of type '%s' can not be simulated yet."

// A current from one internal node to another: value and slopes by vgs, vds, vbs.
struct Flow {
  double i = 0.0, g = 0.0, d = 0.0, b = 0.0;
};
Flow FromDual(const Dual& x) { return {x.v, x.dg, x.dd, x.db}; }
void Keep(const Flow& f, double (&out)[4]) {
  out[0] = f.i;
  out[1] = f.g;
  out[2] = f.d;
  out[3] = f.b;
}
Flow Kept(const double (&in)[4]) { return {in[0], in[1], in[2], in[3]}; }
Flow Sum(const Flow& a, const Flow& b) { return {a.i + b.i, a.g + b.g, a.d + b.d, a.b + b.b}; }
Flow Negated(const Flow& a) { return {-a.i, -a.g, -a.d, -a.b}; }

// The four internal nodes of a row or column: D', G', S', B'.
enum Inner { kD, kG, kS, kB };

// Conductances of a flow into a row of the 4 x 4 block of the internal nodes: the current
// leaves `from` and enters `to`. Inlined: it runs a dozen times per instance and pass, and
// fixed rows fold away.
[[gnu::always_inline]] inline void AddFlow(double (&m)[4][4], const Flow& f, Inner from, Inner to) {
  const double cols[4] = {f.d, f.g, -(f.g + f.d + f.b), f.b};
  for (int c = 0; c < 4; ++c) {
    m[from][c] += cols[c];
    m[to][c] -= cols[c];
  }
}
// The equivalent current of a flow's linearization (times the polarity) into the
// right-hand side.
template <class Out>
void AddFlowRhs(Out& out, const Flow& f, double pol, double vgs, double vds, double vbs, int from, int to) {
  const double eq = pol * (f.i - f.g * vgs - f.d * vds - f.b * vbs);
  out.Rhs(from, -eq);
  out.Rhs(to, eq);
}

Bsim4JunctionSide SourceSide(const Bsim4Mosfet& d, const double* v) {
  const Bsim4Size& s = d.size;
  return {s.sourceSatCurrent, v[kB4Vtm] * v[kB4Njs], v[kB4Bvs], v[kB4Xjbvs], s.xExpBVS, s.vjsmFwd, s.ivjsmFwd,
          s.sslpFwd, s.vjsmRev, s.ivjsmRev, s.sslpRev};
}
Bsim4JunctionSide DrainSide(const Bsim4Mosfet& d, const double* v) {
  const Bsim4Size& s = d.size;
  return {s.drainSatCurrent, v[kB4Vtm] * v[kB4Njd], v[kB4Bvd], v[kB4Xjbvd], s.xExpBVD, s.vjdmFwd, s.ivjdmFwd,
          s.dslpFwd, s.vjdmRev, s.ivjdmRev, s.dslpRev};
}

// The trap-assisted tunnelling of the source and drain junctions: bottom, sidewall and
// gate-edge parts (the drain's with the source's emission coefficients).
Bsim4TrapAssistedSide SourceTraps(const Bsim4Mosfet& d, const double* v) {
  const Bsim4Size& s = d.size;
  const double vtm0 = v[kB4Vtm0];
  return {{s.sjctTempRevSatCur, s.sswTempRevSatCur, s.sswgTempRevSatCur},
          {vtm0 * v[kB4NjtsTemp], vtm0 * v[kB4NjtsswTemp], vtm0 * v[kB4NjtsswgTemp]},
          {v[kB4Vtss], v[kB4Vtssws], v[kB4Vtsswgs]}};
}
Bsim4TrapAssistedSide DrainTraps(const Bsim4Mosfet& d, const double* v) {
  const Bsim4Size& s = d.size;
  const double vtm0 = v[kB4Vtm0];
  return {{s.djctTempRevSatCur, s.dswTempRevSatCur, s.dswgTempRevSatCur},
          {vtm0 * v[kB4NjtsTemp], vtm0 * v[kB4NjtsswTemp], vtm0 * v[kB4NjtsswgTemp]},
          {v[kB4Vtsd], v[kB4Vtsswd], v[kB4Vtsswgd]}};
}

// The conductance of the bias-dependent external resistance of one side (RDSMOD 1): the
// diffusion conductance in series with rmin + r0 f(vgx, vbx), vgx and vbx the gate and bulk
// voltages against that side.
Dual ExternalConductance(const Bsim4Mosfet& d, double diffusion, double rmin, double r0, const Dual& vgx,
                         const Dual& vbx) {
  const double* p = d.size.binned;
  const Dual t0 = vgx - d.size.vfbsd;
  const Dual vgEff = 0.5 * (t0 + sqrt(t0 * t0 + 1.0e-4));
  const Dual t2 = 1.0 / (1.0 + p[kB4Prwg] * vgEff) - p[kB4Prwb] * vbx;
  const Dual r = rmin + 0.5 * r0 * (t2 + sqrt(t2 * t2 + 0.01));
  return diffusion / (1.0 + diffusion * r);
}

// The six nodes of the external resistances: D', G', S', B', D, S.
enum Outer { kOD, kOG, kOS, kOB, kOExtD, kOExtS };

// A resistor current from an external node to its internal node, g(v) x (external -
// internal), into the 6 x 6 block and the right-hand side.
template <class Out>
void AddExternalResistor(double (&m6)[6][6], Out* rhs, const Dual& g, double across, double pol,
                         const double (&relative)[6], int external, int internal, const int (&nodes)[6]) {
  double col[6] = {};
  col[kOD] = across * g.dd;
  col[kOG] = across * g.dg;
  col[kOB] = across * g.db;
  col[kOS] = -across * (g.dg + g.dd + g.db);
  col[external] += g.v;
  col[internal] -= g.v;
  double eq = g.v * across;
  for (int c = 0; c < 6; ++c) {
    m6[external][c] += col[c];
    m6[internal][c] -= col[c];
    eq -= col[c] * relative[c];
  }
  if (!rhs) return;
  eq *= pol;
  rhs->Rhs(nodes[external], -eq);
  rhs->Rhs(nodes[internal], eq);
}

// The modes the load stamps so far: every block but the main one needs its own values.
bool LoadsModes(const Bsim4Mosfet& d) { return d.rgateMod >= 0 && d.rgateMod <= 3; }

// The channel's values the noise reads at the operating point.
void KeepNoiseInputs(Bsim4Mosfet& d, const Bsim4Channel& c, double channelVds) {
  Bsim4NoiseInputs& n = d.noise;
  n.ueff = c.ueff.v;
  n.vgsteff = c.vgsteff.v;
  n.vdseff = c.vdseff.v;
  n.abulk = c.abulk.v;
  n.abulkCV = c.abulk0.v * d.size.abulkCVfactor;
  n.coxeff = c.coxeff;
  n.vgst2Vtm = c.vgst2Vtm;
  n.channelVds = channelVds;
  n.esatL = c.esatL;
  n.idovVds = std::max(c.idsPerVolt.v * d.nf, 1e-9);  // all fingers', as gm and gds
  n.nstar = c.nstar;
  n.beta = c.beta.v;
  n.rds = c.rds.v;
}

// The gate-induced leakage is on when AGIDL, BGIDL and CGIDL are all positive.
bool HasGateInducedLeakage(const Bsim4Mosfet& d) {
  const double* p = d.size.binned;
  return p[kB4Agidl] > 0.0 && p[kB4Bgidl] > 0.0 && p[kB4Cgidl] > 0.0;
}

// Computes every current at the (limited) voltages of the instance's orientation.
void Compute(Bsim4Mosfet& d, const double* v, double vgs, double vds, double vbs, double vjs, double vjd,
             double gmin, Bsim4Channel& c) {
  const double vbd = vbs - vds, vgd = vgs - vds;
  const int diomod = static_cast<int>(v[kB4Diomod]);
  const Bsim4JunctionCurrent js = Bsim4Junction(SourceSide(d, v), diomod, vjs, gmin);
  const Bsim4JunctionCurrent jd = Bsim4Junction(DrainSide(d, v), diomod, vjd, gmin);
  const Bsim4JunctionCurrent ts = Bsim4TrapAssistedCurrent(SourceTraps(d, v), vjs);
  const Bsim4JunctionCurrent td = Bsim4TrapAssistedCurrent(DrainTraps(d, v), vjd);
  d.cbs = js.current + ts.current;
  d.gbs = js.conductance + ts.conductance;
  d.cbd = jd.current + td.current;
  d.gbd = jd.conductance + td.conductance;

  const bool normal = vds >= 0.0;
  d.mode = normal ? 1 : -1;
  // The channel's own voltages with slopes by the instance's vgs, vds, vbs: a reversed
  // channel sees vgd, -vds, vbd.
  const Dual cvgs = normal ? Dual(vgs, 1, 0, 0) : Dual(vgd, 1, -1, 0);
  const Dual cvds = normal ? Dual(vds, 0, 1, 0) : Dual(-vds, 0, -1, 0);
  const Dual cvbs = normal ? Dual(vbs, 0, 0, 1) : Dual(vbd, 0, -1, 1);
  ComputeBsim4Channel(d, cvgs, cvds, cvbs, c, &d.bulk);
  d.von = c.von;
  d.vdsat = c.vdsat;
  KeepNoiseInputs(d, c, cvds.v);
  // gm, gds, gmbs of the channel's own direction.
  auto ownSlopes = [&](const Dual& x, double* g, double* ds, double* b) {
    *g = x.dg;
    *b = x.db;
    *ds = normal ? x.dd : -(x.dg + x.dd + x.db);
  };
  d.cd = c.cdrain.v;
  ownSlopes(c.cdrain, &d.gm, &d.gds, &d.gmbs);
  d.csub = c.isub.v;
  ownSlopes(c.isub, &d.gbgs, &d.gbds, &d.gbbs);
  const Flow channel = normal ? FromDual(c.cdrain) : Negated(FromDual(c.cdrain));
  const Flow substrate = FromDual(c.isub);
  Keep(channel, d.channel);
  Keep(normal ? substrate : Flow{}, d.substrateDrain);
  Keep(normal ? Flow{} : substrate, d.substrateSource);

  // Gate-induced leakage of the drain (vds, vgs, vbd) and the source (-vds, vgd, vbs).
  const Bsim4Size& s = d.size;
  const double* p = s.binned;
  if (HasGateInducedLeakage(d)) {
    const double phi = s.vfb + s.phi;
    const Dual dvgs(vgs, 1, 0, 0), dvds(vds, 0, 1, 0), dvbs(vbs, 0, 0, 1);
    const Dual vgsEff = Bsim4PolyDepletion(phi, p[kB4Ngate], v[kB4Coxe], dvgs);
    const Dual vgdEff = Bsim4PolyDepletion(phi, p[kB4Ngate], v[kB4Coxe], dvgs - dvds);
    Keep(FromDual(Bsim4GateInducedLeakage(d, dvds, vgsEff, dvbs - dvds)), d.gidl);
    Keep(FromDual(Bsim4GateInducedLeakage(d, -dvds, vgdEff, dvbs)), d.gisl);
  } else {
    Keep(Flow{}, d.gidl);
    Keep(Flow{}, d.gisl);
  }

  // The gate tunnelling currents between the internal gate and the source, drain, bulk
  // (zero without IGCMOD and IGBMOD).
  if (v[kB4Igcmod] != 0.0 || v[kB4Igbmod] != 0.0) {
    Bsim4Tunnelling t;
    ComputeBsim4Tunnelling(d, c, Dual(vgs, 1, 0, 0), Dual(vgd, 1, -1, 0), normal, t);
    Keep(FromDual(t.toSource), d.tunnelSource);
    Keep(FromDual(t.toDrain), d.tunnelDrain);
    Keep(FromDual(t.toBulk), d.tunnelBulk);
    d.igs = t.igs.v, d.igd = t.igd.v, d.igcs = t.igcs.v, d.igcd = t.igcd.v, d.igb = t.igb.v;
  } else {
    Keep(Flow{}, d.tunnelSource);
    Keep(Flow{}, d.tunnelDrain);
    Keep(Flow{}, d.tunnelBulk);
    d.igs = d.igd = d.igcs = d.igcd = d.igb = 0.0;
  }

  // The drain and bulk terminal totals the next iteration predicts from, without the
  // junctions (their currents follow their own voltages).
  Keep(Sum(Sum(Kept(d.channel), Kept(d.substrateDrain)), Kept(d.gidl)), d.drainTotal);
  const Flow leak = Sum(Sum(Kept(d.substrateDrain), Kept(d.substrateSource)), Sum(Kept(d.gidl), Kept(d.gisl)));
  Keep(Negated(leak), d.bulkTotal);
}

// Each instance's last computation, in list order: the channel (a bypassed instance's gate
// resistance needs it) and the terminal charges of that computation's voltages, once a
// pass has computed them (a bypassed instance takes them back). It grows with the list at
// the first pass and is reused afterwards.
struct LastComputation {
  Bsim4Channel channel;
  Bsim4Charges charges;
  bool chargesKept = false;
  bool limited = false;  // the last pass limited a voltage (or was not at a solution)
};
std::vector<LastComputation>& LastComputations() {
  static std::vector<LastComputation> computations;
  return computations;
}

// The terminal voltages of a solution (n-channel sense), those the instance's modes do
// not use set as its load sets them.
Bsim4Voltages SolutionVoltages(const Bsim4Mosfet& d, const double* x, double pol, bool rds, bool body) {
  const int sp = d.sourceNodePrime;
  Bsim4Voltages u{};
  u.vds = pol * (x[d.drainNodePrime] - x[sp]);
  u.vgs = pol * (x[d.gateNodePrime] - x[sp]);
  u.vbs = pol * (x[d.bulkNodePrime] - x[sp]);
  u.vdbs = pol * (x[d.drainBulkNode] - x[sp]);
  u.vsbs = pol * (x[d.sourceBulkNode] - x[sp]);
  u.vdes = pol * (x[d.drainNode] - x[sp]);
  u.vses = pol * (x[d.sourceNode] - x[sp]);
  u.vges = d.rgateMod == 2 ? pol * (x[d.gateNode] - x[sp]) : u.vgs;
  u.vgms = d.rgateMod == 3 ? pol * (x[d.gateNodeMid] - x[sp]) : u.vgs;
  if (!rds) {
    u.vdes = u.vds;
    u.vses = 0.0;
  }
  if (!body) u.vdbs = u.vsbs = u.vbs;
  return u;
}

// An instance is bypassed when its voltages and the currents predicted from its stored
// conductances moved by less than a thousandth of RELTOL: it keeps its last computation.
struct BypassTest {
  double relTol, vnTol, absTol;
  bool Near(double now, double stored) const {
    return std::fabs(now - stored) < relTol * std::max(std::fabs(now), std::fabs(stored)) + vnTol;
  }
  bool Agrees(double predicted, double stored) const {
    return std::fabs(predicted - stored) < relTol * std::max(std::fabs(predicted), std::fabs(stored)) + absTol;
  }
};

double Predicted(const double (&total)[4], double dvgs, double dvds, double dvbs) {
  return total[0] + total[1] * dvgs + total[2] * dvds + total[3] * dvbs;
}

bool Converged(double predicted, double present, bool strict) {
  const SolverOptions& o = Options();
  const double tol = o.RELTOL * std::max(std::fabs(predicted), std::fabs(present)) + o.ABSTOL;
  const double diff = std::fabs(predicted - present);
  return strict ? diff < tol : diff <= tol;
}

// The depletion charge of the source or drain junction at its voltage, with its slope.
Bsim4JunctionChargeValue DepletionChargeAt(const Bsim4Mosfet& d, const double* v, bool source, double vj) {
  const Bsim4Size& s = d.size;
  const double widthCJ = s.weffCJ * d.nf;
  if (source) {
    const double cz[3] = {v[kB4CjsTemp] * s.aseff, v[kB4CjswsTemp] * s.pseff, v[kB4CjswgsTemp] * widthCJ};
    const double pb[3] = {v[kB4PhiBs], v[kB4PhiBsws], v[kB4PhiBswgs]};
    const double mj[3] = {v[kB4Mjs], v[kB4Mjsws], v[kB4Mjswgs]};
    return Bsim4JunctionCharge(vj, cz, pb, mj);
  }
  const double cz[3] = {v[kB4CjdTemp] * s.adeff, v[kB4CjswdTemp] * s.pdeff, v[kB4CjswgdTemp] * widthCJ};
  const double pb[3] = {v[kB4PhiBd], v[kB4PhiBswd], v[kB4PhiBswgd]};
  const double mj[3] = {v[kB4Mjd], v[kB4Mjswd], v[kB4Mjswgd]};
  return Bsim4JunctionCharge(vj, cz, pb, mj);
}

// The depletion charge of the source or drain junction at its voltage (the source's rarely
// moves: the charge is kept for the last voltage, and its slope carried by vj's).
Dual JunctionDepletionCharge(Bsim4Mosfet& d, const double* v, bool source, const Dual& vj) {
  Bsim4KeptJunctionCharge& kept = d.junctionCharge[source ? 0 : 1];
  if (!kept.valid || kept.vj != vj.v) {
    const Bsim4JunctionChargeValue q = DepletionChargeAt(d, v, source, vj.v);
    kept = {vj.v, q.charge, q.capacitance, 1};
  }
  return Dual::Chain(kept.charge, kept.capacitance, vj);
}

// The charges of the four terminals (intrinsic, overlap and junction parts) in the
// states' grouping: gate; bulk with both junctions; drain less its junction; source less
// its junction.
Bsim4Charges TerminalCharges(Bsim4Mosfet& d, const double* v, const Bsim4Channel& c, double vgs, double vds,
                             double vbs, bool junctions, bool overlaps) {
  const bool normal = d.mode >= 0;
  Bsim4Charges q;
  ComputeBsim4IntrinsicCharges(d, c, normal ? Dual(vds, 0, 1, 0) : Dual(-vds, 0, -1, 0), q);
  if (!normal) std::swap(q.qdrn, q.qsrc);
  const Bsim4Size& s = d.size;
  const double* p = s.binned;
  const Dual dvgs(vgs, 1, 0, 0), dvds(vds, 0, 1, 0), dvbs(vbs, 0, 0, 1);
  const Dual vgd = dvgs - dvds, vbd = dvbs - dvds;
  const double capmod = v[kB4Capmod];
  // The overlap charges of one finger's width, times the fingers.
  const Dual qgdo = d.nf * Bsim4OverlapCharge(vgd, s.cgdo, s.weffCV * p[kB4Cgdl], p[kB4Ckappad], capmod);
  const Dual qgso = d.nf * Bsim4OverlapCharge(dvgs, s.cgso, s.weffCV * p[kB4Cgsl], p[kB4Ckappas], capmod);
  const Dual qgb = s.cgbo * (dvgs - dvbs);
  if (!overlaps) {
    // RGATEMOD 3: the overlap charges sit on the mid gate (MidGateOverlaps).
    const Dual qbs = junctions ? JunctionDepletionCharge(d, v, true, dvbs) : Dual(0.0);
    const Dual qbd = junctions ? JunctionDepletionCharge(d, v, false, vbd) : Dual(0.0);
    return {q.qgate, q.qbulk + qbs + qbd, q.qdrn - qbd, q.qsrc - qbs};
  }
  const Dual qbs = junctions ? JunctionDepletionCharge(d, v, true, dvbs) : Dual(0.0);
  const Dual qbd = junctions ? JunctionDepletionCharge(d, v, false, vbd) : Dual(0.0);
  Bsim4Charges t;
  t.qgate = q.qgate + qgdo + qgso + qgb;
  t.qbulk = q.qbulk - qgb + qbs + qbd;
  t.qdrn = q.qdrn - qgdo - qbd;
  t.qsrc = q.qsrc - qgso - qbs;
  return t;
}

// RGATEMOD 3: the overlap charges of the mid gate against the drain, source and bulk, each
// a capacitor in its own voltage (vgmd, vgms, vgmb): charge and capacitance.
struct MidGateOverlaps {
  Dual drain, source, bulk;  // value and slope (dg) by the voltage across
};
MidGateOverlaps MidGateCharges(const Bsim4Mosfet& d, const double* v, double vgms, double vds, double vbs) {
  const Bsim4Size& s = d.size;
  const double* p = s.binned;
  const double capmod = v[kB4Capmod];
  MidGateOverlaps o;
  o.drain = d.nf * Bsim4OverlapCharge(Dual(vgms - vds, 1, 0, 0), s.cgdo, s.weffCV * p[kB4Cgdl], p[kB4Ckappad], capmod);
  o.source = d.nf * Bsim4OverlapCharge(Dual(vgms, 1, 0, 0), s.cgso, s.weffCV * p[kB4Cgsl], p[kB4Ckappas], capmod);
  o.bulk = s.cgbo * Dual(vgms - vbs, 1, 0, 0);
  return o;
}

// The charges between two pins that expressions read, from the terminal charges of the
// computation (before the NQS channel takes its part; with the junctions when they are in
// the states) and the mid gate's overlaps of RGATEMOD 3 (zero otherwise).
void KeepPairCharges(Bsim4Mosfet& d, const Bsim4Charges& q, bool junctionsIncluded, const MidGateOverlaps& mid) {
  const double qbs = d.junctionCharge[0].valid ? d.junctionCharge[0].charge : 0.0;
  const double qbd = d.junctionCharge[1].valid ? d.junctionCharge[1].charge : 0.0;
  const double inS = junctionsIncluded ? qbs : 0.0, inD = junctionsIncluded ? qbd : 0.0;
  const MosfetTerminalCharges t{q.qdrn.v + inD - mid.drain.v, q.qsrc.v + inS - mid.source.v,
                                q.qbulk.v - inS - inD - mid.bulk.v, 0.0, 0.0, 0.0};
  MosfetPairCharges(t, qbd, qbs, d.pairCharge);
}

// The small-signal conductances (every current between the internal nodes) and the
// capacitances (the slopes of the gate, drain and bulk charges; the source row closes
// each column).
void StoreSmallSignal(Bsim4Mosfet& d, const double (&m)[4][4], const double (&gidl)[4][4],
                      const double (&gisl)[4][4], const Bsim4Charges& q) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) d.acConductance[r][c] = m[r][c] + gidl[r][c] + gisl[r][c];
  auto row = [&](int r, const Dual& x) {
    d.acCapacitance[r][kD] = x.dd;
    d.acCapacitance[r][kG] = x.dg;
    d.acCapacitance[r][kB] = x.db;
    d.acCapacitance[r][kS] = -(x.dg + x.dd + x.db);
  };
  row(kG, q.qgate);
  row(kD, q.qdrn);
  row(kB, q.qbulk);
  for (int c = 0; c < 4; ++c)
    d.acCapacitance[kS][c] = -(d.acCapacitance[kG][c] + d.acCapacitance[kD][c] + d.acCapacitance[kB][c]);
}

// The dissipated power (channel and substrate current across vds, the junctions, the
// diffusion resistances of RDSMOD 0) and the power into the charges (each terminal's
// charge current times its voltage to the source) into the totals; over the limit the
// instance is marked.
void StorePower(Bsim4Mosfet& d, double vgs, double vds, double vbs, double vjs, double vjd, double iqg, double iqb,
                double iqd) {
  DeviceInstance& h = d.header;
  if (h.flagsA) h.deviceCurrent.real = d.id;
  if (!h.flagsB) return;
  const bool rds = d.header.model->working.values[kB4Rdsmod] != 0.0;
  double pd = std::fabs(vds * (d.cd + d.csub)) + std::fabs(vjd * d.cbd) + std::fabs(vjs * d.cbs);
  if (!rds && d.drainConductance != 0.0) pd += d.id * d.id / d.drainConductance;
  if (!rds && d.sourceConductance != 0.0) pd += d.is * d.is / d.sourceConductance;
  h.powers->dissipatedPower.real = pd;
  h.powers->storedPower.real = vgs * iqg + vbs * iqb + vds * iqd;
  if (pd > h.powerLimit) h.region = 4;
}

}  // namespace

MessageId LoadBsim4AcDevices(int powerPass) {
  const double w = Solver().g_omega;
  AcStamp stamps[kBsim4MostAcStamps];
  for (Bsim4Mosfet* d : Devices<Bsim4Mosfet>(DeviceKind::Bsim4Mosfet)) {
    if (powerPass) {
      Bsim4AcPowerPass(*d, w);
      continue;
    }
    int nodes[12];
    for (int t = 0; t < 12; ++t) nodes[t] = Bsim4Node(*d, static_cast<Bsim4Terminal>(t));
    const int count = Bsim4AcStamps(*d, nodes, w, stamps);
    for (int k = 0; k < count; ++k) {
      const AcStamp& st = stamps[k];
      if (MessageId e = st.imaginary ? StampAcImaginary(st.value, st.row, st.column)
                                     : StampAcReal(st.value, st.row, st.column))
        return e;
    }
  }
  return 0;
}

namespace {

// One instance's values of a BSIM4 load pass: its elements in the set-up's order and its
// right-hand-side additions; a computation that must stop the run says why.
constexpr int kBsim4NoFiniteCurrent = 1, kBsim4ModesNotLoaded = 2;
template <class Base>
struct Bsim4Values : Base {
  int error = 0;
  double errorVoltages[3] = {0.0, 0.0, 0.0};  // vgs, vds, vbs of a current that is not finite
  void Clear() {
    Base::Clear();
    error = 0;
  }
};
using Bsim4Output = Bsim4Values<LoadOutput<kBsim4MaxElements, 64>>;
using Bsim4Direct = Bsim4Values<DirectLoadSink>;
FamilyPass<Bsim4Mosfet, Bsim4Output> g_bsim4Pass;

// What every instance of a pass reads alike.
struct Bsim4Pass {
  SolverState* s;
  IntegrationRule rule;
  int mode;
  bool chargesActive;
  double ag0;
  BypassTest bypassTest;
  int firstState;
};

template <class Out>
QV_LOAD_STEP void EvaluateBsim4(Bsim4Mosfet& instance, int b0, const Bsim4Pass& pass, Out& out) {
  SolverState& s = *pass.s;
  Bsim4Mosfet* d = &instance;
  const SolverOptions& o = Options();
  const int mode = pass.mode;
  const bool chargesActive = pass.chargesActive;
  const double ag0 = pass.ag0;
  const BypassTest& bypassTest = pass.bypassTest;
  LastComputation& last = LastComputations()[static_cast<std::size_t>((b0 - pass.firstState) / (kBsim4States * kHistorySlots))];
  Bsim4Channel& channel = last.channel;
  const double* v = d->header.model->working.values.data();
  Bsim4Element elements[kBsim4MaxElements];
  if (!LoadsModes(*d)) {
    out.error = kBsim4ModesNotLoaded;
    return;
  }
  const double pol = v[kB4Polarity] == 1.0 ? 1.0 : -1.0;
  const int dp = d->drainNodePrime, gp = d->gateNodePrime, sp = d->sourceNodePrime, bp = d->bulkNodePrime;
  const bool body = d->rbodyMod != 0;
  const int db = d->drainBulkNode, sb = d->sourceBulkNode;
  Bsim4Voltages& present = d->present;

  // Terminal voltages by the initialisation mode (vdbs, vsbs: the drain-body and
  // source-body nodes against the source, equal to vbs without the body network).
  double vds = 0.0, vgs = 0.0, vbs = 0.0, vdbs = 0.0, vsbs = 0.0, vdes = 0.0, vses = 0.0, vges = 0.0, vgms = 0.0;
  const bool rds = v[kB4Rdsmod] != 0.0;
  // The gate tunnelling flows are zero without IGCMOD and IGBMOD: their stamps are left out.
  const bool tunnels = v[kB4Igcmod] != 0.0 || v[kB4Igbmod] != 0.0;
  // Likewise the gate-induced leakage without AGIDL, BGIDL and CGIDL all positive, and
  // the substrate current without ALPHA0 + ALPHA1 Leff and BETA0.
  const bool leaks = HasGateInducedLeakage(*d);
  const bool impact = Bsim4HasSubstrateCurrent(*d);
  bool fromSolution = false;
  // Takes a stored voltage set.
  auto take = [&](const Bsim4Voltages& x) {
    vds = x.vds;
    vgs = x.vgs;
    vbs = x.vbs;
    vdbs = x.vdbs;
    vsbs = x.vsbs;
    vdes = x.vdes;
    vses = x.vses;
    vges = x.vges;
    vgms = x.vgms;
  };
  if (mode == kInitSmallSignal) {
    take(present);
  } else if (mode == kInitFirstTimePoint) {
    take(d->previous);
  } else if (mode == kInitJunction && !d->off) {
    vds = pol * d->icVds;
    vgs = pol * d->icVgs;
    vbs = pol * d->icVbs;
    if (vds == 0.0 && vgs == 0.0 && vbs == 0.0 &&
        (chargesActive || s.g_solverAnalysis == 1 || s.g_solverAnalysis == 3 || !s.g_useInitialConditions)) {
      vds = 0.1;
      vgs = pol * d->size.vth0 + 0.1;
      vbs = 0.0;
    }
    vdbs = vsbs = vbs;
    vdes = vds > 0.0 ? vds + 0.01 : vds < 0.0 ? vds - 0.01 : 0.0;
    vses = vds > 0.0 ? -0.01 : vds < 0.0 ? 0.01 : 0.0;
    vges = vgms = vgs;
  } else if ((mode == kInitJunction || mode == kInitFix) && d->off) {
    // All zero.
  } else if (mode == kInitPredict) {
    present = d->previous;
    d->vbd = present.vbs - present.vds;
    const Bsim4Voltages &v1 = d->previous, &v2 = d->earlier, &v3 = d->earliest;
    vds = PredictBranchVoltage(v1.vds, v2.vds, v3.vds);
    vgs = PredictBranchVoltage(v1.vgs, v2.vgs, v3.vgs);
    vbs = PredictBranchVoltage(v1.vbs, v2.vbs, v3.vbs);
    vdbs = PredictBranchVoltage(v1.vdbs, v2.vdbs, v3.vdbs);
    vsbs = PredictBranchVoltage(v1.vsbs, v2.vsbs, v3.vsbs);
    vdes = PredictBranchVoltage(v1.vdes, v2.vdes, v3.vdes);
    vses = PredictBranchVoltage(v1.vses, v2.vses, v3.vses);
    vges = PredictBranchVoltage(v1.vges, v2.vges, v3.vges);
    vgms = PredictBranchVoltage(v1.vgms, v2.vgms, v3.vgms);
    fromSolution = true;
  } else {
    take(SolutionVoltages(*d, s.g_solution.data(), pol, rds, body));
    fromSolution = true;
  }
  if (d->rgateMod != 2) vges = vgs;
  if (d->rgateMod != 3) vgms = vgs;
  if (!rds) {
    vdes = vds;
    vses = 0.0;
  }
  if (!body) vdbs = vsbs = vbs;

  // Limiting against the stored voltages.
  const double dvgs = vgs - present.vgs, dvds = vds - present.vds, dvbs = vbs - present.vbs;
  // The junctions' predicted currents follow their own voltages.
  const double junctionDrainHat = d->cbd + d->gbd * ((vdbs - vds) - d->vdbd);
  const double junctionSourceHat = d->cbs + d->gbs * (vsbs - present.vsbs);
  const double cdhat = Predicted(d->drainTotal, dvgs, dvds, dvbs) - junctionDrainHat;
  const double cbhat = Predicted(d->bulkTotal, dvgs, dvds, dvbs) + junctionDrainHat + junctionSourceHat;
  bool check = true;
  // The bypass (not at a predicted point; the external resistances' currents are not
  // kept, so RDSMOD 1 instances are always computed, and the charge node's deficit must
  // be integrated at every pass, so TRNQSMOD instances are too).
  bool bypass = false;
  if (fromSolution && mode != kInitPredict && d->evaluated && !rds && d->trnqsMod == 0) {
    const double drainStored = d->drainTotal[0] - d->cbd, bulkStored = d->bulkTotal[0] + d->cbd + d->cbs;
    const BypassTest& t = bypassTest;
    bypass = t.Near(vds, present.vds) && t.Near(vgs, present.vgs) && t.Near(vbs, present.vbs) &&
             t.Near(vbs - vds, d->vbd) && (d->rgateMod < 2 || t.Near(vges, present.vges)) &&
             (d->rgateMod != 3 || t.Near(vgms, present.vgms)) &&
             (!body || (t.Near(vdbs, present.vdbs) && t.Near(vdbs - vds, d->vdbd) && t.Near(vsbs, present.vsbs))) &&
             t.Agrees(cdhat, drainStored) && t.Agrees(cbhat, bulkStored) &&
             (!tunnels || (t.Agrees(Predicted(d->tunnelSource, dvgs, dvds, dvbs), d->tunnelSource[0]) &&
                           t.Agrees(Predicted(d->tunnelDrain, dvgs, dvds, dvbs), d->tunnelDrain[0]) &&
                           t.Agrees(Predicted(d->tunnelBulk, dvgs, dvds, dvbs), d->tunnelBulk[0])));
    if (bypass) take(present);
  }
  if (fromSolution && !bypass) {
    double vgd = vgs - vds;
    const double storedVgd = present.vgs - present.vds;
    if (present.vds >= 0.0) {
      vgs = LimitFetVoltage(vgs, present.vgs, d->von);
      vds = LimitDrainSourceVoltage(vgs - vgd, present.vds);
    } else {
      vgd = LimitFetVoltage(vgd, storedVgd, d->von);
      vds = -LimitDrainSourceVoltage(-(vgs - vgd), -present.vds);
      vgs = vgd + vds;
    }
    int limited = 0;
    const double vt = d->junctionLimitVt, vcrit = v[kB4JunctionVcrit];
    if (vds >= 0.0) {
      vbs = LimitJunctionVoltage(vbs, present.vbs, vt, vcrit, &limited);
    } else {
      const double vbd = LimitJunctionVoltage(vbs - vds, d->vbd, vt, vcrit, &limited);
      vbs = vbd + vds;
    }
    check = limited != 0;
    if (d->rgateMod == 2) vges = LimitFetVoltage(vges, present.vges, d->von);
    if (d->rgateMod == 3) {
      // The mid gate like the gate: against its source, or its drain when reversed.
      if (present.vds >= 0.0) vgms = LimitFetVoltage(vgms, present.vgms, d->von);
      else vgms = LimitFetVoltage(vgms - vds, present.vgms - present.vds, d->von) + vds;
    }
    if (rds) {
      if (present.vds >= 0.0) {
        vdes = LimitDrainSourceVoltage(vdes, present.vdes);
        vses = -LimitDrainSourceVoltage(-vses, -present.vses);
      } else {
        vdes = -LimitDrainSourceVoltage(-vdes, -present.vdes);
        vses = LimitDrainSourceVoltage(vses, present.vses);
      }
    }
    if (body) {
      // The body junctions: their limiting decides the flag alone.
      int limitedDrain = 0, limitedSource = 0;
      if (vds >= 0.0) {
        vdbs = LimitJunctionVoltage(vdbs, present.vdbs, vt, vcrit, &limitedDrain);
        vsbs = LimitJunctionVoltage(vsbs, present.vsbs, vt, vcrit, &limitedSource);
      } else {
        vdbs = LimitJunctionVoltage(vdbs - vds, d->vdbd, vt, vcrit, &limitedDrain) + vds;
        vsbs = LimitJunctionVoltage(vsbs - vds, present.vsbs - present.vds, vt, vcrit, &limitedSource) + vds;
      }
      check = limitedDrain != 0 || limitedSource != 0;
    } else {
      vdbs = vsbs = vbs;
    }
  }

  // The tunnelling currents of the last computation, which the new ones are tested against.
  double lastTunnel[3][4];
  std::copy_n(d->tunnelSource, 4, lastTunnel[0]);
  std::copy_n(d->tunnelDrain, 4, lastTunnel[1]);
  std::copy_n(d->tunnelBulk, 4, lastTunnel[2]);
  const double vjs = vsbs, vjd = vdbs - vds;
  if (!bypass) {
    Compute(*d, v, vgs, vds, vbs, vjs, vjd, o.GMIN, channel);
    last.chargesKept = false;
  }
  d->evaluated = 1;
  const double drainNew = d->drainTotal[0] - d->cbd, bulkNew = d->bulkTotal[0] + d->cbd + d->cbs;
  if (!std::isfinite(drainNew) || !std::isfinite(bulkNew)) {
    // A parameter set the checks let through and that gives no finite current here
    // stops the run with the part named, rather than spreading NaN through the matrix.
    out.error = kBsim4NoFiniteCurrent;
    out.errorVoltages[0] = vgs;
    out.errorVoltages[1] = vds;
    out.errorVoltages[2] = vbs;
    return;
  }

  // Convergence against the currents predicted from the last iteration.
  if (!bypass && !(d->off && mode == kInitFix)) {
    bool tunnelling = true;
    const double newTunnel[3] = {d->tunnelSource[0], d->tunnelDrain[0], d->tunnelBulk[0]};
    for (int k = 0; k < 3 && tunnels; ++k)
      tunnelling = tunnelling && Converged(Predicted(lastTunnel[k], dvgs, dvds, dvbs), newTunnel[k], true);
    if (check || !Converged(cdhat, drainNew, true) || !tunnelling || !Converged(cbhat, bulkNew, false))
      out.Fail(0, 0.0);
  }
  last.limited = check && !bypass;
  present = {vds, vgs, vbs, vges, vgms, vdbs, vsbs, vses, vdes, 0.0};
  d->vbd = vbs - vds;
  d->vdbd = vjd;

  // Charges: gate, bulk (with both junctions), drain (less its junction) and source
  // states, integrated into the charge currents of the gate, bulk and drain.
  Flow chargeFlows[3];  // gate, bulk, drain: each into its terminal, out at the source
  // RGATEMOD 3: the mid gate's overlap capacitances (drain, source, bulk) and the
  // current of its charge (state 7).
  const bool mid = d->rgateMod == 3;
  double midCapacitance[3] = {0.0, 0.0, 0.0}, midChargeCurrent = 0.0;
  double junctionChargeCurrent[2] = {0.0, 0.0}, junctionCapacitance[2] = {0.0, 0.0};  // source, drain
  Bsim4Charges q;
  const bool nqs = d->trnqsMod == 1;
  if (s.g_storeCharges) {
    if (!bypass || !last.chargesKept) {
      last.charges = TerminalCharges(*d, v, channel, vgs, vds, vbs, !body, !mid);
      last.chargesKept = true;
    }
    q = last.charges;
    if (nqs && mode != kInitSmallSignal) {
      // The channel's charge lives on the charge node: the states keep the rest.
      const Bsim4Charges intrinsic = Bsim4IntrinsicTerminalCharges(*d, channel, vds);
      q.qgate = q.qgate - intrinsic.qgate;
      q.qbulk = q.qbulk - intrinsic.qbulk;
      q.qdrn = q.qdrn - intrinsic.qdrn;
      q.qsrc = q.qsrc - intrinsic.qsrc;
    }
    double* qh = s.g_chargeHistory.data() + b0;
    double* ih = s.g_currentHistory.data() + b0;
    const Dual states[3] = {q.qgate, q.qbulk, q.qdrn};
    constexpr int kStates[3] = {0, 1, 2};
    for (int k = 0; k < 3; ++k) qh[kStates[k] * kHistorySlots] = states[k].v;
    qh[8 * kHistorySlots] = q.qsrc.v;
    if (mode == kInitFirstTimePoint)
      for (int k : kStates) qh[k * kHistorySlots + 1] = qh[k * kHistorySlots];
    // With the body network the junction charges have states of their own (5 source,
    // 6 drain) between the body nodes and the source and drain; the drain and source
    // states hold their terminals' charges less the junction's.
    Dual qbs = 0.0, qbd = 0.0;
    if (body) {
      qbs = JunctionDepletionCharge(*d, v, true, Dual(vjs, 1, 0, 0));
      qbd = JunctionDepletionCharge(*d, v, false, Dual(vjd, 1, 0, 0));
      junctionCapacitance[0] = qbs.dg;
      junctionCapacitance[1] = qbd.dg;
      qh[2 * kHistorySlots] -= qbd.v;
      qh[8 * kHistorySlots] -= qbs.v;
      qh[5 * kHistorySlots] = qbs.v;
      qh[6 * kHistorySlots] = qbd.v;
      if (mode == kInitFirstTimePoint) {
        qh[2 * kHistorySlots + 1] = qh[2 * kHistorySlots];
        for (int k : {5, 6}) qh[k * kHistorySlots + 1] = qh[k * kHistorySlots];
      }
    }
    MidGateOverlaps o;
    if (mid) {
      // The overlap charges move from the gate to the mid gate (state 7); the bulk, drain
      // and source states keep their sides of them.
      o = MidGateCharges(*d, v, vgms, vds, vbs);
      midCapacitance[0] = o.drain.dg;
      midCapacitance[1] = o.source.dg;
      midCapacitance[2] = o.bulk.dg;
      qh[1 * kHistorySlots] -= o.bulk.v;
      qh[2 * kHistorySlots] -= o.drain.v;
      qh[8 * kHistorySlots] -= o.source.v;
      qh[7 * kHistorySlots] = o.drain.v + o.source.v + o.bulk.v;
      if (mode == kInitFirstTimePoint)
        for (int k : {1, 2, 7}) qh[k * kHistorySlots + 1] = qh[k * kHistorySlots];
    }
    KeepPairCharges(*d, last.charges, !body, o);
    if (mode != kInitSmallSignal) {
      const IntegrationRule& rule = pass.rule;
      auto integrate = [&](int k) {
        if (rule.known) rule.Integrate(qh + k * kHistorySlots, ih + k * kHistorySlots);
      };
      for (int k : kStates) integrate(k);
      if (body)
        for (int k : {5, 6}) integrate(k);
      if (mid) {
        integrate(7);
        midChargeCurrent = ih[7 * kHistorySlots];
      }
      for (int k = 0; k < 3; ++k)
        chargeFlows[k] = {ih[kStates[k] * kHistorySlots], ag0 * states[k].dg, ag0 * states[k].dd,
                          ag0 * states[k].db};
      if (body) {
        // The drain state's current less the drain junction's is the intrinsic drain's.
        junctionChargeCurrent[0] = ih[5 * kHistorySlots];
        junctionChargeCurrent[1] = ih[6 * kHistorySlots];
        chargeFlows[2].i += junctionChargeCurrent[1];
      }
      if (mode == kInitFirstTimePoint)
        for (int k : {0, 1, 2, 5, 6, 7})
          for (int j = 1; j < 4; ++j) ih[k * kHistorySlots + j] = ih[k * kHistorySlots];
    }
  }

  // The charge node's stamps are written (and read) only with TRNQSMOD outside the
  // small-signal pass.
  Bsim4NqsStamps nqsStamps;
  double nqsDrain = 0.0, nqsGate = 0.0;
  if (nqs && mode != kInitSmallSignal) {
    const Bsim4NqsPass nqsPass{vgs, vds, vbs, pol * s.g_solution[d->chargeNode], s.g_storeCharges != 0,
                            mode == kInitFirstTimePoint, b0, ag0, pol};
    nqsStamps = LoadBsim4Nqs(*d, channel, nqsPass);
    for (int k = 0; k < 4; ++k) out.Rhs(nqsStamps.rhsNode[k], nqsStamps.rhs[k]);
    nqsDrain = nqsStamps.drain;
    nqsGate = nqsStamps.gate;
  }
  // Outputs: the terminal currents with the charge currents.
  // The gate tunnelling currents leave the device at the drain, source and bulk.
  d->id = pol * (drainNew + chargeFlows[2].i - junctionChargeCurrent[1] - d->tunnelDrain[0] + nqsDrain);
  d->ib = pol * (bulkNew + chargeFlows[1].i + junctionChargeCurrent[0] + junctionChargeCurrent[1] -
                 d->tunnelBulk[0]);
  d->ig = pol * (chargeFlows[0].i + midChargeCurrent + d->tunnelSource[0] + d->tunnelDrain[0] +
                 d->tunnelBulk[0] + nqsGate);
  d->is = -(d->id + d->ib + d->ig);
  StorePower(*d, vgs, vds, vbs, vjs, vjd, chargeFlows[0].i, chargeFlows[1].i, chargeFlows[2].i);
  // The 4 x 4 block of the internal nodes: channel, substrate currents and junctions;
  // the leakage currents stamp their own elements.
  double m[4][4] = {};
  AddFlow(m, Kept(d->channel), kD, kS);
  if (impact) {
    AddFlow(m, Kept(d->substrateDrain), kD, kB);
    AddFlow(m, Kept(d->substrateSource), kS, kB);
  }
  // The junctions: between the bulk and the source and drain, or with the body network
  // between the body nodes and them (the body block holds the other entries).
  const double agJ = mode == kInitSmallSignal ? 0.0 : ag0;
  const double gjs = d->gbs + agJ * junctionCapacitance[0], gjd = d->gbd + agJ * junctionCapacitance[1];
  d->acJunction[0] = d->gbs;
  d->acJunction[1] = d->gbd;
  d->acJunction[2] = junctionCapacitance[0];
  d->acJunction[3] = junctionCapacitance[1];
  if (!body) {
    AddFlow(m, Flow{d->cbs, 0.0, 0.0, d->gbs}, kB, kS);
    AddFlow(m, Flow{d->cbd, 0.0, -d->gbd, d->gbd}, kB, kD);
  } else if (mode != kInitSmallSignal) {
    m[kS][kS] += gjs;
    m[kD][kD] += gjd;
  }
  if (tunnels) {
    AddFlow(m, Kept(d->tunnelSource), kG, kS);
    AddFlow(m, Kept(d->tunnelDrain), kG, kD);
    AddFlow(m, Kept(d->tunnelBulk), kG, kB);
  }
  AddFlow(m, chargeFlows[0], kG, kS);
  AddFlow(m, chargeFlows[1], kB, kS);
  AddFlow(m, chargeFlows[2], kD, kS);
  // The leakage blocks are filled only where they are read: with the leakage, and in
  // the small-signal pass (which keeps them); otherwise their elements take zeros.
  double gidl[4][4], gisl[4][4];
  const bool leakBlocks = leaks || mode == kInitSmallSignal;
  if (leakBlocks) {
    std::fill_n(&gidl[0][0], 16, 0.0);
    std::fill_n(&gisl[0][0], 16, 0.0);
    if (leaks) {
      AddFlow(gidl, Kept(d->gidl), kD, kB);
      AddFlow(gisl, Kept(d->gisl), kS, kB);
    }
  }

  const bool small = mode == kInitSmallSignal;
  // RGATEMOD 2: the bias-dependent gate resistance (the intrinsic input conductance in
  // series with the electrode's), its current g(v) (vges - vgs) from G to G'. RGATEMOD 3:
  // the intrinsic input conductance alone, from the mid gate GM to G' (the electrode's
  // resistance lies between G and GM).
  double gateRow[5] = {};  // slopes by G (GM), G', D', S', B'
  if (d->rgateMod == 2 || mid) {
    const Dual intrinsic = Bsim4IntrinsicInputConductance(*d, channel);
    const double ge = d->size.grgeltd;
    const Dual g = mid ? intrinsic : ge * intrinsic / (ge + intrinsic);
    const double outer = mid ? vgms : vges;
    const double across = outer - vgs;
    gateRow[0] = g.v;
    gateRow[1] = -g.v + across * g.dg;
    gateRow[2] = across * g.dd;
    gateRow[3] = -across * (g.dg + g.dd + g.db);
    gateRow[4] = across * g.db;
    if (!small) {
      const double eq = pol * (g.v * across - (gateRow[0] * outer + gateRow[1] * vgs + gateRow[2] * vds +
                                                gateRow[4] * vbs));
      out.Rhs(mid ? d->gateNodeMid : d->gateNode, -eq);
      out.Rhs(gp, eq);
    }
  }
  for (int k = 0; k < 5; ++k) d->acGate[k] = gateRow[k];
  // RGATEMOD 3: the mid gate's overlap capacitors to D', S', B', each linearized in its
  // own voltage; their charge currents are in the states (7 on the mid gate, the others
  // in the bulk and drain states), so only the slopes' part enters here.
  double midRow[5] = {};     // row GM by GM, G', D', S', B'
  double midColumn[4] = {};  // column GM by the rows D', G', S', B'
  for (int k = 0; k < 3; ++k) d->acMidGate[k] = midCapacitance[k];
  if (mid && !small && s.g_storeCharges) {
    const double cd = ag0 * midCapacitance[0], cs = ag0 * midCapacitance[1], cb = ag0 * midCapacitance[2];
    midRow[0] = cd + cs + cb;
    midRow[2] = -cd;
    midRow[3] = -cs;
    midRow[4] = -cb;
    midColumn[kD] = -cd;
    midColumn[kS] = -cs;
    midColumn[kB] = -cb;
    m[kD][kD] += cd;
    m[kS][kS] += cs;
    m[kB][kB] += cb;
    const double vgmd = vgms - vds, vgmb = vgms - vbs;
    const double eqMid = pol * (midChargeCurrent - (cd * vgmd + cs * vgms + cb * vgmb));
    out.Rhs(d->gateNodeMid, -eqMid);
    out.Rhs(sp, eqMid);
    // The drain and bulk sides (their currents came with their states): the source closes.
    for (const auto& [node, slopeTerm] : {std::pair{dp, -cd * vgmd}, std::pair{bp, -cb * vgmb}}) {
      out.Rhs(node, pol * slopeTerm);
      out.Rhs(sp, -(pol * slopeTerm));
    }
  }
  // RDSMOD 1: the bias-dependent source and drain resistances between the terminals and
  // the internal source and drain.
  // Filled with RDSMOD 1 (and zero in the small-signal pass, which keeps it).
  double m6[6][6];
  if (rds || small) std::fill_n(&m6[0][0], 36, 0.0);
  if (rds) {
    const Bsim4Size& z = d->size;
    const double relative[6] = {vds, vgs, 0.0, vbs, vdes, vses};
    const int nodes[6] = {dp, gp, sp, bp, d->drainNode, d->sourceNode};
    const Dual gd = ExternalConductance(*d, d->drainConductance, z.rdwmin, z.rd0, Dual(vgs - vds, 1, -1, 0),
                                        Dual(vbs - vds, 0, -1, 1));
    const Dual gs =
        ExternalConductance(*d, d->sourceConductance, z.rswmin, z.rs0, Dual(vgs, 1, 0, 0), Dual(vbs, 0, 0, 1));
    d->noise.gdtot = gd.v;
    d->noise.gstot = gs.v;
    AddExternalResistor(m6, small ? nullptr : &out, gd, vdes - vds, pol, relative, kOExtD, kOD, nodes);
    AddExternalResistor(m6, small ? nullptr : &out, gs, vses, pol, relative, kOExtS, kOS, nodes);
  }
  if (mode == kInitSmallSignal) {
    for (int r = 0; r < 6; ++r)
      for (int c = 0; c < 6; ++c) d->acExternal[r][c] = m6[r][c];
    // The small-signal pass keeps the conductances and capacitances for the AC load;
    // nothing is stamped, the elements are walked.
    StoreSmallSignal(*d, m, gidl, gisl, q);
    if (d->acnqsMod != 0) KeepBsim4AcNqs(*d, channel, vds);
    const int n = Bsim4ElementList(d->rgateMod, rds, body, d->trnqsMod == 1, elements);
    out.Skip(n);
    return;
  }
  if (rds || nqs)
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) m[r][c] += (rds ? m6[r][c] : 0.0) + (nqs ? nqsStamps.block[r][c] : 0.0);
  AddFlowRhs(out, Kept(d->channel), pol, vgs, vds, vbs, dp, sp);
  if (impact) {
    AddFlowRhs(out, Kept(d->substrateDrain), pol, vgs, vds, vbs, dp, bp);
    AddFlowRhs(out, Kept(d->substrateSource), pol, vgs, vds, vbs, sp, bp);
  }
  if (leaks) {
    AddFlowRhs(out, Kept(d->gidl), pol, vgs, vds, vbs, dp, bp);
    AddFlowRhs(out, Kept(d->gisl), pol, vgs, vds, vbs, sp, bp);
  }
  if (!body) {
    AddFlowRhs(out, Flow{d->cbs, 0.0, 0.0, d->gbs}, pol, vgs, vds, vbs, bp, sp);
    AddFlowRhs(out, Flow{d->cbd, 0.0, -d->gbd, d->gbd}, pol, vgs, vds, vbs, bp, dp);
  } else {
    // Each junction (current and charge current) from its body node into the source
    // or drain, linearized in its own voltage.
    const double eqs = pol * (d->cbs + junctionChargeCurrent[0] - gjs * vjs);
    const double eqd = pol * (d->cbd + junctionChargeCurrent[1] - gjd * vjd);
    out.Rhs(sb, -eqs);
    out.Rhs(sp, eqs);
    out.Rhs(db, -eqd);
    out.Rhs(dp, eqd);
  }
  if (tunnels) {
    AddFlowRhs(out, Kept(d->tunnelSource), pol, vgs, vds, vbs, gp, sp);
    AddFlowRhs(out, Kept(d->tunnelDrain), pol, vgs, vds, vbs, gp, dp);
    AddFlowRhs(out, Kept(d->tunnelBulk), pol, vgs, vds, vbs, gp, bp);
  }
  AddFlowRhs(out, chargeFlows[0], pol, vgs, vds, vbs, gp, sp);
  AddFlowRhs(out, chargeFlows[1], pol, vgs, vds, vbs, bp, sp);
  AddFlowRhs(out, chargeFlows[2], pol, vgs, vds, vbs, dp, sp);

  const double gdpr = rds ? 0.0 : d->drainConductance, gspr = rds ? 0.0 : d->sourceConductance;
  // RGATEMOD 1: the gate electrode resistance between the gate and the internal gate.
  const double gcrg = d->rgateMod == 1 ? d->size.grgeltd : 0.0;
  if (d->rgateMod == 1) {
    out.Stamp(gcrg);
    out.Stamp(-gcrg);
    out.Stamp(-gcrg);
  } else if (d->rgateMod == 2) {
    for (double x : gateRow) out.Stamp(x);  // (G,G), (G,G'), (G,D'), (G,S'), (G,B')
    out.Stamp(-gateRow[0]);                 // (G',G)
  } else if (mid) {
    const double ge = d->size.grgeltd;
    out.Stamp(ge);                                // (G,G)
    out.Stamp(-ge);                               // (G,GM)
    out.Stamp(-ge);                               // (GM,G)
    out.Stamp(ge + gateRow[0] + midRow[0]);       // (GM,GM)
    out.Stamp(gateRow[2] + midRow[2]);            // (GM,D')
    out.Stamp(gateRow[1] + midRow[1]);            // (GM,G')
    out.Stamp(gateRow[3] + midRow[3]);            // (GM,S')
    out.Stamp(gateRow[4] + midRow[4]);            // (GM,B')
    out.Stamp(midColumn[kD]);                     // (D',GM)
    out.Stamp(-gateRow[0] + midColumn[kG]);       // (G',GM)
    out.Stamp(midColumn[kS]);                     // (S',GM)
    out.Stamp(midColumn[kB]);                     // (B',GM)
  }
  // The gate row: the gate charge and the tunnelling currents, less the gate resistance
  // current's slopes with RGATEMOD 2.
  out.Stamp(m[kG][kG] + gcrg - gateRow[1]);
  out.Stamp(m[kG][kD] - gateRow[2]);
  out.Stamp(m[kG][kS] - gateRow[3]);
  out.Stamp(m[kG][kB] - gateRow[4]);
  if (rds) {
    for (int c : {kOG, kOS, kOB}) out.Stamp(m6[kOExtD][c]);
    for (int c : {kOD, kOG, kOB}) out.Stamp(m6[kOExtS][c]);
  }
  const auto ext = [&](int r, int c) { return rds ? m6[r][c] : 0.0; };
  const double mainBlock[18] = {m[kD][kD] + gdpr, -gdpr + ext(kOD, kOExtD), m[kD][kG], m[kD][kS], m[kD][kB],
                                -gdpr + ext(kOExtD, kOD), gdpr + ext(kOExtD, kOExtD), m[kS][kD], m[kS][kG],
                                m[kS][kS] + gspr, -gspr + ext(kOS, kOExtS), m[kS][kB], -gspr + ext(kOExtS, kOS),
                                gspr + ext(kOExtS, kOExtS), m[kB][kD], m[kB][kG], m[kB][kS], m[kB][kB]};
  for (double x : mainBlock) out.Stamp(x);
  if (leakBlocks) {
    for (int r : {kD, kB})
      for (int c : {kD, kG, kS, kB}) out.Stamp(gidl[r][c]);
    for (int r : {kS, kB})
      for (int c : {kD, kG, kS, kB}) out.Stamp(gisl[r][c]);
  } else {
    out.Skip(16);
  }
  if (body) {
    const Bsim4Size& z = d->size;
    const double body[18] = {-gjd, -gjs, -gjd, gjd + z.grbpd + z.grbdb, -z.grbpd, -z.grbdb, -z.grbpd, -z.grbpb,
                             -z.grbps, z.grbpd + z.grbps + z.grbpb, -gjs, -z.grbps, -z.grbsb,
                             gjs + z.grbps + z.grbsb, -z.grbdb, -z.grbpb, -z.grbsb, z.grbsb + z.grbdb + z.grbpb};
    for (double x : body) out.Stamp(x);
  }
  if (nqs) {
    for (double x : nqsStamps.chargeRow) out.Stamp(x);
    for (double x : nqsStamps.chargeColumn) out.Stamp(x);
  }
}

}  // namespace

MessageId LoadBsim4Devices() {
  SolverState& s = Solver();
  Bsim4Element elements[kBsim4MaxElements];
  if (!s.g_devicesSetUp) {
    // The pass right after the set-up stamps no values, but walks the elements.
    for (Bsim4Mosfet* d : Devices<Bsim4Mosfet>(DeviceKind::Bsim4Mosfet)) {
      const double* v = d->header.model->working.values.data();
      const int n = Bsim4ElementList(d->rgateMod, v[kB4Rdsmod] != 0.0, d->rbodyMod != 0, d->trnqsMod == 1, elements);
      for (int k = 0; k < n; ++k) StampNext(0.0);
    }
    return 0;
  }
  const SolverOptions& o = Options();
  // Each instance's last computation, grown with the list here (the instances may then be
  // computed on several threads).
  std::vector<LastComputation>& computations = LastComputations();
  const std::size_t count = static_cast<std::size_t>(DeviceCount(DeviceKind::Bsim4Mosfet));
  if (computations.size() < count) computations.resize(count);
  const int firstState = MosfetStateBase(DeviceKind::Bsim4Mosfet);
  const Bsim4Pass pass{&s,
                       CurrentIntegrationRule(),
                       s.g_initMode,
                       s.g_transientOrAcLoad != 0 || s.g_transientOpWithUic != 0,
                       s.g_integrationCoefficients[0],
                       BypassTest{s.g_bypassTolerance, o.VNTOL, o.ABSTOL},
                       firstState};
  return LoadFamilyInstances<Bsim4Mosfet, Bsim4Output, Bsim4Direct>(
      g_bsim4Pass, DeviceKind::Bsim4Mosfet, firstState, kBsim4States, 4.0, [](const Bsim4Mosfet&) { return true; },
      [pass](Bsim4Mosfet& d, int b0, auto& out) QV_LOAD_LAMBDA { EvaluateBsim4(d, b0, pass, out); },
      [](Bsim4Mosfet& d, const auto& out) -> MessageId {
        if (out.error == kBsim4ModesNotLoaded) {
          ReportMessage("NE", d.header.part, kMsgPartNotSimulated, "BSIM4 MOSFET (RGATEMOD outside 0-3)");
          return kMsgAlreadyReported;
        }
        if (out.error == kBsim4NoFiniteCurrent) {
          ReportMessage("NF", d.header.part,
                        "BSIM4: the model of %s gives no finite current at vgs = %g, vds = %g, "
                        "vbs = %g (n-channel sense).",
                        Hooks().partName ? std::string(Hooks().partName(&d.header)).c_str() : "",
                        out.errorVoltages[0], out.errorVoltages[1], out.errorVoltages[2]);
          return kMsgAlreadyReported;
        }
        if (d.header.flagsB) AddMosfetPowerTotals(d.header);
        return 0;
      });
}

bool Bsim4SolvedPointConverged() {
  const SolverState& s = Solver();
  const std::vector<LastComputation>& computations = LastComputations();
  const double* x = s.g_solution.data();
  std::size_t index = 0;
  for (const Bsim4Mosfet* d : Devices<Bsim4Mosfet>(DeviceKind::Bsim4Mosfet)) {
    if (index >= computations.size()) return false;
    const LastComputation& last = computations[index++];
    const double* v = d->header.model->working.values.data();
    const bool rds = v[kB4Rdsmod] != 0.0;
    // The external resistances' and the charge node's currents are not kept: such
    // instances are judged by a load.
    if (last.limited || !d->evaluated || rds || d->trnqsMod != 0) return false;
    const Bsim4Voltages& present = d->present;
    const Bsim4Voltages u = SolutionVoltages(*d, x, v[kB4Polarity] == 1.0 ? 1.0 : -1.0, rds, d->rbodyMod != 0);
    const double dvgs = u.vgs - present.vgs, dvds = u.vds - present.vds, dvbs = u.vbs - present.vbs;
    const double junctionDrainHat = d->cbd + d->gbd * ((u.vdbs - u.vds) - d->vdbd);
    const double junctionSourceHat = d->cbs + d->gbs * (u.vsbs - present.vsbs);
    const double cdhat = Predicted(d->drainTotal, dvgs, dvds, dvbs) - junctionDrainHat;
    const double cbhat = Predicted(d->bulkTotal, dvgs, dvds, dvbs) + junctionDrainHat + junctionSourceHat;
    if (!Converged(cdhat, d->drainTotal[0] - d->cbd, true) ||
        !Converged(cbhat, d->bulkTotal[0] + d->cbd + d->cbs, false))
      return false;
    if (v[kB4Igcmod] != 0.0 || v[kB4Igbmod] != 0.0)
      for (const double(*tunnel)[4] : {&d->tunnelSource, &d->tunnelDrain, &d->tunnelBulk})
        if (!Converged(Predicted(*tunnel, dvgs, dvds, dvbs), (*tunnel)[0], true)) return false;
  }
  return true;
}

void AcceptBsim4Point() {
  for (Bsim4Mosfet* d : Devices<Bsim4Mosfet>(DeviceKind::Bsim4Mosfet)) {
    d->earliest = d->earlier;
    d->earlier = d->previous;
    d->previous = d->present;
  }
}

unsigned Bsim4TestedStates(const DeviceInstance* instance) {
  const auto* d = reinterpret_cast<const Bsim4Mosfet*>(instance);
  // The junction charge states of the body network, the mid gate's charge and the
  // channel's charge deficit (TRNQSMOD).
  return (d->rbodyMod != 0 ? (1u << 5) | (1u << 6) : 0u) | (d->rgateMod == 3 ? 1u << 7 : 0u) |
         (d->trnqsMod == 1 ? 1u << 3 : 0u);
}

}  // namespace qv
