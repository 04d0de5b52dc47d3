#pragma once
// A benchmark's scratch folder: made under the temporary folder (named with the process
// id, so parallel runs never share one), set as QUASIVOLT_HOME so the program's settings
// and files stay out of the user's home, and removed when the benchmark ends.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace qv::bench {

class BenchHome {
 public:
  BenchHome() = default;
  explicit BenchHome(const std::string& name) { Make(name); }
  ~BenchHome() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  BenchHome(const BenchHome&) = delete;
  BenchHome& operator=(const BenchHome&) = delete;

  void Make(const std::string& name) {
    path_ = std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
    std::filesystem::create_directories(path_);
    setenv("QUASIVOLT_HOME", path_.c_str(), 1);
  }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace qv::bench
