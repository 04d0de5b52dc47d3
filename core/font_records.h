#pragma once
// Font records: a FontSpec names its face by an index into the program-wide face table
// (core/key_writers.h, FindOrAddFontFace), valid for one run; files store the face name.
// This is the data half: the default height, the conversions to and from the window
// system's logical font description, point sizes, and a document's font change with its
// undo step. Creating font objects belongs to the window layer.
#include <cstdint>
#include <string>

#include "core/font_spec.h"

namespace qv {

// Style bits of a FontSpec.
inline constexpr std::uint8_t kFontUnderline = 0x01, kFontItalic = 0x02, kFontBold = 0x04, kFontStrikeOut = 0x08;
inline constexpr std::uint8_t kFontRotate90 = 0x10, kFontRotate270 = 0x20, kFontRotate180 = 0x40;

// Start-up's values for a 16-pixel system font on a 96 dpi screen, until the window layer
// measures its own (InitDefaultFontHeight).
struct FontDefaults {
  int defaultHeight = -15; // the height used for a FontSpec height of 0
  int defaultPoints = 11;  // the default text size in points (magnitude)
  int keyboardType = 4;    // 7 selects the Shift-JIS character set
  int pixelsPerInch = 96;  // of the screen
};
FontDefaults& Fonts();

// The window system's logical font, as far as the program fills it.
struct LogFontRecord {
  int height = 0, weight = 0, escapement = 0, orientation = 0;
  std::uint8_t italic = 0, underline = 0, strikeOut = 0, charSet = 0, pitchAndFamily = 0;
  std::string faceName;
};

// Windows' MulDiv: a * b / c rounded to the nearest integer (halves away from zero).
int MulDiv(int a, int b, int c);
int PointSizeToFontHeight(int points);
int FontHeightToPointSize(int height);
// The default height from the system font's height: 7/10 of it (truncated) in points.
void InitDefaultFontHeight(int systemFontHeight);

// Default height, no style, "Arial", colour 0.
void SetDefaultFont(FontSpec& font);
LogFontRecord FontSpecToLogFont(const FontSpec& font);
// Style, height and face from the logical font; the colour stays. A rotation of 180
// degrees is not mapped back.
void LogFontToFontSpec(FontSpec& font, const LogFontRecord& logFont);

}  // namespace qv
