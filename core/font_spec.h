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

}  // namespace qv
