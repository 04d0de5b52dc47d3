// The AC stamps of a BSIM1 or BSIM2 instance: the twelve susceptances of its charge
// derivatives with the overlap and junction capacitances, and the conductances of the
// channel, junctions, series resistances and RDS at the small-signal operating point;
// and the power pass: the four terminal currents from those stamps, and the powers.
#include <cstddef>
#include <vector>

#include "devices/bsim12_records.h"
#include "devices/model_records.h"
#include "devices/semiconductor_records.h"
#include "models/mosfet/bsim12.h"
#include "models/mosfet/mosfet_ac.h"
#include "models/semiconductor_load.h"
#include "solver/ac_stamping.h"

namespace qv {

namespace {

// The instance's 16 charge and 28 conductance stamps on the nodes `n`.
void Bsim12AcStamps(const Mosfet& d, const MosfetAcNodes& n, double w, AcStamp (&out)[44]) {
  const Bsim12Capacitances& c = d.bsim12->caps;
  const double gR = Bsim12ShuntConductance(d.header.model->working.values.data());
  AcStamp charges[16], conductances[28];
  MosfetChargeStamps(n,
                     {c.cggb, c.cgdb, c.cgsb, c.cbgb, c.cbdb, c.cbsb, c.cdgb, c.cddb, c.cdsb, d.gateSourceOverlapCap,
                      d.gateDrainOverlapCap, d.gateBulkOverlapCap, d.capbd, d.capbs},
                     w, charges);
  MosfetConductanceStamps(n, {d.drainConductance, d.sourceConductance, d.gateConductance, d.bulkConductance, d.gds,
                              d.gbd, d.gbs, d.gm, d.gmbs, gR, d.mode >= 0.0},
                          conductances);
  for (int i = 0; i < 16; ++i) out[i] = charges[i];
  for (int i = 0; i < 28; ++i) out[16 + i] = conductances[i];
}

MosfetAcNodes NodesOf(const Mosfet& d) {
  return {d.drainNode,     d.gateNode,        d.sourceNode,    d.bulkNode, d.drainPrimeNode,
          d.gatePrimeNode, d.sourcePrimeNode, d.bulkPrimeNode};
}

// Each terminal's outer and inner node as its own number.
constexpr MosfetAcNodes kRoles{1, 2, 3, 4, 5, 6, 7, 8};

ComplexValue AcVoltage(int node) {
  const std::vector<double>& z = Solver().g_acSolution;
  const std::size_t at = 2 * static_cast<std::size_t>(node);
  return node > 0 ? ComplexValue{z[at], z[at + 1]} : ComplexValue{0.0, 0.0};
}

}  // namespace

MessageId StampBsim12Ac(const Mosfet& d, double w) {
  AcStamp stamps[44];
  Bsim12AcStamps(d, NodesOf(d), w, stamps);
  return StampAcList(stamps);
}

// The dissipated power of the series resistances, RDS, the junction and output
// conductances, the generated power of the channel's controlled currents, and the stored
// power of the whole charge network (every susceptance and transcapacitance stamp: the sum
// over its rows of V(row) times the row's current), so that the three together are the
// power the terminals bring in.
void ComputeBsim12AcPowers(Mosfet& d, double w) {
  DeviceInstance& h = d.header;
  const int dn = d.drainNode, g = d.gateNode, src = d.sourceNode, bk = d.bulkNode;
  const int dp = d.drainPrimeNode, gp = d.gatePrimeNode, sp = d.sourcePrimeNode, bp = d.bulkPrimeNode;
  const bool normal = d.mode >= 0.0;
  const double xnrm = normal ? 1.0 : 0.0, xrev = normal ? 0.0 : 1.0;
  h.powers->acDissipatedPower = h.powers->acStoredPower = h.powers->acGeneratedPower = h.acDeviceCurrent = ComplexValue{0.0, 0.0};
  ComplexValue unused{};
  const struct {
    int a, b;
    double g;
  } conductances[] = {{dp, dn, d.drainConductance}, {src, sp, d.sourceConductance}, {g, gp, d.gateConductance},
                      {bk, bp, d.bulkConductance},  {sp, dp, d.gds},                {dp, bp, d.gbd},
                      {sp, bp, d.gbs},              {sp, dp, Bsim12ShuntConductance(h.model->working.values.data())}};
  for (const auto& c : conductances) AcConductancePower(&h.powers->acDissipatedPower, c.a, c.b, &unused, c.g);
  const struct {
    double gain;
    int cp, cm, op, om;
  } sources[4] = {{xnrm * d.gm, gp, sp, dp, sp},
                  {xnrm * d.gmbs, bp, sp, dp, sp},
                  {xrev * d.gm, gp, dp, sp, dp},
                  {xrev * d.gmbs, bp, dp, sp, dp}};
  for (const auto& c : sources) AcVccsPower(&unused, {c.gain, 0.0}, &h.powers->acGeneratedPower, c.cp, c.cm, c.op, c.om);
  AcStamp stamps[44];
  Bsim12AcStamps(d, kRoles, w, stamps);
  const int actual[9] = {0, dn, g, src, bk, dp, gp, sp, bp};
  for (int k = 0; k < 16; ++k) {  // the charge stamps
    const ComplexValue vr = AcVoltage(actual[stamps[k].row]), vc = AcVoltage(actual[stamps[k].column]);
    // V(row) times j B V(column)
    const double re = vr.real * vc.real - vr.imaginary * vc.imaginary;
    const double im = vr.real * vc.imaginary + vr.imaginary * vc.real;
    h.powers->acStoredPower.real -= stamps[k].value * im;
    h.powers->acStoredPower.imaginary += stamps[k].value * re;
  }
  Solver().g_storedTotal.real += h.powers->acStoredPower.real;
  Solver().g_storedTotal.imaginary += h.powers->acStoredPower.imaginary;
  MosfetAcCurrents& currents = AcCurrentsToWrite(d);
  currents.drain = MosfetTerminalCurrent(stamps, 44, actual, kRoles.d, kRoles.dp);
  currents.gate = MosfetTerminalCurrent(stamps, 44, actual, kRoles.g, kRoles.gp);
  currents.source = MosfetTerminalCurrent(stamps, 44, actual, kRoles.s, kRoles.sp);
  currents.bulk = MosfetTerminalCurrent(stamps, 44, actual, kRoles.b, kRoles.bp);
  h.acDeviceCurrent = currents.drain;
}

}  // namespace qv
