// EKV 2.6 MOSFETs run through the program: drain currents at a grid of biases against the
// model's closed-form equations written out independently (tests/data/app/ekv, the script
// ekv26_reference.py there), the currents into the four terminals in a transient, the AC
// gain of a stage against the slope of its DC transfer, and sizes that are not positive.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "tests/app/program_run.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

std::filesystem::path EkvData(const std::string& name) { return test::TestDataDir() / "app" / "ekv" / name; }

// Each drain current within 1e-6 of the closed-form value, from 0.17 nA in weak inversion
// to 1.2 mA, two of them at their own TEMP of 100 C (the temperature values of VTO, KP,
// UCRIT, PHI and IBB); the program adds GMIN (1e-12 S) across the drain junction.
TEST(EkvCircuits, DrainCurrentsFollowTheClosedFormEquationsWithin1e6) {
  test::TempHome home;
  const test::ProgramRun run = test::RunProgram(EkvData("ekv_bias_dc.ckt"), "/D");
  ASSERT_EQ(run.exitStatus, 0) << run.output << run.messages;
  const auto rows = test::ValueTableRows(run.output);
  ASSERT_FALSE(rows.empty());
  std::ifstream table(EkvData("ekv_bias_dc.table"));
  std::vector<double> vd, vb, id;
  for (double g, d, b, i; table >> g >> d >> b >> i;) {
    vd.push_back(d);
    vb.push_back(b);
    id.push_back(i);
  }
  ASSERT_EQ(id.size(), 12u);
  ASSERT_EQ(rows.front().size(), id.size() + 1);
  for (std::size_t k = 0; k < id.size(); ++k) {
    const double expected = id[k] + 1e-12 * (vd[k] - vb[k]);
    // The source delivers the current: it flows out of its plus terminal.
    EXPECT_NEAR(-rows.front()[k + 1], expected, 1e-6 * expected) << "device " << k + 1;
  }
}

// A PMOS model with the NMOS's parameters (VTO negated) at the negated biases carries the
// negated currents, at 27 C and at 100 C (the threshold of both moves toward 0 with
// heat): the polarity reaches every voltage read and current written. (The
// mobility form of THETA here: with E0 the model weighs the inversion charge by 1/2 for
// NMOS and 1/3 for PMOS.)
TEST(EkvCircuits, PmosIsTheMirrorOfTheNmos) {
  test::TempHome home;
  std::ifstream in(EkvData("ekv_bias_dc.ckt"));
  std::string nmosText, pmosText, line;
  auto replace = [](std::string& text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
  };
  while (std::getline(in, line)) {
    replace(line, "E0=88E6", "THETA=0.1");
    nmosText += line + "\n";
    if (line.rfind("VG", 0) == 0 || line.rfind("VD", 0) == 0 || line.rfind("VB", 0) == 0) {
      const std::size_t dc = line.find(" DC ");
      line = line.substr(0, dc + 4) + std::to_string(-std::stod(line.substr(dc + 4)));
    }
    replace(line, "NMOS(", "PMOS(");
    replace(line, "VTO=0.6", "VTO=-0.6");
    pmosText += line + "\n";
  }
  const test::ProgramRun nmos = test::RunProgramOnText(home.path(), "nmos.ckt", nmosText, "/D");
  const test::ProgramRun pmos = test::RunProgramOnText(home.path(), "pmos.ckt", pmosText, "/D");
  ASSERT_EQ(nmos.exitStatus, 0) << nmos.output << nmos.messages;
  ASSERT_EQ(pmos.exitStatus, 0) << pmos.output << pmos.messages;
  const auto n = test::ValueTableRows(nmos.output), p = test::ValueTableRows(pmos.output);
  ASSERT_FALSE(n.empty());
  ASSERT_FALSE(p.empty());
  ASSERT_EQ(n.front().size(), p.front().size());
  for (std::size_t k = 1; k < n.front().size(); ++k)
    EXPECT_NEAR(p.front()[k], -n.front()[k], 1e-7 * std::fabs(n.front()[k]) + 1e-16) << "device " << k;
}

