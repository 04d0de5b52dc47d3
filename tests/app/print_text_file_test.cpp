// The printed numeric output of a run from the command line: the file's lines with line
// feeds for ends, whatever its size.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/headless_calculations.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

std::string Printed(const test::TempHome& home, const std::string& content) {
  const std::string path = (home.path() / "output.txt").string();
  {
    std::ofstream out(path, std::ios::binary);
    out << content;
  }
  testing::internal::CaptureStdout();
  EXPECT_TRUE(PrintTextFile(path));
  return testing::internal::GetCapturedStdout();
}

TEST(PrintTextFile, PrintsTheLinesWithLineFeedEnds) {
  test::TempHome home;
  struct Case {
    const char* name;
    std::string file, printed;
  };
  const std::vector<Case> cases = {
      {"empty", "", ""},
      {"carriage return and line feed", "a b\r\nc\r\n", "a b\nc\n"},
      {"line feeds kept", "a\nb\n", "a\nb\n"},
      {"last line without an end", "a\r\nb", "a\nb\n"},
      {"carriage return at the end", "a\r\nb\r", "a\nb\n"},
      {"carriage returns inside a line stay", "a\rb\r\r\nc\n", "a\rb\r\nc\n"},
      {"empty lines", "\r\n\r\n\n", "\n\n\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Printed(home, c.file), c.printed) << c.name;
  // A file of many reads, a carriage return just before a piece's end and its line
  // feed just after.
  std::string big(std::size_t{1} << 20, 'x');
  big[big.size() - 1] = '\r';
  big += "\ny\r\n";
  std::string expected(big.size() - 5, 'x');
  expected += "\ny\n";
  EXPECT_EQ(Printed(home, big), expected);
}

TEST(PrintTextFile, AFileThatCannotBeReadIsRefused) {
  test::TempHome home;
  EXPECT_FALSE(PrintTextFile((home.path() / "missing.txt").string()));
}

}  // namespace
}  // namespace qv
