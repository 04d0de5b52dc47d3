#pragma once
// The BSIM4 drain current at one bias over Dual (derivatives by vgs, vds, vbs of the
// channel's own direction).
#include "devices/bsim4_records.h"
#include "models/mosfet/dual_number.h"

namespace qv {

struct Bsim4Channel {
  Dual cdrain, isub;          // drain current, substrate current
  Dual vgsEff, vgsteff, vbseff, vdseff, abulk, abulk0, ueff, rds, vth, n;
  Dual beta, idsPerVolt;  // ueff Coxeff W / L, and the drain current over Vdseff (one finger)
  double von = 0.0, vdsat = 0.0;
  // For the noise: EsatL, the centroid's oxide capacitance, Vgsteff + 2 Vt and the trap
  // density offset N* = kT/q^2 (Coxe + Cdep + CIT).
  double esatL = 0.0, coxeff = 0.0, vgst2Vtm = 0.0, nstar = 0.0;
};

// The gate voltage less the poly depletion drop (NGATE between 1e18 and 1e35, above phi).
Dual Bsim4PolyDepletion(double phi, double ngate, double coxe, const Dual& vgs);

// The gate-induced drain leakage (drain side: vds, vgsEff, vbd of the instance's own
// orientation) or source leakage (the same law with -vds, vgdEff, vbs).
Dual Bsim4GateInducedLeakage(const Bsim4Mosfet& d, const Dual& vds, const Dual& vgEff, const Dual& vbj);

// The impact-ionisation substrate current is on when ALPHA0 + ALPHA1 Leff and BETA0 are
// both positive (otherwise it is 0 at every bias).
bool Bsim4HasSubstrateCurrent(const Bsim4Mosfet& d);

// With `bulk`, the terms of the bulk voltage alone come from it while its voltage is vbs's
// (and are computed into it otherwise); vbs's slopes must then each be 0, 1 or -1, so the
// kept slopes give the same derivatives to the last bit.
void ComputeBsim4Channel(const Bsim4Mosfet& d, const Dual& vgs, const Dual& vds, const Dual& vbs,
                         Bsim4Channel& out, Bsim4BulkTerms* bulk = nullptr);

}  // namespace qv
