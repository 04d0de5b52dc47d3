// The powers of resistors, capacitors and inductors read through the program: their
// instances carry no power record until something reads their powers, and then the
// values are those of the circuit (closed forms of a divider).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/app/program_run.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

// V1 sweeps 0..2 V over R1 = 1 k and R2 = 3 k in series, with an inductor in the path and
// a capacitor across R2 (no DC power in either): PD = I^2 R with I = V / 4 k.
TEST(PassivePowersProgram, DcSweepPrintsTheDividerPowers) {
  test::TempHome home;
  const test::ProgramRun run = test::RunProgramOnText(
      home.path(), "divider.ckt",
      "divider\nV1 1 0 DC 0\nR1 1 2 1K\nL1 2 3 1M\nR2 3 0 3K\nC1 3 0 1N\nRX 1 0 10K\n.OPTIONS NUMDGT=10\n"
      ".DC V1 0 2 0.5\n.PRINT DC PD(R1) PD(R2) PD(RX) PS(C1) PS(L1)\n.END\n",
      "/D");
  ASSERT_EQ(run.exitStatus, 0) << run.messages << run.output;
  const std::vector<std::vector<double>> rows = test::ValueTableRows(run.output);
  ASSERT_EQ(rows.size(), 5u) << run.output;
  for (const std::vector<double>& row : rows) {
    ASSERT_EQ(row.size(), 6u);
    const double v = row[0], i = v / 4e3;
    EXPECT_NEAR(row[1], i * i * 1e3, 1e-12) << "V1=" << v;
    EXPECT_NEAR(row[2], i * i * 3e3, 1e-12) << "V1=" << v;
    EXPECT_NEAR(row[3], v * v / 1e4, 1e-12) << "V1=" << v;
    EXPECT_NEAR(row[4], 0.0, 1e-15) << "V1=" << v;
    EXPECT_NEAR(row[5], 0.0, 1e-15) << "V1=" << v;
  }
}

}  // namespace
}  // namespace qv
