// The integration method a circuit's .OPTIONS METHOD names holds for its transient run,
// and the trapezoidal rule is used when none is named. Run through the program on an LC
// tank, where the two methods part measurably (Gear's method damps the ringing and
// shifts its phase), and compared with ngspice's numbers for the same netlists.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/app/compiled_circuit_fixture.h"
#include "tests/app/program_run.h"
#include "tests/support/temp_home.h"
#include "tests/support/file_bytes.h"

namespace qv {
namespace {

// The largest difference of V(1) between the program's rows and a reference's, row by
// row (both at the print step; row 0, t = 0, holds no solved point of a UIC run).
double LargestDifference(const std::vector<std::vector<double>>& rows, const std::vector<std::vector<double>>& reference) {
  EXPECT_EQ(rows.size(), reference.size());
  double largest = 0.0;
  for (std::size_t r = 1; r < std::min(rows.size(), reference.size()); ++r) {
    EXPECT_NEAR(rows[r][0], reference[r][0], 1e-15);
    largest = std::max(largest, std::fabs(rows[r][1] - reference[r][1]));
  }
  return largest;
}

struct MethodCase {
  const char* netlist;    // a netlist of the reference folder
  const char* added;      // added to its .OPTIONS line
  const char* reference;  // ngspice's numbers for the method the run must use
  const char* other;      // ngspice's numbers for the other method
};

TEST(IntegrationMethod, OptionsMethodHoldsForTheRun) {
  test::TempHome home;
  const auto folder = test::TestDataDir() / "app" / "reference";
  const MethodCase cases[] = {
      {"lc_tank", "", "lc_tank", "lc_tank_gear"},  // no METHOD: the trapezoidal rule
      {"lc_tank", " METHOD=TRAP", "lc_tank", "lc_tank_gear"},
      {"lc_tank_gear", "", "lc_tank_gear", "lc_tank"},  // METHOD=GEAR
  };
  for (const MethodCase& c : cases) {
    SCOPED_TRACE(std::string(c.netlist) + c.added);
    std::string text = test::ReadBytes(folder / (std::string(c.netlist) + ".cir"));
    const std::size_t options = text.find("NUMDGT=10");
    ASSERT_NE(options, std::string::npos);
    text.insert(options + 9, c.added);
    const test::ProgramRun run = test::RunProgramOnText(home.path(), "lc_tank.ckt", text, "/T");
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    const auto rows = test::ValueTableRows(run.output);
    // The methods part by 0.06 over the 100 periods; each run follows its own method's
    // reference closely (within the small differences of the two programs' step choices).
    EXPECT_LT(LargestDifference(rows, test::ReadReferenceRows(c.reference)), 2e-4);
    EXPECT_GT(LargestDifference(rows, test::ReadReferenceRows(c.other)), 0.05);
  }
}

}  // namespace
}  // namespace qv
