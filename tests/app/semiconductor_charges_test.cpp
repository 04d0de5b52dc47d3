// Charges and capacitances of semiconductor parts read through their Q and C rows, against
// the junction and Meyer closed forms at the operating point: a diode (Q and C of the part),
// a BJT by pin pair in either order, a JFET's gate junctions, a level-1 MOSFET's gate
// capacitances in saturation; pairs a part does not have, and C of a BSIM4 part, are
// refused.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/app/program_run.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

const char* const kChargesCircuit =
    "semiconductor charges\n"
    "V1 A 0 DC 0.3\nD1 A 0 DMOD\n"
    "VB B 0 DC 0.6\nVC C 0 DC 2\nQ1 C B 0 QMOD\n"
    "VG G 0 DC -1\nVD D 0 DC 3\nJ1 D G 0 JMOD\n"
    "VG2 G2 0 DC 3\nM1 D G2 0 0 MMOD L=2U W=10U\n"
    ".MODEL DMOD D(IS=1E-14 CJO=2P VJ=0.8 M=0.4)\n"
    ".MODEL QMOD NPN(IS=1E-16 BF=100 CJE=3P VJE=0.75 MJE=0.33 CJC=1P VJC=0.7 MJC=0.5)\n"
    ".MODEL JMOD NJF(VTO=-3 BETA=1E-3 CGS=4P CGD=1P PB=0.9 M=0.5)\n"
    ".MODEL MMOD NMOS(LEVEL=1 VTO=1 KP=50U TOX=20N CGSO=1N CGDO=1N CGBO=0)\n"
    ".OPTIONS NUMDGT=10\n.TRAN 1N 2N\n";

// Depletion charge and capacitance of a junction at v below FC x VJ.
double DepletionCharge(double cj, double vj, double m, double v) { return cj * vj / (1 - m) * (1 - std::pow(1 - v / vj, 1 - m)); }
double DepletionCap(double cj, double vj, double m, double v) { return cj / std::pow(1 - v / vj, m); }

TEST(SemiconductorCharges, RowsReadTheJunctionAndMeyerValues) {
  // Meyer in saturation: 2/3 Cox W L + CGSO W, with Cox = 3.9 eps0 / TOX.
  const double cox = 3.9 * 8.854214871e-12 / 20e-9;
  struct Case {
    const char* row;
    double expected;
  };
  const Case cases[] = {
      {"Q(D1)", DepletionCharge(2e-12, 0.8, 0.4, 0.3)},
      {"C(D1)", DepletionCap(2e-12, 0.8, 0.4, 0.3)},
      // vbe = 0.6 lies above FC x VJE (0.375): the capacitance's linear continuation.
      {"CBE(Q1)", 3e-12 / std::pow(0.5, 1.33) * (1 - 0.5 * 1.33 + 0.33 * 0.6 / 0.75)},
      {"CEB(Q1)", 3e-12 / std::pow(0.5, 1.33) * (1 - 0.5 * 1.33 + 0.33 * 0.6 / 0.75)},
      {"QBC(Q1)", DepletionCharge(1e-12, 0.7, 0.5, -1.4)},
      {"QCB(Q1)", DepletionCharge(1e-12, 0.7, 0.5, -1.4)},
      {"CBC(Q1)", DepletionCap(1e-12, 0.7, 0.5, -1.4)},
      {"QGS(J1)", DepletionCharge(4e-12, 0.9, 0.5, -1)},
      {"CSG(J1)", DepletionCap(4e-12, 0.9, 0.5, -1)},
      {"QDG(J1)", DepletionCharge(1e-12, 0.9, 0.5, -4)},
      {"CGD(J1)", DepletionCap(1e-12, 0.9, 0.5, -4)},
      {"CGS(M1)", 2.0 / 3.0 * cox * 10e-6 * 2e-6 + 1e-9 * 10e-6},
      {"CDG(M1)", 1e-9 * 10e-6},
  };
  std::string print = ".PRINT TRAN";
  for (const Case& c : cases) print += std::string(" ") + c.row;
  test::TempHome home;
  const test::ProgramRun run = test::RunProgramOnText(home.path(), "charges.cir", std::string(kChargesCircuit) + print + "\n.END\n", "/T");
  ASSERT_EQ(run.exitStatus, 0) << run.messages;
  // Rows naming the same value print once: CEB(Q1) beside CBE(Q1), QCB beside QBC.
  std::vector<double> row;
  for (const auto& r : test::ValueTableRows(run.output))
    if (!r.empty() && r[0] == 0.0) row = r;
  ASSERT_FALSE(row.empty()) << run.output;
  std::size_t column = 1;
  for (const Case& c : cases) {
    const std::string name = c.row;
    if (name == "CEB(Q1)" || name == "QCB(Q1)") continue;
    SCOPED_TRACE(name);
    ASSERT_LT(column, row.size()) << run.output;
    EXPECT_NEAR(row[column], c.expected, 1e-9 * std::fabs(c.expected));
    ++column;
  }
  EXPECT_EQ(column, row.size());
}

TEST(SemiconductorCharges, PairsAPartDoesNotHaveAreRefused) {
  struct Case {
    const char* print;
    const char* message;
  };
  const Case cases[] = {
      {".PRINT TRAN QBE(J1)", "QBE"},   // a JFET has no base
      {".PRINT TRAN QGB(J1)", "QGB"},   // not a JFET row
      {".PRINT TRAN Q(M1)", "Q"},       // the part-alone charge is a diode's or a capacitor's
      {".PRINT TRAN CGS(M4)", "Can't do 'CGS(M4)' for BSIM4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.print);
    test::TempHome home;
    const std::string text = std::string(kChargesCircuit) + "M4 D G2 0 0 B4 L=1U W=10U\n.MODEL B4 NMOS(LEVEL=14)\n" + c.print + "\n.END\n";
    const test::ProgramRun run = test::RunProgramOnText(home.path(), "charges.cir", text, "/T");
    EXPECT_NE(run.exitStatus, 0) << run.output;
    EXPECT_NE(run.messages.find(c.message), std::string::npos) << run.messages;
  }
}

}  // namespace
}  // namespace qv
