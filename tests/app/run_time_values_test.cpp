// Values computed from a run-time quantity (TEMP) through the program: a part value, a
// model parameter and a source parameter take each run branch's own temperature, under a
// temperature list and under a stepped temperature, against their closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/app/program_run.h"
#include "tests/app/stepped_tables.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

using test::Branches;

// How the temperatures of the run are asked for: the same two temperatures each way.
struct TemperatureForm {
  const char* name;
  const char* statement;
};
constexpr TemperatureForm kForms[] = {
    {"temperature list", ".TEMP 27 127"},
    {"stepped temperature", ".STEP TEMP LIST 27 127"},
};
constexpr double kTemperatures[] = {27.0, 127.0};

std::vector<std::vector<std::vector<double>>> RunBranches(const std::string& text, const char* analysis) {
  test::TempHome home;
  const test::ProgramRun run = test::RunProgramOnText(home.path(), "run_time.ckt", text, analysis);
  EXPECT_EQ(run.exitStatus, 0) << run.output << run.messages;
  return Branches(test::ValueTableRows(run.output));
}

// R = 1k (1 + TEMP/100) driven by 1 mA .. 2 mA: V = I R at each branch's temperature.
TEST(RunTimeValues, ResistorValueFollowsEachBranchTemperature) {
  for (const TemperatureForm& form : kForms) {
    SCOPED_TRACE(form.name);
    const std::string text = std::string("Resistor from TEMP\nI1 0 1 DC 1m\nR1 1 0 {1k*(1+TEMP/100)}\n") +
                             ".OPTIONS NUMDGT=10\n.DC I1 1m 2m 0.5m\n" + form.statement + "\n.PRINT DC V(1)\n.END\n";
    const auto branches = RunBranches(text, "/D");
    ASSERT_EQ(branches.size(), 2u);
    for (std::size_t b = 0; b < 2; ++b) {
      ASSERT_GE(branches[b].size(), 3u) << b;
      for (const auto& row : branches[b])
        EXPECT_NEAR(row[1], row[0] * 1e3 * (1.0 + kTemperatures[b] / 100.0), 1e-9) << kTemperatures[b];
    }
  }
}

// The diode's junction voltage at 1 mA with IS = 1e-14 (1 + TEMP/100) given at TNOM and
// scaled to the device temperature: IS(T) = IS exp((T/Tnom - 1) EG / (N Vt)) with XTI = 0,
// V = N Vt ln(I / IS(T) + 1), Vt = k T / q (k = 1.3806226e-23, q = 1.6021918e-19). The
// sweep's Newton tolerance leaves some microvolts; the value of the wrong temperature
// would be 20 mV off.
double DiodeVoltage(double current, double celsius) {
  const double kelvin = celsius + 273.15, nominal = 27.0 + 273.15;
  const double vt = kelvin * 1.3806226e-23 / 1.6021918e-19;
  const double is = 1e-14 * (1.0 + celsius / 100.0) * std::exp((kelvin / nominal - 1.0) * 1.11 / vt);
  return vt * std::log(current / is + 1.0);
}

TEST(RunTimeValues, ModelParameterFollowsEachBranchTemperature) {
  const std::string body = "Diode model from TEMP\nI1 0 1 DC 1m\nD1 1 0 DX\n"
                           ".MODEL DX D(IS={1e-14*(1+TEMP/100)} XTI=0 EG=1.11 N=1)\n"
                           ".OPTIONS NUMDGT=10\n.DC I1 1m 2m 0.25m\n";
  for (const TemperatureForm& form : kForms) {
    SCOPED_TRACE(form.name);
    const auto branches = RunBranches(body + form.statement + "\n.PRINT DC V(1)\n.END\n", "/D");
    ASSERT_EQ(branches.size(), 2u);
    for (std::size_t b = 0; b < 2; ++b) {
      ASSERT_FALSE(branches[b].empty());
      for (const auto& row : branches[b])
        EXPECT_NEAR(row[1], DiodeVoltage(row[0], kTemperatures[b]), 5e-5) << kTemperatures[b] << " at " << row[0];
    }
  }
  // A single temperature other than 27 takes its own value too (the first compile of the
  // run is not the one that counts).
  const auto alone = RunBranches(body + ".TEMP 127\n.PRINT DC V(1)\n.END\n", "/D");
  ASSERT_EQ(alone.size(), 1u);
  ASSERT_FALSE(alone[0].empty());
  EXPECT_NEAR(alone[0][0][1], DiodeVoltage(1e-3, 127.0), 5e-5);
}

