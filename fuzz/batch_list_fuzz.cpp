// A batch list over a circuit: the first byte chooses the batch's switches (/S, /R,
// /SAVE); the input's sections are the list, the circuit it names ("input.ckt"), kept
// results of that circuit (read by /R; under the older shared name too) and the
// optimizer set-up for its /OPT lines. Any input must end, with or without a message,
// without a fault.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/batch_run.h"
#include "app/batch_saved_data.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/input_sections.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  qv::fuzz::FreshEngine();
  const int mode = data[0];
  const std::vector<std::string> files =
      qv::fuzz::SplitSections(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1), 4);
  const std::string list = qv::fuzz::WriteInputFile("runs.lst", files[0]);
  const std::string circuit = qv::fuzz::WriteInputFile("input.ckt", files[1]);
  qv::fuzz::WriteInputFile("input.optimize", files[3]);
  // The kept results of every kind, under the circuit's own name or the older shared one.
  for (int kind = 0; kind < 3; ++kind) {
    const std::string kept = (mode & 8) ? qv::SharedSavedRunDataPath(circuit, kind) : qv::SavedRunDataPath(circuit, kind);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(kept).parent_path(), ec);
    std::ofstream(kept, std::ios::binary | std::ios::trunc) << files[2];
  }
  qv::BatchSettings settings;
  settings.listPath = list;
  settings.saveCircuits = (mode & 4) != 0;
  // The whole batch's /S or /R, as the command line gives it.
  qv::App().g_batchMode = (mode & 3) == 1 ? qv::kBatchSave : (mode & 3) == 2 ? qv::kBatchCompare : qv::kBatchList;
  qv::RunBatch(settings);
  return 0;
}
