// Monte Carlo runs through the program: .MC on netlists whose models carry LOT and DEV
// tolerances. The values of the runs are checked against the distributions they are drawn
// from (bounds, mean and spread with a fixed seed), the same seed repeats the output, LOT
// moves a model's devices together, worst case lands on the corners, and cases without a
// solution are left out after a bound instead of ending or hanging the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "tests/app/program_run.h"
#include "tests/app/stepped_tables.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

struct Moments {
  double mean = 0.0, sigma = 0.0, low = 1e300, high = -1e300;
};

Moments Of(const std::vector<double>& values) {
  Moments m;
  for (double v : values) {
    m.mean += v;
    m.low = std::min(m.low, v);
    m.high = std::max(m.high, v);
  }
  m.mean /= static_cast<double>(values.size());
  for (double v : values) m.sigma += (v - m.mean) * (v - m.mean);
  m.sigma = std::sqrt(m.sigma / static_cast<double>(values.size()));
  return m;
}

// Column `column` of the first row of every branch.
std::vector<double> FirstRowValues(const std::string& output, std::size_t column) {
  std::vector<double> values;
  for (const auto& branch : test::Branches(test::ValueTableRows(output))) values.push_back(branch.front()[column]);
  return values;
}

std::string Divider(const std::string& model, const std::string& monteCarlo) {
  return "Monte Carlo divider\nV1 IN 0 DC 1\nR1 IN OUT RM 1k\nR2 OUT 0 RM 1k\n.MODEL RM RES(" + model +
         ")\n.OPTIONS NUMDGT=10\n.DC V1 1 2 1\n" + monteCarlo + "\n.PRINT DC V(OUT)\n.END\n";
}

// 2000 runs of a divider of two 10 % resistors (uniform): every ratio lies within the
// corners 0.45 .. 0.55, mean and spread within 3 % of those of r2 / (r1 + r2) for
// independent uniform r1, r2 (computed here by quadrature).
TEST(MonteCarloRuns, UniformDividerStaysInBoundsWithTheTheoreticalMoments) {
  test::TempHome home;
  const test::ProgramRun run =
      test::RunProgramOnText(home.path(), "mc.ckt", Divider("R=1 DEV=10%", ".MC 2000 UNIFORM SEED=7"), "/D");
  ASSERT_EQ(run.exitStatus, 0) << run.messages;
  const std::vector<double> values = FirstRowValues(run.output, 1);
  ASSERT_EQ(values.size(), 2000u);
  const Moments m = Of(values);
  EXPECT_GE(m.low, 0.45 - 1e-9);
  EXPECT_LE(m.high, 0.55 + 1e-9);
  double sum = 0.0, squares = 0.0;
  constexpr int kGrid = 400;
  for (int i = 0; i < kGrid; ++i) {
    for (int j = 0; j < kGrid; ++j) {
      const double r1 = 0.9 + 0.2 * (i + 0.5) / kGrid, r2 = 0.9 + 0.2 * (j + 0.5) / kGrid;
      const double ratio = r2 / (r1 + r2);
      sum += ratio;
      squares += ratio * ratio;
    }
  }
  const double mean = sum / (kGrid * kGrid);
  const double sigma = std::sqrt(squares / (kGrid * kGrid) - mean * mean);
  EXPECT_NEAR(m.mean, mean, 0.03 * mean);
  EXPECT_NEAR(m.sigma, sigma, 0.03 * sigma);
}

