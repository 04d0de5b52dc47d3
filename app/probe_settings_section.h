#pragma once
// The "Probe" section of the settings file: for each analysis kind of probe mode
// (Transient, AC, DC) its trace mode (One or Many curves), save mode (All or V and I only),
// whether analog and digital curves go to separate plot groups, and its plot group.
#include "core/message_id.h"

namespace qv {

class SettingsFile;

MessageId ProbeSettingsSection(SettingsFile& file);

}  // namespace qv