// Charge is conserved: the currents into drain, gate, source and bulk (capacitive gate
// current of microamperes included) sum to zero at every printed point, and their integral
// over the run stays below 1e-12 C.
TEST(EkvCircuits, TerminalCurrentsOfATransientSumToZero) {
  test::TempHome home;
  const test::ProgramRun run = test::RunProgram(EkvData("ekv_charge_tran.ckt"), "/T");
  ASSERT_EQ(run.exitStatus, 0) << run.output << run.messages;
  const auto rows = test::ValueTableRows(run.output);
  ASSERT_GT(rows.size(), 150u);
  double gate = 0.0, charge = 0.0, worst = 0.0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& r = rows[i];
    ASSERT_EQ(r.size(), 5u);
    const double sum = r[1] + r[2] + r[3] + r[4];
    worst = std::max(worst, std::fabs(sum));
    gate = std::max(gate, std::fabs(r[2]));
    if (i > 0) {
      const auto& p = rows[i - 1];
      charge += 0.5 * (sum + p[1] + p[2] + p[3] + p[4]) * (r[0] - p[0]);
    }
  }
  EXPECT_GT(gate, 1e-6);
  EXPECT_LT(worst, 1e-9 * 1e3);  // far below the milliampere drain current
  EXPECT_LT(std::fabs(charge), 1e-12);
}

// The AC gain of a common-source stage at 1 Hz equals the slope of its DC transfer at the
// same bias (central difference over +-1 mV): the AC stamps agree with the load.
TEST(EkvCircuits, AcGainEqualsTheSlopeOfTheDcTransfer) {
  test::TempHome home;
  const std::string circuit =
      "EKV common-source stage\n"
      "VDD VDD 0 DC 5\n"
      "VIN IN 0 DC 0.9 AC 1\n"
      "RD VDD OUT 20K\n"
      "M1 OUT IN 0 0 NE L=2U W=10U\n"
      ".MODEL NE NMOS(LEVEL=44 COX=3.45E-3 VTO=0.6 GAMMA=0.71 PHI=0.97 KP=150E-6 E0=88E6 UCRIT=4.5E6\n"
      "+ LAMBDA=0.23 LETA=0.28 WETA=0.05 CGSO=2E-10 CGDO=2E-10)\n"
      ".OPTIONS NUMDGT=10 RELTOL=1E-9 ABSTOL=1E-15 VNTOL=1E-12\n";
  const test::ProgramRun ac =
      test::RunProgramOnText(home.path(), "cs_ac.ckt", circuit + ".AC LIN 2 1 2\n.PRINT AC VR(OUT)\n.END\n", "/A");
  ASSERT_EQ(ac.exitStatus, 0) << ac.output << ac.messages;
  const test::ProgramRun dc = test::RunProgramOnText(
      home.path(), "cs_dc.ckt", circuit + ".DC VIN 0.899 0.901 0.001\n.PRINT DC V(OUT)\n.END\n", "/D");
  ASSERT_EQ(dc.exitStatus, 0) << dc.output << dc.messages;
  const auto gain = test::ValueTableRows(ac.output), transfer = test::ValueTableRows(dc.output);
  ASSERT_FALSE(gain.empty());
  ASSERT_GE(transfer.size(), 2u);
  const double slope = (transfer.back()[1] - transfer.front()[1]) / (transfer.back()[0] - transfer.front()[0]);
  EXPECT_LT(slope, -1.0);  // an amplifier
  EXPECT_NEAR(gain.front()[1], slope, 1e-4 * std::fabs(slope));
}

// A width or length that the reductions make non-positive stops the run with its message
// (no undefined matching factor reaches the equations), for EKV as for BSIM1.
TEST(EkvCircuits, NonPositiveEffectiveSizesStopTheRunWithAMessage) {
  test::TempHome home;
  const struct {
    const char* model;
    const char* sizes;
    const char* message;
  } cases[] = {
      {"LEVEL=44 DW=-2U", "L=1U W=1U", "The effective channel width is -1e-06. It must be positive."},
      {"LEVEL=44 DL=-3U", "L=1U W=1U", "The effective channel length is -2e-06. It must be positive."},
      {"LEVEL=4 DW=0.6 TOX=0.02", "L=1U W=1U", "The effective channel width is -2e-07. It must be positive."},
      {"LEVEL=4 DL=1 TOX=0.02", "L=1U W=10U", "The effective channel length is -1e-06. It must be positive."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    const std::string text = std::string("sizes\nVD D 0 DC 1\nVG G 0 DC 1\nM1 D G 0 0 NE ") + c.sizes +
                             "\n.MODEL NE NMOS(" + c.model + ")\n.DC VD 0 1 0.5\n.PRINT DC I(VD)\n.END\n";
    const test::ProgramRun run = test::RunProgramOnText(home.path(), "sizes.ckt", text, "/D");
    EXPECT_NE(run.exitStatus, 0);
    EXPECT_NE(run.messages.find(c.message), std::string::npos) << run.messages;
    EXPECT_NE(run.messages.find("M1"), std::string::npos);
    EXPECT_TRUE(test::ValueTableRows(run.output).empty());
  }
}

}  // namespace
}  // namespace qv
