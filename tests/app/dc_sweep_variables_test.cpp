// DC sweeps of the run temperature (TEMP) and of a model parameter (`RES RM(R)`), run
// through the program as a user runs them (`quasivolt circuit.ckt /D`) and compared with
// closed forms; sweep variables that cannot be driven end with their own message.
// Every sweep here has four steps, so each of the five printed rows is a solved point
// (rows between points would be interpolated).
#include <gtest/gtest.h>

#include <string>

#include "tests/app/program_run.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

// R(T) = R0 (1 + TC1 (T - TNOM)).
double AtTemperature(double r0, double tc1, double t, double tnom) { return r0 * (1.0 + tc1 * (t - tnom)); }

TEST(DcSweepVariables, TemperatureSweepFollowsTheTemperatureCoefficients) {
  test::TempHome home;
  // R1 takes its coefficient from the part, R2 from its model; both against TNOM = 20.
  const test::ProgramRun run = test::RunProgramOnText(home.path(), "divider.ckt",
                                                      "temperature divider\n"
                                                      "V1 1 0 DC 10\n"
                                                      "R1 1 2 1K TC=0.004\n"
                                                      "R2 2 0 RT 1K\n"
                                                      ".MODEL RT RES (TC1=-0.002)\n"
                                                      ".OPTIONS NUMDGT=10 TNOM=20\n"
                                                      ".DC TEMP 0 100 25\n"
                                                      ".PRINT DC V(2)\n",
                                                      "/D");
  ASSERT_EQ(run.exitStatus, 0) << run.output << run.messages;
  const auto rows = test::ValueTableRows(run.output);
  ASSERT_EQ(rows.size(), 5u) << run.output;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const double t = 25.0 * static_cast<double>(i);
    EXPECT_DOUBLE_EQ(rows[i][0], t);
    const double r1 = AtTemperature(1e3, 0.004, t, 20.0), r2 = AtTemperature(1e3, -0.002, t, 20.0);
    EXPECT_NEAR(rows[i][1], 10.0 * r2 / (r1 + r2), 1e-8) << "T=" << t;
  }
}

// A linear sweep starts one step before its first value and adds the step: from -1 by
// 0.025 that gives -0.9999999999999999, which left the first printed row (at -1) before
// the first solved point, printed as N/A. The first point is the value written.
TEST(DcSweepVariables, TheFirstPointIsTheStartAsWritten) {
  test::TempHome home;
  const test::ProgramRun run = test::RunProgramOnText(home.path(), "start.ckt",
                                                      "sweep start\n"
                                                      "V1 1 0 DC 0\n"
                                                      "R1 1 2 1K\n"
                                                      "R2 2 0 3K\n"
                                                      ".OPTIONS NUMDGT=10\n"
                                                      ".DC V1 -1 -0.9 0.025\n"
                                                      ".PRINT DC V(2)\n",
                                                      "/D");
  ASSERT_EQ(run.exitStatus, 0) << run.output << run.messages;
  const auto rows = test::ValueTableRows(run.output);
  ASSERT_EQ(rows.size(), 5u) << run.output;
  EXPECT_EQ(run.output.find("N/A"), std::string::npos) << run.output;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const double v = -1.0 + 0.025 * static_cast<double>(i);
    EXPECT_NEAR(rows[i][0], v, 1e-12);
    EXPECT_NEAR(rows[i][1], 0.75 * v, 1e-9) << "V1=" << v;
  }
  EXPECT_EQ(rows.front()[0], -1.0);
}

TEST(DcSweepVariables, ModelParameterSweepScalesEveryPartOfTheModel) {
  test::TempHome home;
  // Each part gets its own copy of RM (private models): the sweep must reach both.
  const test::ProgramRun run = test::RunProgramOnText(home.path(), "model.ckt",
                                                      "model parameter\n"
                                                      "V1 1 0 DC 2\n"
                                                      "R1 1 2 RM 1K\n"
                                                      "V2 2 0 DC 0\n"
                                                      "R2 1 0 RM 2K\n"
                                                      ".MODEL RM RES (R=1)\n"
                                                      ".OPTIONS NUMDGT=10\n"
                                                      ".DC RES RM(R) 1 3 0.5\n"
                                                      ".PRINT DC I(R1) I(R2)\n",
                                                      "/D");
  ASSERT_EQ(run.exitStatus, 0) << run.output << run.messages;
  const auto rows = test::ValueTableRows(run.output);
  ASSERT_EQ(rows.size(), 5u) << run.output;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const double r = 1.0 + 0.5 * static_cast<double>(i);
    EXPECT_DOUBLE_EQ(rows[i][0], r);
    EXPECT_NEAR(rows[i][1], 2.0 / (1e3 * r), 1e-13) << "R=" << r;
    EXPECT_NEAR(rows[i][2], 2.0 / (2e3 * r), 1e-13) << "R=" << r;
  }
}

TEST(DcSweepVariables, ModelParameterCurvesOverATemperatureSweep) {
  test::TempHome home;
  // Every temperature point restores the nominal models: the curve's value of R must
  // survive that, and the temperature update must see it.
  const test::ProgramRun run = test::RunProgramOnText(home.path(), "nested.ckt",
                                                      "nested\n"
                                                      "V1 1 0 DC 1\n"
                                                      "R1 1 0 RM 1K\n"
                                                      ".MODEL RM RES (R=1 TC1=0.01)\n"
                                                      ".OPTIONS NUMDGT=10\n"
                                                      ".DC TEMP 27 127 25 RES RM(R) 1 2 1\n"
                                                      ".PRINT DC I(R1)\n",
                                                      "/D");
  ASSERT_EQ(run.exitStatus, 0) << run.output << run.messages;
  const auto rows = test::ValueTableRows(run.output);
  ASSERT_EQ(rows.size(), 10u) << run.output;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const double r = 1.0 + static_cast<double>(i / 5), t = 27.0 + 25.0 * static_cast<double>(i % 5);
    EXPECT_DOUBLE_EQ(rows[i][0], t);
    EXPECT_NEAR(rows[i][1], 1.0 / AtTemperature(1e3 * r, 0.01, t, 27.0), 1e-13) << "R=" << r << " T=" << t;
  }
}

TEST(DcSweepVariables, VariablesThatCannotBeDrivenEndWithTheirMessage) {
  struct Case {
    const char* variable;
    const char* message;
  };
  const Case cases[] = {
      {"RES RM(XYZ)", "Unknown model parameter."},  // 13584
      {"RES NOSUCH(R)", "Format error."},           // 13583: no such model
      {"CAP RM(C)", "Format error."},               // 13583: RM is no capacitor model
      {"RES RM(R", "Missing ')'."},                 // 13582
      {"PARAM NOSUCH", "Format error."},            // 13583: no define of that name
  };
  test::TempHome home;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variable);
    const test::ProgramRun run = test::RunProgramOnText(home.path(), "bad_variable.ckt",
                                                        std::string("bad variable\n"
                                                                    "V1 1 0 DC 1\n"
                                                                    "R1 1 0 RM 1K\n"
                                                                    ".MODEL RM RES (R=1)\n"
                                                                    ".PARAM K=2\n"
                                                                    ".OPTIONS NUMDGT=10\n"
                                                                    ".DC ") +
                                                            c.variable + " 1 3 1\n.PRINT DC I(R1)\n",
                                                        "/D");
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.messages.find(c.message), std::string::npos) << run.messages;
    EXPECT_TRUE(test::ValueTableRows(run.output).empty()) << run.output;
  }
}

}  // namespace
}  // namespace qv
