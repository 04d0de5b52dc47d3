/*
 * Gives each fuzz input a reset engine and a place for its files: one temporary folder per
 * process, made on first use and reused, so a later input overwrites files of the same name.
 */
#include "fuzz/fuzz_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "app/engine_startup.h"
#include "core/state_registry.h"
#include "core/ui_services.h"

namespace qv::fuzz {
namespace {

std::filesystem::path& Folder() {
  static std::filesystem::path folder = [] {
    std::filesystem::path f = std::filesystem::temp_directory_path() / ("qv-fuzz-" + std::to_string(getpid()));
    std::filesystem::create_directories(f / "home");
    setenv("QUASIVOLT_HOME", (f / "home").c_str(), 1);
    return f;
  }();
  return folder;
}

}  // namespace

void FreshEngine() {
  // Static, because the installed pointer must outlive this call.
  static SilentUi quiet;
  // Called for its side effect: the home variable is set before the engine is installed.
  Folder();
  ResetAllState();
  InstallUiServices(&quiet);
  InstallEngine();
}

std::string WriteInputFile(const std::string& name, const std::string& bytes) {
  const std::filesystem::path path = Folder() / name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path.string();
}

}  // namespace qv::fuzz
