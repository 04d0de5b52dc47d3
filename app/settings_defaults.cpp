/*
 * Puts the settings areas back to their defaults in a fixed order, and drops the saved window
 * positions when they no longer fit the screen.
 */
#include "app/settings_defaults.h"
#include "plot/probe_curves.h"

#include "app/app_state.h"
#include "app/led_color_types.h"
#include "app/preferences.h"
#include "app/print_macros.h"
#include "app/settings_file.h"
#include "app/text_styles.h"
#include "sweep/optimizer_block.h"

namespace qv {

void RestoreSettingsDefaults() {
  App().g_statusBarAtStartup = 1;  // the status bar preference starts from it
  Printing();
  ResetPrintTexts();
  RestorePreferenceDefaults();
  ResetTitleBlockDefaults();
  ResetLedColorTypes();
  RestoreDefaultTextStyles();
  ResetOptimizerSettings();
  for (int kind = 0; kind < 3; ++kind) Probe().settings[static_cast<std::size_t>(kind)] = DefaultProbeSettings(kind);
}

void ForgetSavedWindowPlacements() {
  Preferences().mainWindowPlacement = WindowPlacement{};
  // Erasing the kept lines also keeps the next save from writing the old positions back.
  KeptSettingsSections().erase("Tool Windows");
}

}  // namespace qv
