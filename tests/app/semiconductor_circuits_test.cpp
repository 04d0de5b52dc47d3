// Whole semiconductor circuits run through the program, against ngspice's waveforms for
// the same netlists (tests/data/app/reference, make_reference.sh there).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/compiled_circuit_fixture.h"
#include "tests/app/loop_counts.h"
#include "tests/app/program_run.h"
#include "tests/app/reference_compare.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

TEST(SemiconductorCircuits, DiodeBridgeRectifierFollowsTheReference) {
  test::CompareProgramRun("diode_bridge_tran", "/T", 1e-3);
}

TEST(SemiconductorCircuits, BjtDifferentialPairAcFollowsTheReference) {
  test::CompareProgramRun("bjt_diff_pair_ac", "/A", 1e-3);
}

// A high-impedance output beside transistors with transit times: the run must keep normal
// steps (it once crept at femtosecond steps, the base current's convergence test failing at
// every point) and start from the operating point it prints (no swing at the first step).
TEST(SemiconductorCircuits, MirrorOutputWithoutLoadFollowsTheReference) {
  test::TempHome home;
  const test::ProgramRun run = test::RunReference("bjt_mirror_output_tran", "/T");
  ASSERT_EQ(run.exitStatus, 0) << run.output << run.messages;
  const auto rows = test::ValueTableRows(run.output);
  const auto reference = test::ReadReferenceRows("bjt_mirror_output_tran");
  test::CompareRows(rows, reference, "bjt_mirror_output_tran", 1e-3);
  // The output's swing, 0.32 V of a 7.95 V level, within 1e-3 of itself.
  ASSERT_GE(rows.size(), 30u);
  const double ours = rows[20][1] - rows[0][1];
  const double theirs = test::ReferenceAt(reference, 1, rows[20][0]) - reference[0][1];
  EXPECT_NEAR(ours, theirs, 1e-3 * std::fabs(theirs));
  // Before the pulse the output stays at its operating point (it once fell by 42 mV at
  // the first step; what is left is the operating point's own convergence).
  for (std::size_t i = 1; i < 10; ++i) EXPECT_NEAR(rows[i][1], rows[0][1], 1e-4) << rows[i][0];
}

// The same circuit run at 27 and at 100 degrees (one .TEMP each).
TEST(SemiconductorCircuits, DiodeAndBjtAtTwoTemperaturesFollowTheReference) {
  test::TempHome home;
  std::ifstream in(test::TestDataDir() / "app" / "reference" / "semiconductor_temperature_dc.cir");
  std::stringstream netlist;
  netlist << in.rdbuf();
  std::vector<std::vector<double>> last;
  for (const char* temperature : {"27", "100"}) {
    SCOPED_TRACE(temperature);
    std::string text = netlist.str();
    const std::size_t at = text.find(".TEMP 27 100");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 12, std::string(".TEMP ") + temperature);
    const test::ProgramRun run = test::RunProgramOnText(home.path(), "temperature.ckt", text, "/D");
    ASSERT_EQ(run.exitStatus, 0) << run.output << run.messages;
    const auto rows = test::ValueTableRows(run.output);
    test::CompareRows(rows, test::ReadReferenceRows(std::string("semiconductor_temperature_dc_") + temperature),
                temperature, 1e-3);
    if (!last.empty()) {
      EXPECT_LT(rows.back()[1], last.back()[1] - 0.1);  // the diode voltage falls with heat
    }
    last = rows;
  }
}

TEST(SemiconductorCircuits, CmosInverterTransferFollowsTheReference) {
  test::CompareProgramRun("cmos_inverter_dc", "/D", 1e-3);
}

// A level-2 NMOS against a level-3 PMOS: both laws through the program, the PMOS through
// the polarity.
// A latch whose device currents are a few microamperes: at ABSTOL=1U the devices' current
// tests accept almost any iterate, and the operating point is the reference's only because
// every solve must also leave the node voltages in place. The same latch at ABSTOL=1E-12
// lands on the same point.
TEST(SemiconductorCircuits, LatchAtLooseAbstolSettlesWhereTheReferenceDoes) {
  test::TempHome home;
  for (const char* name : {"latch_abstol", "latch_abstol_tight"}) {
    const test::ProgramRun run = test::RunReference(name, "/D");
    ASSERT_EQ(run.exitStatus, 0) << run.messages;
    const auto rows = test::ValueTableRows(run.output);
    const auto reference = test::ReadReferenceRows(name);
    ASSERT_EQ(rows.size(), 1u) << name;
    ASSERT_EQ(reference.size(), 1u);
    for (std::size_t c = 1; c < 3; ++c) EXPECT_NEAR(rows[0][c], reference[0][c], 1e-5) << name << " column " << c;
  }
}

TEST(SemiconductorCircuits, CmosInverterOfLevels2And3FollowsTheReference) {
  test::CompareProgramRun("cmos_inverter_levels23_dc", "/D", 1e-3);
}

