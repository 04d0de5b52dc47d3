// The hidden transient run of the IBIS coefficient solver (see ibis_simulation_run.h).
#include "app/ibis_simulation_run.h"

#include <memory>

#include "app/run_entry.h"
#include "app/settings_file.h"
#include "app/spice_text_file.h"
#include "circuit/cir_doc.h"
#include "core/analysis_kind.h"
#include "plot/g2d_doc.h"
#include "translate/ibis_simulation_hook.h"
#include "translate/ibis_spice_settings.h"

namespace qv {
namespace {

MessageId RunIbisTransient(const std::string& path, std::vector<ibis::IbisRunCurve>& curves, double& startTime) {
  curves.clear();
  auto document = std::make_unique<CTxtDoc>();
  document->SetPathName(path);
  // The loader's own code is dropped: callers get kMsgAlreadyReported for any load failure, with
  // curves empty and startTime untouched.
  if (LoadSpiceTextFile(*document, path) != kMsgOk) return kMsgAlreadyReported;
  CG2DDoc& analysis = AnalysisDocumentOf(*document);
  // Set before RunAnalysis() so that both flags hold from the start of the run; they are cleared
  // on the way out whether it succeeded or not.
  analysis.backgroundRun = 1;
  analysis.hiddenRun = 1;
  MessageId result = RunAnalysis(*document, 0, false);
  if (result == kMsgOk) {
    result = analysis.ExecuteRun(0);
    // The points are handed back even when ExecuteRun() fails, so the result must be checked apart
    // from the curves.
    for (int panel = 0; panel < analysis.PanelCount(); ++panel) {
      ibis::IbisRunCurve curve;
      const int n = analysis.BranchPointCount(panel, 0);
      for (int i = 0; i < n; ++i)
        curve.emplace_back(analysis.BranchPointValue(panel, 0, 0, i), analysis.BranchPointValue(panel, 0, 1, i));
      curves.push_back(std::move(curve));
    }
    // The first value of the first panel's first point; 0 when there is no panel or the first has
    // no point.
    startTime = curves.empty() || curves.front().empty() ? 0.0 : curves.front().front().first;
    EndAnalysis(*document, false);
  }
  analysis.backgroundRun = 0;
  analysis.hiddenRun = 0;
  return result;
}

}  // namespace

void InstallIbisSimulationRun() {
  ibis::IbisSimulation().runTransient = RunIbisTransient;
  SetSettingsSectionHandler("IBIS", [](SettingsFile& file) { return ibis::SerializeIbisSettings(file); });
}

}  // namespace qv
