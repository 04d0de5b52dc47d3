#include "plot/g2d_doc.h"

#include "circuit/cct_doc.h"
#include "core/text_utils.h"
#include "netlist/models/model_document.h"
#include "netlist/models/model_instance.h"
#include "plot/plot_window_hooks.h"

namespace qv {
namespace {

// The option word of a new kind: the operating point, grids and minor grids for the
// time-domain kinds, the operating point for AC.
constexpr int kDefaultOptionWords[kLimitsKindCount] = {0x78, kOptionOperatingPoint, 0, 0x78};

// Default rows: three per kind (one for distortion), with their plot groups.
struct DefaultRows {
  int count;
  char groups[3];
};
constexpr DefaultRows kDefaultRows[kLimitsKindCount] = {
    {3, {'1', '1', '\0'}}, {3, {'1', '2', '\0'}}, {3, {'1', '\0', '\0'}}, {1, {'1', '\0', '\0'}}};

}  // namespace

CG2DDoc::CG2DDoc() {
  windowKind = kWindowAnalysis2D;
  for (int kind = 0; kind < kLimitsKindCount; ++kind) {
    KindPlotSettings& settings = kindSettings[static_cast<std::size_t>(kind)];
    // The defaults, then the kind's own range: a range kept from another kind's page
    // (FMAX in an AC window) would not fit this one.
    TakeFftDefaults(settings.fft, PlotDefaults().fft);
    SetDefaultFftRange(settings.fft, kind);
    TakeNumericOutputDefaults(numericOutput[static_cast<std::size_t>(kind)]);
    settings.plotFlags = plotFlags;
    settings.plotColors = plotColors;
    AnalysisKindLimits& k = limits.kinds[static_cast<std::size_t>(kind)];
    k.optionFlags = kDefaultOptionWords[kind];
    AddDefaultLimitsRows(kind);
  }
  // A new distortion analysis titles its plots (a stored circuit keeps its own choice).
  limits.distortionPlaceText = 1;
}

void CG2DDoc::AddDefaultLimitsRows(int kind) {
  AnalysisKindLimits* k = limits.Kind(kind);
  if (!k) return;
  const DefaultRows& rows = kDefaultRows[kind];
  if (limits.SetLimitsRowCount(kind, rows.count) != kMsgOk) return;
  for (int i = 0; i < rows.count; ++i) {
    LimitsRow& row = k->rows[static_cast<std::size_t>(i)];
    row.plotGroup = rows.groups[i];
    row.options |= kRowLinearY;
    if (kind != kLimitsAc) row.options |= kRowLinearX;  // AC rows: logarithmic frequency
    row.SetDefaultStyle(i);
  }
}

CG2DDoc::~CG2DDoc() {
  ClearUndoList();
  FreePlotData();
  limits.ClearLimitsRows();
  // The circuit owns its analysis document; one deleted first must not be deleted again.
  if (circuit && circuit->analysisDocument == this) circuit->analysisDocument = nullptr;
  if (CurrentCircuit().g_currentAnalysisDoc == this) CurrentCircuit().g_currentAnalysisDoc = nullptr;
  circuit = nullptr;
}

void CG2DDoc::OnCloseDocument() {
  if (CurrentCircuit().g_currentAnalysisDoc == this) CurrentCircuit().g_currentAnalysisDoc = nullptr;
  delete this;
}

CG2DDoc* CreateAnalysisDocument() { return new CG2DDoc(); }

void CG2DDoc::LoadKindSettings(int kind) {
  if (kind < 0 || kind >= kLimitsKindCount) return;
  const KindPlotSettings& s = kindSettings[static_cast<std::size_t>(kind)];
  plotFlags = s.plotFlags;
  plotColors = s.plotColors;
  titleTemplate = s.titleTemplate;
  autoTitle = s.autoTitle;
  windowAnalysisKind = kind;
}

void CG2DDoc::StoreKindSettings(int kind) {
  if (kind < 0 || kind >= kLimitsKindCount) return;
  KindPlotSettings& s = kindSettings[static_cast<std::size_t>(kind)];
  s.plotFlags = plotFlags;
  s.plotColors = plotColors;
  s.titleTemplate = titleTemplate;
  s.autoTitle = autoTitle;
}

void CG2DDoc::ApplyModelParameters(ModelDocument* models) {
  if (!models) return;
  for (auto& list : models->instanceLists)
    for (auto& instance : list)
      if (instance && instance->nominal) CopyInstanceValues(*instance, *instance, instance->type, true);
}

std::string CG2DDoc::CircuitPath() const {
  if (!circuit) return {};
  return circuit->pathName.empty() ? circuit->fileName : circuit->pathName;
}

std::string CG2DDoc::CircuitFileName() const {
  const std::string path = CircuitPath();
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

int CG2DDoc::BranchPointCount(int panel, int branch) const {
  if (panel < 0 || panel >= PanelCount()) return 0;
  const PlotPanel& p = Panel(panel);
  const int start = BranchStart(p, branch), end = BranchEnd(p, branch);
  return start < 0 || end < start ? 0 : end - start + 1;
}

double CG2DDoc::BranchPointValue(int panel, int branch, int axis, int point) const {
  if (panel < 0 || panel >= PanelCount()) return 0.0;
  const PlotPanel& p = Panel(panel);
  const int start = BranchStart(p, branch);
  if (start < 0) return 0.0;
  return PointValue(axis == kAxisX ? p.xColumn : p.yColumn, start + point);
}

void UpperCaseWithoutBlanks(std::string& text) {
  std::string out;
  bool quoted = false;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    if (c == ' ' && !quoted) continue;
    out += UpperChar(c);
  }
  text.swap(out);
}

}  // namespace qv