// One resistor fed by 1 mA shows its own factor. Gauss: sigma = tolerance / SD over the
// population cut at three sigmas (0.9866 of it); the values stay within 3 SD-sigmas.
TEST(MonteCarloRuns, GaussianToleranceSpreadsByToleranceOverSd) {
  test::TempHome home;
  const char* text = "Gaussian resistor\nI1 0 A DC 1m\nR1 A 0 RM 1k\n.MODEL RM RES(R=1 DEV=10%)\n"
                     ".OPTIONS NUMDGT=10\n.DC I1 1m 2m 1m\n.MC 2000 GAUSS SEED=5\n.PRINT DC V(A)\n.END\n";
  const test::ProgramRun run = test::RunProgramOnText(home.path(), "gauss.ckt", text, "/D");
  ASSERT_EQ(run.exitStatus, 0) << run.messages;
  const Moments m = Of(FirstRowValues(run.output, 1));
  const double sigma = 0.9866 * 0.1 / 2.58;
  EXPECT_NEAR(m.mean, 1.0, 0.03 * sigma);
  EXPECT_NEAR(m.sigma, sigma, 0.05 * sigma);  // 2000 Gaussian draws estimate sigma to 1.6 %
  EXPECT_GE(m.low, 1.0 - 3.01 * 0.1 / 2.58);
  EXPECT_LE(m.high, 1.0 + 3.01 * 0.1 / 2.58);
}

// LOT 10 % moves both resistors of the model together, DEV 1 % each on its own: their sum
// spreads like a 10 % value taken twice, their ratio only by the DEV part.
TEST(MonteCarloRuns, LotMovesAModelsDevicesTogetherDevEachOnItsOwn) {
  test::TempHome home;
  const char* text = "LOT and DEV\nI1 0 A DC 1m\nR1 A B RM 1k\nR2 B 0 RM 1k\n.MODEL RM RES(R=1 LOT=10% DEV=1%)\n"
                     ".OPTIONS NUMDGT=10\n.DC I1 1m 2m 1m\n.MC 1000 UNIFORM SEED=9\n.PRINT DC V(A) V(B)\n.END\n";
  const test::ProgramRun run = test::RunProgramOnText(home.path(), "lotdev.ckt", text, "/D");
  ASSERT_EQ(run.exitStatus, 0) << run.messages;
  const std::vector<double> sums = FirstRowValues(run.output, 1), lower = FirstRowValues(run.output, 2);
  ASSERT_EQ(sums.size(), 1000u);
  double widest = 0.0;
  for (std::size_t i = 0; i < sums.size(); ++i) widest = std::max(widest, std::fabs(lower[i] / sums[i] - 0.5));
  EXPECT_LE(widest, 0.01 / (2 * 0.9) + 1e-9);
  EXPECT_GT(widest, 0.002);  // DEV is drawn
  // var(r1 + r2) = 4 var(LOT) + 2 var(DEV) for uniform draws: independent LOTs would give
  // only sqrt(2) times a LOT's spread.
  const double expected = std::sqrt(4 * 0.01 / 3 + 2 * 0.0001 / 3);
  EXPECT_NEAR(Of(sums).sigma, expected, 0.04 * expected);
}

TEST(MonteCarloRuns, WorstCaseLandsOnTheCorners) {
  test::TempHome home;
  const test::ProgramRun run =
      test::RunProgramOnText(home.path(), "wc.ckt", Divider("R=1 DEV=10%", ".MC 60 WCASE SEED=4"), "/D");
  ASSERT_EQ(run.exitStatus, 0) << run.messages;
  std::set<long long> corners;
  for (double v : FirstRowValues(run.output, 1)) {
    const bool corner = std::fabs(v - 0.45) < 1e-9 || std::fabs(v - 0.5) < 1e-9 || std::fabs(v - 0.55) < 1e-9;
    EXPECT_TRUE(corner) << v;
    corners.insert(std::llround(v * 100));
  }
  EXPECT_EQ(corners, (std::set<long long>{45, 50, 55}));
}

