// The AC load of the MOSFETs of levels 1 to 3: the Meyer and junction susceptances at the
// small-signal operating point, the conductances of the channel, junctions and series
// resistances (RDS included, as the DC load stamps it), and the power pass.
#include <cstddef>
#include <initializer_list>
#include <vector>

#include "devices/model_records.h"
#include "devices/semiconductor_records.h"
#include "models/mosfet/bsim12.h"
#include "models/mosfet/mosfet_ac.h"
#include "models/mosfet/mosfet_level123.h"
#include "models/semiconductor_load.h"
#include "solver/ac_stamping.h"

namespace qv {

// Assembles the admittance matrix of five two-terminal capacitances between the internal nodes, so
// it is symmetric and every row sums to zero. With xgs 3, xgd 1 and xgb 2 the gate row holds 6 on
// the diagonal and -3, -1 and -2 beside it. A new capacitance needs all four of its entries, or
// current is lost at a node.
MessageId StampMosfetAcSusceptances(const MosfetAcNodes& n, double xgs, double xgd, double xgb, double xbd,
                                    double xbs) {
  const AcStamp stamps[] = {
      {true, xgd + xgs + xgb, n.gp, n.gp}, {true, xgb + xbd + xbs, n.bp, n.bp}, {true, xgd + xbd, n.dp, n.dp},
      {true, xgs + xbs, n.sp, n.sp},       {true, -xgb, n.gp, n.bp},           {true, -xgd, n.gp, n.dp},
      {true, -xgs, n.gp, n.sp},            {true, -xgb, n.bp, n.gp},           {true, -xbd, n.bp, n.dp},
      {true, -xbs, n.bp, n.sp},            {true, -xgd, n.dp, n.gp},           {true, -xbd, n.dp, n.bp},
      {true, -xgs, n.sp, n.gp},            {true, -xbs, n.sp, n.bp},
  };
  return StampAcList(stamps);
}

// Fills the list without touching the matrix, so its rows can also be read as role numbers. Each
// row sums to zero whichever way the channel conducts; a changed entry needs its counterpart in
// the same row.
void MosfetConductanceStamps(const MosfetAcNodes& n, const MosfetAcConductances& c, AcStamp (&out)[28]) {
  // Normal gives 1, 0, 1 and reversed 0, 1, -1. Reversed, the controlling voltages refer to the
  // drain: with gm 2, gmbs 0.5 and gds 0.1 the channel adds 2.6 to the drain diagonal, -0.1 to
  // drain-source and -2.6 to source-drain.
  const double xnrm = c.normal ? 1.0 : 0.0, xrev = c.normal ? 0.0 : 1.0, sense = xnrm - xrev;
  const double gm = c.gm, gmbs = c.gmbs, gds = c.gds, gbd = c.gbd, gbs = c.gbs;
  // The four RDS entries at the end repeat coordinates used earlier in the list, so a reader has
  // to add entries of equal row and column rather than let the last one win.
  const AcStamp stamps[28] = {
      {false, c.gG, n.g, n.g},
      {false, c.gG, n.gp, n.gp},
      {false, -c.gG, n.g, n.gp},
      {false, -c.gG, n.gp, n.g},
      {false, c.gD, n.d, n.d},
      {false, c.gS, n.s, n.s},
      {false, c.gB + gbs + gbd, n.bp, n.bp},
      {false, -c.gB, n.bp, n.b},
      {false, -c.gB, n.b, n.bp},
      {false, c.gB, n.b, n.b},
      {false, xrev * (gm + gmbs) + gds + c.gD + gbd, n.dp, n.dp},
      {false, xnrm * (gm + gmbs) + gds + gbs + c.gS, n.sp, n.sp},
      {false, -c.gD, n.d, n.dp},
      {false, -c.gS, n.s, n.sp},
      {false, -gbd, n.bp, n.dp},
      {false, -gbs, n.bp, n.sp},
      {false, -c.gD, n.dp, n.d},
      {false, sense * gm, n.dp, n.gp},
      {false, sense * gmbs - gbd, n.dp, n.bp},
      {false, -(gds + xnrm * (gm + gmbs)), n.dp, n.sp},
      {false, -sense * gm, n.sp, n.gp},
      {false, -c.gS, n.sp, n.s},
      {false, -(gbs + sense * gmbs), n.sp, n.bp},
      {false, -(gds + xrev * (gm + gmbs)), n.sp, n.dp},
      // The drain-source resistance RDS of the DC model, so AC and DC agree.
      {false, c.gR, n.dp, n.dp},
      {false, c.gR, n.sp, n.sp},
      {false, -c.gR, n.dp, n.sp},
      {false, -c.gR, n.sp, n.dp},
  };
  for (int i = 0; i < 28; ++i) out[i] = stamps[i];
}

MessageId StampMosfetAcConductances(const MosfetAcNodes& n, const MosfetAcConductances& c) {
  AcStamp stamps[28];
  MosfetConductanceStamps(n, c, stamps);
  return StampAcList(stamps);
}

// Adding the outer and the inner row cancels the series resistance between them, which leaves the
// current of the inner branches. Complex products are accumulated by hand from the real stamps and
// the solution.
ComplexValue MosfetTerminalCurrent(const AcStamp* stamps, int count, const int* actual, int outer, int inner) {
  const std::vector<double>& z = Solver().g_acSolution;
  ComplexValue current{0.0, 0.0};
  for (int k = 0; k < count; ++k) {
    const AcStamp& st = stamps[k];
    const int column = actual[st.column];
    // Rows are compared as roles, so a terminal at ground still gets its current; a column whose
    // node is ground has zero voltage and adds nothing.
    if ((st.row != outer && st.row != inner) || column <= 0) continue;
    // The solution holds real and imaginary parts in turn: node 3 is read from entries 6 and 7.
    const double vr = z[2 * static_cast<std::size_t>(column)], vi = z[2 * static_cast<std::size_t>(column) + 1];
    if (st.imaginary) {
      // An imaginary stamp multiplies by j: a value of 2 at the voltage 3 + 4j gives -8 + 6j.
      current.real -= st.value * vi;
      current.imaginary += st.value * vr;
    } else {
      current.real += st.value * vr;
      current.imaginary += st.value * vi;
    }
  }
  return current;
}

// Runs in two modes over the same list: with powerPass 0 it stamps each instance at g_omega,
// otherwise it stamps nothing and derives powers and terminal currents from the solved voltages.
// Both read the conductances and capacitances stored in the instance, so the operating point must
// have been loaded first. A stamping failure ends the walk.
MessageId LoadAcMosfets(int powerPass) {
  SolverState& s = Solver();
  const double w = s.g_omega;
  for (Mosfet* d : Devices<Mosfet>(DeviceKind::Mosfet)) {
    if (IsBsim12(d->level) && d->bsim12) {
      if (powerPass) ComputeBsim12AcPowers(*d, w);
      else if (MessageId r = StampBsim12Ac(*d, w)) return r;
      continue;
    }
    // The list also holds levels served by other AC routines, BSIM3 among them; they are passed
    // over here.
    if (!IsLevel123(d->level)) continue;
    const double* v = d->header.model->working.values.data();
    const Level123Params& p = d->p;
    const int dn = d->drainNode, g = d->gateNode, src = d->sourceNode, bk = d->bulkNode;
    const int dp = d->drainPrimeNode, gp = d->gatePrimeNode, sp = d->sourcePrimeNode, bp = d->bulkPrimeNode;
    const bool normal = d->mode >= 0.0;
    const double xnrm = normal ? 1.0 : 0.0, xrev = normal ? 0.0 : 1.0;
    // The stored gate capacitances are halves, and a small-signal point has no previous half to
    // add, so the present one counts twice: a half of 1 fF with 0.5 fF overlap gives 2.5 fF. The
    // junction capacitances below are whole values and are not doubled.
    const double xgs = w * (2.0 * p.capgsHalf + d->gateSourceOverlapCap);
    const double xgd = w * (2.0 * p.capgdHalf + d->gateDrainOverlapCap);
    const double xgb = w * (2.0 * p.capgbHalf + d->gateBulkOverlapCap);
    const double xbd = w * d->capbd, xbs = w * d->capbs;
    const double gm = d->gm, gds = d->gds, gmbs = d->gmbs, gbd = d->gbd, gbs = d->gbs;
    const double gD = d->drainConductance, gS = d->sourceConductance, gG = d->gateConductance, gB = d->bulkConductance;
    // The value in this slot is used directly as a conductance, without taking a reciprocal.
    const double gRds = v[kMRds];
    if (powerPass) {
      DeviceInstance& h = d->header;
      // The calls below share these accumulators, so they restart from zero for each solution.
      h.powers->acDissipatedPower = h.powers->acStoredPower = h.powers->acGeneratedPower = h.acDeviceCurrent = ComplexValue{0.0, 0.0};
      ComplexValue unused{}, i2{}, i3{}, i4{}, i5{}, i6{}, i7{}, i8{}, i9{}, ir{}, ic{};
      AcConductancePower(&h.powers->acDissipatedPower, dp, dn, &unused, gD);
      AcConductancePower(&h.powers->acDissipatedPower, src, sp, &unused, gS);
      AcConductancePower(&h.powers->acDissipatedPower, g, gp, &unused, gG);
      AcConductancePower(&h.powers->acDissipatedPower, bk, bp, &unused, gB);
      AcConductancePower(&h.powers->acDissipatedPower, sp, dp, &i2, gds);
      AcConductancePower(&h.powers->acDissipatedPower, dp, bp, &i3, gbd);
      AcConductancePower(&h.powers->acDissipatedPower, sp, bp, &i4, gbs);
      AcConductancePower(&h.powers->acDissipatedPower, sp, dp, &ir, gRds);
      // Each row gives the gain, the controlling node pair and the output pair. The first two rows
      // act in the normal direction, the last two with drain and source exchanged; the gains of
      // the inactive pair are 0.
      const struct {
        double gain;
        int cp, cm, op, om;
      } sources[4] = {{xnrm * gm, gp, sp, dp, sp}, {xnrm * gmbs, bp, sp, dp, sp}, {xrev * gm, gp, dp, sp, dp},
                      {xrev * gmbs, bp, dp, sp, dp}};
      for (const auto& c : sources) {
        ComplexValue i{};
        AcVccsPower(&i, {c.gain, 0.0}, &h.powers->acGeneratedPower, c.cp, c.cm, c.op, c.om);
        // ic counts current from drain to source as positive, so the reversed sources, whose
        // output starts at the source, enter with a minus.
        const double sign = c.op == dp ? 1.0 : -1.0;
        ic.real += sign * i.real;
        ic.imaginary += sign * i.imaginary;
      }
      AcSusceptancePower(&h.powers->acStoredPower, sp, gp, &i5, xgs);
      AcSusceptancePower(&h.powers->acStoredPower, dp, gp, &i6, xgd);
      AcSusceptancePower(&h.powers->acStoredPower, bp, gp, &i7, xgb);
      AcSusceptancePower(&h.powers->acStoredPower, dp, bp, &i8, xbd);
      AcSusceptancePower(&h.powers->acStoredPower, sp, bp, &i9, xbs);
      // The terminal currents into the device; RDS, which the AC matrix carries, with the
      // drain and the source so that the four still sum to zero.
      const auto sum = [](std::initializer_list<ComplexValue> terms, std::initializer_list<ComplexValue> minus) {
        ComplexValue t{0.0, 0.0};
        for (const ComplexValue& c : terms) t.real += c.real, t.imaginary += c.imaginary;
        for (const ComplexValue& c : minus) t.real -= c.real, t.imaginary -= c.imaginary;
        return t;
      };
      MosfetAcCurrents& currents = AcCurrentsToWrite(*d);
      // A positive branch current runs from the second node of its call to the first: i5 leaves
      // the gate for the source. Each branch appears once with plus and once with minus across the
      // four sums, so a new branch must be entered at both of its ends.
      currents.gate = sum({i7, i6, i5}, {});
      currents.drain = sum({ic, i2, ir}, {i6, i3, i8});
      currents.source = sum({}, {ic, i5, i2, ir, i4, i9});
      currents.bulk = sum({i9, i4, i8, i3}, {i7});
      h.acDeviceCurrent = currents.drain;
      continue;
    }
    const MosfetAcNodes nodes{dn, g, src, bk, dp, gp, sp, bp};
    if (MessageId r = StampMosfetAcSusceptances(nodes, xgs, xgd, xgb, xbd, xbs)) return r;
    // The braces fill the fields by position and ten of them are doubles, so an exchanged pair
    // would compile unnoticed; keep the order of MosfetAcConductances.
    if (MessageId r = StampMosfetAcConductances(nodes, {gD, gS, gG, gB, gds, gbd, gbs, gm, gmbs, gRds, normal}))
      return r;
  }
  return 0;
}

// Only gate, bulk and drain charge derivatives come in. The source row is minus the sum of those
// three rows, which conserves charge, and the bulk column is minus the sum of the other columns,
// because only voltage differences matter. Rows and columns therefore both sum to zero.
void MosfetChargeStamps(const MosfetAcNodes& n, const MosfetChargeCapacitances& c, double w, AcStamp (&out)[16]) {
  const double xcdgb = (c.cdgb - c.cgdo) * w, xcddb = (c.cddb + c.capbd + c.cgdo) * w, xcdsb = c.cdsb * w;
  // With cggb 6, cbgb -1, cdgb -2 and cgso 1 the source-gate entry is -(6 - 1 - 2 + 1) = -4 times
  // w. The gate-drain and gate-bulk overlaps do not appear, since they cancel between the other
  // rows.
  const double xcsgb = -(c.cggb + c.cbgb + c.cdgb + c.cgso) * w, xcsdb = -(c.cgdb + c.cbdb + c.cddb) * w;
  const double xcssb = (c.capbs + c.cgso - (c.cgsb + c.cbsb + c.cdsb)) * w;
  const double xcggb = (c.cggb + c.cgdo + c.cgso + c.cgbo) * w, xcgdb = (c.cgdb - c.cgdo) * w;
  const double xcgsb = (c.cgsb - c.cgso) * w;
  const double xcbgb = (c.cbgb - c.cgbo) * w, xcbdb = (c.cbdb - c.capbd) * w, xcbsb = (c.cbsb - c.capbs) * w;
  const int gp = n.gp, bp = n.bp, dp = n.dp, sp = n.sp;
  // Unlike the capacitor model this matrix need not be symmetric: gate-drain comes from cgdb and
  // drain-gate from cdgb, so the two must not be merged.
  const AcStamp stamps[16] = {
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
  for (int i = 0; i < 16; ++i) out[i] = stamps[i];
}

}  // namespace qv
