// The settings file (qvlt.dat) read as the program reads it at start-up: every section
// in any order, the global options with their bounds, the legacy layout. Any input must
// end, with or without a message, without a fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/app_state.h"
#include "app/settings_file.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qv::fuzz::FreshEngine();
  qv::App().settingsPath =
      qv::fuzz::WriteInputFile("qvlt.dat", std::string(reinterpret_cast<const char*>(data), size));
  qv::LoadSettings();
  return 0;
}
