// The AC load of the MOSFETs of levels 1 to 3: the Meyer and junction susceptances at the
// small-signal operating point, the conductances of the channel, junctions and series
// resistances (RDS included, as the DC load stamps it), and the power pass.
#include "devices/model_records.h"
#include "devices/semiconductor_records.h"
#include "models/mosfet/bsim12.h"
#include "models/mosfet/mosfet_level123.h"
#include "models/semiconductor_load.h"
#include "solver/ac_stamping.h"

namespace qv {

MessageId LoadAcMosfets(int powerPass) {
  SolverState& s = Solver();
  const double w = s.g_omega;
  for (Mosfet* d : Devices<Mosfet>(DeviceKind::Mosfet)) {
    if (IsBsim12(d->level) && d->bsim12) {
      if (MessageId r = powerPass ? 0 : StampBsim12Ac(*d, w)) return r;
      continue;
    }
    if (!IsLevel123(d->level)) continue;
    const double* v = d->header.model->working.values.data();
    const Level123Params& p = d->p;
    const int dn = d->drainNode, g = d->gateNode, src = d->sourceNode, bk = d->bulkNode;
    const int dp = d->drainPrimeNode, gp = d->gatePrimeNode, sp = d->sourcePrimeNode, bp = d->bulkPrimeNode;
    const bool normal = d->mode >= 0.0;
    const double xnrm = normal ? 1.0 : 0.0, xrev = normal ? 0.0 : 1.0, sense = xnrm - xrev;
    const double xgs = w * (2.0 * p.capgsHalf + d->gateSourceOverlapCap);
    const double xgd = w * (2.0 * p.capgdHalf + d->gateDrainOverlapCap);
    const double xgb = w * (2.0 * p.capgbHalf + d->gateBulkOverlapCap);
    const double xbd = w * d->capbd, xbs = w * d->capbs;
    const double gm = d->gm, gds = d->gds, gmbs = d->gmbs, gbd = d->gbd, gbs = d->gbs;
    const double gD = d->drainConductance, gS = d->sourceConductance, gG = d->gateConductance, gB = d->bulkConductance;
    const double gRds = v[kMRds];
    if (powerPass) {
      DeviceInstance& h = d->header;
      h.acDissipatedPower = h.acStoredPower = h.acGeneratedPower = h.acDeviceCurrent = ComplexValue{0.0, 0.0};
      ComplexValue unused{}, i2{}, i3{}, i4{}, i5{}, i6{}, i7{}, i8{}, i9{}, ir{}, ic{};
      AcConductancePower(&h.acDissipatedPower, dp, dn, &unused, gD);
      AcConductancePower(&h.acDissipatedPower, src, sp, &unused, gS);
      AcConductancePower(&h.acDissipatedPower, g, gp, &unused, gG);
      AcConductancePower(&h.acDissipatedPower, bk, bp, &unused, gB);
      AcConductancePower(&h.acDissipatedPower, sp, dp, &i2, gds);
      AcConductancePower(&h.acDissipatedPower, dp, bp, &i3, gbd);
      AcConductancePower(&h.acDissipatedPower, sp, bp, &i4, gbs);
      AcConductancePower(&h.acDissipatedPower, sp, dp, &ir, gRds);
      const struct {
        double gain;
        int cp, cm, op, om;
      } sources[4] = {{xnrm * gm, gp, sp, dp, sp}, {xnrm * gmbs, bp, sp, dp, sp}, {xrev * gm, gp, dp, sp, dp},
                      {xrev * gmbs, bp, dp, sp, dp}};
      for (const auto& c : sources) {
        ComplexValue i{};
        AcVccsPower(&i, {c.gain, 0.0}, &h.acGeneratedPower, c.cp, c.cm, c.op, c.om);
        const double sign = c.op == dp ? 1.0 : -1.0;
        ic.real += sign * i.real;
        ic.imaginary += sign * i.imaginary;
      }
      AcSusceptancePower(&h.acStoredPower, sp, gp, &i5, xgs);
      AcSusceptancePower(&h.acStoredPower, dp, gp, &i6, xgd);
      AcSusceptancePower(&h.acStoredPower, bp, gp, &i7, xgb);
      AcSusceptancePower(&h.acStoredPower, dp, bp, &i8, xbd);
      AcSusceptancePower(&h.acStoredPower, sp, bp, &i9, xbs);
      h.acDeviceCurrent = {ic.real - i6.real + i2.real + ir.real - i3.real - i8.real,
                           ic.imaginary - i6.imaginary + i2.imaginary + ir.imaginary - i3.imaginary - i8.imaginary};
      continue;
    }
    const AcStamp stamps[] = {
        {true, xgd + xgs + xgb, gp, gp},
        {true, xgb + xbd + xbs, bp, bp},
        {true, xgd + xbd, dp, dp},
        {true, xgs + xbs, sp, sp},
        {true, -xgb, gp, bp},
        {true, -xgd, gp, dp},
        {true, -xgs, gp, sp},
        {true, -xgb, bp, gp},
        {true, -xbd, bp, dp},
        {true, -xbs, bp, sp},
        {true, -xgd, dp, gp},
        {true, -xbd, dp, bp},
        {true, -xgs, sp, gp},
        {true, -xbs, sp, bp},
        {false, gG, g, g},
        {false, gG, gp, gp},
        {false, -gG, g, gp},
        {false, -gG, gp, g},
        {false, gD, dn, dn},
        {false, gS, src, src},
        {false, gB + gbs + gbd, bp, bp},
        {false, -gB, bp, bk},
        {false, -gB, bk, bp},
        {false, gB, bk, bk},
        {false, xrev * (gm + gmbs) + gds + gD + gbd, dp, dp},
        {false, xnrm * (gm + gmbs) + gds + gbs + gS, sp, sp},
        {false, -gD, dn, dp},
        {false, -gS, src, sp},
        {false, -gbd, bp, dp},
        {false, -gbs, bp, sp},
        {false, -gD, dp, dn},
        {false, sense * gm, dp, gp},
        {false, sense * gmbs - gbd, dp, bp},
        {false, -(gds + xnrm * (gm + gmbs)), dp, sp},
        {false, -sense * gm, sp, gp},
        {false, -gS, sp, src},
        {false, -(gbs + sense * gmbs), sp, bp},
        {false, -(gds + xrev * (gm + gmbs)), sp, dp},
        // The drain-source resistance RDS of the DC model, so AC and DC agree.
        {false, gRds, dp, dp},
        {false, gRds, sp, sp},
        {false, -gRds, dp, sp},
        {false, -gRds, sp, dp},
    };
    if (MessageId r = StampAcList(stamps)) return r;
  }
  return 0;
}

}  // namespace qv
