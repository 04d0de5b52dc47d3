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
  const double cgs = d.gateSourceOverlapCap, cgd = d.gateDrainOverlapCap, cgb = d.gateBulkOverlapCap;
  const double xcdgb = w * (c.cdgb - cgd), xcddb = w * (c.cddb + d.capbd + cgd), xcdsb = w * c.cdsb;
  const double xcsgb = -w * (c.cggb + c.cbgb + c.cdgb + cgs), xcsdb = -w * (c.cgdb + c.cbdb + c.cddb);
  const double xcssb = w * (d.capbs + cgs - (c.cgsb + c.cbsb + c.cdsb));
  const double xcggb = w * (c.cggb + cgd + cgb + cgs), xcgdb = w * (c.cgdb - cgd), xcgsb = w * (c.cgsb - cgs);
  const double xcbgb = w * (c.cbgb - cgb), xcbdb = w * (c.cbdb - d.capbd), xcbsb = w * (c.cbsb - d.capbs);
  const bool normal = d.mode >= 0.0;
  const double gm = d.gm, gds = d.gds, gmbs = d.gmbs, gbd = d.gbd, gbs = d.gbs;
  const double gD = d.drainConductance, gS = d.sourceConductance, gG = d.gateConductance, gB = d.bulkConductance;
  const double gR = Bsim12ShuntConductance(d.header.model->working.values.data());
  const AcStamp stamps[] = {
      {true, xcggb, gp, gp},
      {true, -(xcbgb + xcbdb + xcbsb), bp, bp},
      {true, xcddb, dp, dp},
      {true, xcssb, sp, sp},
      {true, -(xcggb + xcgdb + xcgsb), gp, bp},
      {true, xcgdb, gp, dp},
      {true, xcgsb, gp, sp},
      {true, xcbgb, bp, gp},
      {true, xcbdb, bp, dp},
      {true, xcbsb, bp, sp},
      {true, xcdgb, dp, gp},
      {true, -(xcdgb + xcddb + xcdsb), dp, bp},
      {true, xcdsb, dp, sp},
      {true, xcsgb, sp, gp},
      {true, -(xcsgb + xcsdb + xcssb), sp, bp},
      {true, xcsdb, sp, dp},
  };
  if (MessageId r = StampAcList(stamps)) return r;
  return StampMosfetAcConductances({dn, g, src, bk, dp, gp, sp, bp},
                                   {gD, gS, gG, gB, gds, gbd, gbs, gm, gmbs, gR, normal});
}

}  // namespace qv
