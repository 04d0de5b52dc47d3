#include <cctype>
#include <filesystem>

#include "circuit/io_doc.h"
#include "core/document_list.h"
#include "core/report_message.h"
#include "perf/monte_carlo_failures.h"
#include "perf/ui/derived_window_commands.h"
#include "platform/file_filters.h"
#include "platform/file_prompts.h"

namespace qv {
namespace {

constexpr MessageId kMsgNoFailures = 13952;

bool IsCircuitExtension(std::string extension) {
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".ckt";
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The SPICE text circuit of a numeric output file: the same name with the .ckt extension
// beside it, else an open circuit text of that name (numeric output may go to the data
// folder). The cases are edits of the SPICE text: schematic circuit files are not taken.
std::string CircuitOf(const std::filesystem::path& output) {
  for (const char* extension : {".ckt", ".CKT"}) {
    std::filesystem::path candidate = output;
    candidate.replace_extension(extension);
    std::error_code ec;
    if (std::filesystem::exists(candidate, ec)) return candidate.string();
  }
  for (CDoc* d = g_documentList.head; d; d = d->docNext) {
    const auto* io = dynamic_cast<const CIODoc*>(d);
    if (!io || io->PathName().empty()) continue;
    const std::filesystem::path path = io->PathName();
    if (IsCircuitExtension(path.extension().string()) && Lower(path.stem().string()) == Lower(output.stem().string()))
      return path.string();
  }
  return {};
}

}  // namespace

std::vector<std::string> RunLoadMonteCarloFileCommand(QWidget* parent) {
  std::string chosen;
  PromptOpenFileName(parent, kPathKindData, chosen, kMonteCarloFilter, "Open MC");
  if (chosen.empty()) return {};
  const std::filesystem::path output = chosen;
  std::vector<std::string> written;
  if (const std::string circuit = CircuitOf(output); !circuit.empty())
    written = WriteFailureCaseCircuits(output.string(), circuit);
  if (written.empty()) ReportMessage("E", kMsgNoFailures);
  return written;
}

}  // namespace qv
