// An N-port part in a schematic, run as a user runs it: the bytes after the first are its
// Touchstone file; the first byte chooses two or three ports, the file's name (".s2p",
// ".y3p" or a version 2 ".ts" that names no port count) and a transient (a step through
// 50 ohm, the road of the frequency-table convolution) or an AC analysis. Any input must
// end, with or without a message, without a fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/open_document.h"
#include "app/run_entry.h"
#include "circuit/cir_doc.h"
#include "circuit/load_circuit.h"
#include "fuzz/fuzz_support.h"
#include "plot/g2d_doc.h"
#include "tests/app/nport_schematic.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  qv::fuzz::FreshEngine();
  const int ports = 2 + data[0] % 2;
  const int naming = (data[0] / 2) % 3;
  const bool transient = (data[0] / 6) % 2 == 0;
  const std::string extension = naming == 2 ? "ts" : std::string(naming == 0 ? "s" : "y") + std::to_string(ports) + "p";
  const std::string file =
      qv::fuzz::WriteInputFile("network." + extension, std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  const std::string analysis =
      transient ? qv::test::TransientSections("20n", 21) : qv::test::AcSections(ports);
  const std::string circuit = qv::fuzz::WriteInputFile(
      "nport.cir", qv::test::Schematic(file, ports, "PULSE 0 1 1n 1n 1n 1u 2u AC 1", analysis));
  qv::MessageId error = qv::kMsgOk;
  qv::CCirDoc* document = qv::LoadCircuitFile(circuit, qv::kDocKindSchematic, 0, error);
  if (!document) return 0;
  const int kind = transient ? 0 : 1;
  if (qv::RunAnalysis(*document, kind, false) == qv::kMsgOk) {
    qv::CG2DDoc& run = qv::AnalysisDocumentOf(*document);
    run.ExecuteRun(kind);
    run.CloseNumericOutput();
    qv::EndAnalysis(*document, false);
  }
  qv::CloseCircuitDocument(document);
  return 0;
}
