#pragma once
// What the Global Settings dialog may change now and what it puts back on Cancel: while
// an analysis is active only the options that may change in a run and that the circuit's
// own .OPTIONS did not set are open, the defaults buttons are closed, and the method is
// locked when the circuit set METHOD.
#include <array>
#include <string>

#include "netlist/statements/options_table.h"

namespace qv {

struct GlobalSettingsSnapshot {
  std::array<std::string, kGlobalSettingsCount> texts;
  int methodChoice = 1;
};
GlobalSettingsSnapshot TakeGlobalSettingsSnapshot();
void RestoreGlobalSettingsSnapshot(const GlobalSettingsSnapshot& snapshot);

// The row has a control and may be changed now.
bool GlobalSettingEditable(int row);
bool GlobalMethodEditable();
bool GlobalDefaultsAvailable();  // no analysis is active

// The text a defaults button puts into a row's control.
std::string GlobalSettingDefaultText(int row, bool power);

// What the dialog's OK does with the texts read from the open controls (cut to 14
// characters), the method button (gear) and then the application of the settings:
// out-of-range values become their bounds and their texts show the bound.
void AcceptGlobalSettings(const std::array<std::string, kGlobalSettingsCount>& controlTexts, bool gear);

}  // namespace qv
