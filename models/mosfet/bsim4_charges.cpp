// The BSIM4 intrinsic charges of CAPMOD 0 (long-channel, with VFBCV), 1 and 2 (2: the
// charge-thickness model with the inversion-layer centroid), the bias-dependent gate overlap charges and the junction
// depletion charges. Written over Dual
// with the slopes by the instance's own vgs, vds, vbs, so the capacitances are exact.
#include <cmath>

#include "devices/model_records.h"
#include "models/mosfet/bsim4.h"
#include "models/mosfet/bsim4_charges.h"

namespace qv {

namespace {
constexpr double kExpThreshold = 34.0, kMinExp = 1.713908431e-15, kMaxExp = 5.834617425e14;
constexpr double kEpsSi = 1.03594e-10;
constexpr double kDelta3 = 0.02, kDelta4 = 0.02, kDelta1 = 0.02;

// The effective overdrive of the charges with NOFF and VOFFCV.
Dual VgsteffCV(const Bsim4Mosfet& d, const Bsim4Channel& c) {
  const double* p = d.size.binned;
  const double vtm = d.header.model->working.values[kB4Vtm];
  const Dual nvt = vtm * p[kB4Noff] * c.n;
  const Dual vgst = c.vgsEff - c.vth - p[kB4Voffcv];
  const Dual x = vgst / nvt;
  if (x.v > kExpThreshold) return vgst;
  if (x.v < -kExpThreshold) return nvt * std::log(1.0 + kMinExp);
  return nvt * log(1.0 + exp(x));
}

// CAPMOD 0: the long-channel charges with the flat-band voltage VFBCV, by region and
// partition.
void LongChannelCharges(const Bsim4Mosfet& d, const Bsim4Channel& c, const Dual& vds, double coxWL,
                        Bsim4Charges& q) {
  const double xpart = d.header.model->working.values[kB4Xpart];
  const Bsim4Size& s = d.size;
  const double vfb = s.binned[kB4Vfbcv];
  const Dual vth = vfb + s.phi + s.k1ox * sqrt(s.phi - c.vbseff);
  const Dual vgst = c.vgsEff - vth;
  const Dual arg1 = c.vgsEff - c.vbseff - vfb;
  q.qdrn = 0.0;
  if (arg1.v <= 0.0) {
    q.qgate = coxWL * arg1;
    q.qbulk = -q.qgate;
  } else if (vgst.v <= 0.0) {
    const double t1 = 0.5 * s.k1ox;
    q.qgate = coxWL * s.k1ox * (sqrt(t1 * t1 + arg1) - t1);
    q.qbulk = -q.qgate;
  } else {
    const Dual abulkCV = c.abulk0 * s.abulkCVfactor;
    const Dual vdsat = vgst / abulkCV;
    const bool saturated = xpart > 0.5 ? vdsat.v <= vds.v : vds.v >= vdsat.v;
    if (saturated) {
      q.qgate = coxWL * (c.vgsEff - vfb - s.phi - vdsat / 3.0);
      const Dual t2 = -2.0 / 3.0 * coxWL * vgst;
      q.qbulk = -(q.qgate + t2);
      if (xpart < 0.5) q.qdrn = 0.4 * t2;
      else if (xpart == 0.5) q.qdrn = 0.5 * t2;
    } else {
      const Dual alphaz = vgst / vdsat;
      const Dual t1 = 2.0 * vdsat - vds;
      const Dual t2 = vds / (3.0 * t1);
      const Dual t3 = t2 * vds;
      const Dual t4 = 0.25 * coxWL * alphaz;
      q.qgate = coxWL * (c.vgsEff - vfb - s.phi - 0.5 * (vds - t3));
      if (xpart > 0.5) {
        q.qdrn = t4 * (2.0 * vds - t1 - 3.0 * t3);
        q.qbulk = -(q.qgate + q.qdrn + t4 * (t3 - t1 - 2.0 * vds));
      } else if (xpart < 0.5) {
        const Dual t6 = 8.0 * vdsat * vdsat - 6.0 * vdsat * vds + 1.2 * vds * vds;
        q.qdrn = t4 * (vds - t1 - t2 / t1 * t6);
        q.qbulk = -(q.qgate - t4 * 2.0 * (t1 + t3));
      } else {
        q.qdrn = -t4 * (t1 + t3);
        q.qbulk = -(q.qgate + q.qdrn + q.qdrn);
      }
    }
  }
  q.qsrc = -(q.qgate + q.qbulk + q.qdrn);
}

}  // namespace

void ComputeBsim4IntrinsicCharges(const Bsim4Mosfet& d, const Bsim4Channel& c, const Dual& vds,
                                  Bsim4Charges& q) {
  const double* v = d.header.model->working.values.data();
  const Bsim4Size& s = d.size;
  const double* p = s.binned;
  const double coxWL = v[kB4Coxe] * s.weffCV * s.leffCV * d.nf;
  const double xpart = v[kB4Xpart];
  const Dual vbseff = c.vbseff;
  if (v[kB4Capmod] == 0.0) {
    LongChannelCharges(d, c, vds, coxWL, q);
    return;
  }
  // Accumulation and depletion charges; CAPMOD 2 with the charge centroid, CAPMOD 1 at
  // the oxide.
  const bool centroid = v[kB4Capmod] == 2.0;
  const Dual vgsteff = VgsteffCV(d, c);
  const double vfbzb = s.vfbzb;
  const Dual v3 = vfbzb - c.vgsEff + vbseff - kDelta3;
  const Dual t0a = vfbzb <= 0.0 ? sqrt(v3 * v3 - 4.0 * kDelta3 * vfbzb) : sqrt(v3 * v3 + 4.0 * kDelta3 * vfbzb);
  const Dual vfbeff = vfbzb - 0.5 * (v3 + t0a);

  const double coxp = v[kB4Coxp], coxe = v[kB4Coxe];
  double tox = 1.0e8 * v[kB4Toxp];
  const Dual tmp = (c.vgsEff - vbseff - vfbzb) / tox * s.acde;
  Dual tcen;
  if (tmp.v > -kExpThreshold && tmp.v < kExpThreshold) tcen = s.ldeb * exp(tmp);
  else tcen = Dual(tmp.v <= -kExpThreshold ? s.ldeb * kMinExp : s.ldeb * kMaxExp);
  const double link = 1.0e-3 * v[kB4Toxp];
  const Dual v3c = s.ldeb - tcen - link;
  tcen = s.ldeb - 0.5 * (v3c + sqrt(v3c * v3c + 4.0 * link * s.ldeb));
  Dual ccen = kEpsSi / tcen;
  Dual coxeff = coxp * ccen / (coxp + ccen);
  Dual coxWLcen = centroid ? coxWL * coxeff / coxe : Dual(coxWL);
  const Dual qac0 = coxWLcen * (vfbeff - vfbzb);

  const double k1ox = s.k1ox;
  const Dual t3 = c.vgsEff - vfbeff - vbseff - vgsteff;
  Dual qsub0 = 0.0;
  if (k1ox != 0.0) {
    const double h = 0.5 * k1ox;
    const Dual t1 = t3.v < 0.0 ? h + t3 / k1ox : sqrt(h * h + t3);
    qsub0 = coxWLcen * k1ox * (t1 - h);
  }

  // The gate-bias dependent shift of the surface potential.
  const double vtm = v[kB4Vtm];
  double denomi, t0p;
  if (k1ox <= 0.0) {
    denomi = 0.25 * p[kB4Moin] * vtm;
    t0p = 0.5 * s.sqrtPhi;
  } else {
    denomi = p[kB4Moin] * vtm * k1ox * k1ox;
    t0p = k1ox * s.sqrtPhi;
  }
  const Dual deltaPhi = vtm * log(1.0 + (2.0 * t0p + vgsteff) * vgsteff / denomi);
  const Dual t0g = vgsteff - deltaPhi - 0.001;
  const Dual vgDP = centroid ? 0.5 * (t0g + sqrt(t0g * t0g + vgsteff * 0.004)) : vgsteff;

  if (centroid) {
    tox += tox;
    const Dual t0t = (vgsteff + s.vtfbphi2) / tox;
    tcen = 1.9e-9 / (1.0 + exp(0.7 * log(t0t)));
    ccen = kEpsSi / tcen;
    coxeff = coxp * ccen / (coxp + ccen);
    coxWLcen = coxWL * coxeff / coxe;
  }

  const Dual abulkCV = c.abulk0 * s.abulkCVfactor;
  const Dual vdsatCV = vgDP / abulkCV;
  const Dual t0d = vdsatCV - vds - kDelta4;
  const Dual t1d = sqrt(t0d * t0d + 4.0 * kDelta4 * vdsatCV);
  Dual vdseffCV = t0d.v >= 0.0 ? vdsatCV - 0.5 * (t0d + t1d) : vdsatCV * (1.0 - 2.0 * kDelta4 / (t1d - t0d));
  if (vds.v == 0.0) vdseffCV = Dual(0.0);

  const Dual a = abulkCV * vdseffCV;
  const Dual t2 = 12.0 * (vgDP - 0.5 * a + 1.0e-20);
  const Dual r = a / t2;
  // CAPMOD 2 forms the gate charge of the channel and takes the bulk part off later;
  // CAPMOD 1 splits the channel charge between gate and bulk here.
  Dual qgate = centroid ? coxWLcen * (vgDP - a * (0.5 - r)) : coxWL * (vgsteff - 0.5 * vdseffCV + r * vdseffCV);
  Dual qbulk = coxWLcen * (1.0 - abulkCV) * (0.5 * vdseffCV - a * vdseffCV / t2);
  Dual qsrc;
  if (xpart > 0.5) {
    qsrc = -coxWLcen * (0.5 * vgDP + 0.25 * a - 0.5 * a * a / t2);
  } else if (xpart < 0.5) {
    const Dual t2b = t2 / 12.0;
    const Dual t3b = 0.5 * coxWLcen / (t2b * t2b);
    const Dual t4b = vgDP * (2.0 * a * a / 3.0 + vgDP * (vgDP - 4.0 * a / 3.0)) - 2.0 * a * a * a / 15.0;
    qsrc = -t3b * t4b;
  } else {
    qsrc = centroid ? -0.5 * qgate : -0.5 * (qgate + qbulk);
  }
  if (centroid) qgate = qgate - qbulk;
  qgate = qgate + qac0 + qsub0;
  qbulk = qbulk - (qac0 + qsub0);
  q.qgate = qgate;
  q.qbulk = qbulk;
  q.qsrc = qsrc;
  q.qdrn = -(qgate + qbulk + qsrc);
}

Dual Bsim4OverlapCharge(const Dual& vgx, double cgxo, double cgxl, double ckappa, double capmod) {
  if (capmod == 0.0) return cgxo * vgx;
  // A function of vgx alone: its value and slope, carried to vgx's slopes.
  const double t0 = vgx.v + kDelta1;
  const double t1 = std::sqrt(t0 * t0 + 4.0 * kDelta1);
  const double t2 = 0.5 * (t0 - t1), dt2 = 0.5 * (1.0 - t0 / t1);
  const double t4 = std::sqrt(1.0 - 4.0 * t2 / ckappa);
  const double charge = (cgxo + cgxl) * vgx.v - cgxl * (t2 + 0.5 * ckappa * (t4 - 1.0));
  const double capacitance = cgxo + cgxl - cgxl * dt2 * (1.0 - 1.0 / t4);
  return Dual::Chain(charge, capacitance, vgx);
}

Bsim4JunctionChargeValue Bsim4JunctionCharge(double vj, const double (&cz)[3], const double (&pb)[3],
                                              const double (&mj)[3]) {
  const double total = cz[0] + cz[1] + cz[2];
  if (vj == 0.0) return {0.0, total};
  if (vj < 0.0) {
    // Reverse bias: each part pb cz (1 - arg^(1 - mj)) / (1 - mj), arg = 1 - vj / pb, with
    // the capacitance cz arg^-mj. Parts with the same pb and mj (the sidewall and gate
    // edge, as a rule) share their power.
    Bsim4JunctionChargeValue q{0.0, 0.0};
    double lastPb = 0.0, lastMj = 0.0, sarg = 0.0;
    bool have = false;
    for (int k = 0; k < 3; ++k) {
      if (!(cz[k] > 0.0)) continue;
      const double arg = 1.0 - vj / pb[k];
      if (!have || pb[k] != lastPb || mj[k] != lastMj) {
        sarg = mj[k] == 0.5 ? 1.0 / std::sqrt(arg) : std::exp(-mj[k] * std::log(arg));
        lastPb = pb[k];
        lastMj = mj[k];
        have = true;
      }
      q.charge += pb[k] * cz[k] * (1.0 - arg * sarg) / (1.0 - mj[k]);
      q.capacitance += cz[k] * sarg;
    }
    return q;
  }
  // Forward bias: the capacitance grows linearly from its zero-bias value.
  const double slope = cz[0] * mj[0] / pb[0] + cz[1] * mj[1] / pb[1] + cz[2] * mj[2] / pb[2];
  const double t1 = vj * slope;
  return {vj * (total + 0.5 * t1), total + t1};
}

}  // namespace qv
