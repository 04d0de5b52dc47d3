// A binary component library (.CMP) read as the program loads one: header, group tree,
// component records and their pins in every version the reader knows. Any input must
// end, with or without a message, without a fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "circuit/component_library_file.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qv::fuzz::FreshEngine();
  const std::string path =
      qv::fuzz::WriteInputFile("input.cmp", std::string(reinterpret_cast<const char*>(data), size));
  qv::ComponentLibraryFile library;
  int clamped = 0;
  qv::ReadComponentLibrary(library, path, true, &clamped);
  return 0;
}
