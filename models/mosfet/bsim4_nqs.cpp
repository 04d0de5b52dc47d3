#include "models/mosfet/bsim4_nqs.h"

#include <cmath>
#include <utility>

#include "devices/model_records.h"
#include "models/mosfet/bsim4_charges.h"
#include "solver/integration.h"
#include "solver/solver_state.h"
#include "devices/device_list.h"

namespace qv {

namespace {
enum Inner { kD, kG, kS, kB };  // rows and columns of the internal block
constexpr double kNqsScale = 1e-9;  // the charge node's volt is this many coulomb of deficit
}  // namespace

Dual Bsim4IntrinsicInputConductance(const Bsim4Mosfet& d, const Bsim4Channel& c) {
  const double vtm = d.header.model->working.values[kB4Vtm];
  const double xrcrg1 = d.size.binned[kB4Xrcrg1], xrcrg2 = d.size.binned[kB4Xrcrg2];
  return d.nf * xrcrg1 * (xrcrg2 * vtm * c.beta + c.idsPerVolt);
}

Bsim4Charges Bsim4IntrinsicTerminalCharges(const Bsim4Mosfet& d, const Bsim4Channel& c, double vds) {
  const bool normal = d.mode >= 0;
  Bsim4Charges q;
  ComputeBsim4IntrinsicCharges(d, c, normal ? Dual(vds, 0, 1, 0) : Dual(-vds, 0, -1, 0), q);
  if (!normal) std::swap(q.qdrn, q.qsrc);
  return q;
}

Bsim4NqsStamps LoadBsim4Nqs(const Bsim4Mosfet& d, const Bsim4Channel& c, const Bsim4NqsPass& pass) {
  const double* v = d.header.model->working.values.data();
  const Bsim4Size& s = d.size;
  const double coxWL = v[kB4Coxe] * s.weffCV * d.nf * s.leffCV;
  const Dual gtau = kNqsScale * Bsim4IntrinsicInputConductance(d, c) / coxWL;
  // The drain's share of the channel charge: qdrn / qcheq, or XPART's fixed split while
  // the channel holds (almost) no charge or no charges are computed.
  const double xpart = v[kB4Xpart];
  const double fixedShare = xpart < 0.5 ? 0.4 : xpart > 0.5 ? 0.0 : 0.5;  // of the channel's own drain
  Dual share = d.mode >= 0 ? fixedShare : 1.0 - fixedShare;
  Dual qcheq = 0.0;
  if (pass.charges) {
    const Bsim4Charges q = Bsim4IntrinsicTerminalCharges(d, c, pass.vds);
    qcheq = -(q.qgate + q.qbulk);
    if (std::fabs(qcheq.v) > 1.0e-5 * coxWL) share = q.qdrn / qcheq;
  }
  const Dual current = gtau * pass.vq;  // qdef / tau
  const Dual drain = share * current, source = (1.0 - share) * current;

  Bsim4NqsStamps out{};
  // The deficit's current into D' and S', out of G': slopes by the internal nodes; the
  // charge node's column carries the rest, so the equivalent currents are the slopes'
  // terms alone.
  const double vgs = pass.vgs, vds = pass.vds, vbs = pass.vbs;
  auto row = [&](Inner r, const Dual& x, int k, int node) {
    out.block[r][kD] = x.dd;
    out.block[r][kG] = x.dg;
    out.block[r][kB] = x.db;
    out.block[r][kS] = -(x.dg + x.dd + x.db);
    out.rhsNode[k] = node;
    out.rhs[k] = pass.pol * (x.dg * vgs + x.dd * vds + x.db * vbs);
  };
  row(kD, drain, 0, d.drainNodePrime);
  row(kS, source, 1, d.sourceNodePrime);
  row(kG, -current, 2, d.gateNodePrime);
  out.chargeColumn[0] = share.v * gtau.v;
  out.chargeColumn[1] = (1.0 - share.v) * gtau.v;
  out.chargeColumn[2] = -gtau.v;
  out.drain = drain.v;
  out.gate = -current.v;

  // The charge node's row: d(qdef)/dt + qdef / tau - d(qcheq)/dt = 0.
  double deficitCurrent = 0.0, chargeCurrent = 0.0, deficitSlope = 0.0;
  Dual chargeSlopes = 0.0;
  if (pass.charges) {
    SolverState& st = Solver();
    double* qh = st.g_chargeHistory.data() + pass.stateBase;
    double* ih = st.g_currentHistory.data() + pass.stateBase;
    qh[3 * kHistorySlots] = kNqsScale * pass.vq;
    qh[4 * kHistorySlots] = qcheq.v;
    if (pass.firstTimePoint)
      for (int k : {3, 4}) qh[k * kHistorySlots + 1] = qh[k * kHistorySlots];
    for (int k : {3, 4}) IntegrateState(pass.stateBase + k * kHistorySlots);
    if (pass.firstTimePoint)
      for (int k : {3, 4})
        for (int j = 1; j < kHistorySlots; ++j) ih[k * kHistorySlots + j] = ih[k * kHistorySlots];
    deficitCurrent = ih[3 * kHistorySlots];
    chargeCurrent = ih[4 * kHistorySlots];
    deficitSlope = pass.ag0 * kNqsScale;
    chargeSlopes = pass.ag0 * qcheq;
  }
  const Dual slopes = current - chargeSlopes;  // by vgs, vds, vbs (vq held)
  const double diagonal = deficitSlope + gtau.v;
  out.chargeRow[0] = diagonal;
  out.chargeRow[1] = slopes.dg;
  out.chargeRow[2] = slopes.dd;
  out.chargeRow[3] = -(slopes.dg + slopes.dd + slopes.db);
  out.chargeRow[4] = slopes.db;
  const double f = deficitCurrent + current.v - chargeCurrent;
  const double eq = f - (slopes.dg * vgs + slopes.dd * vds + slopes.db * vbs) - diagonal * pass.vq;
  out.rhsNode[3] = d.chargeNode;
  out.rhs[3] = -(pass.pol * eq);
  return out;
}

void KeepBsim4AcNqs(Bsim4Mosfet& d, const Bsim4Channel& c, double vds) {
  const double* v = d.header.model->working.values.data();
  const Bsim4Size& s = d.size;
  const double coxWL = v[kB4Coxe] * s.weffCV * d.nf * s.leffCV;
  const double g = Bsim4IntrinsicInputConductance(d, c).v;
  d.taunet = g > 0.0 ? coxWL / g : 0.0;
  const Bsim4Charges q = Bsim4IntrinsicTerminalCharges(d, c, vds);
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