// A DC sweep of TEMP itself: every point compiles the model at its own temperature.
TEST(RunTimeValues, ModelParameterFollowsASweptTemperature) {
  const auto branches = RunBranches("Diode model over a temperature sweep\nI1 0 1 DC 1m\nD1 1 0 DX\n"
                                    ".MODEL DX D(IS={1e-14*(1+TEMP/100)} XTI=0 EG=1.11 N=1)\n"
                                    ".OPTIONS NUMDGT=10\n.DC TEMP 27 127 50\n.PRINT DC V(1)\n.END\n",
                                    "/D");
  ASSERT_EQ(branches.size(), 1u);
  for (double t : {27.0, 77.0, 127.0}) {
    bool found = false;
    for (const auto& row : branches[0]) {
      if (std::fabs(row[0] - t) > 1e-9) continue;
      found = true;
      EXPECT_NEAR(row[1], DiodeVoltage(1e-3, t), 5e-5) << t;
    }
    EXPECT_TRUE(found) << t;
  }
}

// A sine source whose amplitude is {1 + TEMP/100}: the peak at a quarter period is the
// amplitude of each branch's temperature.
TEST(RunTimeValues, SourceParameterFollowsEachBranchTemperature) {
  for (const TemperatureForm& form : kForms) {
    SCOPED_TRACE(form.name);
    // A named node: the operating point report's rows are not numbers.
    const std::string text = std::string("Sine amplitude from TEMP\nV1 OUT 0 SIN(0 {1+TEMP/100} 1k)\nR1 OUT 0 1k\n") +
                             ".OPTIONS NUMDGT=10\n.TRAN 0.05m 0.25m 0 0.05m\n" + form.statement +
                             "\n.PRINT TRAN V(OUT)\n.END\n";
    const auto branches = RunBranches(text, "/T");
    ASSERT_EQ(branches.size(), 2u);
    for (std::size_t b = 0; b < 2; ++b) {
      ASSERT_FALSE(branches[b].empty());
      const auto& last = branches[b].back();
      EXPECT_NEAR(last[0], 0.25e-3, 1e-12);
      EXPECT_NEAR(last[1], 1.0 + kTemperatures[b] / 100.0, 1e-9) << kTemperatures[b];
    }
  }
}

// A temperature at which the model value is refused (IS = 0 at -100 degrees) ends the run
// with the model's message instead of running with the value of another temperature.
TEST(RunTimeValues, ValueRefusedAtOneTemperatureEndsTheRunWithItsMessage) {
  test::TempHome home;
  const char* text = "Refused model value\nI1 0 1 DC 1m\nD1 1 0 DX\n"
                     ".MODEL DX D(IS={1e-14*(1+TEMP/100)})\n.OPTIONS NUMDGT=10\n.DC I1 1m 2m 1m\n"
                     ".TEMP 27 -100\n.PRINT DC V(1)\n.END\n";
  const test::ProgramRun run = test::RunProgramOnText(home.path(), "refused.ckt", text, "/D");
  EXPECT_NE(run.exitStatus, 0);
  EXPECT_NE(run.messages.find("IS=0"), std::string::npos) << run.messages;
  // The 27 degree branch ran before.
  EXPECT_EQ(Branches(test::ValueTableRows(run.output)).size(), 1u);
}

}  // namespace
}  // namespace qv
