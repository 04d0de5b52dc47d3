/*
 * Cuts a text into lines, combines their measured extents into one block size, and turns such a
 * size plus an anchor into the rectangle the block covers. The lines are views into the caller's
 * text, which must outlive them. Without a text measure the size stays 0 throughout.
 */
#include "editor/text_layout.h"

#include <algorithm>

namespace qv {

std::vector<std::string_view> SplitTextLines(std::string_view text) {
  std::vector<std::string_view> lines;
  // One CR anywhere makes CR the separator for the whole text, so a lone LF then stays inside its
  // line.
  const bool byCr = text.find('\r') != std::string_view::npos;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find(byCr ? '\r' : '\n', start);
    if (end == std::string_view::npos) {
      if (start < text.size() || lines.empty()) lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
    if (byCr && start < text.size() && text[start] == '\n') ++start;
    if (start >= text.size()) break;
  }
  return lines;
}

TextBlockSize MeasureTextBlock(const TextMeasure& measure, const FontSpec& font, std::string_view text,
                               bool singleLine) {
  TextBlockSize size;
  if (!measure) return size;
  if (singleLine) {
    const TextExtent e = measure(font, text);
    return TextBlockSize{e.width, e.height, e.height, 1};
  }
  for (std::string_view line : SplitTextLines(text)) {
    const TextExtent e = measure(font, line);
    size.width = std::max(size.width, e.width);
    size.lineHeight = std::max(size.lineHeight, e.height);
    ++size.lines;
  }
  size.height = size.lines * size.lineHeight;
  return size;
}

GridRect RotatedTextRect(GridPoint a, int w, int h, int rotation) {
  // Upside down wins when several bits are set. A 40 x 10 block at (100, 100) turned left covers
  // (100, 60) to (110, 100).
  if (rotation & kTextUpsideDown) return GridRect{a.x - w, a.y - h, a.x, a.y};
  if (rotation & kTextTurnLeft) return GridRect{a.x, a.y - w, a.x + h, a.y};
  if (rotation & kTextTurnRight) return GridRect{a.x - h, a.y, a.x, a.y + w};
  return GridRect{a.x, a.y, a.x + w, a.y + h};
}

}  // namespace qv
