#pragma once
// BSIM3 (MOSFET level 8, model types 36 and 37): the model value slots the BSIM3 routines
// read, and the record every BSIM3 instance owns beside its Mosfet record. The instance
// set-up fills the record's size- and temperature-dependent part for one device of the
// instance (the multiplier M makes M such devices in parallel); the load reads only the
// record and writes its working part. The Mosfet record's junction values and series
// conductances are one device's too; the load multiplies every stamp by M. Plain data:
// the builder allocates the record, the Mosfet kind's release routine frees it.
#include <cstdint>

#include "devices/device_list.h"

namespace qv {

// ---- Model values (positions in the BSIM3 parameter list) ----
enum Bsim3Slot : int {
  kB3Level = 0, kB3L = 1, kB3W = 2, kB3Rd = 3, kB3Rs = 4, kB3Rg = 5, kB3Rb = 6, kB3Rds = 7, kB3Rsh = 8,
  kB3Is = 9, kB3Js = 10, kB3Jssw = 11, kB3N = 12, kB3Nj = 13, kB3Xti = 14, kB3Pb = 15, kB3Tpb = 16,
  kB3Pbsw = 17, kB3Tpbsw = 18, kB3Pbswg = 19, kB3Tpbswg = 20, kB3Cbd = 21, kB3Cbs = 22, kB3Cj = 23,
  kB3Tcj = 24, kB3Cjsw = 25, kB3Tcjsw = 26, kB3Cjswg = 27, kB3Tcjswg = 28, kB3Mj = 29, kB3Mjsw = 30,
  kB3Mjswg = 31, kB3Tt = 33, kB3Cgso = 34, kB3Cgdo = 35, kB3Cgbo = 36, kB3Kf = 37, kB3Af = 38, kB3TMeasured = 39, kB3TAbs = 40,
  kB3TRelLocal = 42, kB3Binunit = 47, kB3Mobmod = 48, kB3Capmod = 49, kB3Nqsmod = 50, kB3Noimod = 51, kB3Paramchk = 52,
  kB3Version = 53, kB3Vth0 = 54, kB3K1 = 58, kB3K2 = 62, kB3U0 = 106, kB3Uc = 118, kB3Wint = 170,
  kB3Lint = 171, kB3Dsub = 196, kB3Drout = 232, kB3Pscbe2 = 240, kB3Ngate = 252, kB3Ijth = 264,
  kB3Xpart = 269, kB3Cgsl = 270, kB3Cgdl = 274, kB3Cf = 282, kB3Dlc = 294, kB3Dwc = 298, kB3Wlc = 302,
  kB3Wwc = 303, kB3Wwlc = 304, kB3Llc = 305, kB3Lwc = 306, kB3Lwlc = 307, kB3Wl = 332, kB3Wln = 333,
  kB3Ww = 334, kB3Wwn = 335, kB3Wwl = 336, kB3Ll = 337, kB3Lln = 338, kB3Lw = 339, kB3Lwn = 340,
  kB3Lwl = 341, kB3Uc1 = 367, kB3Noia = 379, kB3Noib = 380, kB3Noic = 381, kB3Em = 382, kB3Ef = 383, kB3Tox = 384, kB3Toxm = 385,
  kB3Xj = 386, kB3Gamma1 = 390, kB3Gamma2 = 394, kB3Nch = 398, kB3Nsub = 402, kB3Vbx = 406, kB3Vbm = 410,
  kB3Xt = 414, kB3Nlev = 418, kB3Vfb = 420, kB3Lref = 424, kB3Wref = 425, kB3Binflag = 426, kB3Vth0m = 427,
  // Derived values past the list.
  kB3Polarity = 428, kB3DeviceTemperature = 429, kB3Factor1 = 430, kB3Cox = 431, kB3NgateGiven = 432,
  kB3Vtm = 433,
};
inline constexpr int kBsim3ParameterCount = 428;

// A value of the equations that depends on the bulk voltage alone, with its slope.
struct Bsim3BulkValue {
  double v, db;
};
// The terms of the channel equations that depend on the channel's bulk voltage alone,
// kept for the last bulk voltage computed (an inverter's bulk voltage rarely moves).
struct Bsim3BulkTerms {
  double vbs;    // the bulk voltage they belong to
  bool valid;    // cleared by the instance set-up
  Bsim3BulkValue vbseff, phis, sqrtPhis, theta0, vth, dibl, swing, abulk0, abulkSlope, keta;
};

// The stamps of an instance's last computation in the time loop (M applied): the 32
// matrix values and the gate, bulk, drain and source right-hand-side values, with the
// integration coefficient and the three charge currents they were built from. A bypassed
// instance whose coefficient and charge currents are those adds them again (the same
// numbers the rebuild would give).
struct Bsim3KeptStamps {
  double matrix[32];
  double rhs[4];
  double ag0, chargeCurrents[3];
  bool valid;
};

// ---- The instance record ----
struct Bsim3Record {
  // The charges between gs, gd, gb, bd and bs of the last load (the instance's pair
  // values; levels 1-3 keep theirs in their states).
  double pairCharge[5] = {};
  // Model values copied for the load (so it reads one record): modes and constants.
  std::int32_t mobMod, capMod, nqsMod;
  double xpart, tox, cox, factor1, vtm, tempRatio;  // tempRatio = T / Tnom - 1 (kelvin)
  double m;                                         // the instance's multiplier
  // Size- and temperature-dependent values of one device.
  double leff, weff, leffCV, weffCV;
  double vbsc, phi, sqrtPhi, phis3, xdep0, vbi, cdep0, litl, ldeb, acde, moin;
  double k1, k1ox, k2ox, k3, k3b, w0, nlx, kt1, kt1l, kt2;
  double dvt0, dvt1, dvt2, dvt0w, dvt1w, dvt2w;
  double eta0, etab, theta0vb0, thetaRout, vfb, vfbzb, vfbcv, ngate;
  double vth0;  // VTH0 of the device in the n-channel sense (polarity x VTH0)
  double nfactor, cdsc, cdscb, cdscd, cit, voff, noff, voffcv;
  double dwg, dwb, rds0, prwg, prwb, xj, a0, ags, b0, b1, keta;
  double ua, ub, uc, u0temp, vsattemp, a1, a2, delta;
  double pclm, pdiblb, pvag, pscbe1, pscbe2, alpha0, alpha1, beta0;
  double abulkCVfactor, tconst, elm, ckappa, cgdl, cgsl;
  double cgdo, cgso, cgbo;  // overlap capacitances
  // Junctions: gate-edge values, potentials at the device temperature, gradings, the IJTH
  // linearisation points.
  double czbdswg, czbsswg, pb, pbsw, pbswg, mj, mjsw, mjswg, tt, nvtm, ijth;
  double vjsm, vjdm, isEvjsm, isEvjdm;
  // Constants of the equations, from the values above.
  double vthConstant, narrow, polyT1, flatBand, subthresholdScale, abulkWidth;
  Bsim3BulkTerms bulk;

  // Working values of the last computation.
  double qdef, qdef1, qdef2;  // charge deficit now and at the two accepted points before
  double vbs3, vgs3, vds3;  // the terminal voltages three accepted points back (prediction)
  double csub, gbbs, gbgs, gbds;
  double qgate, qbulk, qdrn, qinv, qbs, qbd;
  double cggb, cgdb, cgsb, cbgb, cbdb, cbsb, cdgb, cddb, cdsb;
  double cqgb, cqdb, cqsb, cqbb, gtau, gtg, gtd, gts, gtb;
  double cgdOverlapBias, cgsOverlapBias;
  double thetavth, ueff, rds, vdseff, vgsteff, abulk, abovVgst2Vtm, idtot;
  Bsim3KeptStamps kept;
};

}  // namespace qv
