#pragma once
// The "Palettes" section of the settings file: the user colours of the palette.
#include "core/message_id.h"

namespace qv {

class SettingsFile;
// The "Palettes" section: "PALETTE_%d" for entries 0 to 63 as R + 256 G + 65536 B; only
// entries 16 to 63 are read.
MessageId PalettesSectionHandler(SettingsFile& file);

}  // namespace qv
