// A large netlist through the program as a user runs it: a resistor ladder of 1000
// sections (series 1K, shunt 10K) driven by V1, swept by .DC. Its node voltages and
// currents have a closed form, computed here from the ladder's far end: the impedance
// looking into node k + 1 is Z(k) = RP || (RS + Z(k + 1)), so V(k + 1) = V(k) Z(k) / (RS + Z(k)).
// The run also reads a part current (the part table is then built on demand).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/app/program_run.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

constexpr int kSections = 1000;
constexpr double kSeries = 1e3, kShunt = 10e3;

std::string Ladder() {
  std::string text = "ladder of 2000 resistors\nV1 1 0 DC 1\n";
  for (int i = 1; i <= kSections; ++i) {
    const std::string a = std::to_string(i), b = std::to_string(i + 1);
    text += "RS" + a + " " + a + " " + b + " 1K\nRP" + a + " " + b + " 0 10K\n";
  }
  text += ".DC V1 0 1 1\n.OPTIONS NUMDGT=10\n.PRINT DC V(2) V(3) V(11) I(RS1) I(V1)\n.END\n";
  return text;
}

TEST(LargeNetlist, ResistorLadderMatchesItsClosedForm) {
  test::TempHome home;
  // Z[k]: the impedance into node k + 1 (k = 1 .. kSections), from the far end.
  std::vector<double> z(kSections + 2, 0.0);
  z[kSections] = kShunt;
  for (int k = kSections - 1; k >= 1; --k) {
    const double tail = kSeries + z[k + 1];
    z[k] = kShunt * tail / (kShunt + tail);
  }
  std::vector<double> v(kSections + 2, 0.0);  // node voltages at V1 = 1
  v[1] = 1.0;
  for (int k = 1; k <= kSections; ++k) v[k + 1] = v[k] * z[k] / (kSeries + z[k]);
  const double inputCurrent = 1.0 / (kSeries + z[1]);

  const test::ProgramRun run = test::RunProgramOnText(home.path(), "ladder.ckt", Ladder(), "/D");
  ASSERT_EQ(run.exitStatus, 0) << run.output << run.messages;
  const auto rows = test::ValueTableRows(run.output);
  ASSERT_GE(rows.size(), 2u) << run.output;
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), 6u);
    const double source = row[0];  // the sweep value, V1
    const auto near = [](double value, double expected) { EXPECT_NEAR(value, expected, 1e-9 * std::fabs(expected) + 1e-18); };
    near(row[1], source * v[2]);
    near(row[2], source * v[3]);
    near(row[3], source * v[11]);
    near(row[4], source * inputCurrent);
    near(row[5], -source * inputCurrent);
  }
  EXPECT_DOUBLE_EQ(rows.back()[0], 1.0);
}

}  // namespace
}  // namespace qv
