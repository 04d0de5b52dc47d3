// A netlist under every command-line switch of a run: the first byte chooses a transient,
// AC or DC run (stepping, Monte Carlo and temperature lists come from the netlist's own
// statements), the transfer function, the sensitivities, or an optimization with its
// set-up file before the run. The input's sections: the netlist, the optimizer set-up, a
// user waveform file read as a curve. Any input must end, with or without a message,
// without a fault.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/optimizer_program.h"
#include "app/run_entry.h"
#include "app/sensitivity.h"
#include "app/spice_text_file.h"
#include "app/transfer_function.h"
#include "circuit/cir_doc.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/input_sections.h"
#include "plot/g2d_doc.h"
#include "sweep/user_waveform_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  qv::fuzz::FreshEngine();
  const int mode = data[0] % 7;
  const std::vector<std::string> files =
      qv::fuzz::SplitSections(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1), 3);
  const std::string path = qv::fuzz::WriteInputFile("input.ckt", files[0]);
  qv::fuzz::WriteInputFile("input.optimize", files[1]);
  const std::string waveform = qv::fuzz::WriteInputFile("wave.USR", files[2]);
  qv::UserWaveform curve;
  std::string warning;
  qv::ReadUserWaveform(waveform, "Ramp vs T", "T", qv::UserWaveformColumn::CurveY, curve, &warning);

  auto* document = new qv::CTxtDoc;
  if (qv::LoadSpiceTextFile(*document, path) == qv::kMsgOk) {
    if (mode == 3) {
      qv::TransferFunctionResults results;
      qv::CalculateTransferFunction(*document, "", "", results);
    } else if (mode == 4) {
      qv::SensitivityResults results;
      qv::CalculateSensitivity(*document, {}, {}, results);
    } else {
      const int kind = mode == 5 ? 1 : mode == 6 ? 0 : mode;
      std::vector<std::string> lines;
      const bool optimized = mode < 5 || qv::OptimizeAndApply(*document, kind, lines) == 0;
      if (optimized && qv::RunAnalysis(*document, kind, false) == qv::kMsgOk) {
        qv::CG2DDoc& analysis = qv::AnalysisDocumentOf(*document);
        analysis.ExecuteRun(kind);
        analysis.CloseNumericOutput();
        qv::EndAnalysis(*document, false);
      }
    }
  }
  delete document;
  return 0;
}
