// LOT and DEV tolerances after a source's values, through the program: a valid one leaves
// the nominal run alone, a group outside 0 to 9 and a tolerance before any value stop
// the run with the message naming the source.
#include <gtest/gtest.h>

#include <string>

#include "tests/app/program_run.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

std::string Circuit(const std::string& source) {
  return "tolerances\n" + source + "\nR1 1 0 1K\n.OPTIONS NUMDGT=10\n.DC V1 1 2 1\n.PRINT DC V(1)\n.END\n";
}

TEST(SourceToleranceProgram, ValidToleranceRunsTheNominalCircuit) {
  test::TempHome home;
  const test::ProgramRun run =
      test::RunProgramOnText(home.path(), "tolerance.ckt", Circuit("V1 1 0 DC 5 LOT/2/GAUSS 10% DEV 1%"), "/D");
  const auto rows = test::ValueTableRows(run.output);
  ASSERT_FALSE(rows.empty()) << run.output << run.messages;
  EXPECT_DOUBLE_EQ(rows.back()[0], 2.0);
  EXPECT_DOUBLE_EQ(rows.back()[1], 2.0);
}

TEST(SourceToleranceProgram, BadTolerancesNameTheSource) {
  struct Case {
    const char* source;
    const char* text;
  };
  for (const Case& c : {Case{"V1 1 0 DC 5 LOT/12 10%", "<Lot #> must be in range of 0 to 9."},
                        Case{"V1 1 0 LOT 10% DC 5", "Illegal use of 'LOT'."}}) {
    SCOPED_TRACE(c.source);
    test::TempHome home;
    const test::ProgramRun run = test::RunProgramOnText(home.path(), "tolerance.ckt", Circuit(c.source), "/D");
    EXPECT_NE(run.exitStatus, 0);
    EXPECT_NE(run.messages.find(c.text), std::string::npos) << run.messages;
    EXPECT_NE(run.messages.find("V1"), std::string::npos) << run.messages;
  }
}

}  // namespace
}  // namespace qv
