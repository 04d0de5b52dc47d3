#pragma once
// The BSIM4 non-quasi-static channel: the intrinsic input conductance (from XRCRG1 and
// XRCRG2) that sets the channel's time constant, and the AC form (ACNQSMOD) in which
// the channel current and the intrinsic drain and source charges follow the gate through
// a first-order lag.
#include "devices/bsim4_records.h"
#include "models/mosfet/bsim4_channel.h"

namespace qv {

// The intrinsic input conductance of the channel, all fingers, with slopes.
Dual Bsim4IntrinsicInputConductance(const Bsim4Mosfet& d, const Bsim4Channel& c);

// The small-signal pass with ACNQSMOD: the time constant (the channel's gate capacitance
// over its input conductance) and the intrinsic drain and source capacitances of the
// operating point. vds is the instance's own.
void KeepBsim4AcNqs(Bsim4Mosfet& d, const Bsim4Channel& c, double vds);

// The AC admittances of the 4 x 4 block of D', G', S', B' (real and imaginary parts, the
// quasi-static ones on entry) turned into the lagging ones at omega w: the drain and source
// rows' channel and intrinsic charge parts divided by 1 + j w taunet, the gate row closing
// each column of the intrinsic charges (the bulk row keeps its quasi-static charge).
void ApplyBsim4AcNqs(const Bsim4Mosfet& d, double w, double (&real)[4][4], double (&imaginary)[4][4]);

}  // namespace qv
