// The whole road of a netlist: read, compile, and run the analysis the first byte names
// (transient, AC or DC sweep), with the numeric output written. Any input must end, with
// or without a message, without a fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/run_entry.h"
#include "app/spice_text_file.h"
#include "circuit/cir_doc.h"
#include "fuzz/fuzz_support.h"
#include "plot/g2d_doc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  qv::fuzz::FreshEngine();
  const int kind = data[0] % 3;
  const std::string path =
      qv::fuzz::WriteInputFile("input.ckt", std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  auto* document = new qv::CTxtDoc;
  if (qv::LoadSpiceTextFile(*document, path) == qv::kMsgOk && qv::RunAnalysis(*document, kind, false) == qv::kMsgOk) {
    qv::CG2DDoc& analysis = qv::AnalysisDocumentOf(*document);
    analysis.ExecuteRun(kind);
    analysis.CloseNumericOutput();
    qv::EndAnalysis(*document, false);
  }
  delete document;
  return 0;
}
