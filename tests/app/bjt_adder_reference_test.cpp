// An analog four-bit adder of BJT/resistor NAND gates in three levels of subcircuits
// (tests/data/app/reference/bjt_adder4_tran.cir), driven by PULSE sources: its sum and
// carry outputs follow ngspice's waveforms, and once each input pattern has settled they
// read A + B + carry-in as binary levels.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/app/reference_compare.h"

namespace qv {
namespace {

// The source's level (0 or 5 V) of a PULSE(v1 v2 delay 1N 1N width period) between edges.
bool AdderInputHigh(double t, bool startsHigh, double delay, double period) {
  if (t < delay) return startsHigh;
  const double phase = std::fmod(t - delay, period);
  return phase < period / 2 ? !startsHigh : startsHigh;
}

// The times at which a column crosses 2.5 V (linear between rows).
std::vector<double> AdderCrossings(const std::vector<std::vector<double>>& rows, std::size_t column) {
  std::vector<double> times;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const double a = rows[i - 1][column] - 2.5, b = rows[i][column] - 2.5;
    if ((a < 0) != (b < 0)) times.push_back(rows[i - 1][0] + a / (a - b) * (rows[i][0] - rows[i - 1][0]));
  }
  return times;
}

TEST(BjtAdderReference, FourBitAdderFollowsTheReferenceAndAdds) {
  test::TempHome home;
  const test::ProgramRun run = test::RunReference("bjt_adder4_tran", "/T");
  ASSERT_EQ(run.exitStatus, 0) << run.output << run.messages;
  const auto rows = test::ValueTableRows(run.output);
  const auto reference = test::ReadReferenceRows("bjt_adder4_tran");
  test::CompareRows(rows, reference, "bjt_adder4_tran", 5e-2, 100);
  // The outputs cross half the supply as often as in the reference, each within 0.5 ns.
  for (std::size_t column = 1; column <= 5; ++column) {
    const std::vector<double> ours = AdderCrossings(rows, column), theirs = AdderCrossings(reference, column);
    ASSERT_EQ(ours.size(), theirs.size()) << "column " << column;
    for (std::size_t i = 0; i < ours.size(); ++i) EXPECT_NEAR(ours[i], theirs[i], 0.5e-9) << "column " << column;
  }
  // One input pattern every 40 ns: A counts, B is 0101 then 1010 from 320 ns, the carry-in
  // is high from 120 to 320 ns and from 520 ns. Four nanoseconds before each change (a printed row) the
  // outputs show the sum.
  const double unit = 40e-9;
  for (int k = 1; k <= 16; ++k) {
    const double t = k * unit - 4e-9;
    int a = 0;
    for (int bit = 0; bit < 4; ++bit) a |= AdderInputHigh(t, false, unit * (1 << bit), 2 * unit * (1 << bit)) << bit;
    const int b = AdderInputHigh(t, false, 8 * unit, 16 * unit) ? 10 : 5;
    const int carry = AdderInputHigh(t, false, 3 * unit, 10 * unit) ? 1 : 0;
    const int sum = a + b + carry;
    const std::vector<double>* nearest = nullptr;
    for (const auto& row : rows)
      if (!nearest || std::fabs(row[0] - t) < std::fabs((*nearest)[0] - t)) nearest = &row;
    ASSERT_NE(nearest, nullptr);
    ASSERT_LT(std::fabs((*nearest)[0] - t), 2e-9);
    for (int bit = 0; bit < 5; ++bit) {
      const double v = (*nearest)[static_cast<std::size_t>(bit) + 1];
      if ((sum >> bit) & 1)
        EXPECT_GT(v, 4.0) << "t=" << t << " bit " << bit << " of " << a << "+" << b << "+" << carry;
      else
        EXPECT_LT(v, 0.5) << "t=" << t << " bit " << bit << " of " << a << "+" << b << "+" << carry;
    }
  }
}

}  // namespace
}  // namespace qv