// A series resistance drawn at a worst-case corner of 100 % lands on 0 or 20 ohm: the
// case at 0 has no internal node, so it is compiled for its draw (and the next case again).
// At 1 mA the diode's voltage is the junction's plus 1 mA times the drawn RS.
TEST(MonteCarloRuns, DrawsThatChangeTheStructureAreCompiledIn) {
  test::TempHome home;
  const char* text = "Diode RS drawn\nI1 0 A DC 1m\nD1 A 0 DX\n.MODEL DX D(IS=1e-14 RS=10 DEV=100%)\n"
                     ".OPTIONS NUMDGT=10 RELTOL=1E-9\n.DC I1 1m 2m 1m\n.MC 16 WCASE SEED=5\n.PRINT DC V(A)\n.END\n";
  const test::ProgramRun run = test::RunProgramOnText(home.path(), "rs.ckt", text, "/D");
  ASSERT_EQ(run.exitStatus, 0) << run.messages;
  const std::vector<double> values = FirstRowValues(run.output, 1);
  ASSERT_EQ(values.size(), 16u) << run.output;
  const double vt = 1.380649e-23 * 300.15 / 1.602176634e-19;
  const double junction = vt * std::log(1e-3 / 1e-14 + 1.0);
  const double lowest = *std::min_element(values.begin(), values.end());
  EXPECT_NEAR(lowest, junction, 1e-4);
  int zeros = 0, twenties = 0;
  for (double v : values) {
    if (std::fabs(v - lowest) < 1e-9) ++zeros;
    else if (std::fabs(v - lowest - 0.02) < 1e-7) ++twenties;
    else ADD_FAILURE() << v << " is no corner";
  }
  EXPECT_GT(zeros, 0);
  EXPECT_GT(twenties, 0);
}

// A positive seed repeats the whole output; another seed gives other values; with ZERO
// the first case is the nominal circuit.
TEST(MonteCarloRuns, TheSameSeedGivesTheSameOutput) {
  test::TempHome home;
  auto run = [&](const char* monteCarlo) {
    const test::ProgramRun r = test::RunProgramOnText(home.path(), "seed.ckt", Divider("R=1 DEV=10%", monteCarlo), "/D");
    EXPECT_EQ(r.exitStatus, 0) << r.messages;
    return FirstRowValues(r.output, 1);
  };
  const std::vector<double> first = run(".MC 20 UNIFORM SEED=11");
  EXPECT_EQ(first.size(), 20u);
  EXPECT_EQ(run(".MC 20 UNIFORM SEED=11"), first);
  EXPECT_NE(run(".MC 20 UNIFORM SEED=12"), first);
  const std::vector<double> zero = run(".MC 20 UNIFORM SEED=11 ZERO");
  ASSERT_EQ(zero.size(), 20u);
  EXPECT_DOUBLE_EQ(zero[0], 0.5);
  EXPECT_NE(zero[1], 0.5);
}

// A switch that shorts its own control node has no operating point when the drawn R1 puts
// the open switch above its threshold: those cases are left out and the run goes on; a
// circuit that fails for every draw ends after eleven cases in a row instead of going on.
TEST(MonteCarloRuns, CasesWithoutASolutionAreLeftOutWithinABound) {
  test::TempHome home;
  auto netlist = [](const char* roff, int runs) {
    return std::string("Switch shorting its own control node\nV1 A 0 DC 1\nR1 A X RM 1k\nS1 X 0 X 0 SMOD\n"
                       ".MODEL RM RES(R=1 DEV=10%)\n.MODEL SMOD VSWITCH(RON=1 ROFF=") +
           roff + " VON=0.5 VOFF=0.49)\n.OPTIONS NUMDGT=10\n.TRAN 1u 10u\n.MC " + std::to_string(runs) +
           " UNIFORM SEED=3\n.PRINT TRAN V(X)\n.END\n";
  };
  test::ProgramRun run = test::RunProgramOnText(home.path(), "some.ckt", netlist("1k", 40), "/T");
  EXPECT_EQ(run.exitStatus, 0) << run.messages;
  EXPECT_NE(run.messages.find("Monte Carlo cases failed and were left out"), std::string::npos) << run.messages;
  int solved = 0;
  for (const auto& branch : test::Branches(test::ValueTableRows(run.output)))
    if (branch.size() == 11 && branch.back()[1] > 0.45) ++solved;  // an open switch: R1 above 1k
  EXPECT_GT(solved, 5);
  EXPECT_LT(solved, 35);
  run = test::RunProgramOnText(home.path(), "none.ckt", netlist("1MEG", 200), "/T");
  EXPECT_NE(run.exitStatus, 0);
  EXPECT_NE(run.messages.find("in 11 Monte Carlo cases in a row"), std::string::npos) << run.messages;
}

