// Whole semiconductor circuits run through the program, against ngspice's waveforms for
// the same netlists (tests/data/app/reference, make_reference.sh there).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/app/compiled_circuit_fixture.h"
#include "tests/app/program_run.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

// The reference's value of column `column` at time t, linear between its rows.
double ReferenceAt(const std::vector<std::vector<double>>& reference, std::size_t column, double t) {
  for (std::size_t i = 1; i < reference.size(); ++i) {
    if (reference[i][0] < t) continue;
    const double t0 = reference[i - 1][0], t1 = reference[i][0];
    const double v0 = reference[i - 1][column], v1 = reference[i][column];
    return t1 == t0 ? v1 : v0 + (v1 - v0) * (t - t0) / (t1 - t0);
  }
  return reference.back()[column];
}

// Compares printed rows with a reference, column by column, within `relative` of that
// column's largest magnitude.
void CompareRows(const std::vector<std::vector<double>>& rows, const std::vector<std::vector<double>>& reference,
                 const std::string& name, double relative) {
  ASSERT_GT(rows.size(), 10u);
  ASSERT_FALSE(reference.empty());
  const std::size_t columns = reference[0].size();
  for (std::size_t c = 1; c < columns; ++c) {
    double scale = 0.0;
    for (const auto& r : reference) scale = std::max(scale, std::fabs(r[c]));
    for (const auto& row : rows) {
      ASSERT_EQ(row.size(), columns);
      EXPECT_NEAR(row[c], ReferenceAt(reference, c, row[0]), relative * scale) << name << " column " << c << " at "
                                                                               << row[0];
    }
  }
}

test::ProgramRun RunReference(const std::string& name, const std::string& analysisSwitch) {
  const auto path = test::TestDataDir() / "app" / "reference" / (name + ".cir");
  return test::RunProgram(path, analysisSwitch);
}

// Runs a reference netlist through the program and compares its printed table.
void CompareProgramRun(const std::string& name, const std::string& analysisSwitch, double relative) {
  test::TempHome home;
  const test::ProgramRun run = RunReference(name, analysisSwitch);
  ASSERT_EQ(run.exitStatus, 0) << run.output << run.messages;
  CompareRows(test::ValueTableRows(run.output), test::ReadReferenceRows(name), name, relative);
}

TEST(SemiconductorCircuits, DiodeBridgeRectifierFollowsTheReference) {
  CompareProgramRun("diode_bridge_tran", "/T", 1e-3);
}

TEST(SemiconductorCircuits, BjtDifferentialPairAcFollowsTheReference) {
  CompareProgramRun("bjt_diff_pair_ac", "/A", 1e-3);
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
    CompareRows(rows, test::ReadReferenceRows(std::string("semiconductor_temperature_dc_") + temperature),
                temperature, 1e-3);
    if (!last.empty()) {
      EXPECT_LT(rows.back()[1], last.back()[1] - 0.1);  // the diode voltage falls with heat
    }
    last = rows;
  }
}

TEST(SemiconductorCircuits, CmosInverterTransferFollowsTheReference) {
  CompareProgramRun("cmos_inverter_dc", "/D", 1e-3);
}

// A level-2 NMOS against a level-3 PMOS: both laws through the program, the PMOS through
// the polarity.
TEST(SemiconductorCircuits, CmosInverterOfLevels2And3FollowsTheReference) {
  CompareProgramRun("cmos_inverter_levels23_dc", "/D", 1e-3);
}

// Levels 3 and 2 in AC: the small-signal conductances, Meyer, overlap and junction
// capacitances and a series resistance of both laws at their operating points (with
// models whose ngspice conductances are the slopes of its currents: the netlist says
// which parameters would part the two).
TEST(SemiconductorCircuits, MosfetStagesOfLevels3And2AcFollowTheReference) {
  CompareProgramRun("mosfet_levels23_ac", "/A", 1e-3);
}

// The mean period of the last ten rising crossings of mid-supply.
double RingPeriod(const std::vector<std::vector<double>>& rows, double mid = 1.5) {
  std::vector<double> crossings;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const double a = rows[i - 1][1], b = rows[i][1];
    if (a < mid && b >= mid) crossings.push_back(rows[i - 1][0] + (mid - a) * (rows[i][0] - rows[i - 1][0]) / (b - a));
  }
  if (crossings.size() < 11) return 0.0;
  return (crossings.back() - crossings[crossings.size() - 11]) / 10.0;
}

// The ring's period (about 1.08 ns) against ngspice's, within 3e-3: the device equations
// and the step sequence are the same, but this program's Newton loop may accept a time
// point after a single solve where ngspice solves twice, which leaves a first-order error
// in the step through the voltage-dependent Meyer capacitances (the netlist gives the
// numbers).
TEST(SemiconductorCircuits, RingOscillatorPeriodFollowsTheReference) {
  test::TempHome home;
  const test::ProgramRun run = RunReference("ring_oscillator_tran", "/T");
  ASSERT_EQ(run.exitStatus, 0) << run.output << run.messages;
  const double ours = RingPeriod(test::ValueTableRows(run.output));
  const double theirs = RingPeriod(test::ReadReferenceRows("ring_oscillator_tran"));
  ASSERT_GT(theirs, 1e-9);
  EXPECT_NEAR(ours, theirs, 3e-3 * theirs);
}

// BSIM3 NMOS and PMOS (the 0.18 um parameter sets of the device references) in an
// inverter's DC transfer, within 1e-3 of the supply (the references agree within 1e-7 V).
TEST(SemiconductorCircuits, Bsim3InverterTransferFollowsTheReference) {
  CompareProgramRun("bsim3_inverter_dc", "/D", 1e-3);
}

// The inverter switching a 10 fF load with BSIM3's charges (the two agree within 3e-6 V).
TEST(SemiconductorCircuits, Bsim3InverterTransientFollowsTheReference) {
  CompareProgramRun("bsim3_inverter_tran", "/T", 1e-3);
}

// A five-stage BSIM3 ring (period about 0.42 ns): the periods agree within 1e-5 at the
// 1 ps step; held to 1e-3.
TEST(SemiconductorCircuits, Bsim3RingOscillatorPeriodFollowsTheReference) {
  test::TempHome home;
  const test::ProgramRun run = RunReference("bsim3_ring_tran", "/T");
  ASSERT_EQ(run.exitStatus, 0) << run.output << run.messages;
  const double ours = RingPeriod(test::ValueTableRows(run.output), 0.9);
  const double theirs = RingPeriod(test::ReadReferenceRows("bsim3_ring_tran"), 0.9);
  ASSERT_GT(theirs, 1e-10);
  EXPECT_NEAR(ours, theirs, 1e-3 * theirs);
}

// An AC run's gain in dB within 1e-4 dB of the reference at every frequency, and its phase
// within 1e-4 rad.
std::vector<std::vector<double>> CompareGain(const std::string& name) {
  test::TempHome home;
  const test::ProgramRun run = RunReference(name, "/A");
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
  const test::ProgramRun run = RunReference("bsim3_nqs_tran", "/T");
  ASSERT_EQ(run.exitStatus, 0) << run.output << run.messages;
  std::vector<std::vector<double>> rows = test::ValueTableRows(run.output);
  std::erase_if(rows, [](const std::vector<double>& row) { return row.size() != 3; });
  CompareRows(rows, test::ReadReferenceRows("bsim3_nqs_tran"), "bsim3_nqs_tran", 1e-4);
}

}  // namespace
}  // namespace qv
