#pragma once
// The AC stamps every MOSFET family of the capacitor or charge models shares: the
// conductances of the series resistances, RDS, the bulk junctions and the channel in its
// direction, and the five susceptances of a capacitor-model instance (levels 1-3, EKV).
#include "core/message_id.h"
#include "models/semiconductor_load.h"

namespace qv {

struct MosfetAcNodes {
  int d, g, s, b, dp, gp, sp, bp;  // terminals and internal nodes
};
struct MosfetAcConductances {
  double gD, gS, gG, gB, gds, gbd, gbs, gm, gmbs, gR;
  bool normal;  // the channel's direction: drain at or above the source
};
MessageId StampMosfetAcConductances(const MosfetAcNodes& n, const MosfetAcConductances& c);
// The same 28 real stamps, in their order, without stamping them.
void MosfetConductanceStamps(const MosfetAcNodes& n, const MosfetAcConductances& c, AcStamp (&out)[28]);
// The gate-source, gate-drain, gate-bulk, bulk-drain and bulk-source susceptances.
MessageId StampMosfetAcSusceptances(const MosfetAcNodes& n, double xgs, double xgd, double xgb, double xbd,
                                    double xbs);

// The charge model's susceptances at omega: the nine intrinsic capacitance derivatives
// (already 0 where a model leaves them out), the overlap and bulk junction capacitances.
struct MosfetChargeCapacitances {
  double cggb, cgdb, cgsb, cbgb, cbdb, cbsb, cdgb, cddb, cdsb;
  double cgso, cgdo, cgbo, capbd, capbs;
};
// The 16 imaginary stamps of a charge-model instance (BSIM1-3) on its internal nodes, in
// the order these families stamp them.
void MosfetChargeStamps(const MosfetAcNodes& n, const MosfetChargeCapacitances& c, double w, AcStamp (&out)[16]);

// The AC current a terminal sends into the device: the device's own stamps of the
// terminal's rows (its outer node and, behind its series resistance, its inner one) times
// the AC solution, so that it closes the circuit's node. The stamps are made on role
// numbers (outer, inner: two of them) and actual[role] is each role's node, so that
// terminals sharing a node (source and bulk at ground) stay apart.
ComplexValue MosfetTerminalCurrent(const AcStamp* stamps, int count, const int* actual, int outer, int inner);

}  // namespace qv
