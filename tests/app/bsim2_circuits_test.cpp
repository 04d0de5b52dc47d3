// BSIM2 (level 5) MOSFETs run through the program against ngspice's level 5 for the same
// netlists (tests/data/app/reference, bsim2_make_reference.sh there): drain currents at a
// grid of biases, the small-signal admittances (conductances and charge derivatives) at
// those biases, an inverter's DC transfer, a common-source stage in AC and a ring
// oscillator.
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
