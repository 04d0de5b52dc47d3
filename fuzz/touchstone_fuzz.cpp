// A Touchstone file as an N-port part reads it: the bytes are read as a file of one, two,
// three and five ports (each port count has its own table layout) and as a file whose
// name gives none (a version 2 ".ts" file says its count), and what reads is converted
// to Y parameters and written back as text. Every input must end without a fault, with
// its messages shown to nobody.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "translate/touchstone_convert.h"
#include "translate/touchstone_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qv::fuzz::FreshEngine();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  for (int ports : {0, 1, 2, 3, 5}) {
    qv::TouchstoneData d;
    d.portCount = ports;
    d.path = ports == 0 ? "input.ts" : "input.s" + std::to_string(ports) + "p";
    std::istringstream in(bytes);
    std::vector<qv::TouchstonePoint> points, y;
    if (qv::ReadTouchstoneText(in, d, points) != qv::kMsgOk) continue;
    qv::ConvertToY(d, y, points);
    (void)qv::FormatTouchstoneText(d, 'Y', qv::kTouchstoneDb, y);
  }
  return 0;
}
