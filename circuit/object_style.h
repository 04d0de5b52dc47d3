#pragma once
// The six-byte drawing style shared by circuit elements and grid texts.
#include <cstdint>

namespace qv {

inline constexpr std::uint8_t kDefaultColour = 74;    // the document's default for the object kind
inline constexpr std::uint8_t kFillPatternNone = 10;
inline constexpr std::uint8_t kStyleSelected = 0x01;
inline constexpr std::uint8_t kStyleNodeMark = 0x40;  // scratch mark while numbering nodes

struct ObjectStyle {
  std::uint8_t weight = 0;       // 1 normal, 2 and 3 heavier
  std::uint8_t linePattern = 0;  // 0 solid
  std::uint8_t colour = 0;       // 74: document default
  std::uint8_t fillColour = 0;   // 74: default fill
  std::uint8_t fillPattern = 0;  // 10: none; 0..5 hatches
  std::uint8_t flags = 0;        // 0x01 selected

  bool IsSelected() const { return (flags & kStyleSelected) != 0; }
};

// The style that new schematic objects and grid texts start with.
constexpr ObjectStyle DefaultObjectStyle() {
  return ObjectStyle{1, 0, kDefaultColour, kDefaultColour, kFillPatternNone, 0};
}

}  // namespace qv
