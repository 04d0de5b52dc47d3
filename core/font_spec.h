#pragma once
// The six-byte font description stored with attribute texts, grid texts and shape texts.
// The face index points into the application's font face table.
#include <cstdint>

namespace qv {

struct FontSpec {
  std::int16_t height = 0;
  std::uint16_t faceIndex = 0;
  std::uint8_t style = 0;   // bold, italic, underline bits
  std::uint8_t colour = 0;  // colour index

  friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

// Non-zero when any field differs.
inline int FontSpecDiffers(const FontSpec& a, const FontSpec& b) { return a == b ? 0 : 1; }

// The six bytes in two words (undo steps keep a font so).
inline void PackFontSpec(const FontSpec& font, int words[2]) {
  words[0] = static_cast<int>(static_cast<std::uint16_t>(font.height) | static_cast<std::uint32_t>(font.faceIndex) << 16);
  words[1] = font.style | font.colour << 8;
}
inline FontSpec UnpackFontSpec(const int words[2]) {
  FontSpec font;
  font.height = static_cast<std::int16_t>(static_cast<std::uint32_t>(words[0]) & 0xFFFF);
  font.faceIndex = static_cast<std::uint16_t>(static_cast<std::uint32_t>(words[0]) >> 16);
  font.style = static_cast<std::uint8_t>(words[1] & 0xFF);
  font.colour = static_cast<std::uint8_t>((words[1] >> 8) & 0xFF);
  return font;
}

}  // namespace qv
