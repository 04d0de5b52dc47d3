// The BSIM3 AC load: the small-signal matrix of the published model at the operating
// point the small-signal pass left in the instance and its record (conductances, the nine
// charge derivatives, the bias-dependent overlap and the junction capacitances, and the
// non-quasi-static terms), plus the RDS shunt the DC load stamps; and the power pass with
// the four terminal currents.
// Every stamp is M times one device's.
#include <algorithm>
#include <cmath>
#include <vector>

#include "devices/bsim3_records.h"
#include "devices/model_records.h"
#include "devices/semiconductor_records.h"
#include "models/mosfet/bsim3.h"
#include "models/mosfet/bsim3_constants.h"
#include "models/mosfet/bsim3_equations.h"
#include "models/mosfet/mosfet_ac.h"
#include "models/semiconductor_load.h"
#include "solver/ac_stamping.h"

namespace qv {

namespace {

struct AcTerms {
  double cggb, cgsb, cgdb, cbgb, cbsb, cbdb, cdgb, cdsb, cddb;
  double xgtg = 0, xgtd = 0, xgts = 0, xgtb = 0;
  double dxpart, sxpart;
  double ddxpart[4] = {0, 0, 0, 0}, dsxpart[4] = {0, 0, 0, 0};  // by Vd, Vg, Vs, Vb
};

// The charge derivatives in the terminals' own roles, and the partition of the channel
// charge with its slopes.
AcTerms TermsOf(const Mosfet& d, const Bsim3Record& r) {
  AcTerms t{};
  const bool normal = d.mode >= 0.0;
  if (r.nqsMod == 0) {
    t.cggb = r.cggb;
    t.cbgb = r.cbgb;
    if (normal) {
      t.cgsb = r.cgsb, t.cgdb = r.cgdb, t.cbsb = r.cbsb, t.cbdb = r.cbdb;
      t.cdgb = r.cdgb, t.cdsb = r.cdsb, t.cddb = r.cddb;
    } else {
      t.cgsb = r.cgdb, t.cgdb = r.cgsb, t.cbsb = r.cbdb, t.cbdb = r.cbsb;
      t.cdgb = -(r.cdgb + r.cggb + r.cbgb);
      t.cdsb = -(r.cddb + r.cgdb + r.cbdb);
      t.cddb = -(r.cdsb + r.cgsb + r.cbsb);
    }
    t.dxpart = normal ? 0.4 : 0.6;
    t.sxpart = 1.0 - t.dxpart;
    return t;
  }
  t.xgtg = r.gtg;
  t.xgtd = r.gtd;  // the load keeps them in the terminals' own roles
  t.xgts = r.gts;
  t.xgtb = r.gtb;
  const Bsim3Partition part = Bsim3NqsPartition(r, normal);
  t.dxpart = part.dxpart;
  t.sxpart = part.sxpart;
  std::copy(part.ddxpart, part.ddxpart + 4, t.ddxpart);
  std::copy(part.dsxpart, part.dsxpart + 4, t.dsxpart);
  return t;
}

// The nine nodes a BSIM3 instance stamps on: drain, gate, source and bulk, their inner
// nodes, and the charge-deficit node (0 without it).
struct Bsim3AcNodes {
  int dn, g, src, bk, dp, gp, sp, bp, qn;
};

Bsim3AcNodes NodesOf(const Mosfet& d) {
  return {d.drainNode,     d.gateNode,        d.sourceNode,    d.bulkNode, d.drainPrimeNode,
          d.gatePrimeNode, d.sourcePrimeNode, d.bulkPrimeNode, d.extraNode};
}

// The instance's AC stamps in their order (M times one device's); the count.
constexpr int kMostAcStamps = 42 + 13 + 6;
int Bsim3AcStamps(const Mosfet& dev, const Bsim3AcNodes& nodes, const Bsim3Record& r, double w,
                  AcStamp (&out)[kMostAcStamps]) {
  const Mosfet* d = &dev;
  const double m = r.m;
  const int dn = nodes.dn, g = nodes.g, src = nodes.src, bk = nodes.bk;
  const int dp = nodes.dp, gp = nodes.gp, sp = nodes.sp, bp = nodes.bp, qn = nodes.qn;
  const bool normal = d->mode >= 0.0;
  double gm, gmbs, fwdSum, revSum, gbbdp, gbbsp;
  double gbdpg = 0, gbdpdp = 0, gbdpb = 0, gbdpsp = 0, gbspg = 0, gbspsp = 0, gbspb = 0, gbspdp = 0;
  if (normal) {
    gm = d->gm;
    gmbs = d->gmbs;
    fwdSum = gm + gmbs;
    revSum = 0.0;
    gbbdp = -r.gbds;
    gbbsp = r.gbds + r.gbgs + r.gbbs;
    gbdpg = r.gbgs;
    gbdpb = r.gbbs;
    gbdpdp = r.gbds;
    gbdpsp = -(gbdpg + gbdpb + gbdpdp);
  } else {
    gm = -d->gm;
    gmbs = -d->gmbs;
    fwdSum = 0.0;
    revSum = -(gm + gmbs);
    gbbsp = -r.gbds;
    gbbdp = r.gbds + r.gbgs + r.gbbs;
    gbspg = r.gbgs;
    gbspsp = r.gbds;
    gbspb = r.gbbs;
    gbspdp = -(gbspg + gbspsp + gbspb);
  }
  const AcTerms t = TermsOf(*d, r);
  const bool nqs = r.nqsMod != 0;
  const double cggb = nqs ? 0.0 : t.cggb, cgsb = nqs ? 0.0 : t.cgsb, cgdb = nqs ? 0.0 : t.cgdb;
  const double cbgb = nqs ? 0.0 : t.cbgb, cbsb = nqs ? 0.0 : t.cbsb, cbdb = nqs ? 0.0 : t.cbdb;
  const double cdgb = nqs ? 0.0 : t.cdgb, cdsb = nqs ? 0.0 : t.cdsb, cddb = nqs ? 0.0 : t.cddb;
  const double t1 = r.qdef * r.gtau;
  const double gD = d->drainConductance, gS = d->sourceConductance, gG = d->gateConductance, gB = d->bulkConductance;
  const double gds = d->gds, gbd = d->gbd, gbs = d->gbs, capbd = d->capbd, capbs = d->capbs;
  const double cgso = r.cgsOverlapBias, cgdo = r.cgdOverlapBias, cgbo = r.cgbo;
  const double* dd = t.ddxpart;
  const double* ds = t.dsxpart;
  const double gRds = d->header.model->working.values[kB3Rds];
  AcStamp charges[16];
  MosfetChargeStamps({dn, g, src, bk, dp, gp, sp, bp},
                     {cggb, cgdb, cgsb, cbgb, cbdb, cbsb, cdgb, cddb, cdsb, cgso, cgdo, cgbo, capbd, capbs}, w, charges);
  AcStamp stamps[] = {
      {false, gD, dn, dn},
      {false, gS, src, src},
      {false, gbd + gbs + gB - r.gbbs, bp, bp},
      {false, gD + gds + gbd + revSum + t.dxpart * t.xgtd + t1 * dd[0] + gbdpdp, dp, dp},
      {false, gS + gds + gbs + fwdSum + t.sxpart * t.xgts + t1 * ds[2] + gbspsp, sp, sp},
      {false, -gD, dn, dp},
      {false, -gS, src, sp},
      {false, -r.gbgs, bp, gp},
      {false, -(gbd - gbbdp), bp, dp},
      {false, -(gbs - gbbsp), bp, sp},
      {false, -gD, dp, dn},
      {false, gm + t.dxpart * t.xgtg + t1 * dd[1] + gbdpg, dp, gp},
      {false, -(gbd - gmbs - t.dxpart * t.xgtb - t1 * dd[3] - gbdpb), dp, bp},
      {false, -(gds + fwdSum - t.dxpart * t.xgts - t1 * dd[2] - gbdpsp), dp, sp},
      {false, -(gm - t.sxpart * t.xgtg - t1 * ds[1] - gbspg), sp, gp},
      {false, -gS, sp, src},
      {false, -(gbs + gmbs - t.sxpart * t.xgtb - t1 * ds[3] - gbspb), sp, bp},
      {false, -(gds + revSum - t.sxpart * t.xgtd - t1 * ds[0] - gbspdp), sp, dp},
      {false, gG - t.xgtg, gp, gp},
      {false, -t.xgtb, gp, bp},
      {false, -t.xgtd, gp, dp},
      {false, -t.xgts, gp, sp},
      // The drain-source resistance RDS of the DC model, so AC and DC agree.
      {false, gRds, dp, dp},
      {false, gRds, sp, sp},
      {false, -gRds, dp, sp},
      {false, -gRds, sp, dp},
  };
  AcStamp tail[] = {
      {false, -gG, gp, g}, {false, -gG, g, gp}, {false, gG, g, g},
      {false, -gB, bp, bk}, {false, -gB, bk, bp}, {false, gB, bk, bk},
  };
  int n = 0;
  for (const AcStamp& st : charges) out[n++] = st;
  for (const AcStamp& st : stamps) out[n++] = st;
  if (nqs) {
    const double gtau = r.gtau;
    const AcStamp charge[] = {
        {true, kNqsScaling * w, qn, qn},  {true, -r.cqgb * w, qn, gp},
        {true, -(normal ? r.cqdb : r.cqsb) * w, qn, dp},
        {true, -(normal ? r.cqsb : r.cqdb) * w, qn, sp},
        {true, -r.cqbb * w, qn, bp},     {false, gtau, qn, qn},
        {false, t.dxpart * gtau, dp, qn}, {false, t.sxpart * gtau, sp, qn},
        {false, -gtau, gp, qn},           {false, t.xgtg, qn, gp},
        {false, t.xgtd, qn, dp},          {false, t.xgts, qn, sp},
        {false, t.xgtb, qn, bp},
    };
    for (const AcStamp& st : charge) out[n++] = st;
  }
  for (const AcStamp& st : tail) out[n++] = st;
  if (m != 1.0)
    for (int k = 0; k < n; ++k) out[k].value *= m;
  return n;
}

// Each role of a node (a terminal's outer and inner node, the charge-deficit node) as its
// own number, so that terminals on one node (source and bulk at ground) stay apart.
constexpr Bsim3AcNodes kNodeRoles{1, 2, 3, 4, 5, 6, 7, 8, 9};

// The powers of the conductances, controlled currents and susceptances between the
// device's nodes, and the four terminal currents (the drain's is also the device current).
void PowerPass(Mosfet& d, const Bsim3Record& r, double w) {
  DeviceInstance& h = d.header;
  const double m = r.m;
  const int dn = d.drainNode, g = d.gateNode, src = d.sourceNode, bk = d.bulkNode;
  const int dp = d.drainPrimeNode, gp = d.gatePrimeNode, sp = d.sourcePrimeNode, bp = d.bulkPrimeNode;
  const bool normal = d.mode >= 0.0;
  const double xnrm = normal ? 1.0 : 0.0, xrev = normal ? 0.0 : 1.0;
  const double gRds = d.header.model->working.values[kB3Rds];
  h.powers->acDissipatedPower = h.powers->acStoredPower = h.powers->acGeneratedPower = h.acDeviceCurrent = ComplexValue{0.0, 0.0};
  ComplexValue unused{};
  AcConductancePower(&h.powers->acDissipatedPower, dp, dn, &unused, m * d.drainConductance);
  AcConductancePower(&h.powers->acDissipatedPower, src, sp, &unused, m * d.sourceConductance);
  AcConductancePower(&h.powers->acDissipatedPower, g, gp, &unused, m * d.gateConductance);
  AcConductancePower(&h.powers->acDissipatedPower, bk, bp, &unused, m * d.bulkConductance);
  AcConductancePower(&h.powers->acDissipatedPower, sp, dp, &unused, m * d.gds);
  AcConductancePower(&h.powers->acDissipatedPower, dp, bp, &unused, m * d.gbd);
  AcConductancePower(&h.powers->acDissipatedPower, sp, bp, &unused, m * d.gbs);
  AcConductancePower(&h.powers->acDissipatedPower, sp, dp, &unused, m * gRds);
  const struct {
    double gain;
    int cp, cm, op, om;
  } sources[4] = {{xnrm * m * d.gm, gp, sp, dp, sp},
                  {xnrm * m * d.gmbs, bp, sp, dp, sp},
                  {xrev * m * d.gm, gp, dp, sp, dp},
                  {xrev * m * d.gmbs, bp, dp, sp, dp}};
  for (const auto& c : sources) AcVccsPower(&unused, {c.gain, 0.0}, &h.powers->acGeneratedPower, c.cp, c.cm, c.op, c.om);
  AcSusceptancePower(&h.powers->acStoredPower, sp, gp, &unused, m * w * (r.cgsOverlapBias + r.cggb + r.cgsb));
  AcSusceptancePower(&h.powers->acStoredPower, dp, gp, &unused, m * w * (r.cgdOverlapBias + r.cgdb + r.cggb));
  AcSusceptancePower(&h.powers->acStoredPower, bp, gp, &unused, m * w * (r.cgbo + r.cgdb + r.cggb + r.cgsb));
  AcSusceptancePower(&h.powers->acStoredPower, dp, bp, &unused, m * w * d.capbd);
  AcSusceptancePower(&h.powers->acStoredPower, sp, bp, &unused, m * w * d.capbs);
  AcStamp stamps[kMostAcStamps];
  const int count = Bsim3AcStamps(d, kNodeRoles, r, w, stamps);
  const int actual[10] = {0, dn, g, src, bk, dp, gp, sp, bp, d.extraNode};
  MosfetAcCurrents& currents = AcCurrentsToWrite(d);
  currents.drain = MosfetTerminalCurrent(stamps, count, actual, kNodeRoles.dn, kNodeRoles.dp);
  currents.gate = MosfetTerminalCurrent(stamps, count, actual, kNodeRoles.g, kNodeRoles.gp);
  currents.source = MosfetTerminalCurrent(stamps, count, actual, kNodeRoles.src, kNodeRoles.sp);
  currents.bulk = MosfetTerminalCurrent(stamps, count, actual, kNodeRoles.bk, kNodeRoles.bp);
  h.acDeviceCurrent = currents.drain;
}

}  // namespace

MessageId LoadBsim3Ac(int powerPass) {
  const double w = Solver().g_omega;
  AcStamp stamps[kMostAcStamps];
  for (Mosfet* d : Devices<Mosfet>(DeviceKind::Mosfet)) {
    if (d->level != kBsim3Level || !d->bsim3) continue;
    const Bsim3Record& r = *d->bsim3;
    if (powerPass) {
      PowerPass(*d, r, w);
      continue;
    }
    const int count = Bsim3AcStamps(*d, NodesOf(*d), r, w, stamps);
    for (int k = 0; k < count; ++k) {
      const AcStamp& st = stamps[k];
      if (MessageId e = st.imaginary ? StampAcImaginary(st.value, st.row, st.column)
                                     : StampAcReal(st.value, st.row, st.column))
        return e;
    }
  }
  return 0;
}

}  // namespace qv
