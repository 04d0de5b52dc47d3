#pragma once
// Options > Global Settings: the simulator options as texts, the integration method and
// the two sets of defaults. OK applies them (values beyond an option's bounds become the
// bound, and the text shows it) and saves the settings; Cancel puts the texts back.
class QWidget;

namespace qv {

inline constexpr int kGlobalSettingsCommand = 18410;
inline constexpr int kGlobalStandardDefault = 5647, kGlobalPowerDefault = 5648, kGlobalOptionsButton = 5649;
inline constexpr int kGlobalGear = 5636, kGlobalTrapezoidal = 5637;

// The command: the dialog, then the settings file.
void RunGlobalSettingsDialog(QWidget* parent);

}  // namespace qv
