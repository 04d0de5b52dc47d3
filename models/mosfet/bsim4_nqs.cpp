#include "models/mosfet/bsim4_nqs.h"

#include <utility>

#include "devices/model_records.h"
#include "models/mosfet/bsim4_charges.h"

namespace qv {

namespace {
enum Inner { kD, kG, kS, kB };  // rows and columns of the internal block
}  // namespace

Dual Bsim4IntrinsicInputConductance(const Bsim4Mosfet& d, const Bsim4Channel& c) {
  const double vtm = d.header.model->working.values[kB4Vtm];
  const double xrcrg1 = d.size.binned[kB4Xrcrg1], xrcrg2 = d.size.binned[kB4Xrcrg2];
  return d.nf * xrcrg1 * (xrcrg2 * vtm * c.beta + c.idsPerVolt);
}

void KeepBsim4AcNqs(Bsim4Mosfet& d, const Bsim4Channel& c, double vds) {
  const double* v = d.header.model->working.values.data();
  const Bsim4Size& s = d.size;
  const double coxWL = v[kB4Coxe] * s.weffCV * d.nf * s.leffCV;
  const double g = Bsim4IntrinsicInputConductance(d, c).v;
  d.taunet = g > 0.0 ? coxWL / g : 0.0;
  const bool normal = d.mode >= 0;
  Bsim4Charges q;
  ComputeBsim4IntrinsicCharges(d, c, normal ? Dual(vds, 0, 1, 0) : Dual(-vds, 0, -1, 0), q);
  if (!normal) std::swap(q.qdrn, q.qsrc);
  const Dual* rows[2] = {&q.qdrn, &q.qsrc};
  for (int r = 0; r < 2; ++r) {
    const Dual& x = *rows[r];
    d.acIntrinsic[r][kD] = x.dd;
    d.acIntrinsic[r][kG] = x.dg;
    d.acIntrinsic[r][kB] = x.db;
    d.acIntrinsic[r][kS] = -(x.dg + x.dd + x.db);
  }
}

void ApplyBsim4AcNqs(const Bsim4Mosfet& d, double w, double (&real)[4][4], double (&imaginary)[4][4]) {
  // Y / (1 + j w tau) = Y (t2 - j t3).
  const double t0 = w * d.taunet, t2 = 1.0 / (1.0 + t0 * t0), t3 = t0 * t2;
  const double* ch = d.channel;  // drain-to-source current's slopes by vgs, vds, vbs
  const double channel[4] = {ch[2], ch[1], -(ch[1] + ch[2] + ch[3]), ch[3]};
  constexpr Inner kRows[2] = {kD, kS};
  for (int r = 0; r < 2; ++r) {
    const double sign = r == 0 ? 1.0 : -1.0;  // the channel current leaves D', enters S'
    for (int c = 0; c < 4; ++c) {
      const double g = sign * channel[c], b = w * d.acIntrinsic[r][c];
      const double dReal = g * (t2 - 1.0) + b * t3, dImaginary = b * (t2 - 1.0) - g * t3;
      real[kRows[r]][c] += dReal;
      imaginary[kRows[r]][c] += dImaginary;
      // The gate row carries no channel current; its charge closes the column.
      real[kG][c] -= b * t3;
      imaginary[kG][c] -= b * (t2 - 1.0);
    }
  }
}

}  // namespace qv
