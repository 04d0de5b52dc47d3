#pragma once
// The AC stamps of one BSIM4 instance as a list (the stamp pass makes them in this order
// on the instance's nodes) and the AC power pass, which reads the same list made on role
// numbers: each terminal's current is its own rows' stamps times the solution.
#include "devices/bsim4_records.h"
#include "models/mosfet/bsim4.h"
#include "models/semiconductor_load.h"

namespace qv {

// The most stamps one instance makes: the 4 x 4 blocks (32), the RDSMOD 1 block (36), the
// RGATEMOD 2 or 3 rows (10), RGATEMOD 3's electrode and mid-gate overlaps (4 + 12) and the
// body network's seven branches (56) and the charge node's row and column (TRNQSMOD, 8).
inline constexpr int kBsim4MostAcStamps = 32 + 36 + 10 + 16 + 56 + 8;

// The stamps at omega w with node[t] the equation number of each Bsim4Terminal t; returns
// their number.
int Bsim4AcStamps(const Bsim4Mosfet& d, const int (&node)[12], double w, AcStamp* out);

// The power pass of one instance after the solve: the gate, drain, source and bulk AC
// currents into the device (acTerminal), the drain's as the device current, and the
// powers (nothing conjugated): dissipated by the real stamps (the conductances with the
// transconductances, so negative where the device amplifies), stored by the imaginary
// ones, none generated. Together they are the sum of each terminal's voltage times its
// current.
void Bsim4AcPowerPass(Bsim4Mosfet& d, double w);

}  // namespace qv
