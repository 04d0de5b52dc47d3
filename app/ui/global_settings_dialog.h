#pragma once
// Options > Global Settings: the simulator options as texts, the integration method and
// the two sets of defaults. OK applies them (values beyond an option's bounds become the
// bound, and the text shows it) and saves the settings; Cancel puts the texts back.
// ".Options" (while no analysis runs) applies them and writes them into the active
// circuit as its .OPTIONS statement, one undo step.
class QWidget;

namespace qv {

class CCTDoc;

inline constexpr int kGlobalSettingsCommand = 18410;
inline constexpr int kGlobalStandardDefault = 5647, kGlobalPowerDefault = 5648, kGlobalOptionsButton = 5649;
inline constexpr int kGlobalGear = 5636, kGlobalTrapezoidal = 5637;

// The command: the dialog over the active circuit (null: none), then the settings file.
void RunGlobalSettingsDialog(QWidget* parent, CCTDoc* circuit = nullptr);

}  // namespace qv
