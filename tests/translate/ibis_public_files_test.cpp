// Public IBIS files and files of our own, each checked against the check log written by
// reading the file and the rules (tests/data/ibis, the .findings files say why each line
// is there).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/support/temp_home.h"
#include "tests/translate/ibis_test_support.h"

namespace qv::test {
namespace {

std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct LogCase {
  const char* file;
  const char* log;
  bool showWarnings;
};

class IbisFileLogs : public ::testing::TestWithParam<LogCase> {};

TEST_P(IbisFileLogs, CheckLogIsTheExpectedOne) {
  const LogCase& c = GetParam();
  const std::filesystem::path data = TestDataDir() / "ibis";
  EXPECT_EQ(IbisCheckLog(data / c.file, c.showWarnings), Read(data / c.log)) << c.file;
}

const LogCase kLogCases[] = {
    {"public/ibis_v2_1.ibs", "public/ibis_v2_1.log", true},
    {"own/clean_v32.ibs", "own/clean_v32.log", true},
};
INSTANTIATE_TEST_SUITE_P(Files, IbisFileLogs, ::testing::ValuesIn(kLogCases));

}  // namespace
}  // namespace qv::test
