#pragma once
// Texts on a schematic: a block of lines measured in fine units through the document's
// text measure (circuit/attribute_ops.h), and the rectangle a block takes from its
// anchor (the top-left corner of unturned text) for the font's rotation bits.
#include <string_view>
#include <vector>

#include "circuit/attribute_ops.h"
#include "circuit/grid_rect.h"
#include "core/font_spec.h"

namespace qv {

// The lines of a text: split at CR (a following LF skipped) or at a lone LF; a
// separator at the very end adds no line. An empty text is one empty line.
std::vector<std::string_view> SplitTextLines(std::string_view text);

struct TextBlockSize {
  int width = 0;
  int height = 0;       // lines x line height
  int lineHeight = 0;
  int lines = 0;
};
// Single-line blocks measure the text as one line.
TextBlockSize MeasureTextBlock(const TextMeasure& measure, const FontSpec& font, std::string_view text,
                               bool singleLine = false);

// The font style's rotation bits: 0x10 turned a quarter counter-clockwise (reads upward),
// 0x20 a quarter clockwise (reads downward), 0x40 upside down.
inline constexpr int kTextTurnLeft = 0x10;
inline constexpr int kTextTurnRight = 0x20;
inline constexpr int kTextUpsideDown = 0x40;
// The rectangle of a block of width w and height h whose first line starts at the anchor.
GridRect RotatedTextRect(GridPoint anchor, int width, int height, int rotation);

}  // namespace qv
