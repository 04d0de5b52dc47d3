/*
 * Binds three text settings to their keys for SerializeSettingsSection, then recomputes the
 * numbers whatever that call returned, so that texts and numbers agree even after a failed read or
 * write.
 */
#include "app/optimizer_settings.h"

#include "app/settings_file.h"
#include "core/settings_table.h"
#include "sweep/optimizer_block.h"

namespace qv {

MessageId OptimizerSettingsSectionHandler(SettingsFile& file) {
  OptimizerSettings& s = OptimizerSettingsState();
  SettingsItem table[] = {{"TOL", 0, &s.tolText, kSetText},
                          {"PERCENTTOL", 0, &s.percentTolText, kSetText},
                          {"INITIALRANGEFACTOR", 0, &s.rangeFactorText, kSetText}};
  const MessageId result = file.SerializeSettingsSection(nullptr, table, 3);
  RecomputeOptimizerSettings();
  return result;
}

}  // namespace qv
