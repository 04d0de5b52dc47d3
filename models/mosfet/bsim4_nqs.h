#pragma once
// The BSIM4 non-quasi-static channel: the intrinsic input conductance (from XRCRG1 and
// XRCRG2) that sets the channel's time constant, and the AC form (ACNQSMOD) in which
// the channel current and the intrinsic drain and source charges follow the gate through
// a first-order lag.
#include "devices/bsim4_records.h"
#include "models/mosfet/bsim4_channel.h"
#include "models/mosfet/bsim4_charges.h"

namespace qv {

// The intrinsic input conductance of the channel, all fingers, with slopes.
Dual Bsim4IntrinsicInputConductance(const Bsim4Mosfet& d, const Bsim4Channel& c);

// The intrinsic charges of the operating point in the instance's own orientation (the
// drain and source charges swapped back for a reversed channel); vds is the instance's.
Bsim4Charges Bsim4IntrinsicTerminalCharges(const Bsim4Mosfet& d, const Bsim4Channel& c, double vds);

// TRNQSMOD 1 in one load pass (not the small-signal one), in n-channel sense: the charge
// node Q carries the channel's charge deficit (its voltage times 1e-9 C), which relaxes
// towards the quasi-static channel charge qcheq = -(qgate + qbulk) with the time constant
// of Bsim4IntrinsicInputConductance; the deficit's current qdef / tau leaves the gate and
// enters the drain and source by the charge partition qdrn / qcheq. With charges
// computed, states 3 (deficit) and 4 (qcheq) are written and integrated. The stamp
// values are returned with the right-hand-side additions (equivalents times pol, each
// added to rhs[rhsNode[k]] in that order).
struct Bsim4NqsStamps {
  double chargeRow[5];     // (Q,Q), (Q,G'), (Q,D'), (Q,S'), (Q,B')
  double chargeColumn[3];  // (D',Q), (S',Q), (G',Q)
  double block[4][4];      // slopes by D', G', S', B' of the rows D', G', S', B'
  double drain, gate;      // the currents into the device's drain and gate
  int rhsNode[4];          // D', S', G', Q
  double rhs[4];
};
struct Bsim4NqsPass {
  double vgs, vds, vbs, vq;  // vq: the charge node's voltage, n-channel sense
  bool charges, firstTimePoint;
  int stateBase;
  double ag0, pol;
};
Bsim4NqsStamps LoadBsim4Nqs(const Bsim4Mosfet& d, const Bsim4Channel& c, const Bsim4NqsPass& pass);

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
