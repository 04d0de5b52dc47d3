// The AC stamps of a BSIM1 or BSIM2 instance: the twelve susceptances of its charge
// derivatives with the overlap and junction capacitances, and the conductances of the
// channel, junctions, series resistances and RDS at the small-signal operating point.
#include "devices/bsim12_records.h"
#include "devices/model_records.h"
#include "devices/semiconductor_records.h"
#include "models/mosfet/bsim12.h"
#include "models/mosfet/mosfet_ac.h"
#include "models/semiconductor_load.h"
#include "solver/ac_stamping.h"

namespace qv {

MessageId StampBsim12Ac(const Mosfet& d, double w) {
  const Bsim12Capacitances& c = d.bsim12->caps;
  const int dn = d.drainNode, g = d.gateNode, src = d.sourceNode, bk = d.bulkNode;
  const int dp = d.drainPrimeNode, gp = d.gatePrimeNode, sp = d.sourcePrimeNode, bp = d.bulkPrimeNode;
  const bool normal = d.mode >= 0.0;
  const double gm = d.gm, gds = d.gds, gmbs = d.gmbs, gbd = d.gbd, gbs = d.gbs;
  const double gD = d.drainConductance, gS = d.sourceConductance, gG = d.gateConductance, gB = d.bulkConductance;
  const double gR = Bsim12ShuntConductance(d.header.model->working.values.data());
  AcStamp stamps[16];
  MosfetChargeStamps({dn, g, src, bk, dp, gp, sp, bp},
                     {c.cggb, c.cgdb, c.cgsb, c.cbgb, c.cbdb, c.cbsb, c.cdgb, c.cddb, c.cdsb, d.gateSourceOverlapCap,
                      d.gateDrainOverlapCap, d.gateBulkOverlapCap, d.capbd, d.capbs},
                     w, stamps);
  if (MessageId r = StampAcList(stamps)) return r;
  return StampMosfetAcConductances({dn, g, src, bk, dp, gp, sp, bp},
                                   {gD, gS, gG, gB, gds, gbd, gbs, gm, gmbs, gR, normal});
}

}  // namespace qv
