#pragma once
// Points QUASIVOLT_HOME at a fresh temporary folder for the lifetime of the object, so a
// test never touches the real user folder; the folder is removed afterwards.
#include <filesystem>

namespace qv::test {

class TempHome {
 public:
  TempHome();
  ~TempHome();
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The folder of the test fixtures (tests/data).
std::filesystem::path TestDataDir();

}  // namespace qv::test