// Levels 3 and 2 in AC: the small-signal conductances, Meyer, overlap and junction
// capacitances and a series resistance of both laws at their operating points (with
// models whose ngspice conductances are the slopes of its currents: the netlist says
// which parameters would part the two).
TEST(SemiconductorCircuits, MosfetStagesOfLevels3And2AcFollowTheReference) {
  test::CompareProgramRun("mosfet_levels23_ac", "/A", 1e-3);
}

// The ring's period (about 1.08 ns) against ngspice's at its own step (0.002 ns), with
// the ring run at half, the same and twice that maximum step. The device equations and
// the step sequence are the same; what the step leaves is the integration's error,
// second order in the step. The voltage-dependent Meyer gate charges must be held to
// their linearization as the drain and bulk currents are: a time point accepted with the
// gate currents of the predicted linearization leaves an error of the first order (once
// +1.5e-2 at 0.004 ns, +2.8e-3 at 0.002 ns, +2.5e-3 at 0.001 ns).
TEST(SemiconductorCircuits, RingOscillatorPeriodFollowsTheReferenceAtEveryStep) {
  test::TempHome home;
  const double theirs = test::RingPeriod(test::ReadReferenceRows("ring_oscillator_tran"), 1.5);
  ASSERT_GT(theirs, 1e-9);
  const std::string netlist =
      test::ReadFileText(test::TestDataDir() / "app" / "reference" / "ring_oscillator_tran.cir");
  const std::string tran = ".TRAN 0.05N 30N 0 0.002N";
  ASSERT_NE(netlist.find(tran), std::string::npos);
  struct Case {
    const char* maxStep;
    double tolerance;  // relative to the reference's period
  };
  for (const Case& c : {Case{"0.004N", 1e-3}, Case{"0.002N", 2.5e-3}, Case{"0.001N", 1e-3}}) {
    std::string text = netlist;
    text.replace(text.find(tran), tran.size(), std::string(".TRAN 0.05N 30N 0 ") + c.maxStep);
    const test::ProgramRun run = test::RunProgramOnText(home.path(), "ring.cir", text, "/T");
    ASSERT_EQ(run.exitStatus, 0) << run.output << run.messages;
    const double ours = test::RingPeriod(test::ValueTableRows(run.output), 1.5);
    EXPECT_NEAR(ours / theirs - 1.0, 0.0, c.tolerance) << "maximum step " << c.maxStep;
  }
}

using test::LoopCounts;
using test::ReadLoopCounts;

// The times at which column `column` crosses `level`, either way.
std::vector<double> Crossings(const std::vector<std::vector<double>>& rows, std::size_t column, double level) {
  std::vector<double> times;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const double a = rows[i - 1][column], b = rows[i][column];
    if ((a - level) * (b - level) < 0.0)
      times.push_back(rows[i - 1][0] + (level - a) * (rows[i][0] - rows[i - 1][0]) / (b - a));
  }
  return times;
}

// A chain of 25 NAND gates: at most of its points some gate's Meyer capacitances jump
// between regions while its charges are iterated. The time loop takes about the points
// ngspice takes (557), rejects none and ends them in fewer load passes than ngspice's
// 3.70 iterations (the predicted pass took the charges extrapolated from the history:
// 4.24 passes a point, the last edges 3.3 ps off), and the last gate switches when
// ngspice's does.
TEST(SemiconductorCircuits, NandChainKeepsTheReferencePointsAndEdges) {
  test::TempHome home;
  const std::filesystem::path circuit = test::TestDataDir() / "app" / "reference" / "nand_chain_tran.cir";
  const test::ProgramRun run =
      test::RunProgramAt(QV_PROGRAM_PATH, "QUASIVOLT_RUN_COUNTS=1", "\"" + circuit.string() + "\" /T", home.path());
  ASSERT_EQ(run.exitStatus, 0) << run.output << run.messages;
  const LoopCounts counts = ReadLoopCounts(run.messages);
  EXPECT_EQ(counts.rejected, 0);
  EXPECT_LE(counts.accepted, 580);
  EXPECT_LE(counts.PassesAPoint(), 3.6);
  const std::vector<double> ours = Crossings(test::ValueTableRows(run.output), 2, 1.5);
  const std::vector<double> theirs = Crossings(test::ReadReferenceRows("nand_chain_tran"), 2, 1.5);
  ASSERT_EQ(ours.size(), 3u);
  ASSERT_EQ(theirs.size(), ours.size());
  // Printed times are in ns, the reference's in seconds; within 2 ps (a step is 10 ps).
  for (std::size_t i = 0; i < ours.size(); ++i) EXPECT_NEAR(ours[i], theirs[i] * 1e9, 0.002) << "crossing " << i;
}

// BSIM3 NMOS and PMOS (the 0.18 um parameter sets of the device references) in an
// inverter's DC transfer, within 1e-3 of the supply (the references agree within 1e-7 V).
TEST(SemiconductorCircuits, Bsim3InverterTransferFollowsTheReference) {
  test::CompareProgramRun("bsim3_inverter_dc", "/D", 1e-3);
}

