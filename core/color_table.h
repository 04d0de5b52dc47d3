#pragma once
// The program's colours: a colour index (stored in files, fonts, settings and plot
// properties) stands for a colour of the 72-row colour table. Rows 0 to 15 are fixed
// colours, rows 16 to 63 the user palette (the program's own 64-entry palette, which the
// user edits in the preferences and the settings file keeps in its "Palettes" section),
// rows 64 to 71 the system colours. Index 74 means no colour. Pens, brushes and the
// palette object of a device belong to the window layer; this is their data.
#include <array>
#include <cstdint>

#include "core/message_id.h"

namespace qv {


using ColorRef = std::uint32_t;  // red | green << 8 | blue << 16
inline constexpr ColorRef Rgb(int r, int g, int b) {
  return static_cast<ColorRef>(r & 0xFF) | static_cast<ColorRef>(g & 0xFF) << 8 | static_cast<ColorRef>(b & 0xFF) << 16;
}
inline constexpr int ColorRed(ColorRef c) { return static_cast<int>(c & 0xFF); }
inline constexpr int ColorGreen(ColorRef c) { return static_cast<int>((c >> 8) & 0xFF); }
inline constexpr int ColorBlue(ColorRef c) { return static_cast<int>((c >> 16) & 0xFF); }
inline constexpr ColorRef PaletteIndex(int index) { return 0x01000000u | static_cast<ColorRef>(index & 0xFFFF); }

inline constexpr int kColorTableRows = 72;
inline constexpr int kPaletteEntries = 64;
inline constexpr int kFirstUserColor = 16;
inline constexpr int kFirstSystemColor = 64;
inline constexpr int kNoColorIndex = 74;

struct ColorRow {
  ColorRef color = 0;         // on ordinary devices
  ColorRef paletteColor = 0;  // on palette devices: PALETTEINDEX for rows 16 to 63
};

struct ColorState {
  std::array<ColorRow, kColorTableRows> rows{};
  // 64 entries, 128 while the palette is edited (entries 64 to 127: the working copy).
  std::array<ColorRef, 2 * kPaletteEntries> palette{};
  int paletteEntries = kPaletteEntries;
  // Grows whenever rows 16 to 63 are rebuilt: the window layer remakes its pens then.
  int generation = 0;
};
ColorState& Colors();

// Entry i of the built-in palette (the fixed colours and the default user palette).
ColorRef DefaultPaletteColor(int index);

// The colour of index 0 to 63 as windows draw it now (black outside).
ColorRef PaletteColor(int index);

// The palette from the built-in colours, then every row of the table.
void BuildColorTable();
// Rows 16 to 63 from the palette.
void RebuildPaletteRows();
// Rows 64 to 71 from the system's colours: window, button face, button text (twice),
// window frame, button face, button shadow, button highlight. The window layer calls it
// with the system's; start-up uses the classic ones.
void RefreshSystemColorRows(const std::array<ColorRef, 8>& systemColors);

// The first of rows 0 to 63 with this colour, else the row that differs from it in the
// fewest bits (the lowest index on a tie).
int FindNearestColorIndex(ColorRef color);

// Palette editing: edits touch a working copy, so windows keep their colours until the
// edit is committed; Cancel brings back the saved entries exactly.
void BeginPaletteEdit(std::array<ColorRef, kPaletteEntries>& savedCopy);
ColorRef GetEditingPaletteColor(int index, bool asRgb);
void SetEditingPaletteColor(int index, ColorRef color);  // indices below 16 are ignored
void CommitPaletteEdit();
void CancelPaletteEdit(const std::array<ColorRef, kPaletteEntries>& savedCopy);
void ApplyPalette();


}  // namespace qv
