#pragma once
// The BSIM3 version 3.2 device equations of one device in the channel's own direction
// (source and drain exchanged for mode -1): the channel and substrate currents and the
// intrinsic charges, written over Dual values so that the conductances and capacitances
// are the derivatives by the channel's gate, drain and bulk voltages. The published model
// takes the derivatives of a few quantities by hand where they differ from the slopes of
// the values (a Vdseff of 0 at Vds = 0, the charge model CAPMOD 0 in body bias): the code
// says where it follows them.
#include "devices/bsim3_records.h"
#include "models/mosfet/dual_number.h"

namespace qv {

// What the charge models take from the channel computation.
struct Bsim3Channel {
  Dual ids, isub;
  Dual vgsEff, vbseff, phis, sqrtPhis, vth, n, vgsteff, abulk0, abulk, vdsat, vdseff;
};

// The constants of the equations from the record's size and temperature values, and a
// fresh cache of the bulk terms; the instance set-up calls it last.
void PrepareBsim3Constants(Bsim3Record& r);

// vgs, vds (at or above 0), vbs in the channel's direction. Also writes the record's
// thetavth, ueff, rds, vgsteff, vdseff, abulk and abovVgst2Vtm.
Bsim3Channel ComputeBsim3Channel(Bsim3Record& r, double vgs, double vds, double vbs);

// The intrinsic gate, bulk and drain charges of the record's CAPMOD and XPART (XPART at or
// above 0), one device.
struct Bsim3Charges {
  Dual qgate, qbulk, qdrn;
};
Bsim3Charges ComputeBsim3Charges(const Bsim3Record& r, const Bsim3Channel& c, double vds, double vbs);

// The partition of the channel charge between drain and source with the non-quasi-static
// charge, and its slopes by Vd, Vg, Vs, Vb, from the record's intrinsic charges and
// capacitances of the last computation (in mode +1 the computed part is the drain's, in
// mode -1 the source's). A charge within 1e-5 Cox W L of 0 takes the fixed XPART split.
struct Bsim3Partition {
  double dxpart = 0.4, sxpart = 0.6;
  double ddxpart[4] = {0, 0, 0, 0}, dsxpart[4] = {0, 0, 0, 0};
};
Bsim3Partition Bsim3NqsPartition(const Bsim3Record& r, bool normal);

}  // namespace qv
