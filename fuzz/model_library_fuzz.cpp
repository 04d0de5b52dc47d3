// A binary model library (.LBR) as the program reads one: the bytes of any layout are
// parsed, and a library that parses is written in the current layout and parsed again,
// which must give the same bytes (a library saved and reopened keeps its models). The
// file path is taken too, so older layouts go through their conversion and backup copy.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <list>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "netlist/models/model_library_doc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qv::fuzz::FreshEngine();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::list<qv::LibraryModel> models;
  std::int32_t version = 0;
  if (qv::ParseModelLibrary(bytes, models, version) == qv::kMsgOk) {
    const std::string written = qv::SerializeModelLibrary(models);
    std::list<qv::LibraryModel> again;
    if (qv::ParseModelLibrary(written, again, version) != qv::kMsgOk) std::abort();
    if (qv::SerializeModelLibrary(again) != written) std::abort();
  }
  qv::CLBRDoc doc;
  doc.ReadLibraryFile(qv::fuzz::WriteInputFile("input.lbr", std::string(bytes)), false);
  return 0;
}
