// Whole semiconductor circuits run through the program, against ngspice's waveforms for
// the same netlists (tests/data/app/reference, make_reference.sh there).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/app/compiled_circuit_fixture.h"
#include "tests/app/program_run.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

using test::ReferenceAt;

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
double RingPeriod(const std::vector<std::vector<double>>& rows) {
  std::vector<double> crossings;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const double a = rows[i - 1][1], b = rows[i][1];
    if (a < 1.5 && b >= 1.5) crossings.push_back(rows[i - 1][0] + (1.5 - a) * (rows[i][0] - rows[i - 1][0]) / (b - a));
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

}  // namespace
}  // namespace qv
