#pragma once
// The AC stamps every MOSFET family of the capacitor or charge models shares: the
// conductances of the series resistances, RDS, the bulk junctions and the channel in its
// direction, and the five susceptances of a capacitor-model instance (levels 1-3, EKV).
#include "core/message_id.h"

namespace qv {

struct MosfetAcNodes {
  int d, g, s, b, dp, gp, sp, bp;  // terminals and internal nodes
};
struct MosfetAcConductances {
  double gD, gS, gG, gB, gds, gbd, gbs, gm, gmbs, gR;
  bool normal;  // the channel's direction: drain at or above the source
};
MessageId StampMosfetAcConductances(const MosfetAcNodes& n, const MosfetAcConductances& c);
// The gate-source, gate-drain, gate-bulk, bulk-drain and bulk-source susceptances.
MessageId StampMosfetAcSusceptances(const MosfetAcNodes& n, double xgs, double xgd, double xgb, double xbd,
                                    double xbs);

}  // namespace qv
