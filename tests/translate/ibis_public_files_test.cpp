// Public IBIS files and files of our own, each checked against the check log written by
// reading the file and the rules (tests/data/ibis, the .findings files say why each line
// is there).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/support/temp_home.h"
#include "tests/translate/ibis_test_support.h"
#include "tests/support/file_bytes.h"

namespace qv::test {
namespace {

struct LogCase {
  const char* file;
  const char* log;
  bool showWarnings;
  int fileType;  // 0: through the check-log opener (a component file); 2 .pkg, 3 .ebd
};

void PrintTo(const LogCase& c, std::ostream* out) { *out << c.file; }

class IbisFileLogs : public ::testing::TestWithParam<LogCase> {};

// The log names the file by the path it was given; the expected logs write $FILE there.
std::string WithPlaceholder(std::string log, const std::string& path) {
  for (std::size_t at; (at = log.find(path)) != std::string::npos;) log.replace(at, path.size(), "$FILE");
  return log;
}

TEST_P(IbisFileLogs, CheckLogIsTheExpectedOne) {
  const LogCase& c = GetParam();
  const std::filesystem::path data = TestDataDir() / "ibis";
  const std::filesystem::path file = data / c.file;
  const std::string log = c.fileType ? IbisParseLog(file, c.fileType, c.showWarnings) : IbisCheckLog(file, c.showWarnings);
  EXPECT_EQ(WithPlaceholder(log, file.string()), test::ReadBytes(data / c.log)) << c.file;
}

const LogCase kLogCases[] = {
    {"public/ibis_v2_1.ibs", "public/ibis_v2_1.log", true, 0},
    {"public/ibis_v1_1.ibs", "public/ibis_v1_1.log", true, 0},
    {"public/ibis_v3_2.ibs", "public/ibis_v3_2.log", true, 0},
    {"public/ibis_v2_1.pkg", "public/ibis_v2_1.pkg.log", true, 2},
    {"public/ibis_v3_2.pkg", "public/ibis_v3_2.pkg.log", true, 2},
    {"own/clean_v32.ibs", "own/clean_v32.log", true, 0},
    {"own/every_keyword.ibs", "own/every_keyword.log", true, 0},
    {"own/packages.pkg", "own/packages.pkg.log", true, 2},
    {"own/board.ebd", "own/board.ebd.log", true, 3},
};
INSTANTIATE_TEST_SUITE_P(Files, IbisFileLogs, ::testing::ValuesIn(kLogCases));

}  // namespace
}  // namespace qv::test
