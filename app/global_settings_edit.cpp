/*
 * Decides which global settings the dialog may change at the moment and carries its outcome back
 * into OptionsGlobals(). A snapshot taken beforehand lets Cancel put the texts and method back.
 */
#include "app/global_settings_edit.h"

#include "app/global_settings.h"
#include "core/analysis_kind.h"

namespace qv {
namespace {

bool AnalysisActive() { return CurrentAnalysis().g_analysisKind != -1; }

}  // namespace

GlobalSettingsSnapshot TakeGlobalSettingsSnapshot() {
  return {OptionsGlobals().texts, OptionsGlobals().g_methodChoice};
}

// Restores only the texts and the method choice; the option variables are not recomputed here.
void RestoreGlobalSettingsSnapshot(const GlobalSettingsSnapshot& snapshot) {
  OptionsGlobals().texts = snapshot.texts;
  OptionsGlobals().g_methodChoice = snapshot.methodChoice;
}

bool GlobalSettingEditable(int row) {
  const GlobalSettingColumns& columns = GlobalSettingColumnsOf(row);
  if (columns.control == 0) return false;
  if (!AnalysisActive()) return true;
  return columns.changeableInRun && !GlobalSettingsTable()[static_cast<std::size_t>(row)].given;
}

bool GlobalMethodEditable() { return !AnalysisActive() || !OptionsGlobals().g_methodGiven; }

bool GlobalDefaultsAvailable() { return !AnalysisActive(); }

std::string GlobalSettingDefaultText(int row, bool power) {
  return power ? GlobalSettingColumnsOf(row).powerDefault
               : GlobalSettingsTable()[static_cast<std::size_t>(row)].standardDefault;
}

void AcceptGlobalSettings(const std::array<std::string, kGlobalSettingsCount>& controlTexts, bool gear) {
  OptionsState& options = OptionsGlobals();
  // Editability is tested again here, so a locked row keeps its stored text whatever its control
  // holds.
  for (int row = 0; row < kGlobalSettingsCount; ++row)
    if (GlobalSettingEditable(row)) options.texts[static_cast<std::size_t>(row)] = controlTexts[static_cast<std::size_t>(row)].substr(0, 14);
  if (GlobalMethodEditable()) options.g_methodChoice = gear ? 0 : 1;
  // Must come after the texts and method are stored, since it reads both from OptionsGlobals().
  ApplyGlobalSettings(false);
}

}  // namespace qv
