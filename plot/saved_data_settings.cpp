#include "plot/saved_data_settings.h"

#include "analysis/numeric_output.h"
#include "circuit/cct_doc.h"
#include "plot/g2d_doc.h"
#include "solver/saved_data.h"

namespace qv {

std::string SavedAnalysisFilePath(const std::string& circuitPath, int kind) {
  std::string path = NumericOutputFileName(circuitPath, kind);
  if (path.size() >= 2) path.replace(path.size() - 2, 2, "SA");
  return path;
}

std::uint64_t CircuitTextStamp(const CG2DDoc& document) {
  std::uint64_t h = 1469598103934665603ull;
  const auto mix = [&h](const std::string& text) {
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    h = (h ^ 0xFF) * 1099511628211ull;
  };
  const CCTDoc* circuit = document.circuit;
  if (!circuit) return h;
  for (const CircuitPage& page : circuit->circuit.pages)
    if (page.text) mix(page.text->Text());
  for (const CircuitElement& e : circuit->circuit.elements) {
    mix(std::to_string(e.kind) + "," + std::to_string(e.x1) + "," + std::to_string(e.y1) + "," +
        std::to_string(e.x2) + "," + std::to_string(e.y2));
    for (const AttributeRecord& a : e.attributes) mix(std::to_string(a.keyId) + a.keyName.str() + "=" + a.value);
  }
  return h;
}

void PrepareSavedDataForRun(const CG2DDoc& document, int kind, int runOption) {
  SavedDataState& saved = SavedData();
  saved.saveMode = kind == kLimitsTransient || kind == kLimitsAc || kind == kLimitsDc ? runOption : 0;
  saved.saveKind = 2;
  saved.saveInterval = kind >= 0 && kind < kLimitsKindCount ? document.saveEvery[static_cast<std::size_t>(kind)] : 1;
  saved.probeState = document.probeState;
  saved.path = SavedAnalysisFilePath(document.CircuitPath(), kind);
  saved.circuitPath = document.circuit ? document.circuit->pathName : std::string();
  saved.circuitStamp = CircuitTextStamp(document);
}

}  // namespace qv
