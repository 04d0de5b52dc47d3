#pragma once
// The "AttSettings" section of the settings file: the preset buttons of the source
// waveform pages (their names and settings, per source kind, waveform and slot).
#include "app/settings_file.h"

namespace qv {

MessageId AttSettingsSectionHandler(SettingsFile& file);

}  // namespace qv
