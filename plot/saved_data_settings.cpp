#include "plot/saved_data_settings.h"

#include <charconv>
#include <string_view>

#include "analysis/numeric_output.h"
#include "circuit/cct_doc.h"
#include "plot/g2d_doc.h"
#include "plot/probe_curves.h"
#include "solver/saved_data.h"

namespace qv {

std::string SavedAnalysisFilePath(const std::string& circuitPath, int kind) {
  std::string path = NumericOutputFileName(circuitPath, kind);
  if (path.size() >= 2) path.replace(path.size() - 2, 2, "SA");
  return path;
}

namespace {

// FNV-1a over texts, each closed by 0xFF. Numbers are mixed as their decimal digits
// without building the texts (a large netlist has hundreds of thousands of parts).
class StampHash {
 public:
  void Bytes(std::string_view text) {
    for (unsigned char c : text) Byte(c);
  }
  void Number(int value) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    Bytes(std::string_view(digits, static_cast<std::size_t>(end - digits)));
  }
  void Byte(unsigned char c) { h_ = (h_ ^ c) * 1099511628211ull; }
  void EndText() { Byte(0xFF); }
  std::uint64_t Value() const { return h_; }

 private:
  std::uint64_t h_ = 1469598103934665603ull;
};

}  // namespace

std::uint64_t CircuitTextStamp(const CG2DDoc& document) {
  StampHash h;
  const CCTDoc* circuit = document.circuit;
  if (!circuit) return h.Value();
  for (const CircuitPage& page : circuit->circuit.pages) {
    if (!page.text) continue;
    // The Info page is the program's report of the runs, not circuit input: it counts as
    // empty (so a run's report does not make its own data obsolete).
    if (page.type != kPageInfo) h.Bytes(page.text->Text());
    h.EndText();
  }
  // Per element "kind,x1,y1,x2,y2", then per attribute "keyId" key name "=" value.
  for (const CircuitElement& e : circuit->circuit.elements) {
    h.Number(e.kind);
    for (int value : {e.x1, e.y1, e.x2, e.y2}) {
      h.Byte(',');
      h.Number(value);
    }
    h.EndText();
    for (const AttributeRecord& a : e.attributes) {
      h.Number(a.keyId);
      h.Bytes(a.keyName.str());
      h.Byte('=');
      h.Bytes(a.value);
      h.EndText();
    }
  }
  return h.Value();
}

void PrepareSavedDataForRun(const CG2DDoc& document, int kind, int runOption) {
  SavedDataState& saved = SavedData();
  saved.saveMode = kind == kLimitsTransient || kind == kLimitsAc || kind == kLimitsDc ? runOption : 0;
  saved.saveKind = document.probeMode ? ProbeRequestedSaveKind(kind) : 2;
  saved.saveInterval = kind >= 0 && kind < kLimitsKindCount ? document.saveEvery[static_cast<std::size_t>(kind)] : 1;
  saved.probeState = document.probeState;
  saved.path = SavedAnalysisFilePath(document.CircuitPath(), kind);
  saved.circuitPath = document.circuit ? document.circuit->pathName : std::string();
  // Only a run that saves or retrieves data compares stamps (a large netlist's stamp
  // reads every attribute of every part).
  const bool usesFile = saved.saveMode == 1 || saved.saveMode == 2;
  saved.circuitStamp = usesFile ? CircuitTextStamp(document) : 0;
}

}  // namespace qv
