#pragma once
// The BSIM4 charges over Dual (slopes by the instance's own vgs, vds, vbs).
#include "devices/bsim4_records.h"
#include "models/mosfet/bsim4_channel.h"

namespace qv {

struct Bsim4Charges {
  Dual qgate, qbulk, qdrn, qsrc;
};

// The intrinsic charges by CAPMOD in the channel's own direction (vds of that
// direction); the channel values c computed with the same slopes.
void ComputeBsim4IntrinsicCharges(const Bsim4Mosfet& d, const Bsim4Channel& c, const Dual& vds, Bsim4Charges& q);
// The gate overlap charge of one side (CAPMOD 0: the constant capacitance).
Dual Bsim4OverlapCharge(const Dual& vgx, double cgxo, double cgxl, double ckappa, double capmod);
// The depletion charge of a junction's bottom, sidewall and gate-edge parts at the
// junction voltage, with its capacitance (the charge's slope).
struct Bsim4JunctionChargeValue {
  double charge, capacitance;
};
Bsim4JunctionChargeValue Bsim4JunctionCharge(double vj, const double (&cz)[3], const double (&pb)[3],
                                              const double (&mj)[3]);

}  // namespace qv
