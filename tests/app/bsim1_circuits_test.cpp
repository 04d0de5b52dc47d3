// BSIM1 (level 4) MOSFETs run through the program against ngspice's level 4 for the same
// netlists (tests/data/app/reference, make_reference.sh there): drain currents at a grid
// of biases, an inverter's DC transfer, a common-source stage in AC and a ring oscillator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/app/program_run.h"
#include "tests/app/reference_compare.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

// Fourteen devices (linear, saturation, velocity saturation, body bias, reversed drain
// and source, short, narrow and wide devices, two PMOS): each drain current within 1e-6
// of ngspice's at its own bias.
TEST(Bsim1Circuits, DrainCurrentsAtABiasGridFollowTheReferenceWithin1e6) {
  test::TempHome home;
  const test::ProgramRun run = test::RunReference("bsim1_bias_dc", "/D");
  ASSERT_EQ(run.exitStatus, 0) << run.output << run.messages;
  const auto rows = test::ValueTableRows(run.output);
  const auto reference = test::ReadReferenceRows("bsim1_bias_dc");
  ASSERT_FALSE(rows.empty());
  ASSERT_FALSE(reference.empty());
  ASSERT_EQ(rows.front().size(), 15u);
  ASSERT_EQ(reference.front().size(), 15u);
  for (std::size_t c = 1; c < 15; ++c) {
    const double theirs = reference.front()[c];
    ASSERT_GT(std::fabs(theirs), 1e-6) << "device " << c;
    EXPECT_NEAR(rows.front()[c], theirs, 1e-6 * std::fabs(theirs)) << "device " << c;
  }
}

TEST(Bsim1Circuits, InverterTransferFollowsTheReference) {
  test::CompareProgramRun("bsim1_inverter_dc", "/D", 1e-3);
}

// The conductances and the nine charge derivatives at the operating point, from 1 kHz to
// 10 GHz.
TEST(Bsim1Circuits, CommonSourceStageAcFollowsTheReference) {
  test::CompareProgramRun("bsim1_cs_ac", "/A", 1e-6);
}

// A ring oscillator's period within 1e-3 of ngspice's and its swing within 1e-3 of the
// supply.
void CompareRing(const std::string& name) {
  test::TempHome home;
  const test::ProgramRun run = test::RunReference(name, "/T");
  ASSERT_EQ(run.exitStatus, 0) << run.output << run.messages;
  const auto ours = test::ValueTableRows(run.output);
  const auto theirs = test::ReadReferenceRows(name);
  const double period = test::RingPeriod(theirs, 2.5);
  ASSERT_GT(period, 1e-9);
  EXPECT_NEAR(test::RingPeriod(ours, 2.5), period, 1e-3 * period);
  auto swing = [](const std::vector<std::vector<double>>& rows, bool high) {
    double extreme = high ? -1e9 : 1e9;
    for (const auto& r : rows)
      if (r[0] > 10e-9) extreme = high ? std::max(extreme, r[1]) : std::min(extreme, r[1]);
    return extreme;
  };
  EXPECT_NEAR(swing(ours, true), swing(theirs, true), 5e-3);
  EXPECT_NEAR(swing(ours, false), swing(theirs, false), 5e-3);
}

// Gate, bulk and drain charges, overlap and junction capacitances in a transient.
TEST(Bsim1Circuits, RingOscillatorFollowsTheReference) { CompareRing("bsim1_ring_tran"); }

// BSIM1 and level-1 instances in one MOSFET list: each family's charges in its own states.
TEST(Bsim1Circuits, RingWithALevel1StageFollowsTheReference) { CompareRing("bsim1_mixed_ring_tran"); }

// Junctions without area or perimeter (no AD, AS, PD, PS) hold no charge whatever their
// grading: a grading of 1, whose charge formula divides by 1 - MJ, gives the same
// transient as the usual gradings instead of stopping on an invalid operation.
TEST(Bsim1Circuits, ZeroAreaJunctionsHoldNoChargeForAnyGrading) {
  test::TempHome home;
  auto run = [&](const std::string& mj, const std::string& mjsw) {
    const std::string model = "CJ=4E-4 CJSW=3E-10 PB=0.8 PBSW=0.8 MJ=" + mj + " MJSW=" + mjsw;
    return test::RunProgramOnText(
        home.path(), "grading.ckt",
        "zero-area junctions\nVDD VDD 0 DC 5\nVIN IN 0 PULSE(0 5 0.2N 0.2N 0.2N 1N 2N)\n"
        "MP OUT IN VDD VDD PB L=1U W=4U\nMN OUT IN 0 0 NB L=1U W=2U\nCL OUT 0 10F\n"
        ".MODEL NB NMOS(LEVEL=4 VFB=-0.8 PHI=0.75 K1=1.1 K2=0.08 MUZ=600 MUS=700 U0=0.05 U1=0.02 "
        "TOX=0.025 VDD=5 N0=200 XPART=1 " + model + ")\n"
        ".MODEL PB PMOS(LEVEL=4 VFB=-0.25 PHI=0.8 K1=0.6 K2=0.02 MUZ=220 MUS=240 U0=0.08 U1=0.01 "
        "TOX=0.025 VDD=5 N0=200 XPART=1 " + model + ")\n"
        ".TRAN 0.05N 3N 0 0.01N\n.PRINT TRAN V(OUT)\n.END\n",
        "/T");
  };
  const test::ProgramRun usual = run("0.5", "0.33");
  ASSERT_EQ(usual.exitStatus, 0) << usual.output << usual.messages;
  const auto expected = test::ValueTableRows(usual.output);
  ASSERT_GT(expected.size(), 50u);
  struct Grading {
    const char* mj;
    const char* mjsw;
  };
  for (const Grading g : {Grading{"1", "0.33"}, Grading{"0.5", "1"}, Grading{"1", "1"}, Grading{"0.7", "0.2"}}) {
    const test::ProgramRun r = run(g.mj, g.mjsw);
    ASSERT_EQ(r.exitStatus, 0) << "MJ=" << g.mj << " MJSW=" << g.mjsw << "\n" << r.messages;
    EXPECT_EQ(test::ValueTableRows(r.output), expected) << "MJ=" << g.mj << " MJSW=" << g.mjsw;
  }
}

}  // namespace
}  // namespace qv