// A define with a tolerance clause is drawn for every case and the circuit compiled with
// the drawn value: 1k +- 10 % over a fixed 1k gives ratios within 1/2.1 .. 1/1.9.
TEST(MonteCarloRuns, TolerancedDefineIsDrawnAndCompiledPerCase) {
  test::TempHome home;
  const char* text = "Toleranced define\nV1 IN 0 DC 1\nR1 IN OUT {RV}\nR2 OUT 0 1k\n.DEFINE {LOT=10%} RV 1K\n"
                     ".OPTIONS NUMDGT=10\n.DC V1 1 2 1\n.MC 400 UNIFORM SEED=21\n.PRINT DC V(OUT)\n.END\n";
  const test::ProgramRun run = test::RunProgramOnText(home.path(), "define.ckt", text, "/D");
  ASSERT_EQ(run.exitStatus, 0) << run.messages;
  const std::vector<double> values = FirstRowValues(run.output, 1);
  ASSERT_EQ(values.size(), 400u);
  const Moments m = Of(values);
  EXPECT_GE(m.low, 1 / 2.1 - 1e-9);
  EXPECT_LE(m.high, 1 / 1.9 + 1e-9);
  EXPECT_GT(m.high - m.low, 0.04);  // the draws reach near both ends
  EXPECT_NEAR(m.mean, 0.5, 0.003);
}

// REPORT: the condition is evaluated at the end of every case; a case where it holds lists
// the drawn models with their parts, and their values make the condition true.
TEST(MonteCarloRuns, ReportWhenListsTheModelsOfTheCasesWhereItHolds) {
  test::TempHome home;
  const test::ProgramRun run = test::RunProgramOnText(
      home.path(), "report.ckt", Divider("R=1 DEV=10%", ".MC 40 UNIFORM SEED=7 REPORT V(OUT)/V(IN)>0.52"), "/D");
  ASSERT_EQ(run.exitStatus, 0) << run.messages;
  int holding = 0;
  for (double ratio : FirstRowValues(run.output, 1)) holding += ratio > 0.52;  // V1 = 1 in the first row
  ASSERT_GT(holding, 0);
  int reports = 0;
  const std::string heading = "V(OUT)/V(IN)>0.52 occurred for the following parameters:\n";
  for (std::size_t at = run.output.find(heading); at != std::string::npos; at = run.output.find(heading, at + 1)) {
    ++reports;
    // The statements write R with a scale letter (956.1m).
    auto factor = [&](const char* part) {
      const std::string lead = std::string("model for: ") + part + "\n.MODEL RM RES (R=";
      const std::size_t p = run.output.find(lead, at);
      EXPECT_NE(p, std::string::npos) << part;
      if (p == std::string::npos) return 0.0;
      char* end = nullptr;
      const double v = std::strtod(run.output.c_str() + p + lead.size(), &end);
      return *end == 'm' ? v * 1e-3 : v;
    };
    const double r1 = factor("R1"), r2 = factor("R2");
    EXPECT_GT(r2 / (r1 + r2), 0.52) << r1 << " " << r2;
  }
  EXPECT_EQ(reports, holding);
}

