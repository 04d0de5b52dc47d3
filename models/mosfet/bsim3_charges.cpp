// The BSIM3 version 3.2 intrinsic charges: CAPMOD 0 (the long-channel model with VFBCV),
// CAPMOD 1 (piecewise), CAPMOD 2 (smooth, with the effective flat-band voltage) and
// CAPMOD 3 (CAPMOD 2 with the charge thickness of accumulation and inversion), each with
// the 40/60, 50/50 or 0/100 partition of the channel charge between drain and source.
#include <cmath>

#include "core/guarded_math.h"
#include "models/mosfet/bsim3_constants.h"
#include "models/mosfet/bsim3_equations.h"

namespace qv {

namespace {

constexpr double kDelta3 = 0.02, kDelta4 = 0.02;

enum class Partition { FortySixty, FiftyFifty, ZeroHundred };
Partition PartitionOf(double xpart) {
  if (xpart > 0.5) return Partition::ZeroHundred;
  if (xpart < 0.5) return Partition::FortySixty;
  return Partition::FiftyFifty;
}

// A value at Vds = 0 that the published model sets to 0 with its drain slope at fixed
// gate overdrive x (the slope through x taken out) and no gate or bulk slope.
Dual ZeroAtZeroDrain(const Dual& value, const Dual& x) {
  const double byX = x.dg != 0.0 ? value.dg / x.dg : 0.0;
  return Dual(0.0, 0.0, value.dd - byX * x.dd, 0.0);
}

// The slope by the bulk voltage taken at fixed effective bulk voltage (CAPMOD 0 writes its
// bulk slopes so).
Dual ByVbseff(Dual x, const Dual& vbseff) {
  if (vbseff.db != 0.0) x.db /= vbseff.db;
  return x;
}

// CAPMOD 0.
void LongChannelCharges(const Bsim3Record& r, const Bsim3Channel& c, const Dual& vds, const Dual& vbs,
                        Bsim3Charges& q) {
  const Dual phis = ByVbseff(c.phis, c.vbseff), sqrtPhis = ByVbseff(c.sqrtPhis, c.vbseff);
  const Dual abulk0 = ByVbseff(c.abulk0, c.vbseff);
  const Dual vbseff = c.vbseff.v < 0.0 ? vbs : r.phi - phis;
  const double vfb = r.vfbcv;
  const Dual vth = vfb + r.phi + r.k1ox * sqrtPhis;
  const Dual vgst = c.vgsEff - vth;
  const double coxWL = r.cox * r.weffCV * r.leffCV;
  const Dual arg1 = c.vgsEff - vbseff - vfb;
  if (arg1.v <= 0.0) {
    q.qgate = coxWL * arg1;
    q.qbulk = -q.qgate;
    q.qdrn = Dual(0.0);
    return;
  }
  if (vgst.v <= 0.0) {
    const double t1 = 0.5 * r.k1ox;
    q.qgate = coxWL * r.k1ox * (sqrt(t1 * t1 + arg1) - t1);
    q.qbulk = -q.qgate;
    q.qdrn = Dual(0.0);
    return;
  }
  const Dual abulkCV = abulk0 * r.abulkCVfactor;
  const Dual vdsat = vgst / abulkCV;
  const Partition partition = PartitionOf(r.xpart);
  if (vdsat.v <= vds.v) {
    // Saturation: the drain takes 0, 40 or 50 % of the channel charge.
    q.qgate = coxWL * (c.vgsEff - vfb - r.phi - vdsat / 3.0);
    const Dual channel = -2.0 / 3.0 * coxWL * vgst;
    q.qbulk = -(q.qgate + channel);
    q.qdrn = partition == Partition::ZeroHundred ? Dual(0.0)
             : partition == Partition::FortySixty ? 0.4 * channel
                                                  : 0.5 * channel;
    return;
  }
  const Dual alphaz = vgst / vdsat;
  const Dual t1 = 2.0 * vdsat - vds;
  const Dual t3 = vds / (3.0 * t1) * vds;
  const Dual t4 = 0.25 * coxWL * alphaz;
  q.qgate = coxWL * (c.vgsEff - vfb - r.phi - 0.5 * (vds - t3));
  switch (partition) {
    case Partition::ZeroHundred:
      q.qdrn = t4 * (2.0 * vds - t1 - 3.0 * t3);
      q.qbulk = -(q.qgate + q.qdrn + t4 * (t3 - t1 - 2.0 * vds));
      return;
    case Partition::FortySixty: {
      const Dual t6 = 8.0 * vdsat * vdsat - 6.0 * vdsat * vds + 1.2 * vds * vds;
      q.qdrn = t4 * (vds - t1 - vds / (3.0 * t1) / t1 * t6);
      q.qbulk = -(q.qgate - t4 * 2.0 * (t1 + t3));
      return;
    }
    case Partition::FiftyFifty:
      q.qdrn = -t4 * (t1 + t3);
      q.qbulk = -(q.qgate + q.qdrn + q.qdrn);
      return;
  }
}

// The source charge of an inversion charge with channel charge factor t0 = AbulkCV x
// Vdseff at overdrive x (x - 0.5 t0 > 0); scale is Cox W L (or its charge-thickness form).
Dual SourceCharge(Partition partition, double scale, const Dual& x, const Dual& t0, const Dual& inversion) {
  const Dual denominator = x - 0.5 * t0 + 1e-20;
  switch (partition) {
    case Partition::ZeroHundred:
      return -scale * (0.5 * x + 0.25 * t0 - t0 * t0 / (24.0 * denominator));
    case Partition::FortySixty: {
      const Dual t3 = x * (2.0 * t0 * t0 / 3.0 + x * (x - 4.0 * t0 / 3.0)) - 2.0 * t0 * t0 * t0 / 15.0;
      return -(0.5 * scale / (denominator * denominator)) * t3;
    }
    case Partition::FiftyFifty:
      break;
  }
  return -0.5 * inversion;
}

// The gate overdrive of the charge models (NOFF, VOFFCV).
Dual OverdriveCV(const Bsim3Record& r, const Bsim3Channel& c) {
  const Dual t0 = r.vtm * (c.n * r.noff);
  const Dual vgst = c.vgsEff - c.vth - r.voffcv;
  const Dual x = vgst / t0;
  if (x.v > kExpThreshold) return vgst;
  if (x.v < -kExpThreshold) return t0 * std::log(1.0 + kMinExp);
  return t0 * log(1.0 + exp(x));
}

// CAPMOD 1.
void PiecewiseCharges(const Bsim3Record& r, const Bsim3Channel& c, const Dual& vds, const Dual& vbseffCV,
                      const Dual& vgsteff, Bsim3Charges& q) {
  const double coxWL = r.cox * r.weffCV * r.leffCV;
  const Dual arg1 = c.vgsEff - vbseffCV - r.vfbzb - vgsteff;
  Dual qgate;
  if (arg1.v <= 0.0) {
    qgate = coxWL * arg1;
  } else {
    const double t0 = 0.5 * r.k1ox;
    qgate = coxWL * r.k1ox * (sqrt(t0 * t0 + arg1) - t0);
  }
  Dual qbulk = -qgate;
  const Dual abulkCV = c.abulk0 * r.abulkCVfactor;
  const Dual vdsatCV = vgsteff / abulkCV;
  const Partition partition = PartitionOf(r.xpart);
  Dual qsrc;
  if (vdsatCV.v < vds.v) {
    qgate = qgate + coxWL * (vgsteff - vdsatCV / 3.0);
    qbulk = qbulk + coxWL / 3.0 * (vdsatCV - vgsteff);
    const double share = partition == Partition::ZeroHundred ? 2.0 / 3.0
                         : partition == Partition::FortySixty ? 0.4
                                                              : 1.0 / 3.0;
    qsrc = -share * coxWL * vgsteff;
  } else {
    const Dual t0 = abulkCV * vds;
    const Dual t3 = t0 * (vds / (12.0 * (vgsteff - 0.5 * t0 + 1e-20)));
    qgate = qgate + coxWL * (vgsteff - 0.5 * vds + t3);
    qbulk = qbulk + coxWL * (1.0 - abulkCV) * (0.5 * vds - t3);
    qsrc = SourceCharge(partition, coxWL, vgsteff, t0, qgate + qbulk);
  }
  q.qgate = qgate;
  q.qbulk = qbulk;
  q.qdrn = -(qgate + qbulk + qsrc);
}

// The effective flat-band voltage of CAPMOD 2 and 3.
Dual FlatBandEffective(double vfb, const Dual& vgsEff, const Dual& vbseffCV) {
  const Dual v3 = vfb - vgsEff + vbseffCV - kDelta3;
  const Dual t0 = vfb <= 0.0 ? sqrt(v3 * v3 - 4.0 * kDelta3 * vfb) : sqrt(v3 * v3 + 4.0 * kDelta3 * vfb);
  return vfb - 0.5 * (v3 + t0);
}

// The depletion charge below the channel of CAPMOD 2 and 3 (scale: Cox W L or its
// charge-thickness form), continued linearly below zero argument.
Dual DepletionCharge(double k1ox, const Dual& scale, const Dual& arg) {
  if (k1ox == 0.0) return Dual(0.0);
  const double t0 = 0.5 * k1ox;
  const Dual t1 = arg.v < 0.0 ? t0 + arg / k1ox : sqrt(t0 * t0 + arg);
  return scale * (k1ox * (t1 - t0));
}

// The effective drain voltage of the charges (0 at Vds = 0 as the published model has it).
Dual VdseffCV(const Dual& vdsatCV, const Dual& vds, const Dual& vgsteff) {
  const Dual v4 = vdsatCV - vds - kDelta4;
  const Dual value = vdsatCV - 0.5 * (v4 + sqrt(v4 * v4 + 4.0 * kDelta4 * vdsatCV));
  return vds.v == 0.0 ? ZeroAtZeroDrain(value, vgsteff) : value;
}

// CAPMOD 2.
void SmoothCharges(const Bsim3Record& r, const Bsim3Channel& c, const Dual& vds, const Dual& vbseffCV,
                   const Dual& vgsteff, Bsim3Charges& q) {
  const double coxWL = r.cox * r.weffCV * r.leffCV;
  const Dual vfbeff = FlatBandEffective(r.vfbzb, c.vgsEff, vbseffCV);
  const Dual qac0 = coxWL * (vfbeff - r.vfbzb);
  const Dual qsub0 = DepletionCharge(r.k1ox, Dual(coxWL), c.vgsEff - vfbeff - vbseffCV - vgsteff);
  const Dual abulkCV = c.abulk0 * r.abulkCVfactor;
  const Dual vdseffCV = VdseffCV(vgsteff / abulkCV, vds, vgsteff);
  const Dual t0 = abulkCV * vdseffCV;
  const Dual t3 = t0 * (vdseffCV / (12.0 * (vgsteff - 0.5 * t0 + 1e-20)));
  Dual qgate = coxWL * (vgsteff - 0.5 * vdseffCV + t3);
  Dual qbulk = coxWL * (1.0 - abulkCV) * (0.5 * vdseffCV - t3);
  const Dual qsrc = SourceCharge(PartitionOf(r.xpart), coxWL, vgsteff, t0, qgate + qbulk);
  q.qgate = qgate + qac0 + qsub0;
  q.qbulk = qbulk - (qac0 + qsub0);
  q.qdrn = -(q.qgate + q.qbulk + qsrc);
}

// Cox W L of a charge centroid at depth tcen.
Dual CentroidCoxWL(const Bsim3Record& r, const Dual& tcen) {
  const Dual ccen = kSiliconPermittivity3 / tcen;
  const Dual coxeff = r.cox * ccen / (r.cox + ccen);
  return r.weffCV * r.leffCV * coxeff;
}

// CAPMOD 3.
void ChargeThicknessCharges(const Bsim3Record& r, const Bsim3Channel& c, const Dual& vds, const Dual& vbseffCV,
                            const Dual& vgsteff, Bsim3Charges& q) {
  const double vfbzb = r.vfbzb;
  const Dual vfbeff = FlatBandEffective(vfbzb, c.vgsEff, vbseffCV);
  // Accumulation and depletion: the centroid of the accumulation charge.
  const double tox1 = 1e8 * r.tox;
  const Dual t0 = (c.vgsEff - vbseffCV - vfbzb) / tox1;
  const Dual acde = r.acde * t0;
  Dual tcen;
  if (acde.v > -kExpThreshold && acde.v < kExpThreshold)
    tcen = r.ldeb * exp(acde);
  else
    tcen = Dual(acde.v <= -kExpThreshold ? r.ldeb * kMinExp : r.ldeb * kMaxExp);
  const double link = 1e-3 * r.tox;
  const Dual v3 = r.ldeb - tcen - link;
  tcen = r.ldeb - 0.5 * (v3 + sqrt(v3 * v3 + 4.0 * link * r.ldeb));
  const Dual coxWLAcc = CentroidCoxWL(r, tcen);
  const Dual qac0 = coxWLAcc * (vfbeff - vfbzb);
  const Dual qsub0 = DepletionCharge(r.k1ox, coxWLAcc, c.vgsEff - vfbeff - vbseffCV - vgsteff);

  // Inversion: the surface potential's rise with the gate and the inversion centroid.
  double denominator, t0phi;
  if (r.k1ox <= 0.0) {
    denominator = 0.25 * r.moin * r.vtm;
    t0phi = 0.5 * r.sqrtPhi;
  } else {
    denominator = r.moin * r.vtm * r.k1ox * r.k1ox;
    t0phi = r.k1ox * r.sqrtPhi;
  }
  const Dual deltaPhi = r.vtm * log(1.0 + (2.0 * t0phi + vgsteff) * vgsteff / denominator);
  const Dual t3 = 4.0 * (c.vth - vfbzb - r.phi);
  const double tox2 = 2.0 * tox1;
  const Dual ti = t3.v >= 0.0 ? (vgsteff + t3) / tox2 : (vgsteff + 1e-20) / tox2;
  const Dual coxWLcen = CentroidCoxWL(r, 1.9e-9 / (1.0 + exp(0.7 * log(ti))));

  const Dual abulkCV = c.abulk0 * r.abulkCVfactor;
  const Dual x = vgsteff - deltaPhi;
  const Dual vdseffCV = VdseffCV(x / abulkCV, vds, vgsteff);
  const Dual tq = abulkCV * vdseffCV;
  const Dual t2 = 12.0 * (x - 0.5 * tq + 1e-20);
  const Dual inversion = coxWLcen * (x - tq * (0.5 - tq / t2));
  const Dual qbulk = coxWLcen * (1.0 - abulkCV) * (0.5 * vdseffCV - tq * vdseffCV / t2);
  Dual qsrc;
  switch (PartitionOf(r.xpart)) {
    case Partition::ZeroHundred:
      qsrc = -coxWLcen * (x / 2.0 + tq / 4.0 - 0.5 * tq * tq / t2);
      break;
    case Partition::FortySixty: {
      const Dual d = t2 / 12.0;
      const Dual t4 = x * (2.0 * tq * tq / 3.0 + x * (x - 4.0 * tq / 3.0)) - 2.0 * tq * tq * tq / 15.0;
      qsrc = -(0.5 * coxWLcen / (d * d)) * t4;
      break;
    }
    case Partition::FiftyFifty:
      qsrc = -0.5 * inversion;
      break;
  }
  q.qgate = inversion + qac0 + qsub0 - qbulk;
  q.qbulk = qbulk - (qac0 + qsub0);
  q.qdrn = -(q.qgate + q.qbulk + qsrc);
}

}  // namespace

Bsim3Charges ComputeBsim3Charges(const Bsim3Record& r, const Bsim3Channel& c, double vdsIn, double vbsIn) {
  const Dual vds(vdsIn, 0.0, 1.0, 0.0), vbs(vbsIn, 0.0, 0.0, 1.0);
  Bsim3Charges q;
  if (r.capMod == 0) {
    LongChannelCharges(r, c, vds, vbs, q);
    return q;
  }
  const Dual vbseffCV = c.vbseff.v < 0.0 ? c.vbseff : r.phi - c.phis;
  const Dual vgsteff = OverdriveCV(r, c);
  if (r.capMod == 1)
    PiecewiseCharges(r, c, vds, vbseffCV, vgsteff, q);
  else if (r.capMod == 2)
    SmoothCharges(r, c, vds, vbseffCV, vgsteff, q);
  else
    ChargeThicknessCharges(r, c, vds, vbseffCV, vgsteff, q);
  return q;
}

Bsim3Partition Bsim3NqsPartition(const Bsim3Record& r, bool normal) {
  Bsim3Partition t;
  const double qcheq = -(r.qgate + r.qbulk);
  double part = 0.0, slopes[4] = {0, 0, 0, 0};
  if (std::fabs(qcheq) <= 1e-5 * r.cox * r.weffCV * r.leffCV) {
    part = r.xpart < 0.5 ? 0.4 : r.xpart > 0.5 ? 0.0 : 0.5;
  } else {
    part = r.qdrn / qcheq;
    const double cdd = r.cddb, csd = -(r.cgdb + r.cddb + r.cbdb);
    const double cdg = r.cdgb, csg = -(r.cggb + r.cdgb + r.cbgb);
    const double cds = r.cdsb, css = -(r.cgsb + r.cdsb + r.cbsb);
    slopes[0] = (cdd - part * (cdd + csd)) / qcheq;
    slopes[1] = (cdg - part * (cdg + csg)) / qcheq;
    slopes[2] = (cds - part * (cds + css)) / qcheq;
  }
  // In mode -1 the computed part is the source's: its drain and source slopes exchanged.
  double* own = normal ? t.ddxpart : t.dsxpart;
  double* other = normal ? t.dsxpart : t.ddxpart;
  (normal ? t.dxpart : t.sxpart) = part;
  (normal ? t.sxpart : t.dxpart) = 1.0 - part;
  own[0] = normal ? slopes[0] : slopes[2];
  own[1] = slopes[1];
  own[2] = normal ? slopes[2] : slopes[0];
  for (int k = 0; k < 3; ++k) other[k] = -own[k];
  own[3] = -(own[0] + own[1] + own[2]);
  other[3] = -(other[0] + other[1] + other[2]);
  return t;
}

}  // namespace qv
