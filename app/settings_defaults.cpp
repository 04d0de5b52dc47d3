#include "app/settings_defaults.h"

#include "app/settings_file.h"

namespace qv {

void RestoreSettingsDefaults() {}

void ForgetSavedWindowPlacements() { KeptSettingsSections().erase("Tool Windows"); }

}  // namespace qv
