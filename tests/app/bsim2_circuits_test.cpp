// BSIM2 (level 5) MOSFETs run through the program against ngspice's level 5 for the same
// netlists (tests/data/app/reference, bsim2_make_reference.sh there): drain currents at a
// grid of biases, the small-signal admittances (conductances and charge derivatives) at
// those biases, an inverter's DC transfer, a common-source stage in AC and a ring
// oscillator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/program_run.h"
#include "tests/app/reference_compare.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

// The printed rows of one run, the tables of several .PRINT statements joined side by
// side (each statement prints its own table with the sweep value first).
std::vector<double> JoinedFirstPoint(const std::vector<std::vector<double>>& rows) {
  std::vector<double> joined;
  for (const auto& r : rows) {
    if (joined.empty()) joined.push_back(r[0]);
    else if (r[0] != joined[0]) continue;
    joined.insert(joined.end(), r.begin() + 1, r.end());
  }
  return joined;
}

// Twenty devices (linear, saturation, strong inversion, body bias, hot-electron output
// resistance, the spline and exponential regions of the gate drive, short and narrow
// devices, a forward-biased bulk, reversed drain and source, PMOS in each direction, and
// the default VBB): each drain current within 1e-6 of ngspice's at its own bias.
TEST(Bsim2Circuits, DrainCurrentsAtABiasGridFollowTheReferenceWithin1e6) {
  test::TempHome home;
  const test::ProgramRun run = test::RunReference("bsim2_bias_dc", "/D");
  ASSERT_EQ(run.exitStatus, 0) << run.output << run.messages;
  const auto rows = test::ValueTableRows(run.output);
  const auto reference = test::ReadReferenceRows("bsim2_bias_dc");
  ASSERT_FALSE(rows.empty());
  ASSERT_FALSE(reference.empty());
  ASSERT_EQ(reference.front().size(), 21u);
  const std::vector<double> ours = JoinedFirstPoint(rows);
  ASSERT_EQ(ours.size(), 21u);
  for (std::size_t c = 1; c < 21; ++c) {
    const double theirs = reference.front()[c];
    ASSERT_GT(std::fabs(theirs), 1e-9) << "device " << c;
    EXPECT_NEAR(ours[c], theirs, 1e-6 * std::fabs(theirs)) << "device " << c;
  }
}

// A model without VBB keeps the table's 5: every bulk bias below 2 VBB = 10 V is raised to
// 10 V in the equations, as in the published model, so a transistor at 0 V and one at
// -2 V on the bulk carry the same channel current (their drain junctions differ by
// picoamperes).
TEST(Bsim2Circuits, TheDefaultVbbHoldsEveryBulkBiasAtTenVoltsAsIntended) {
  test::TempHome home;
  const test::ProgramRun run = test::RunReference("bsim2_bias_dc", "/D");
  ASSERT_EQ(run.exitStatus, 0) << run.output << run.messages;
  const std::vector<double> ours = JoinedFirstPoint(test::ValueTableRows(run.output));
  ASSERT_EQ(ours.size(), 21u);
  const double atZero = ours[19], atMinusTwo = ours[20];
  ASSERT_GT(std::fabs(atZero), 1e-4);
  EXPECT_NE(atZero, atMinusTwo);
  EXPECT_NEAR(atMinusTwo, atZero, 1e-11);
}

// The gate, drain and bulk currents of each device with a 1 V AC source on one terminal:
// -gm, -gds, -gmbs and the junction conductances, and w times the nine charge
// derivatives. Each within 1e-6 of ngspice's (and 1e-17 A, the difference of the two
// programs' thermal voltages in the 4e-14 S of the junctions).
void CompareAdmittances(const std::string& name) {
  test::TempHome home;
  const test::ProgramRun run = test::RunReference(name, "/A");
  ASSERT_EQ(run.exitStatus, 0) << run.output << run.messages;
  const std::vector<double> ours = JoinedFirstPoint(test::ValueTableRows(run.output));
  const auto reference = test::ReadReferenceRows(name);
  ASSERT_FALSE(reference.empty());
  const std::vector<double>& theirs = reference.front();
  ASSERT_EQ(theirs.size(), 1u + 15u * 6u);
  ASSERT_EQ(ours.size(), theirs.size());
  int charges = 0;
  for (std::size_t c = 1; c < theirs.size(); ++c) {
    EXPECT_NEAR(ours[c], theirs[c], 1e-6 * std::fabs(theirs[c]) + 1e-17)
        << name << " device column " << c << " (device " << (c - 1) / 6 << ")";
    charges += c % 2 == 0 && std::fabs(theirs[c]) > 1e-9;
  }
  EXPECT_GT(charges, 20) << "the imaginary parts carry the charge derivatives";
}

TEST(Bsim2Circuits, AdmittancesOfTheGateFollowTheReferenceWithin1e6) { CompareAdmittances("bsim2_bias_ac_gate"); }
TEST(Bsim2Circuits, AdmittancesOfTheDrainFollowTheReferenceWithin1e6) { CompareAdmittances("bsim2_bias_ac_drain"); }
TEST(Bsim2Circuits, AdmittancesOfTheBulkFollowTheReferenceWithin1e6) { CompareAdmittances("bsim2_bias_ac_bulk"); }

// The N2 model card of the bias grid with its XPART set to `flag` and named `name`.
std::string GridModel(const std::string& name, int flag) {
  std::ifstream in(test::TestDataDir() / "app" / "reference" / "bsim2_bias_dc.cir");
  std::string line, card;
  bool inside = false;
  while (std::getline(in, line)) {
    if (line.rfind(".MODEL ", 0) == 0) inside = line.rfind(".MODEL N2 ", 0) == 0;
    if (inside) card += line + "\n";
  }
  const std::size_t at = card.find("XPART=0");
  EXPECT_NE(at, std::string::npos);
  card.replace(at, 7, "XPART=" + std::to_string(flag));
  card.replace(7, 2, name);
  return card;
}

