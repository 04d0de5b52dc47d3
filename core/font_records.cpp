/*
 * Converts a FontSpec to and from the window system's font description, and point sizes to pixel
 * heights. The default sizes live in one object reached through Fonts(), which a registered reset
 * puts back to its start-up values. InitDefaultFontHeight changes them, and SetDefaultFont and
 * FontSpecToLogFont read them later, so a measured height takes effect only for fonts built after
 * it. Face names go through the table shared with the key writers.
 */
#include "core/font_records.h"

#include <cstdlib>

#include "core/key_writers.h"
#include "core/state_registry.h"
#include "core/undo_list.h"

namespace qv {
namespace {

FontDefaults g_fonts;
void ResetFonts() { g_fonts = FontDefaults{}; }
const bool g_registered = RegisterStateReset(&ResetFonts);

}  // namespace

FontDefaults& Fonts() {
  (void)g_registered;
  return g_fonts;
}

int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  long long numerator = static_cast<long long>(a) * b, denominator = c;
  if (denominator < 0) {
    numerator = -numerator;
    denominator = -denominator;
  }
  // Adding half the denominator before the truncating division rounds to nearest, and working on
  // the magnitude sends halves away from zero. For 11 * 96 / 72 this is (1056 + 36) / 72 = 15.
  const long long half = denominator / 2;
  return static_cast<int>(numerator >= 0 ? (numerator + half) / denominator : -((-numerator + half) / denominator));
}

int PointSizeToFontHeight(int points) { return -MulDiv(points, Fonts().pixelsPerInch, 72); }

int FontHeightToPointSize(int height) { return height > 0 ? height : MulDiv(-height, 72, Fonts().pixelsPerInch); }

void InitDefaultFontHeight(int systemFontHeight) {
  // A 16-pixel system font gives 112 / 10 = 11 points, hence a default height of -15.
  const int points = 7 * systemFontHeight / 10;
  Fonts().defaultHeight = PointSizeToFontHeight(points);
  Fonts().defaultPoints = std::abs(points);
}

void SetDefaultFont(FontSpec& font) {
  font.height = static_cast<std::int16_t>(Fonts().defaultHeight);
  font.style = 0;
  font.faceIndex = static_cast<std::uint16_t>(FindOrAddFontFace("Arial"));
  font.colour = 0;
}

LogFontRecord FontSpecToLogFont(const FontSpec& font) {
  LogFontRecord logFont;
  logFont.height = font.height ? font.height : Fonts().defaultHeight ? Fonts().defaultHeight : 12;
  logFont.weight = font.style & kFontBold ? 700 : 400;
  logFont.italic = font.style & kFontItalic ? 1 : 0;
  logFont.underline = font.style & kFontUnderline ? 1 : 0;
  logFont.strikeOut = font.style & kFontStrikeOut ? 1 : 0;
  // With several rotation bits set the last test that matches wins, so 180 degrees takes
  // precedence.
  if (font.style & kFontRotate90) logFont.escapement = 900;
  if (font.style & kFontRotate270) logFont.escapement = 2700;
  if (font.style & kFontRotate180) logFont.escapement = 1800;
  logFont.charSet = Fonts().keyboardType == 7 ? 128 : 1;
  const auto& faces = FontFaceTable();
  // An index beyond the face table leaves the face name empty.
  if (font.faceIndex < faces.size()) logFont.faceName = faces[font.faceIndex];
  return logFont;
}

void LogFontToFontSpec(FontSpec& font, const LogFontRecord& logFont) {
  std::uint8_t style = logFont.weight == 700 ? kFontBold : 0;
  if (logFont.underline) style |= kFontUnderline;
  if (logFont.italic) style |= kFontItalic;
  if (logFont.strikeOut) style |= kFontStrikeOut;
  if (logFont.escapement == 900) style |= kFontRotate90;
  if (logFont.escapement == 2700) style |= kFontRotate270;
  font.style = style;
  font.height = static_cast<std::int16_t>(logFont.height);
  font.faceIndex = static_cast<std::uint16_t>(FindOrAddFontFace(logFont.faceName));
}


}  // namespace qv
