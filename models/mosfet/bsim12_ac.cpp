// The AC stamps of a BSIM1 or BSIM2 instance: the twelve susceptances of its charge
// derivatives with the overlap and junction capacitances, and the conductances of the
// channel, junctions, series resistances and RDS at the small-signal operating point.
#include "devices/bsim12_records.h"
#include "devices/model_records.h"
#include "devices/semiconductor_records.h"
#include "models/mosfet/bsim12.h"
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
  const double xnrm = normal ? 1.0 : 0.0, xrev = normal ? 0.0 : 1.0, sense = xnrm - xrev;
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
      {false, gD, dn, dn},
      {false, gS, src, src},
      {false, gbd + gbs + gB, bp, bp},
      {false, -gB, bp, bk},
      {false, -gB, bk, bp},
      {false, gB, bk, bk},
      {false, gD + gds + gbd + xrev * (gm + gmbs), dp, dp},
      {false, gS + gds + gbs + xnrm * (gm + gmbs), sp, sp},
      {false, -gD, dn, dp},
      {false, -gS, src, sp},
      {false, -gbd, bp, dp},
      {false, -gbs, bp, sp},
      {false, -gD, dp, dn},
      {false, sense * gm, dp, gp},
      {false, -gbd + sense * gmbs, dp, bp},
      {false, -(gds + xnrm * (gm + gmbs)), dp, sp},
      {false, -sense * gm, sp, gp},
      {false, -gS, sp, src},
      {false, -gbs - sense * gmbs, sp, bp},
      {false, -(gds + xrev * (gm + gmbs)), sp, dp},
      {false, gG, g, g},
      {false, gG, gp, gp},
      {false, -gG, g, gp},
      {false, -gG, gp, g},
      // The drain-source shunt RDS of the DC load, so AC and DC agree.
      {false, gR, dp, dp},
      {false, gR, sp, sp},
      {false, -gR, dp, sp},
      {false, -gR, sp, dp},
  };
  return StampAcList(stamps);
}

}  // namespace qv
