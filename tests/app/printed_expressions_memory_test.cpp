// A run printing 16 000 expressions holds memory near its data (about 130 MB resident,
// where a fixed 32 kB block per column took over 1 GB): it runs within a 512 MB address
// space. Memory that runs out ends the program with "Insufficient memory." and status 1,
// never an abort.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/app/program_run.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

fs::path WriteManyPrints(const fs::path& folder, int expressions) {
  std::ostringstream text;
  text << "many prints\nV1 1 0 SIN(0 1 1K)\nR1 1 2 1K\nC1 2 0 1U\n.TRAN 10U 1M\n";
  for (int k = 0; k < expressions; k += 8) {
    text << ".PRINT TRAN";
    for (int j = k; j < k + 8 && j < expressions; ++j) text << " V(2)+" << j;
    text << "\n";
  }
  text << ".END\n";
  const fs::path path = folder / "many.ckt";
  std::ofstream(path, std::ios::binary) << text.str();
  return path;
}

// The program with its address space limited to the bytes.
test::ProgramRun RunWithin(const fs::path& circuit, long long bytes, const fs::path& scratch) {
  return test::RunProgramAt("/usr/bin/prlimit", "",
                            "--as=" + std::to_string(bytes) + " \"" + std::string(QV_PROGRAM_PATH) + "\" \"" +
                                circuit.string() + "\" /T",
                            scratch);
}

// The table rows of 16 000 printed columns: lines far longer than any heading.
int WideLines(const std::string& output, std::size_t width) {
  std::istringstream lines(output);
  int n = 0;
  for (std::string line; std::getline(lines, line);) n += line.size() > width ? 1 : 0;
  return n;
}

TEST(PrintedExpressionsMemory, SixteenThousandPrintedExpressionsRunInHalfAGigabyte) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer reserves address space beyond any limit";
#endif
  test::TempHome home;
  const fs::path circuit = WriteManyPrints(home.path(), 16000);
  const test::ProgramRun run = RunWithin(circuit, 512LL << 20, home.path());
  ASSERT_EQ(run.exitStatus, 0) << run.messages;
  // The heading's two lines and 101 rows of 16 001 cells.
  EXPECT_EQ(WideLines(run.output, 16000 * 3), 103);
}

TEST(PrintedExpressionsMemory, MemoryThatRunsOutIsAMessageAndACleanExit) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer reserves address space beyond any limit";
#endif
  test::TempHome home;
  const fs::path circuit = WriteManyPrints(home.path(), 16000);
  const test::ProgramRun run = RunWithin(circuit, 100LL << 20, home.path());
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(run.messages.find("Insufficient memory."), std::string::npos) << run.messages;
  EXPECT_EQ(WideLines(run.output, 16000 * 3), 0);
}

}  // namespace
}  // namespace qv
