#include "tests/support/temp_home.h"

#include <cstdlib>
#include <random>
#include <string>

#include "core/paths.h"

namespace qv::test {

TempHome::TempHome() {
  std::random_device rd;
  auto base = std::filesystem::temp_directory_path();
  do {
    path_ = base / ("qv-test-" + std::to_string(rd()) + std::to_string(rd()));
  } while (std::filesystem::exists(path_));
  std::filesystem::create_directories(path_);
  setenv("QUASIVOLT_HOME", path_.c_str(), 1);
  ForgetUserDirectory();
}

TempHome::~TempHome() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
  unsetenv("QUASIVOLT_HOME");
  ForgetUserDirectory();
}

std::filesystem::path TestDataDir() {
  if (const char* dir = std::getenv("QV_TEST_DATA")) return dir;
  // The folder is fixed at configure time: a compiler cache may rewrite source paths to
  // relative ones, so the source file's own path is no guide.
  return QV_TEST_DATA_DIR;
}

}  // namespace qv::test
