// Charges and capacitances between two pins of the charge-based MOSFETs (BSIM1, BSIM3,
// BSIM4) and of EKV, read through their Q and C rows as a user prints them: BSIM4's
// against ngspice's terminal charges, every family's against the currents the device
// reports (a terminal's charge, made of the pair charges, changes by the integral of its
// current), against the same device with drain and source exchanged, BSIM1's and BSIM3's
// capacitances against finite differences of their charges, and closed forms of the
// junction, overlap and 0/100-partition charges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/app/compiled_circuit_fixture.h"
#include "tests/app/program_run.h"
#include "tests/support/temp_home.h"
#include "tests/app/reference_compare.h"

namespace qv {
namespace {

// The last printed row of a run (the sources are constant: every row holds the
// operating point's charges once they are computed).
std::vector<double> LastRow(const std::string& name, const std::string& text) {
  test::TempHome home;
  const test::ProgramRun run = test::RunProgramOnText(home.path(), name + ".ckt", text, "/T");
  EXPECT_EQ(run.exitStatus, 0) << run.output << run.messages;
  const auto rows = test::ValueTableRows(run.output);
  if (rows.empty()) {
    ADD_FAILURE() << run.output << run.messages;
    return {};
  }
  return rows.back();
}

// The model cards of the families (NMOS), with overlap capacitances.
constexpr const char* kBsim1Model =
    ".MODEL NM NMOS(LEVEL=4 VFB=-0.8 PHI=0.75 K1=1.1 K2=0.08 ETA=0.002 MUZ=600 DL=0 DW=0 U0=0.05 U1=0.02\n"
    "+ X2MZ=5 X2E=-0.001 X3E=0.0005 X2U0=-0.005 X2U1=-0.002 MUS=700 X2MS=5 X3MS=10 X3U1=0.005 TOX=0.025\n"
    "+ VDD=5 N0=200 CGDO=3E-10 CGSO=3E-10 CGBO=4E-10 XPART=0 RSH=0 JS=1E-8 CJ=2E-4 CJSW=1E-9 PB=0.8 MJ=0.5 MJSW=0.33)\n";
constexpr const char* kBsim3Model =
    ".MODEL NM NMOS(LEVEL=8 VERSION=3.2 TOX=4.1E-9 XJ=1E-7 NCH=2.35E17 VTH0=0.37 K1=0.59 K2=1.5E-3 U0=270\n"
    "+ UA=-1.3E-9 UB=2.3E-18 VSAT=1E5 RDSW=105 VOFF=-0.088 NFACTOR=2.2 PCLM=0.76 DELTA=0.01 ALPHA0=0\n"
    "+ CAPMOD=3 XPART=0 CGDO=3.6E-10 CGSO=3.6E-10 CGBO=1E-12 CGDL=1E-10 CGSL=1E-10 CJ=1E-3 CJSW=2E-10 MJ=0.5)\n";
constexpr const char* kBsim4Model =
    ".MODEL NM NMOS(LEVEL=14 CAPMOD=2 CGSO=2E-10 CGDO=2E-10 CGBO=1E-11 CGSL=1E-10 CGDL=1E-10 CJS=5E-4\n"
    "+ CJSWS=5E-10 CJSWGS=3E-10)\n";
constexpr const char* kEkvModel =
    ".MODEL NM NMOS(LEVEL=44 COX=3.45E-3 XJ=0.15U VTO=0.6 GAMMA=0.71 PHI=0.97 KP=150E-6 E0=88E6\n"
    "+ UCRIT=4.5E6 LAMBDA=0.23 LETA=0.28 WETA=0.05 Q0=280E-6 LK=0.5U IS=1E-20 JS=0\n"
    "+ CGSO=1.5E-10 CGDO=1.5E-10 CGBO=4E-10 CJ=1E-3 CJSW=2E-10 MJ=0.5)\n";

struct Family {
  const char* name;
  const char* model;
  const char* size;  // the instance's VALUE (sizes and junction geometry)
};
const Family kFamilies[] = {
    {"BSIM1", kBsim1Model, "L=2U W=10U AD=20P AS=20P PD=24U PS=24U"},
    {"BSIM3", kBsim3Model, "L=0.35U W=5U AD=5P AS=5P PD=12U PS=12U"},
    {"BSIM4", kBsim4Model, "L=0.1U W=2U AD=0.2P AS=0.2P PD=2.4U PS=2.4U"},
    {"EKV", kEkvModel, "L=2U W=10U AD=20P AS=20P PD=24U PS=24U"},
};

// BSIM4 against ngspice's terminal charges at five biases (accumulation, subthreshold,
// linear, saturation, a reversed channel): the gate pairs are the source, drain and bulk
// charges with the sign turned and add up to ngspice's gate charge, within 2e-5 of it
// (they agree to 3e-6). The body network, the
// mid gate and the NQS channel leave the quasi-static charges of an operating point
// where they are (the body nodes sit at the bulk's voltage, the mid gate at the gate's).
TEST(MosfetPairCharges, Bsim4ChargesFollowTheReference) {
  struct Case {
    const char* reference;
    const char* from;
    const char* to;
  };
  const Case cases[] = {
      {"bsim4_charges_op", "", ""},
      {"bsim4_charges_op_capmod0", " CAPMOD=2 ", " CAPMOD=0 "},
      {"bsim4_charges_op", " RBODYMOD=0 ", " RBODYMOD=1 "},
      {"bsim4_charges_op", " RGATEMOD=0 ", " RGATEMOD=3 "},
      {"bsim4_charges_op", " RGATEMOD=0 ", " RGATEMOD=0 TRNQSMOD=1 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.reference) + c.to);
    const std::vector<double> row = LastRow("charges", test::ReplacedOnce(test::ReferenceCircuitText("bsim4_charges_op"), c.from, c.to));
    const auto reference = test::ReadReferenceRows(c.reference);
    ASSERT_EQ(reference.size(), 5u);
    ASSERT_EQ(row.size(), 16u);
    for (std::size_t k = 0; k < 5; ++k) {
      // ngspice gives a reversed channel's (M5's) drain and source charges by the channel's
      // own ends (its qd is the charge at the pin that acts as the drain, here the source).
      const bool reversed = k == 4;
      const double qg = reference[k][1], qb = reference[k][4];
      const double qd = reference[k][reversed ? 3 : 2], qs = reference[k][reversed ? 2 : 3];
      const double qgs = row[1 + 3 * k], qgd = row[2 + 3 * k], qgb = row[3 + 3 * k];
      const double tolerance = 2e-5 * std::fabs(qg) + 1e-21;
      EXPECT_NEAR(qgs, -qs, tolerance) << "M" << k + 1;
      EXPECT_NEAR(qgd, -qd, tolerance) << "M" << k + 1;
      EXPECT_NEAR(qgb, -qb, tolerance) << "M" << k + 1;
      EXPECT_NEAR(qgs + qgd + qgb, qg, tolerance) << "M" << k + 1;
    }
  }
}

// A transient with the drain and source held at 0 V (no channel current) while the gate
// rises from 0 to 1.5 V and the bulk falls from 0 to -1 V: every terminal's current is its
// charge's (the junctions are reverse-biased), so each terminal's charge built from the
// pair charges (gate QGS + QGD + QGB, drain -QGD - QBD, source -QGS - QBS, bulk -QGB + QBD
// + QBS) changes by the integral of the current the device reports at that terminal.
TEST(MosfetPairCharges, TerminalChargesFollowTheTerminalCurrents) {
  for (const Family& f : kFamilies) {
    SCOPED_TRACE(f.name);
    test::TempHome home;
    const std::string text = std::string("Pair charges and terminal currents\n") +
                             "VG G 0 PWL(0 0 10N 0 110N 1.5)\nVB B 0 PWL(0 0 10N 0 110N -1)\nVD D 0 DC 0\nVS S 0 DC 0\n"
                             "M1 D G S B NM " + f.size + "\n" + f.model +
                             ".OPTIONS NUMDGT=10 RELTOL=1E-6 ABSTOL=1E-15\n.TRAN 0.1N 120N 0 0.1N\n"
                             ".PRINT TRAN QGS(M1) QGD(M1) QGB(M1) QBD(M1) QBS(M1) IG(M1) ID(M1) IS(M1) IB(M1)\n.END\n";
    const test::ProgramRun run = test::RunProgramOnText(home.path(), "currents.ckt", text, "/T");
    ASSERT_EQ(run.exitStatus, 0) << run.output << run.messages;
    const auto rows = test::ValueTableRows(run.output);
    ASSERT_GT(rows.size(), 1000u) << run.output;
    auto terminalCharges = [](const std::vector<double>& r) {
      const double qgs = r[1], qgd = r[2], qgb = r[3], qbd = r[4], qbs = r[5];
      return std::vector<double>{qgs + qgd + qgb, -qgd - qbd, -qgs - qbs, -qgb + qbd + qbs};
    };
    // From 5 ns on (the charges of the first point are the operating point's).
    std::size_t first = 0;
    while (first < rows.size() && rows[first][0] < 5e-9) ++first;
    const std::vector<double> start = terminalCharges(rows[first]), end = terminalCharges(rows.back());
    const char* const names[] = {"gate", "drain", "source", "bulk"};
    const double swing = std::fabs(end[0] - start[0]);
    ASSERT_GT(swing, 1e-15);
    for (int t = 0; t < 4; ++t) {
      double integral = 0.0;
      for (std::size_t i = first + 1; i < rows.size(); ++i)
        integral += 0.5 * (rows[i][6 + t] + rows[i - 1][6 + t]) * (rows[i][0] - rows[i - 1][0]);
      EXPECT_NEAR(end[t] - start[t], integral, 2e-3 * swing) << names[t];
    }
  }
}

// The same transistor with its drain and source pins exchanged, at the same terminal
// voltages, gives the gate-source charge as the gate-drain one and the other way round
// (and so the capacitances): in linear operation, in saturation and with bulk bias.
TEST(MosfetPairCharges, ExchangedDrainAndSourceExchangeTheirPairs) {
  for (const Family& f : kFamilies) {
    SCOPED_TRACE(f.name);
    const bool capacitances = std::string(f.name) != "BSIM4";  // C of a BSIM4 part is refused
    std::string text = std::string("Exchanged drain and source\nVG G 0 DC 1.4\nVD D 0 DC 0.3\nVD2 D2 0 DC 2\nVB B 0 DC -0.4\n") +
                       "M1 D G 0 B NM " + f.size + "\nM2 0 G D B NM " + f.size + "\nM3 D2 G 0 B NM " + f.size +
                       "\nM4 0 G D2 B NM " + f.size + "\n" + f.model + ".OPTIONS NUMDGT=10\n.TRAN 1N 2N\n.PRINT TRAN";
    for (const char* m : {"M1", "M2", "M3", "M4"}) {
      text += std::string(" QGS(") + m + ") QGD(" + m + ") QBS(" + m + ") QBD(" + m + ")";
      if (capacitances) text += std::string(" CGS(") + m + ") CGD(" + m + ")";
    }
    text += "\n.END\n";
    const std::vector<double> row = LastRow("exchanged", text);
    const std::size_t width = capacitances ? 6 : 4;
    ASSERT_EQ(row.size(), 1 + 4 * width);
    for (std::size_t pair : {0u, 2u}) {
      const double* a = &row[1 + pair * width];
      const double* b = &row[1 + (pair + 1) * width];
      // Not symmetric itself (EKV's gate charges are Meyer's, taken from 0 at the start of
      // a transient: its capacitances show the asymmetry).
      const std::size_t shown = capacitances ? 4 : 0;
      EXPECT_GT(std::fabs(a[shown] - a[shown + 1]), 1e-3 * std::fabs(a[shown])) << "pair " << pair;
      for (std::size_t k = 0; k < width; k += 2) {
        EXPECT_NEAR(a[k], b[k + 1], 1e-6 * std::fabs(a[k]) + 1e-21) << "pair " << pair << " column " << k;
        EXPECT_NEAR(a[k + 1], b[k], 1e-6 * std::fabs(a[k + 1]) + 1e-21) << "pair " << pair << " column " << k;
      }
    }
  }
}

// The capacitances of the charge-based BSIM1 and BSIM3 are the slopes of their charges:
// each gate pair's by the gate voltage, each junction's by the bulk voltage, against
// central differences of the charges of four more transistors 1 mV either side, at biases
// across the regions (accumulation, subthreshold, linear, saturation, reversed channel).
TEST(MosfetPairCharges, CapacitancesAreTheSlopesOfTheCharges) {
  struct Bias {
    double vg, vd, vb;
  };
  const Bias biases[] = {{-1.5, 0.5, 0.0}, {0.3, 1.0, -0.5}, {2.5, 0.1, 0.0}, {1.5, 2.5, -1.0}, {2.0, -0.4, -0.8}};
  constexpr double h = 1e-3;
  for (const Family& f : kFamilies) {
    const std::string family = f.name;
    if (family != "BSIM1" && family != "BSIM3") continue;
    for (const Bias& b : biases) {
      SCOPED_TRACE(family + " at vg " + std::to_string(b.vg) + " vd " + std::to_string(b.vd) + " vb " +
                   std::to_string(b.vb));
      std::string text = "Slopes of the charges\n";
      const double gates[] = {b.vg, b.vg + h, b.vg - h, b.vg, b.vg};
      const double bulks[] = {b.vb, b.vb, b.vb, b.vb + h, b.vb - h};
      for (int k = 0; k < 5; ++k) {
        const std::string n = std::to_string(k);
        text += "VG" + n + " G" + n + " 0 DC " + std::to_string(gates[k]) + "\nVB" + n + " B" + n + " 0 DC " +
                std::to_string(bulks[k]) + "\nM" + n + " D G" + n + " 0 B" + n + " NM " + f.size + "\n";
      }
      text += "VD D 0 DC " + std::to_string(b.vd) + "\n" + f.model + ".OPTIONS NUMDGT=12\n.TRAN 1N 2N\n" +
              ".PRINT TRAN CGS(M0) CGD(M0) CGB(M0) CBD(M0) CBS(M0) QGS(M1) QGD(M1) QGB(M1) QGS(M2) QGD(M2) QGB(M2)\n" +
              "+ QBD(M3) QBS(M3) QBD(M4) QBS(M4)\n.END\n";
      const std::vector<double> r = LastRow("slopes", text);
      ASSERT_EQ(r.size(), 16u);
      const double scale = std::max({std::fabs(r[1]), std::fabs(r[2]), std::fabs(r[3])});
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(r[1 + k], (r[6 + k] - r[9 + k]) / (2 * h), 1e-3 * scale) << "gate pair " << k;
      for (int k = 0; k < 2; ++k)
        EXPECT_NEAR(r[4 + k], (r[12 + k] - r[14 + k]) / (2 * h), 1e-3 * std::fabs(r[4 + k])) << "junction " << k;
    }
  }
}

// Closed forms: the BSIM4 junctions' depletion charges (bottom and sidewall, PERMOD 0,
// no gate-edge part) in reverse bias; the BSIM4 overlap charges CGSO W vgs, CGDO W vgd,
// CGBO L vgb (the difference the overlaps make, with DWC and DLC 0); the BSIM3 and
// BSIM1 0/100 partition in saturation, where the drain holds no channel charge (QGD and
// CGD the overlap's alone) and the source all of it (CGS 2/3 Cox W L).
TEST(MosfetPairCharges, JunctionOverlapAndPartitionClosedForms) {
  auto depletion = [](double cj, double pb, double mj, double v) {
    return cj * pb / (1.0 - mj) * (1.0 - std::pow(1.0 - v / pb, 1.0 - mj));
  };
  {
    SCOPED_TRACE("BSIM4 junctions");
    const std::string text =
        "BSIM4 junctions\nVD D 0 DC 0.4\nVG G 0 DC 0.6\nVB B 0 DC -0.7\n"
        "M1 D G 0 B N1 L=0.1U W=2U AD=0.3P AS=0.2P PD=3U PS=2.4U\n"
        ".MODEL N1 NMOS(LEVEL=14 PERMOD=0 CJS=5E-4 CJSWS=5E-10 CJSWGS=0 PBS=0.9 PBSWS=0.8 MJS=0.45 MJSWS=0.3)\n"
        ".OPTIONS NUMDGT=10\n.TRAN 1N 2N\n.PRINT TRAN QBS(M1) QDB(M1)\n.END\n";
    const std::vector<double> r = LastRow("junctions", text);
    ASSERT_EQ(r.size(), 3u);
    const double qbs = depletion(5e-4 * 0.2e-12, 0.9, 0.45, -0.7) + depletion(5e-10 * 2.4e-6, 0.8, 0.3, -0.7);
    const double qbd = depletion(5e-4 * 0.3e-12, 0.9, 0.45, -1.1) + depletion(5e-10 * 3e-6, 0.8, 0.3, -1.1);
    EXPECT_NEAR(r[1], qbs, 1e-6 * std::fabs(qbs));
    EXPECT_NEAR(r[2], qbd, 1e-6 * std::fabs(qbd));
  }
  {
    SCOPED_TRACE("BSIM4 overlaps");
    const std::string base = test::ReferenceCircuitText("bsim4_charges_op");
    const std::string bare = test::ReplacedOnce(base, " XPART=0 ", " XPART=0 DWC=0 DLC=0 ");
    const std::string overlaps = test::ReplacedOnce(bare, "CGSO=0 CGDO=0 CGBO=0 ", "CGSO=2E-10 CGDO=3E-10 CGBO=1E-11 ");
    const std::vector<double> without = LastRow("bare", bare), with = LastRow("overlaps", overlaps);
    ASSERT_EQ(without.size(), 16u);
    ASSERT_EQ(with.size(), 16u);
    // The five transistors' (vg, vd, vb).
    const double bias[5][3] = {{-0.8, 0.2, 0}, {0.2, 0.5, 0}, {1, 0.05, 0}, {0.8, 1, -0.3}, {0.9, -0.3, -0.5}};
    for (int k = 0; k < 5; ++k) {
      const double vg = bias[k][0], vd = bias[k][1], vb = bias[k][2];
      const double expected[3] = {2e-10 * 2e-6 * vg, 3e-10 * 2e-6 * (vg - vd), 1e-11 * 0.1e-6 * (vg - vb)};
      for (int p = 0; p < 3; ++p)
        EXPECT_NEAR(with[1 + 3 * k + p] - without[1 + 3 * k + p], expected[p], 1e-6 * std::fabs(expected[p]) + 1e-24)
            << "M" << k + 1 << " pair " << p;
    }
  }
  struct Partition {
    const char* name;
    const char* model;
    double tox;  // m
  };
  const Partition partitions[] = {
      {"BSIM3", ".MODEL N1 NMOS(LEVEL=8 VERSION=3.2 CAPMOD=0 XPART=1 CGDO=3E-10 CGSO=0 CF=0 VTH0=0.5 TOX=1E-8)\n",
       1e-8},
      {"BSIM1", ".MODEL N1 NMOS(LEVEL=4 VFB=-0.8 PHI=0.75 K1=1.1 MUZ=600 DL=0 DW=0 TOX=0.025 VDD=5 XPART=1 CGDO=3E-10)\n",
       0.025e-6},
  };
  for (const Partition& p : partitions) {
    SCOPED_TRACE(std::string(p.name) + " 0/100 partition");
    const std::string text = std::string("Saturation\nVD D 0 DC 4\nVG G 0 DC 1.5\nM1 D G 0 0 N1 L=2U W=10U\n") + p.model +
                             ".OPTIONS NUMDGT=10\n.TRAN 1N 2N\n.PRINT TRAN QGD(M1) CGD(M1) CGS(M1) I(VD)\n.END\n";
    const std::vector<double> r = LastRow("partition", text);
    ASSERT_EQ(r.size(), 5u);
    const double overlap = 3e-10 * 10e-6, coxWL = 3.9 * 8.854214871e-12 / p.tox * 10e-6 * 2e-6;
    EXPECT_LT(r[4], -1e-6);  // conducting
    EXPECT_NEAR(r[1], overlap * (1.5 - 4.0), 1e-9 * overlap * 2.5);
    EXPECT_NEAR(r[2], overlap, 1e-9 * overlap);
    // The whole channel's charge is the source's: 2/3 Cox W L in the long-channel limit.
    EXPECT_NEAR(r[3], 2.0 / 3.0 * coxWL, 1e-3 * coxWL);
  }
}

// Level 1-3 transistors keep five charge states an instance and BSIM1 and BSIM3 seven; a
// list holding both takes seven for every instance. A level-1 transistor's charges and
// currents, and a BSIM1 or BSIM3 transistor's, are the same whether the other family
// shares the list or not, and whichever comes first in it: a load or a charge row that
// stepped through the list by another family's count would read or write a neighbour's
// states.
TEST(MosfetPairCharges, FamiliesSharingTheListKeepTheirOwnStates) {
  const std::string levelOne =
      ".MODEL N1 NMOS(LEVEL=1 VTO=0.7 KP=110U GAMMA=0.4 PHI=0.7 LAMBDA=0.04 TOX=20N CGSO=0.3N CGDO=0.3N CGBO=0.2N\n"
      "+ CJ=2E-4 CJSW=1E-9 PB=0.8 MJ=0.5 IS=1E-16)\n";
  const std::string levelOnePart = "M1 D G 0 B N1 L=1U W=4U AD=8P AS=8P PD=12U PS=12U\n";
  const std::string levelOneRow = " QGS(M1) QGD(M1) QGB(M1) QBD(M1) QBS(M1) ID(M1)";
  for (const Family& f : kFamilies) {
    const std::string family = f.name;
    if (family != "BSIM1" && family != "BSIM3") continue;
    SCOPED_TRACE(family);
    const std::string otherPart = std::string("MB D G 0 B NM ") + f.size + "\n";
    const std::string otherRow = " QGS(MB) QGD(MB) QGB(MB) QBD(MB) QBS(MB) ID(MB)";
    auto run = [&](const std::string& name, const std::string& parts, const std::string& row) {
      return LastRow(name, "Families in one list\nVG G 0 DC 1.4\nVD D 0 DC 0.9\nVB B 0 DC -0.4\n" + parts + levelOne +
                               f.model + ".OPTIONS NUMDGT=12\n.TRAN 1N 2N\n.PRINT TRAN" + row + "\n.END\n");
    };
    const std::vector<double> alone = run("level1", levelOnePart, levelOneRow);
    const std::vector<double> otherAlone = run("other", otherPart, otherRow);
    ASSERT_EQ(alone.size(), 7u);
    ASSERT_EQ(otherAlone.size(), 7u);
    // The bulk junctions' charges are there to compare (the Meyer gate charges of constant
    // voltages stay at their start, 0).
    EXPECT_GT(std::fabs(alone[4]), 1e-16);
    EXPECT_GT(std::fabs(alone[5]), 1e-16);
    const std::vector<double> levelOneFirst = run("first", levelOnePart + otherPart, levelOneRow + otherRow);
    const std::vector<double> otherFirst = run("second", otherPart + levelOnePart, levelOneRow + otherRow);
    for (const std::vector<double>* both : {&levelOneFirst, &otherFirst}) {
      ASSERT_EQ(both->size(), 13u);
      for (std::size_t k = 1; k < 7; ++k) {
        EXPECT_NEAR((*both)[k], alone[k], 1e-9 * std::fabs(alone[k]) + 1e-24) << "level 1, column " << k;
        EXPECT_NEAR((*both)[k + 6], otherAlone[k], 1e-9 * std::fabs(otherAlone[k]) + 1e-24) << family << ", column " << k;
      }
    }
  }
}

}  // namespace
}  // namespace qv
