/*
 * Holds one array of 128 colours: the lower 64 are the ones in use, the upper 64 are scratch space
 * for an edit. BeginPaletteEdit fills the upper half, SetEditingPaletteColor changes it, and then
 * CommitPaletteEdit copies it down or CancelPaletteEdit puts the caller's saved colours back. The
 * entry count doubles as the flag for an open edit. Reset, commit, cancel and load each raise the
 * generation, which tells users of the colours to refresh.
 */
#include "core/program_palette.h"

#include <bit>
#include <charconv>
#include <string>

#include "core/key_writers.h"
#include "core/section_file.h"
#include "core/state_registry.h"
#include "core/text_utils.h"

namespace qv {
namespace {

constexpr std::uint8_t kDefaultColors[kPaletteColorCount][3] = {
    {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},     {128, 0, 128},
    {0, 128, 128},   {192, 192, 192}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},     {255, 255, 0},
    {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}, {90, 145, 171},  {20, 90, 107},
    {62, 19, 108},   {205, 192, 29},  {191, 147, 72},  {172, 69, 13},   {222, 12, 190},  {184, 7, 145},
    {255, 125, 141}, {255, 57, 107},  {210, 0, 79},    {196, 0, 98},    {220, 180, 241}, {243, 130, 247},
    {205, 92, 248},  {121, 64, 191},  {245, 253, 98},  {253, 216, 68},  {252, 173, 42},  {254, 121, 0},
    {201, 108, 39},  {248, 97, 0},    {131, 98, 61},   {137, 97, 86},   {176, 255, 176}, {81, 249, 152},
    {32, 255, 88},   {128, 209, 84},  {54, 194, 92},   {0, 174, 87},    {0, 159, 0},     {0, 98, 0},
    {197, 197, 255}, {155, 155, 255}, {127, 127, 255}, {99, 99, 255},   {128, 0, 224},   {128, 0, 192},
    {128, 0, 160},   {128, 0, 128},   {228, 228, 228}, {200, 200, 200}, {172, 172, 172}, {144, 144, 144},
    {116, 116, 116}, {88, 88, 88},    {60, 60, 60},    {32, 32, 32}};

ProgramPaletteState g_palette;

// Leaves the upper half alone, since the next edit overwrites it. The generation is raised and not
// zeroed, so a number remembered from before the reset no longer matches.
void Reset() {
  g_palette.count = kPaletteColorCount;
  for (int i = 0; i < kPaletteColorCount; ++i) g_palette.entries[static_cast<std::size_t>(i)] = DefaultPaletteColor(i);
  ++g_palette.generation;
}

// The comma expression also runs Reset once during start-up, so the built-in colours are in place
// without a further call.
[[maybe_unused]] const bool g_registered = (RegisterStateReset(Reset), Reset(), true);

}  // namespace

ProgramPaletteState& ProgramPalette() { return g_palette; }

ColorRef DefaultPaletteColor(int index) {
  if (index < 0 || index >= kPaletteColorCount) return 0;
  const std::uint8_t* c = kDefaultColors[index];
  return MakeColorRef(c[0], c[1], c[2]);
}

void ResetProgramPalette() { Reset(); }

ColorRef PaletteColor(int index) {
  return index >= 0 && index < kPaletteColorCount ? g_palette.entries[static_cast<std::size_t>(index)] : 0;
}

// Counts differing bits, not visual distance. With the built-in colours, red 127 (0x7F) gives
// entry 9 (red 255, one bit off) and not entry 1 (red 128, eight bits off). The start value 33 is
// above the 32 bits possible, so entry 0 is taken first.
int FindNearestColorIndex(ColorRef color) {
  int best = 0, bestBits = 33;
  for (int i = 0; i < kPaletteColorCount; ++i) {
    const int bits = std::popcount(PaletteColor(i) ^ color);
    if (bits < bestBits) {
      best = i;
      bestBits = bits;
    }
  }
  return best;
}

// The generation stays as it is because the colours in use do not change yet.
void BeginPaletteEdit(std::array<ColorRef, kPaletteColorCount>& savedCopy) {
  g_palette.count = 128;
  for (std::size_t i = 0; i < kPaletteColorCount; ++i) {
    g_palette.entries[i + kPaletteColorCount] = g_palette.entries[i];
    savedCopy[i] = g_palette.entries[i];
  }
}

ColorRef GetEditingPaletteColor(int index) {
  if (index < 0 || index >= kPaletteColorCount) return 0;
  const int shifted = g_palette.count != kPaletteColorCount ? index + kPaletteColorCount : index;
  return g_palette.entries[static_cast<std::size_t>(shifted)];
}

void SetEditingPaletteColor(int index, ColorRef color) {
  if (index < kFixedColorCount || index >= kPaletteColorCount) return;
  g_palette.entries[static_cast<std::size_t>(index + kPaletteColorCount)] = color;
}

// Entries 16 to 63 only: the fixed colours never change.
static void ApplyPalette() {
  g_palette.count = kPaletteColorCount;
  ++g_palette.generation;
}

void CommitPaletteEdit() {
  // With no edit open the upper half may be stale, so nothing is copied; the generation still goes
  // up.
  if (g_palette.count != kPaletteColorCount)
    for (std::size_t i = kFixedColorCount; i < kPaletteColorCount; ++i)
      g_palette.entries[i] = g_palette.entries[i + kPaletteColorCount];
  ApplyPalette();
}

void CancelPaletteEdit(const std::array<ColorRef, kPaletteColorCount>& savedCopy) {
  for (std::size_t i = 0; i < kPaletteColorCount; ++i) g_palette.entries[i] = savedCopy[i];
  ApplyPalette();
}

MessageId SerializePaletteSection(SectionFile& file) {
  if (file.mode == kFileWriting) {
    // Saves the colours in use, so an edit not yet committed is left out.
    for (int i = 0; i < kPaletteColorCount; ++i)
      WriteKeyInt(file, "PALETTE_" + std::to_string(i), static_cast<int>(PaletteColor(i)));
    return file.error;
  }
  char line[520];
  std::string key, value;
  while (ReadSectionLine(file, line, sizeof line) == 1) {
    SplitKeyValue(line, key, value);
    if (key.size() <= 8 || !EqualNoCase(std::string_view(key).substr(0, 8), "PALETTE_")) continue;
    int index = -1;
    long long color = 0;
    const char* numberEnd = key.data() + key.size();
    // The rest of the key must be a number to its end: "PALETTE_20x" is skipped.
    if (std::from_chars(key.data() + 8, numberEnd, index).ptr != numberEnd) continue;
    if (index < kFixedColorCount || index >= kPaletteColorCount) continue;
    // A value that does not parse leaves color at 0, which stores black. The mask below keeps the
    // three colour bytes.
    std::from_chars(value.data(), value.data() + value.size(), color);
    g_palette.entries[static_cast<std::size_t>(index)] = static_cast<ColorRef>(color) & 0xFFFFFF;
  }
  ++g_palette.generation;
  return file.error;
}

}  // namespace qv