// A partition flag of -2 to -24 makes the routine return a conductance or a charge
// derivative (in pF) in place of the drain current: through the program, the drain
// "current" of the saturated device 2 of the grid (gate 2 V, drain 4 V) with each flag
// against ngspice's admittances of the same device (its AC grid: the drain's real part
// is -gm with the gate excited, -(gds + gbd) with the drain, -(gmbs - gbd) with the bulk;
// the gate's and drain's imaginary parts -w cggb and -w cdgb with the gate excited).
TEST(Bsim2Circuits, ThePartitionFlagReturnsConductancesAndCapacitances) {
  test::TempHome home;
  const double w = 2.0 * M_PI * 100e6, gbd = 1e-12 + 2e-15 / 0.025864, pico = 1e-12;
  const auto gate = test::ReadReferenceRows("bsim2_bias_ac_gate").front();
  const auto drain = test::ReadReferenceRows("bsim2_bias_ac_drain").front();
  const auto bulk = test::ReadReferenceRows("bsim2_bias_ac_bulk").front();
  const std::size_t at = 1 + 6 * 1;  // the grid's device 2, the second of the AC grid
  const struct {
    int flag;
    double expected;
    double slack;  // the junction conductance where the admittance carries it
  } cases[] = {
      {-2, -gate[at + 2], 0.0},
      {-3, -drain[at + 2] - gbd, 2e-15},
      {-5, -bulk[at + 2] + gbd, 2e-15},
      {-10, -gate[at + 1] / w / pico, 0.0},
      {-18, -gate[at + 3] / w / pico, 0.0},
  };
  std::string netlist = "partition flags\nVX X 0 DC 0\nRX X 0 1K\nVG G 0 DC 2\nVD D 0 DC 4\n";
  std::string print = ".PRINT DC";
  for (const auto& c : cases) {
    const std::string n = std::to_string(-c.flag);
    netlist += "VD" + n + " D D" + n + " DC 0\nM" + n + " D" + n + " G 0 0 F" + n + " L=2U W=10U AD=20P AS=20P\n" +
               GridModel("F" + n, c.flag);
    print += " I(VD" + n + ")";
  }
  netlist += ".OPTIONS NUMDGT=10 RELTOL=1E-7 ABSTOL=1E-15 VNTOL=1E-9\n.DC VX 0 1 1\n" + print + "\n.END\n";
  const test::ProgramRun run = test::RunProgramOnText(home.path(), "flags.ckt", netlist, "/D");
  ASSERT_EQ(run.exitStatus, 0) << run.output << run.messages;
  const auto rows = test::ValueTableRows(run.output);
  ASSERT_FALSE(rows.empty());
  ASSERT_EQ(rows.front().size(), 1 + std::size(cases));
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    // The ammeter's current flows into the drain: the returned value less the drain
    // junction's current (about -4e-12 A at vbd = -4 V).
    const double returned = rows.front()[1 + k];
    ASSERT_GT(std::fabs(cases[k].expected), 1e-9) << cases[k].flag;
    EXPECT_NEAR(returned, cases[k].expected, 1e-6 * std::fabs(cases[k].expected) + cases[k].slack + 5e-12)
        << "XPART=" << cases[k].flag;
  }
}

TEST(Bsim2Circuits, InverterTransferFollowsTheReference) { test::CompareProgramRun("bsim2_inverter_dc", "/D", 1e-6); }

// The conductances and the nine charge derivatives with overlap and junction capacitances
// at the operating point, from 1 kHz to 10 GHz.
TEST(Bsim2Circuits, CommonSourceStageAcFollowsTheReference) { test::CompareProgramRun("bsim2_cs_ac", "/A", 1e-6); }

// The ring, started by the same current pulse in both programs: its waveform over the
// first 20 ns within 1e-3 of its scale (the supply), its period within 1e-4 and its swing
// within 1e-3 of the supply over the whole run.
TEST(Bsim2Circuits, RingOscillatorFollowsTheReference) {
  test::TempHome home;
  const test::ProgramRun run = test::RunReference("bsim2_ring_tran", "/T");
  ASSERT_EQ(run.exitStatus, 0) << run.output << run.messages;
  const auto ours = test::ValueTableRows(run.output);
  const auto theirs = test::ReadReferenceRows("bsim2_ring_tran");
  std::vector<std::vector<double>> early;
  for (const auto& r : ours)
    if (r[0] <= 20e-9) early.push_back(r);
  test::CompareRows(early, theirs, "bsim2_ring_tran", 1e-3, 400);
  const double period = test::RingPeriod(theirs, 2.5);
  ASSERT_GT(period, 1e-9);
  EXPECT_NEAR(test::RingPeriod(ours, 2.5), period, 1e-4 * period);
  auto swing = [](const std::vector<std::vector<double>>& rows, bool high) {
    double extreme = high ? -1e9 : 1e9;
    for (const auto& r : rows)
      if (r[0] > 5e-9) extreme = high ? std::max(extreme, r[1]) : std::min(extreme, r[1]);
    return extreme;
  };
  EXPECT_NEAR(swing(ours, true), swing(theirs, true), 5e-3);
  EXPECT_NEAR(swing(ours, false), swing(theirs, false), 5e-3);
}

}  // namespace
}  // namespace qv
