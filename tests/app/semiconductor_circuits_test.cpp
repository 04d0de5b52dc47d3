// Whole semiconductor circuits run through the program, against ngspice's waveforms for
// the same netlists (tests/data/app/reference, make_reference.sh there).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/app/compiled_circuit_fixture.h"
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

// The ring's period (about 1.08 ns) against ngspice's, within 3e-3: the device equations
// and the step sequence are the same, but this program's Newton loop may accept a time
// point after a single solve where ngspice solves twice, which leaves a first-order error
// in the step through the voltage-dependent Meyer capacitances (the netlist gives the
// numbers).
TEST(SemiconductorCircuits, RingOscillatorPeriodFollowsTheReference) {
  test::TempHome home;
  const test::ProgramRun run = test::RunReference("ring_oscillator_tran", "/T");
  ASSERT_EQ(run.exitStatus, 0) << run.output << run.messages;
  const double ours = test::RingPeriod(test::ValueTableRows(run.output), 1.5);
  const double theirs = test::RingPeriod(test::ReadReferenceRows("ring_oscillator_tran"), 1.5);
  ASSERT_GT(theirs, 1e-9);
  EXPECT_NEAR(ours, theirs, 3e-3 * theirs);
}

}  // namespace
}  // namespace qv
