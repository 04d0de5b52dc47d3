#pragma once
// The program's colours behind colour indices 0 to 63: 16 fixed colours and a 48-entry
// user palette edited in the preferences and saved in the "Palettes" settings section.
// While the palette is edited the working copy lives in entries 64 to 127, so windows keep
// their colours until the edit is committed. The window layer turns entries into pens and
// brushes and rebuilds them when `generation` changes.
#include <array>
#include <cstdint>

#include "core/message_id.h"

namespace qv {

class SectionFile;

// A colour as the settings file writes it: red + 256 green + 65536 blue.
using ColorRef = std::uint32_t;
constexpr ColorRef MakeColorRef(int r, int g, int b) {
  return static_cast<ColorRef>(r) | (static_cast<ColorRef>(g) << 8) | (static_cast<ColorRef>(b) << 16);
}
constexpr int ColorRed(ColorRef c) { return static_cast<int>(c & 0xFF); }
constexpr int ColorGreen(ColorRef c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int ColorBlue(ColorRef c) { return static_cast<int>((c >> 16) & 0xFF); }

inline constexpr int kFixedColorCount = 16;
inline constexpr int kPaletteColorCount = 64;
inline constexpr int kNoColorIndex = 74;

struct ProgramPaletteState {
  std::array<ColorRef, 128> entries{};
  int count = kPaletteColorCount;  // 128 while an edit is open
  int generation = 0;              // grows whenever entries 16 to 63 change
};
ProgramPaletteState& ProgramPalette();

// Entry of the built-in table (0 to 63); black outside it.
ColorRef DefaultPaletteColor(int index);
// Entries 0 to 63 back to the built-in colours, no edit open.
void ResetProgramPalette();
// The colour of index 0 to 63 as windows draw it now.
ColorRef PaletteColor(int index);
// The first of indices 0 to 63 with exactly the colour, else the one that differs from it
// in the fewest bits (the lowest index on a tie).
int FindNearestColorIndex(ColorRef color);

// Palette editing: the working copy in entries 64 to 127.
void BeginPaletteEdit(std::array<ColorRef, kPaletteColorCount>& savedCopy);
ColorRef GetEditingPaletteColor(int index);
// Indices below 16 (the fixed colours) are ignored.
void SetEditingPaletteColor(int index, ColorRef color);
void CommitPaletteEdit();
void CancelPaletteEdit(const std::array<ColorRef, kPaletteColorCount>& savedCopy);

// The "Palettes" section: writes "PALETTE_%d=%d" for entries 0 to 63; reads entries 16 to
// 63 (keys without regard to case; other lines ignored). Returns the file's error.
MessageId SerializePaletteSection(SectionFile& file);

}  // namespace qv
