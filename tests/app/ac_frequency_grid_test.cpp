// The frequencies of a Linear or Log AC sweep lie on their nominal grid (start x ratio^i,
// start + i x step) with the first and last exactly on the limits, so the numeric output
// has values at both ends of the sweep.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "app/run_entry.h"
#include "circuit/cir_doc.h"
#include "plot/g2d_doc.h"
#include "tests/app/engine_fixture.h"
#include "tests/app/program_run.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

constexpr double kR = 1e3, kC = 1e-9;
const char* const kLowPass =
    "RC low-pass\n"
    "V1 IN 0 AC 1\n"
    "R1 IN OUT 1K\n"
    "C1 OUT 0 1N\n";

// |V(OUT)| of the low-pass at f.
double Magnitude(double f) {
  const double x = 2.0 * M_PI * f * kR * kC;
  return 1.0 / std::sqrt(1.0 + x * x);
}

TEST(AcFrequencyGrid, ProgramPrintsValuesAtBothEndsOfADecadeSweep) {
  test::TempHome home;
  const test::ProgramRun run = test::RunProgramOnText(
      home.path(), "low_pass.ckt",
      std::string(kLowPass) + ".OPTIONS NUMDGT=10\n.AC DEC 20 10K 1MEG\n.PRINT AC VM(OUT)\n.END\n", "/A");
  ASSERT_EQ(run.exitStatus, 0) << run.output;
  const auto rows = test::ValueTableRows(run.output);
  ASSERT_EQ(rows.size(), 41u) << run.output;
  EXPECT_EQ(rows.front()[0], 1e4);
  EXPECT_EQ(rows.back()[0], 1e6);
  for (const auto& row : rows) {
    ASSERT_TRUE(std::isfinite(row[1])) << "f=" << row[0] << "\n" << run.output;
    EXPECT_NEAR(row[1], Magnitude(row[0]), 1e-9) << "f=" << row[0];
  }
}

class AcFrequencyGridRun : public test::EngineFixture {};

struct GridCase {
  const char* statement;
  int points;
  std::function<long double(int)> nominal;  // point i, in extended precision
};

TEST_F(AcFrequencyGridRun, SweepPointsLieOnTheirNominalFrequencies) {
  const GridCase cases[] = {
      {".AC DEC 20 10K 1MEG", 41, [](int i) { return 1e4L * std::pow(10.0L, i / 20.0L); }},
      {".AC OCT 10 1K 8K", 31, [](int i) { return 1e3L * std::pow(2.0L, i / 10.0L); }},
      {".AC LIN 300 10K 11K", 301, [](int i) { return 1e4L + 1e3L * i / 300.0L; }},
  };
  for (const GridCase& c : cases) {
    SCOPED_TRACE(c.statement);
    CTxtDoc doc;
    doc.SetPathName((home.path() / "grid.ckt").string());
    doc.PageText(0)->SetText(std::string(kLowPass) + c.statement + "\n.PRINT AC VM(OUT)\n.END\n");
    ASSERT_EQ(RunAnalysis(doc, 1, false), kMsgOk) << Messages();
    CG2DDoc& analysis = AnalysisDocumentOf(doc);
    ASSERT_EQ(analysis.ExecuteRun(1), kMsgOk) << Messages();
    ASSERT_EQ(analysis.BranchPointCount(0, 0), c.points);
    // The limits themselves, and every point between within one unit in the last place.
    EXPECT_EQ(analysis.BranchPointValue(0, 0, 0, 0), static_cast<double>(c.nominal(0)));
    EXPECT_EQ(analysis.BranchPointValue(0, 0, 0, c.points - 1), static_cast<double>(c.nominal(c.points - 1)));
    double worstUlps = 0.0;
    int worstPoint = 0;
    for (int i = 1; i < c.points - 1; ++i) {
      const double nominal = static_cast<double>(c.nominal(i));
      const double ulps = std::fabs(analysis.BranchPointValue(0, 0, 0, i) - nominal) /
                          (std::nextafter(nominal, INFINITY) - nominal);
      if (ulps > worstUlps) {
        worstUlps = ulps;
        worstPoint = i;
      }
    }
    EXPECT_LE(worstUlps, 1.0) << "point " << worstPoint;
    EndAnalysis(doc, false);
  }
}

}  // namespace
}  // namespace qv
