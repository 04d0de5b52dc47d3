/*
 * Maintains the colour rows that drawing code looks up and the palette from which the user rows
 * are derived. The palette array has two halves: the first holds the colours in force, the second
 * a working copy during an edit. An edit runs from Begin through any number of Set calls to either
 * Commit or Cancel; both end in ApplyPalette, which rebuilds the user rows and closes the edit.
 * Everything lives in one shared state, built on first access and rebuilt by the registered reset.
 */
#include "core/color_table.h"

#include <bit>
#include <cstdlib>
#include <string>

#include "core/key_writers.h"
#include "core/state_registry.h"
#include "core/text_utils.h"

namespace qv {
namespace {

constexpr ColorRef kDefaultPalette[kPaletteEntries] = {
    Rgb(0, 0, 0),       Rgb(128, 0, 0),     Rgb(0, 128, 0),     Rgb(128, 128, 0),   Rgb(0, 0, 128),
    Rgb(128, 0, 128),   Rgb(0, 128, 128),   Rgb(192, 192, 192), Rgb(128, 128, 128), Rgb(255, 0, 0),
    Rgb(0, 255, 0),     Rgb(255, 255, 0),   Rgb(0, 0, 255),     Rgb(255, 0, 255),   Rgb(0, 255, 255),
    Rgb(255, 255, 255), Rgb(90, 145, 171),  Rgb(20, 90, 107),   Rgb(62, 19, 108),   Rgb(205, 192, 29),
    Rgb(191, 147, 72),  Rgb(172, 69, 13),   Rgb(222, 12, 190),  Rgb(184, 7, 145),   Rgb(255, 125, 141),
    Rgb(255, 57, 107),  Rgb(210, 0, 79),    Rgb(196, 0, 98),    Rgb(220, 180, 241), Rgb(243, 130, 247),
    Rgb(205, 92, 248),  Rgb(121, 64, 191),  Rgb(245, 253, 98),  Rgb(253, 216, 68),  Rgb(252, 173, 42),
    Rgb(254, 121, 0),   Rgb(201, 108, 39),  Rgb(248, 97, 0),    Rgb(131, 98, 61),   Rgb(137, 97, 86),
    Rgb(176, 255, 176), Rgb(81, 249, 152),  Rgb(32, 255, 88),   Rgb(128, 209, 84),  Rgb(54, 194, 92),
    Rgb(0, 174, 87),    Rgb(0, 159, 0),     Rgb(0, 98, 0),      Rgb(197, 197, 255), Rgb(155, 155, 255),
    Rgb(127, 127, 255), Rgb(99, 99, 255),   Rgb(128, 0, 224),   Rgb(128, 0, 192),   Rgb(128, 0, 160),
    Rgb(128, 0, 128),   Rgb(228, 228, 228), Rgb(200, 200, 200), Rgb(172, 172, 172), Rgb(144, 144, 144),
    Rgb(116, 116, 116), Rgb(88, 88, 88),    Rgb(60, 60, 60),    Rgb(32, 32, 32),
};

constexpr std::array<ColorRef, 8> kClassicSystem = {Rgb(255, 255, 255), Rgb(192, 192, 192), Rgb(0, 0, 0),
                                                    Rgb(0, 0, 0),       Rgb(0, 0, 0),       Rgb(192, 192, 192),
                                                    Rgb(128, 128, 128), Rgb(255, 255, 255)};

ColorState g_colors;

// Clearing alone would leave every row black, so the built-in colours are filled in again at once.
void ResetColors() {
  g_colors = ColorState{};
  BuildColorTable();
}
const bool g_registered = RegisterStateReset(&ResetColors);

}  // namespace

ColorState& Colors() {
  (void)g_registered;
  // The static initialiser builds the table once, at the first access. The functions it runs must
  // use g_colors directly: calling Colors() from them would re-enter this initialisation before it
  // has finished.
  static bool built = (BuildColorTable(), true);
  (void)built;
  return g_colors;
}

ColorRef DefaultPaletteColor(int index) {
  return index >= 0 && index < kPaletteEntries ? kDefaultPalette[index] : 0;
}

void BuildColorTable() {
  g_colors.paletteEntries = kPaletteEntries;
  // Only the first half is filled; the working half gets its contents from BeginPaletteEdit. The
  // palette must be complete before RebuildPaletteRows reads it.
  for (int i = 0; i < kPaletteEntries; ++i) g_colors.palette[static_cast<std::size_t>(i)] = kDefaultPalette[i];
  for (int i = 0; i < kFirstUserColor; ++i)
    g_colors.rows[static_cast<std::size_t>(i)] = ColorRow{kDefaultPalette[i], kDefaultPalette[i]};
  RebuildPaletteRows();
  RefreshSystemColorRows(kClassicSystem);
}

ColorRef PaletteColor(int index) {
  return index >= 0 && index < kPaletteEntries ? Colors().rows[static_cast<std::size_t>(index)].color : 0;
}

void RebuildPaletteRows() {
  // The generation changes with every rebuild, even when the colours turn out the same.
  ++g_colors.generation;
  // The second field refers to the palette entry instead of holding a colour: row 16 gets
  // 0x01000010.
  for (int i = kFirstUserColor; i < kPaletteEntries; ++i)
    g_colors.rows[static_cast<std::size_t>(i)] = ColorRow{g_colors.palette[static_cast<std::size_t>(i)], PaletteIndex(i)};
}

void RefreshSystemColorRows(const std::array<ColorRef, 8>& systemColors) {
  for (int i = 0; i < 8; ++i) {
    const ColorRef c = systemColors[static_cast<std::size_t>(i)];
    g_colors.rows[static_cast<std::size_t>(kFirstSystemColor + i)] = ColorRow{c, c};
  }
}

int FindNearestColorIndex(ColorRef color) {
  const ColorState& colors = Colors();
  // 33 is above the 32 bits that can differ, so row 0 is always accepted as the first candidate.
  int best = 0, bestBits = 33;
  for (int i = 0; i < kPaletteEntries; ++i) {
    // Closeness is the number of differing bits, not the distance in brightness. With the default
    // palette, Rgb(127, 0, 0) is one bit away from row 9, Rgb(255, 0, 0), but eight bits from row
    // 1, Rgb(128, 0, 0), so row 9 is chosen.
    const int bits = std::popcount(colors.rows[static_cast<std::size_t>(i)].color ^ color);
    if (bits == 0) return i;
    if (bits < bestBits) {
      best = i;
      bestBits = bits;
    }
  }
  return best;
}

void BeginPaletteEdit(std::array<ColorRef, kPaletteEntries>& savedCopy) {
  ColorState& colors = Colors();
  // The doubled count also marks an edit as open; GetEditingPaletteColor tests it to pick the half
  // to read.
  colors.paletteEntries = 2 * kPaletteEntries;
  for (std::size_t i = 0; i < kPaletteEntries; ++i) {
    colors.palette[i + kPaletteEntries] = colors.palette[i];
    savedCopy[i] = colors.palette[i];
  }
}

ColorRef GetEditingPaletteColor(int index, bool asRgb) {
  const ColorState& colors = Colors();
  // During an edit the index moves to the working half, so index 20 reads entry 84. Outside an
  // edit it reads the colours in force.
  if (colors.paletteEntries != kPaletteEntries) index += kPaletteEntries;
  if (index < 0 || index >= 2 * kPaletteEntries) return 0;
  return asRgb ? colors.palette[static_cast<std::size_t>(index)] : PaletteIndex(index);
}

void SetEditingPaletteColor(int index, ColorRef color) {
  if (index < kFirstUserColor || index >= kPaletteEntries) return;
  // Only the working entry changes; the rows keep their colours until CommitPaletteEdit copies it
  // back.
  Colors().palette[static_cast<std::size_t>(index + kPaletteEntries)] = color;
}

void CommitPaletteEdit() {
  ColorState& colors = Colors();
  // Copies the whole working half, so BeginPaletteEdit must have filled it first.
  for (std::size_t i = 0; i < kPaletteEntries; ++i) colors.palette[i] = colors.palette[i + kPaletteEntries];
  ApplyPalette();
}

void CancelPaletteEdit(const std::array<ColorRef, kPaletteEntries>& savedCopy) {
  ColorState& colors = Colors();
  // The array must be the one BeginPaletteEdit filled; the working half is simply abandoned.
  for (std::size_t i = 0; i < kPaletteEntries; ++i) colors.palette[i] = savedCopy[i];
  ApplyPalette();
}

void ApplyPalette() {
  RebuildPaletteRows();
  Colors().paletteEntries = kPaletteEntries;
}


}  // namespace qv
