/*
 * Writes the whole palette to the settings file as decimal numbers, but on reading takes only user
 * colours, then rebuilds the palette rows.
 */
#include "app/palettes_section.h"

#include <cstdlib>
#include <string>

#include "app/settings_file.h"
#include "core/color_table.h"
#include "core/text_utils.h"

namespace qv {

MessageId PalettesSectionHandler(SettingsFile& file) {
  ColorState& colors = Colors();
  if (file.Writing()) {
    for (int i = 0; i < kPaletteEntries; ++i)
      file.Printf("%s=%d\n", ("PALETTE_" + std::to_string(i)).c_str(),
                  static_cast<int>(colors.palette[static_cast<std::size_t>(i)] & 0xFFFFFF));
    return file.error;
  }
  std::string key, value;
  while (file.ReadSectionLongLine() == 1) {
    file.SplitLine(key, value);
    if (!StartsWithNoCase(key, "PALETTE_")) continue;
    char* end = nullptr;
    const long index = std::strtol(key.c_str() + 8, &end, 10);
    // The index must be all digits and in the user range: "PALETTE_16" is taken, "PALETTE_15" and
    // "PALETTE_16x" are skipped.
    if (end == key.c_str() + 8 || *end != '\0' || index < kFirstUserColor || index >= kPaletteEntries) continue;
    // The mask keeps the three colour bytes and drops anything above.
    colors.palette[static_cast<std::size_t>(index)] = static_cast<ColorRef>(std::atol(value.c_str())) & 0xFFFFFF;
  }
  RebuildPaletteRows();
  return file.error;
}

}  // namespace qv
