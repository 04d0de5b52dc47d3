#include "models/mosfet/bsim4_power.h"

#include <vector>

#include "devices/model_records.h"
#include "models/mosfet/bsim4_nqs.h"
#include "solver/solver_state.h"

namespace qv {

namespace {

// The terminal a role's rows belong to (gate, drain, source, bulk), by Bsim4Terminal: the
// inner and middle gate nodes are the gate's, the body nodes the bulk's, the charge node
// the gate's (its rows sum to zero at the solution).
constexpr int kTerminalOfRole[12] = {0, 1, 2, 3, 0, 1, 2, 3, 0, 3, 3, 0};

ComplexValue Product(ComplexValue a, ComplexValue b) {
  return {a.real * b.real - a.imaginary * b.imaginary, a.real * b.imaginary + a.imaginary * b.real};
}

struct StampList {
  AcStamp* out;
  int count = 0;
  void Real(double value, int row, int column) { out[count++] = AcStamp{false, value, row, column}; }
  void Imaginary(double value, int row, int column) { out[count++] = AcStamp{true, value, row, column}; }
  void Conductance(double g, int a, int b) {
    Real(g, a, a);
    Real(g, b, b);
    Real(-g, a, b);
    Real(-g, b, a);
  }
};

}  // namespace

int Bsim4AcStamps(const Bsim4Mosfet& d, const int (&node)[12], double w, AcStamp* out) {
  StampList list{out};
  const int dp = node[kB4Dp], gp = node[kB4Gp], sp = node[kB4Sp], bp = node[kB4Bp];
  const int inner[4] = {dp, gp, sp, bp};
  double real[4][4], imaginary[4][4];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      real[r][c] = d.acConductance[r][c];
      imaginary[r][c] = w * d.acCapacitance[r][c];
    }
  if (d.acnqsMod != 0) ApplyBsim4AcNqs(d, w, real, imaginary);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      list.Real(real[r][c], inner[r], inner[c]);
      list.Imaginary(imaginary[r][c], inner[r], inner[c]);
    }
  if (d.header.model->working.values[kB4Rdsmod] != 0.0) {
    const int outer[6] = {dp, gp, sp, bp, node[kB4D], node[kB4S]};
    for (int r = 0; r < 6; ++r)
      for (int c = 0; c < 6; ++c) list.Real(d.acExternal[r][c], outer[r], outer[c]);
  } else {
    list.Conductance(d.drainConductance, node[kB4D], dp);
    list.Conductance(d.sourceConductance, node[kB4S], sp);
  }
  const int g = node[kB4G];
  if (d.rgateMod == 1) list.Conductance(d.size.grgeltd, g, gp);
  if (d.rgateMod == 2 || d.rgateMod == 3) {
    // The bias-dependent gate resistance from G (RGATEMOD 2) or the mid gate (3) to G'.
    const int outer = d.rgateMod == 3 ? node[kB4Gm] : g;
    const int gateNodes[5] = {outer, gp, dp, sp, bp};
    for (int c = 0; c < 5; ++c) {
      list.Real(d.acGate[c], outer, gateNodes[c]);
      list.Real(-d.acGate[c], gp, gateNodes[c]);
    }
  }
  if (d.rgateMod == 3) {
    // The electrode's resistance, and the overlap capacitors of the mid gate.
    const int gm = node[kB4Gm];
    list.Conductance(d.size.grgeltd, g, gm);
    const int sides[3] = {dp, sp, bp};
    for (int k = 0; k < 3; ++k) {
      const double b = w * d.acMidGate[k];
      list.Imaginary(b, gm, gm);
      list.Imaginary(b, sides[k], sides[k]);
      list.Imaginary(-b, gm, sides[k]);
      list.Imaginary(-b, sides[k], gm);
    }
  }
  if (d.rbodyMod != 0) {
    // The junctions between the body nodes and the source and drain, and the five body
    // resistances.
    const Bsim4Size& z = d.size;
    const int sb = node[kB4Sb], db = node[kB4Db], b = node[kB4B];
    const struct {
      double g, c;
      int a, b;
    } branches[] = {{d.acJunction[0], d.acJunction[2], sb, sp}, {d.acJunction[1], d.acJunction[3], db, dp},
                    {z.grbps, 0.0, bp, sb},                     {z.grbpd, 0.0, bp, db},
                    {z.grbpb, 0.0, bp, b},                      {z.grbsb, 0.0, sb, b},
                    {z.grbdb, 0.0, db, b}};
    for (const auto& br : branches) {
      list.Conductance(br.g, br.a, br.b);
      list.Imaginary(w * br.c, br.a, br.a);
      list.Imaginary(w * br.c, br.b, br.b);
      list.Imaginary(-w * br.c, br.a, br.b);
      list.Imaginary(-w * br.c, br.b, br.a);
    }
  }
  if (d.trnqsMod == 1) {
    // The charge node carries no AC charge: a unit diagonal keeps its row regular, and
    // the zero entries hold the positions of the transient stamps.
    const int q = node[kB4Q];
    list.Real(1.0, q, q);
    for (int other : {gp, dp, sp, bp}) list.Real(0.0, q, other);
    for (int other : {dp, sp, gp}) list.Real(0.0, other, q);
  }
  return list.count;
}

void Bsim4AcPowerPass(Bsim4Mosfet& d, double w) {
  // The stamps on role numbers (Bsim4Terminal + 1), so that terminals on one node (source
  // and bulk at ground) stay apart; each role's voltage is its node's.
  static constexpr int kRoles[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  AcStamp stamps[kBsim4MostAcStamps];
  const int count = Bsim4AcStamps(d, kRoles, w, stamps);
  const std::vector<double>& z = Solver().g_acSolution;
  ComplexValue voltage[12];
  for (int t = 0; t < 12; ++t) {
    const int n = Bsim4Node(d, static_cast<Bsim4Terminal>(t));
    const std::size_t k = 2 * static_cast<std::size_t>(n);
    voltage[t] = n > 0 && k + 1 < z.size() ? ComplexValue{z[k], z[k + 1]} : ComplexValue{0.0, 0.0};
  }
  DeviceInstance& h = d.header;
  for (ComplexValue& c : d.acTerminal) c = ComplexValue{0.0, 0.0};
  h.powers->acDissipatedPower = h.powers->acStoredPower = h.powers->acGeneratedPower = ComplexValue{0.0, 0.0};
  for (int k = 0; k < count; ++k) {
    const AcStamp& st = stamps[k];
    const int row = st.row - 1, column = st.column - 1;
    const ComplexValue admittance = st.imaginary ? ComplexValue{0.0, st.value} : ComplexValue{st.value, 0.0};
    const ComplexValue current = Product(admittance, voltage[column]);
    ComplexValue& terminal = d.acTerminal[kTerminalOfRole[row]];
    terminal.real += current.real;
    terminal.imaginary += current.imaginary;
    const ComplexValue power = Product(voltage[row], current);
    ComplexValue& into = st.imaginary ? h.powers->acStoredPower : h.powers->acDissipatedPower;
    into.real += power.real;
    into.imaginary += power.imaginary;
  }
  SolverState& s = Solver();
  s.g_dissipatedTotal.real += h.powers->acDissipatedPower.real;
  s.g_dissipatedTotal.imaginary += h.powers->acDissipatedPower.imaginary;
  s.g_storedTotal.real += h.powers->acStoredPower.real;
  s.g_storedTotal.imaginary += h.powers->acStoredPower.imaginary;
  h.acDeviceCurrent = d.acTerminal[1];
}

}  // namespace qv
