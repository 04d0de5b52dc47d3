#pragma once
// The BSIM1 (level 4) and BSIM2 (level 5) MOSFETs of the Mosfet kind: the slots of their
// model value arrays and the per-instance record the builder allocates beside the Mosfet
// record: the size-dependent parameters (P = P0 + PL / Leff + PW / Weff, lengths in um),
// the temperature values of the junctions, and the charge derivatives of the last
// computation with their copies at the previous accepted time point. Plain data.

namespace qv {

// ---- Slots shared by BSIM1 and BSIM2 (the first 35 parameters) ----
enum Bsim12Slot : int {
  kB12L = 1, kB12W = 2, kB12Rd = 3, kB12Rs = 4, kB12Rg = 5, kB12Rb = 6, kB12Rds = 7, kB12Rsh = 8,
  kB12Is = 9, kB12Js = 10, kB12Jssw = 11, kB12N = 12, kB12Pb = 13, kB12Pbsw = 14, kB12Cbd = 15,
  kB12Cbs = 16, kB12Cj = 17, kB12Cjsw = 18, kB12Mj = 19, kB12Mjsw = 20, kB12Fc = 21, kB12Tt = 22,
  kB12Cgso = 23, kB12Cgdo = 24, kB12Cgbo = 25, kB12Kf = 26, kB12Af = 27, kB12TMeasured = 28,
  kB12Dl = 32, kB12Dw = 33, kB12Tox = 34,
  // Each of these is the first of three rows P0, PL, PW.
  kB12Vfb = 35, kB12Phi = 38, kB12K1 = 41, kB12K2 = 44,
};

// ---- BSIM1 (model types 32, 33) ----
enum Bsim1Slot : int {
  kB1Eta = 47, kB1X2e = 50, kB1X3e = 53, kB1Muz = 56, kB1X2mz = 57, kB1Mus = 60, kB1X2ms = 63,
  kB1X3ms = 66, kB1U0 = 69, kB1X2u0 = 72, kB1U1 = 75, kB1X2u1 = 78, kB1X3u1 = 81, kB1N0 = 84,
  kB1Nb = 87, kB1Nd = 90, kB1Vdd = 93, kB1Xpart = 94, kB1Nlev = 96, kB1Gdsnoi = 97,
  // Derived: polarity, device temperature (degrees C).
  kB1Polarity = 98, kB1DeviceTemperature = 99,
};

// ---- BSIM2 (model types 34, 35) ----
enum Bsim2Slot : int {
  kB2Eta0 = 47, kB2Etab = 50, kB2Mu0 = 53, kB2Mu0b = 54, kB2Mus0 = 57, kB2Musb = 60, kB2Mu20 = 63,
  kB2Mu2b = 66, kB2Mu2g = 69, kB2Mu30 = 72, kB2Mu3b = 75, kB2Mu3g = 78, kB2Mu40 = 81, kB2Mu4b = 84,
  kB2Mu4g = 87, kB2Ua0 = 90, kB2Uab = 93, kB2Ub0 = 96, kB2Ubb = 99, kB2U10 = 102, kB2U1b = 105,
  kB2U1d = 108, kB2N0 = 111, kB2Nb = 114, kB2Nd = 117, kB2Vof0 = 120, kB2Vofb = 123, kB2Vofd = 126,
  kB2Ai0 = 129, kB2Aib = 132, kB2Bi0 = 135, kB2Bib = 138, kB2Vghigh = 141, kB2Vglow = 144,
  kB2Vdd = 147, kB2Vgg = 148, kB2Vbb = 149, kB2Xpart = 150, kB2Nlev = 152, kB2Gdsnoi = 153,
  // Derived: 2 VDD, 2 VGG, 2 VBB, the thermal voltage, polarity, device temperature.
  kB2Vdd2 = 154, kB2Vgg2 = 155, kB2Vbb2 = 156, kB2Vt = 157, kB2Polarity = 158, kB2DeviceTemperature = 159,
};

// The polarity and device-temperature slots of an instance level (4 or 5).
inline int Bsim12PolaritySlot(int level) { return level == 4 ? int{kB1Polarity} : int{kB2Polarity}; }
inline int Bsim12TemperatureSlot(int level) {
  return level == 4 ? int{kB1DeviceTemperature} : int{kB2DeviceTemperature};
}

// The nine intrinsic charge derivatives (gate, bulk, drain charge by gate, drain, source
// voltage, the bulk as reference).
struct Bsim12Capacitances {
  double cggb, cgdb, cgsb, cbgb, cbdb, cbsb, cdgb, cddb, cdsb;
};

struct Bsim1SizeParams {
  double vfb, phi, k1, k2, u0, x2u0, u1, eta, x2e, x2u1, x3u1, x3e;
  double beta0, beta0B, betaVdd, betaVddB, betaVddD;  // mobility times Cox W / L
  double n0, nb, nd;
};

struct Bsim2SizeParams {
  double vfb, phi, k1, k2, eta0, etab;
  double beta0, beta0B, betaS0, betaSB, mu20, mu2B, mu2G, beta30, beta3B, beta3G, beta40, beta4B, beta4G;
  double ua0, uab, ub0, ubb, u10, u1b, u1d, n0, nb, nd, vof0, vofb, vofd, ai0, aib, bi0, bib;
  double vghigh, vglow, sqrtPhi, phiPow15, coxWL, coxWLThird, coxWLTwoThirds, betaSlopeTerm;
};

// The BSIM1 terms of the bulk voltage alone (each a value and its slopes by vgs, vds, vbs),
// kept for the last bulk voltage computed: a transistor whose source is its bulk computes
// them once. The instance set-up clears them.
struct Bsim1BulkTerms {
  static constexpr int kCount = 9;
  double vbs;
  bool valid;
  double terms[kCount][4];
};

// The BSIM2 terms of the bulk voltage alone (each a value and its slope by vbs), kept
// for the last bulk voltage computed, as BSIM1's. The instance set-up clears them.
struct Bsim2BulkTerms {
  static constexpr int kCount = 18;
  double vbs;
  bool valid;
  bool held;  // vbs was held at 2 VBB (its terms have no slope)
  double terms[kCount][2];
};

struct Bsim12Record {
  // The charges between gs, gd, gb, bd and bs of the last load.
  double pairCharge[5] = {};
  Bsim12Capacitances caps;          // of the present computation
  Bsim12Capacitances capsPrevious;  // at the previous accepted time point
  double cdPrevious, cbsPrevious, cbdPrevious, gmPrevious, gdsPrevious, gmbsPrevious, gbdPrevious, gbsPrevious;
  double cox;            // oxide capacitance per area, F/cm^2
  double tPb, tPbsw;     // junction potentials at the device temperature
  // The forward-bias slopes of the source and drain junction capacitances (bottom and
  // sidewall together), F/V: constant per instance and temperature.
  double sourceCapSlope, drainCapSlope;
  // The reverse-bias source and drain junction conductances without GMIN (IS / N Vt).
  double sourceReverseConductance, drainReverseConductance;
  double vt;             // thermal voltage at the device temperature
  double leffMicron;     // effective length in um
  double wlCox;          // gate capacitance Cox W L, F
  double subthresholdVt; // thermal voltage of the BSIM1 subthreshold current (N Vt / N)
  Bsim1SizeParams b1;
  Bsim2SizeParams b2;
  Bsim1BulkTerms bulk1;
  Bsim2BulkTerms bulk2;
};

}  // namespace qv
