// Shape coordinates read from a circuit file: a value far outside any drawing (the largest
// int) is refused with the file's illegal-coordinates warning, never summed past the int
// range, and the circuit still opens.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/app/program_run.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

TEST(ShapeCoordinates, AnOutOfRangeShapeCoordinateIsReportedAndTheCircuitOpens) {
  const char* const lines[] = {"Rectangle=4,-8,2147483647,8,SOLID", "Line=0,0,-2147483648,0",
                               "PolyLine=2147483647,8", "BlockLine=\"Clock\",-12,99999999999"};
  const char* const replaced[] = {"Rectangle=4,-8,28,8,SOLID", "Line=0,0,32,0", "PolyLine=8,8",
                                  "BlockLine=\"Clock\",-12,8"};
  for (std::size_t i = 0; i < std::size(lines); ++i) {
    SCOPED_TRACE(lines[i]);
    test::TempHome home;
    std::string text = test::ReadBytes(test::TestDataDir() / "circuit" / "carries_definitions.cir");
    const std::size_t at = text.find(replaced[i]);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::string(replaced[i]).size(), lines[i]);
    test::WriteBytes(home.path() / "shapes.cir", text);
    test::WriteBytes(home.path() / "runs.lst", "shapes.cir\n");
    // /SAVE opens the circuit of a line that runs nothing.
    const test::ProgramRun run =
        test::RunProgramWith("\"@" + (home.path() / "runs.lst").string() + "\" /SAVE", home.path());
    EXPECT_TRUE(run.exitStatus == 0 || run.exitStatus == 1) << run.exitStatus << run.messages;
    const std::string report = test::BatchReportText(home.path(), "runs");
    EXPECT_NE(report.find("contains illegal coordinates"), std::string::npos) << report;
    EXPECT_NE(report.find("Total Circuits"), std::string::npos) << report;
  }
}

}  // namespace
}  // namespace qv
