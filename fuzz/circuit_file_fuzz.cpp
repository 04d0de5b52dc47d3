// A circuit file (.CIR) as the program opens one: header detection, every section
// handler and the component look-ups. Any input must end, with or without a message,
// without a fault; whatever document it gives is closed again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "circuit/circuit_file.h"
#include "circuit/load_circuit.h"
#include "core/document_list.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qv::fuzz::FreshEngine();
  const std::string path =
      qv::fuzz::WriteInputFile("input.cir", std::string(reinterpret_cast<const char*>(data), size));
  qv::MessageId error = 0;
  qv::LoadCircuitFile(path, qv::kDocKindSchematic, qv::kLoadSilent, error);
  while (qv::g_documentList.head) delete qv::g_documentList.head;
  return 0;
}
