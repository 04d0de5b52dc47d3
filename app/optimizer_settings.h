#pragma once
// The "Optimizer Settings" section of the settings file: the optimizer's tolerance, percent
// tolerance and initial range factor as texts; their numbers are recomputed after every
// read or write.
#include "core/message_id.h"

namespace qv {

class SettingsFile;

MessageId OptimizerSettingsSectionHandler(SettingsFile& file);

}  // namespace qv
