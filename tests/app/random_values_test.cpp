// Random values in runs through the program: resistors of 1k x (1 + r) on a 2 V source, r
// drawn by RND (new at every solved point), RNDR (once per run), RNDC (once per run
// branch, and a run without stepping has one) and RNDI(1m) (new at every whole
// millisecond, where a transient run places a breakpoint), and RND in a printed
// expression. While a DC solution is solved RND is 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "tests/app/program_run.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

enum class Change { EveryPoint, Never, EveryMillisecond };

struct ColumnCase {
  const char* name;
  int column;         // in the value table, after T
  Change change;
  double low, high;   // the range r in [0, 1] allows
};

// Rows of one column, as (time, value).
std::vector<std::pair<double, double>> Column(const std::vector<std::vector<double>>& rows, int column) {
  std::vector<std::pair<double, double>> values;
  for (const auto& row : rows) values.emplace_back(row[0], row[static_cast<std::size_t>(column)]);
  return values;
}

TEST(RandomValues, EachRandomFunctionChangesAtItsOwnInstants) {
  test::TempHome home;
  const test::ProgramRun run = test::RunProgramOnText(home.path(), "random.ckt",
                                                      "Random values\n"
                                                      "V1 1 0 DC 2\n"
                                                      "R1 1 0 {1k*(1+RND)}\n"
                                                      "R2 1 0 {1k*(1+RNDR)}\n"
                                                      "R3 1 0 {1k*(1+RNDC)}\n"
                                                      "R4 1 0 {1k*(1+RNDI(1m))}\n"
                                                      ".TRAN 0.1m 5m\n"
                                                      ".PRINT TRAN I(R1) I(R2) I(R3) I(R4) V(1)*RND\n"
                                                      ".OPTIONS NUMDGT=8\n"
                                                      ".END\n",
                                                      "/T");
  ASSERT_EQ(run.exitStatus, 0) << run.output;
  // The value table's rows (the operating point table above it has two columns).
  auto rows = test::ValueTableRows(run.output);
  std::erase_if(rows, [](const std::vector<double>& row) { return row.size() != 6; });
  ASSERT_EQ(rows.size(), 51u) << run.output;

  const ColumnCase cases[] = {
      {"I(R1), RND", 1, Change::EveryPoint, 1e-3, 2e-3},
      {"I(R2), RNDR", 2, Change::Never, 1e-3, 2e-3},
      {"I(R3), RNDC", 3, Change::Never, 1e-3, 2e-3},
      {"I(R4), RNDI(1m)", 4, Change::EveryMillisecond, 1e-3, 2e-3},
      {"V(1)*RND", 5, Change::EveryPoint, 0.0, 2.0},
  };
  for (const ColumnCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto values = Column(rows, c.column);
    const double slack = 1e-7 * c.high;  // eight printed digits
    std::set<double> distinct;
    for (const auto& [time, value] : values) {
      EXPECT_GE(value, c.low - slack) << "T=" << time;
      EXPECT_LE(value, c.high + slack) << "T=" << time;
      distinct.insert(value);
    }
    switch (c.change) {
      case Change::EveryPoint: {
        // Values drawn afresh at each point: nearly all differ, and 51 of them reach both
        // quarters of the range at the ends (each misses one with odds of 0.75^51).
        EXPECT_GT(distinct.size(), values.size() / 2);
        const double quarter = 0.25 * (c.high - c.low);
        EXPECT_LT(*distinct.begin(), c.low + quarter);
        EXPECT_GT(*distinct.rbegin(), c.high - quarter);
        break;
      }
      case Change::Never:
        EXPECT_EQ(distinct.size(), 1u);
        break;
      case Change::EveryMillisecond: {
        // Within each millisecond one value (rows near its end may interpolate towards the
        // next); from one millisecond to the next a new one.
        std::vector<std::set<double>> perMillisecond(5);
        for (const auto& [time, value] : values) {
          const double ms = time * 1e3;
          const int k = static_cast<int>(std::floor(ms + 1e-9));
          if (k < 5 && ms - k < 0.85) perMillisecond[static_cast<std::size_t>(k)].insert(value);
        }
        std::set<double> firstValues;
        for (const auto& group : perMillisecond) {
          ASSERT_EQ(group.size(), 1u);
          firstValues.insert(*group.begin());
        }
        EXPECT_GE(firstValues.size(), 4u);
        break;
      }
    }
  }
}

TEST(RandomValues, RndIsOneWhileADcSolutionIsSolved) {
  test::TempHome home;
  const test::ProgramRun run = test::RunProgramOnText(home.path(), "random_dc.ckt",
                                                      "RND in a DC sweep\n"
                                                      "V1 1 0 DC 2\n"
                                                      "R1 1 0 {1k*(1+RND)}\n"
                                                      ".DC V1 0 2 0.5\n"
                                                      ".PRINT DC I(R1) V(1)*RND\n"
                                                      ".OPTIONS NUMDGT=8\n"
                                                      ".END\n",
                                                      "/D");
  ASSERT_EQ(run.exitStatus, 0) << run.output;
  auto rows = test::ValueTableRows(run.output);
  std::erase_if(rows, [](const std::vector<double>& row) { return row.size() != 3; });
  ASSERT_EQ(rows.size(), 5u) << run.output;
  for (const auto& row : rows) {
    const double v = row[0];
    EXPECT_NEAR(row[1], v / 2e3, 1e-12) << "V1=" << v;  // R1 = 2k at every point
    EXPECT_NEAR(row[2], v, 1e-9) << "V1=" << v;
  }
}

// A stepped value that the circuit's compile reads ({RB}) compiles the circuit again for
// each case; the function source's RND must go on changing in every case (the run once
// kept the first case's freed expressions in its refresh list).
TEST(RandomValues, RndKeepsChangingInCasesCompiledAgain) {
  test::TempHome home;
  const test::ProgramRun run = test::RunProgramOnText(home.path(), "random_step.ckt",
                                                      "RND in stepped cases\n"
                                                      ".PARAM RB=1K\n"
                                                      "V1 IN 0 DC 1\n"
                                                      "R1 IN OUT 1K\n"
                                                      "R2 OUT 0 {RB}\n"
                                                      "B1 AMP 0 V=V(OUT)*(1+0.01*RND)\n"
                                                      "RL AMP 0 1K\n"
                                                      ".STEP PARAM RB LIST 1K 2K 3K\n"
                                                      ".TRAN 100U 2M\n"
                                                      ".PRINT TRAN V(AMP)\n"
                                                      ".OPTIONS NUMDGT=8\n"
                                                      ".END\n",
                                                      "/T");
  ASSERT_EQ(run.exitStatus, 0) << run.output;
  auto rows = test::ValueTableRows(run.output);
  std::erase_if(rows, [](const std::vector<double>& row) { return row.size() != 2; });
  ASSERT_EQ(rows.size(), 3u * 21u) << run.output;
  const double divider[] = {0.5, 2.0 / 3.0, 0.75};  // V(OUT) of each case
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    std::set<double> distinct;
    for (int i = 0; i < 21; ++i) {
      const double v = rows[static_cast<std::size_t>(21 * k + i)][1];
      EXPECT_GE(v, divider[k] * (1 - 1e-7));
      EXPECT_LE(v, divider[k] * 1.01 * (1 + 1e-7));
      distinct.insert(v);
    }
    EXPECT_GT(distinct.size(), 10u);
  }
}

}  // namespace
}  // namespace qv