// REPORT with a performance function: PEAK_Y measures each case's V(OUT) over the whole
// case. An RC low-pass charging to 1 V for 1 ms peaks at 1 - exp(-1 ms / RC), above 0.6
// exactly when R < 1 ms / (1 uF x ln 2.5) = 1091.357 ohm; the cases reported are those whose
// last printed V(OUT) (the peak) is above 0.6, and their drawn resistances are below it.
TEST(MonteCarloRuns, ReportWhenMeasuresEachCaseWithAPerformanceFunction) {
  test::TempHome home;
  const char* text = "rc monte carlo\nV1 IN 0 PULSE(0 1 0 1U 1U 1 2)\nR1 IN OUT RMOD 1K\nC1 OUT 0 1U\n"
                     ".MODEL RMOD RES(R=1 DEV=20%)\n.TRAN 10U 1M\n.PRINT TRAN V(OUT)\n.OPTIONS NUMDGT=10\n"
                     ".MC 10 UNIFORM SEED=7 REPORT PEAK_Y(V(OUT),1,1)>0.6\n.END\n";
  const test::ProgramRun run = test::RunProgramOnText(home.path(), "peak.ckt", text, "/T");
  ASSERT_EQ(run.exitStatus, 0) << run.messages;
  EXPECT_TRUE(run.messages.empty()) << run.messages;
  // Each case's table ends at T = 1 ms, where the charging curve peaks.
  int above = 0, cases = 0;
  for (const std::vector<double>& row : test::ValueTableRows(run.output))
    if (row.size() == 2 && std::fabs(row[0] - 1e-3) < 1e-12) {
      ++cases;
      above += row[1] > 0.6;
    }
  ASSERT_EQ(cases, 10);
  ASSERT_GT(above, 0);
  ASSERT_LT(above, 10);
  const std::string heading = "PEAK_Y(V(OUT),1,1)>0.6 occurred for the following parameters:\n";
  const std::string lead = "model for: R1\n.MODEL RMOD RES (R=";
  int reports = 0;
  for (std::size_t at = run.output.find(heading); at != std::string::npos; at = run.output.find(heading, at + 1)) {
    ++reports;
    const std::size_t p = run.output.find(lead, at);
    ASSERT_NE(p, std::string::npos);
    char* end = nullptr;
    double factor = std::strtod(run.output.c_str() + p + lead.size(), &end);
    if (*end == 'm') factor *= 1e-3;
    EXPECT_LT(1e3 * factor, 1091.357) << factor;
  }
  EXPECT_EQ(reports, above);
}

// A REPORT condition that does not compile is reported and ends the run as a failure.
TEST(MonteCarloRuns, ReportWhenThatDoesNotCompileFailsTheRun) {
  test::TempHome home;
  const test::ProgramRun run = test::RunProgramOnText(
      home.path(), "badreport.ckt", Divider("R=1 DEV=10%", ".MC 5 UNIFORM SEED=7 REPORT NOSUCH(V(OUT))>1"), "/D");
  EXPECT_NE(run.exitStatus, 0);
  EXPECT_NE(run.messages.find("Unknown identifier 'NOSUCH'"), std::string::npos) << run.messages;
}

// Stepping and Monte Carlo exclude each other: the run says so and does not start.
TEST(MonteCarloRuns, StepAndMonteCarloTogetherAreRefused) {
  test::TempHome home;
  const test::ProgramRun run = test::RunProgramOnText(
      home.path(), "both.ckt", Divider("R=1 DEV=10%", ".MC 5 UNIFORM\n.STEP V1 LIST 1 2"), "/D");
  EXPECT_NE(run.exitStatus, 0);
  EXPECT_NE(run.messages.find("Can't do Monte Carlo and Stepping at the same time."), std::string::npos) << run.messages;
  EXPECT_TRUE(test::ValueTableRows(run.output).empty());
}

// A source's LOT tolerance moves its value within the band, uniformly.
TEST(MonteCarloRuns, SourceToleranceMovesTheSource) {
  test::TempHome home;
  const char* text = "Source tolerance\nV1 IN 0 DC 1 LOT 10%\nR1 IN 0 1k\n.OPTIONS NUMDGT=6\n"
                     ".TRAN 1u 2u\n.MC 400 UNIFORM SEED=3\n.PRINT TRAN V(IN)\n.END\n";
  const test::ProgramRun run = test::RunProgramOnText(home.path(), "source.ckt", text, "/T");
  ASSERT_EQ(run.exitStatus, 0) << run.messages;
  const Moments m = Of(FirstRowValues(run.output, 1));
  EXPECT_GE(m.low, 0.9 - 1e-9);
  EXPECT_LE(m.high, 1.1 + 1e-9);
  EXPECT_NEAR(m.mean, 1.0, 0.01);
  EXPECT_NEAR(m.sigma, 0.1 / std::sqrt(3.0), 0.1 * 0.1 / std::sqrt(3.0));
}

}  // namespace
}  // namespace qv