// The inverter switching a 10 fF load with BSIM3's charges (the two agree within 3e-6 V).
TEST(SemiconductorCircuits, Bsim3InverterTransientFollowsTheReference) {
  test::CompareProgramRun("bsim3_inverter_tran", "/T", 1e-3);
}

// A five-stage BSIM3 ring (period about 0.42 ns): the periods agree within 1e-5 at the
// 1 ps step; held to 1e-3. Its points end in two load passes, as ngspice's end in two
// iterations: the first pass predicts the voltages on the quadratic through the last
// three points (on the line through the last two, 5 % of the points took a third pass).
TEST(SemiconductorCircuits, Bsim3RingOscillatorPeriodFollowsTheReference) {
  test::TempHome home;
  const std::filesystem::path circuit = test::TestDataDir() / "app" / "reference" / "bsim3_ring_tran.cir";
  const test::ProgramRun run =
      test::RunProgramAt(QV_PROGRAM_PATH, "QUASIVOLT_RUN_COUNTS=1", "\"" + circuit.string() + "\" /T", home.path());
  ASSERT_EQ(run.exitStatus, 0) << run.output << run.messages;
  const LoopCounts counts = ReadLoopCounts(run.messages);
  EXPECT_EQ(counts.rejected, 0);
  EXPECT_LE(counts.PassesAPoint(), 2.02);
  const double ours = test::RingPeriod(test::ValueTableRows(run.output), 0.9);
  const double theirs = test::RingPeriod(test::ReadReferenceRows("bsim3_ring_tran"), 0.9);
  ASSERT_GT(theirs, 1e-10);
  EXPECT_NEAR(ours, theirs, 1e-3 * theirs);
}

// An AC run's gain in dB within 1e-4 dB of the reference at every frequency, and its phase
// within 1e-4 rad.
std::vector<std::vector<double>> CompareGain(const std::string& name) {
  test::TempHome home;
  const test::ProgramRun run = test::RunReference(name, "/A");
  EXPECT_EQ(run.exitStatus, 0) << run.output << run.messages;
  const auto rows = test::ValueTableRows(run.output);
  const auto reference = test::ReadReferenceRows(name);
  EXPECT_EQ(rows.size(), reference.size());
  auto decibels = [](const std::vector<double>& r) { return 20.0 * std::log10(std::hypot(r[1], r[2])); };
  for (std::size_t i = 0; i < std::min(rows.size(), reference.size()); ++i) {
    EXPECT_NEAR(rows[i][0], reference[i][0], 1e-9 * reference[i][0]);
    EXPECT_NEAR(decibels(rows[i]), decibels(reference[i]), 1e-4) << name << " at " << rows[i][0] << " Hz";
    EXPECT_NEAR(std::atan2(rows[i][2], rows[i][1]), std::atan2(reference[i][2], reference[i][1]), 1e-4)
        << name << " at " << rows[i][0] << " Hz";
  }
  return rows;
}

// A common-source BSIM3 stage in AC (capacitances, conductances and the series
// resistances of the small-signal model).
TEST(SemiconductorCircuits, Bsim3CommonSourceGainFollowsTheReference) {
  const auto rows = CompareGain("bsim3_cs_ac");
  ASSERT_FALSE(rows.empty());
  auto magnitude = [](const std::vector<double>& r) { return std::hypot(r[1], r[2]); };
  EXPECT_LT(magnitude(rows.back()), 0.3 * magnitude(rows.front()));  // the load rolls the gain off
}

// The same stage with the non-quasi-static charge: the charge-deficit node's stamps in AC
// (at 100 GHz the gain is 20 % below the quasi-static stage's).
TEST(SemiconductorCircuits, Bsim3NonQuasiStaticGainFollowsTheReference) {
  const auto rows = CompareGain("bsim3_nqs_ac");
  const auto quasiStatic = test::ReadReferenceRows("bsim3_cs_ac");
  ASSERT_EQ(rows.size(), quasiStatic.size());
  EXPECT_LT(std::hypot(rows.back()[1], rows.back()[2]), 0.9 * std::hypot(quasiStatic.back()[1], quasiStatic.back()[2]));
}

// The inverter with the non-quasi-static charge of both devices in transient (ngspice and
// this program agree within 3e-6 V; the charge node moves the output by up to 7 mV).
// The operating point's listing names the two charge nodes by number ("4 0.000 5 0.000"):
// only the table's rows of time and the two voltages are compared.
TEST(SemiconductorCircuits, Bsim3NonQuasiStaticInverterFollowsTheReference) {
  test::TempHome home;
  const test::ProgramRun run = test::RunReference("bsim3_nqs_tran", "/T");
  ASSERT_EQ(run.exitStatus, 0) << run.output << run.messages;
  std::vector<std::vector<double>> rows = test::ValueTableRows(run.output);
  std::erase_if(rows, [](const std::vector<double>& row) { return row.size() != 3; });
  test::CompareRows(rows, test::ReadReferenceRows("bsim3_nqs_tran"), "bsim3_nqs_tran", 1e-4);
}

}  // namespace
}  // namespace qv
