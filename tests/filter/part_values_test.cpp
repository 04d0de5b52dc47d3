// Part value files and the rounding of designed values to the values they list.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/engine_startup.h"
#include "core/state_registry.h"
#include "filter/part_values.h"
#include "tests/app/program_run.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

class PartValuesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    InstallEngine();  // number texts with expressions evaluate through the engine
  }
  void TearDown() override { ResetAllState(); }

  // A selector loaded from a file of these lines.
  PartValueSelector Load(const std::string& lines) {
    const fs::path path = home.path() / "values.res";
    std::ofstream(path) << lines;
    PartValueSelector s("Resistor", 10139);
    s.exact = 0;
    s.filePath = path.string();
    s.LoadValues();
    return s;
  }

  test::TempHome home;
  test::RecordingUi ui;
};

TEST_F(PartValuesTest, TablesBuildAsTheFileSays) {
  struct Case {
    const char* lines;
    std::vector<double> table;
    const char* tolerance;
    int exact;
  };
  const Case cases[] = {
      // Digits times multipliers in digit order, a removed product left out, adds last.
      {"Digits\n1\n2\n5\nMultipliers\n1\n10\nRemove\n20\n", {1, 10, 2, 5, 50}, "1%", 0},
      {"Digits\n1\n2\n5\nMultipliers\n1\n10\nRemove\n20\nAdd\n1000\n", {1, 10, 2, 5, 50, 1000}, "1%", 0},
      // Removal compares exactly: 2.2 x 100 is not the number 220.
      {"Digits\n2.2\nMultipliers\n100\nRemove\n220\n", {2.2 * 100}, "1%", 0},
      // No multipliers: the digits themselves.
      {"Digits\n3.3\n4.7\n", {3.3, 4.7}, "1%", 0},
      // Section names are whole lines, any case; comments, blanks and scale suffixes.
      {"; E-series\n  tolerance \n5%\nDIGITS ; the mantissas\n1.5\nmultipliers\n1k\n1MEG\n", {1500, 1.5e6}, "5%", 0},
      // "Digits x" is a value line of the current section (0); lines before a section are ignored.
      {"7\nDigits\n1\nDigits x\n", {1, 0}, "1%", 0},
      // No digits and no adds: rounding is off.
      {"Tolerance\n2%\nMultipliers\n10\n", {}, "2%", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    const PartValueSelector s = Load(c.lines);
    EXPECT_EQ(s.values, c.table);
    EXPECT_EQ(s.tolerance, c.tolerance);
    EXPECT_EQ(s.exact, c.exact);
  }
}

TEST_F(PartValuesTest, RoundingTakesTheNearestValueAndTheFirstOfATie) {
  PartValueSelector s("Resistor", 10139);
  s.exact = 0;
  s.values = {2.2, 4.4, 1000};
  const struct {
    double in, out;
  } cases[] = {{3.3, 2.2}, {3.31, 4.4}, {0.001, 2.2}, {600, 1000}, {1e60, 1e60}, {-5, -5}, {1e-60, 1e-60}};
  for (const auto& c : cases) EXPECT_EQ(s.RoundToPartValue(c.in), c.out) << c.in;
  s.exact = 1;
  EXPECT_EQ(s.RoundToPartValue(3.3), 3.3);
  s.exact = 0;
  s.values.clear();
  EXPECT_EQ(s.RoundToPartValue(3.3), 3.3);
}

TEST_F(PartValuesTest, MissingFilesKeepTheTableOrTurnExactOn) {
  PartValueSelector s = Load("Digits\n1\n");
  s.filePath = (home.path() / "none.res").string();
  s.LoadValues();  // does not open: the old table stays
  EXPECT_EQ(s.values, std::vector<double>{1});
  s.filePath.clear();
  s.LoadValues();
  EXPECT_EQ(s.exact, 1);
}

// The shipped E-series files round designed values to the standard values.
TEST_F(PartValuesTest, ShippedSeriesRoundToStandardValues) {
  struct Case {
    const char* file;
    double in, out;
    const char* tolerance;
  };
  const Case cases[] = {
      {"E12.res", 4.9e3, 4.7e3, "10%"}, {"E12.res", 15.91549e3, 15e3, "10%"}, {"E12.res", 9.9e6, 10e6, "10%"},
      {"E24.res", 15.91549e3, 16e3, "5%"}, {"E24.res", 0.95, 1.0, "5%"},  {"E96.res", 15.91549e3, 15.8e3, "1%"},
      {"E96.res", 10.09e3, 10.0e3, "1%"}, {"E96.res", 10.12e3, 10.2e3, "1%"}, {"E12.cap", 10.5e-9, 10e-9, "10%"},
      {"E24.cap", 3.1e-12, 3.0e-12, "5%"}, {"E12.ind", 1.75e-3, 1.8e-3, "10%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    PartValueSelector s("Resistor", 10139);
    s.exact = 0;
    s.filePath = test::ProgramDataFile(c.file).string();
    s.LoadValues();
    ASSERT_EQ(s.exact, 0);
    EXPECT_EQ(s.tolerance, c.tolerance);
    EXPECT_NEAR(s.RoundToPartValue(c.in), c.out, c.out * 1e-12) << c.in;
  }
}

}  // namespace
}  // namespace qv
