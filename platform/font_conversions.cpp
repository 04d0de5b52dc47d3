/*
 * Turns font records into Qt fonts and keeps a painter's font changes few. CreateFontFromSpec goes
 * through a LogFontRecord to QFontFromLogFont, and SelectedFontCache calls it when a text needs a
 * different font. A cache's Select and Release belong to one painter, since the displaced font is
 * put back on the context passed to Release.
 */
#include "platform/font_conversions.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QScreen>
#include <QWidget>
#include <cmath>
#include <cstdlib>

#include "core/key_writers.h"
#include "platform/draw_context.h"
#include "platform/program_fonts.h"

namespace qv {

int ScreenDpiY() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? static_cast<int>(std::lround(screen->logicalDotsPerInchY())) : 96;
}

void InitDefaultFontsFromScreen() {
  UseProgramFonts();
  Fonts().pixelsPerInch = ScreenDpiY();
  InitDefaultFontHeight(QFontMetrics(QApplication::font()).height());
}

QFont QFontFromLogFont(const LogFontRecord& font) {
  QFont qfont = ProgramFont(font.faceName, (font.pitchAndFamily & 1) != 0);
  // The sign of the height is dropped, so -13 and 13 both give 13 pixels; a height of 0 becomes 1,
  // because Qt refuses a pixel size of 0.
  qfont.setPixelSize(std::max(1, std::abs(font.height)));
  qfont.setWeight(font.weight >= 700 ? QFont::Bold : QFont::Normal);
  qfont.setItalic(font.italic != 0);
  qfont.setUnderline(font.underline != 0);
  qfont.setStrikeOut(font.strikeOut != 0);
  return qfont;
}

QFont CreateFontFromSpec(const FontSpec& fontSpec, int pitchAndFamily) {
  LogFontRecord font = FontSpecToLogFont(fontSpec);
  font.pitchAndFamily = static_cast<std::uint8_t>(font.pitchAndFamily | pitchAndFamily);
  return QFontFromLogFont(font);
}

void SelectedFontCache::Select(DrawContext& context, const FontSpec& fontSpec) {
  if (selected_ && current_.height == fontSpec.height && current_.faceIndex == fontSpec.faceIndex &&
      current_.style == fontSpec.style)
    return;
  // Kept only at the first Select, so Release brings back the painter's own font and not one the
  // cache chose.
  if (!selected_) displaced_ = context.painter->font();
  context.painter->setFont(CreateFontFromSpec(fontSpec));
  current_ = fontSpec;
  selected_ = true;
  ++selections;
}

void SelectedFontCache::Release(DrawContext& context) {
  if (!selected_) return;
  context.painter->setFont(displaced_);
  selected_ = false;
}

}  // namespace qv
