#include "platform/font_conversions.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QScreen>
#include <QWidget>
#include <cmath>
#include <cstdlib>

#include "core/key_writers.h"
#include "platform/draw_context.h"

namespace qv {

FontGlobals& Fonts() {
  static FontGlobals globals;
  return globals;
}

int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  const long long product = static_cast<long long>(a) * b;
  const long long half = std::llabs(c) / 2;
  const long long rounded = (product >= 0) == (c > 0) ? (std::llabs(product) + half) / std::llabs(c)
                                                      : -((std::llabs(product) + half) / std::llabs(c));
  return static_cast<int>(rounded);
}

int ScreenDpiY() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? static_cast<int>(std::lround(screen->logicalDotsPerInchY())) : 96;
}

int PointSizeToFontHeight(int points, int dpi) { return -MulDiv(points, dpi > 0 ? dpi : ScreenDpiY(), 72); }

int FontHeightToPointSize(int height, int dpi) {
  if (height > 0) return height;
  return MulDiv(-height, 72, dpi > 0 ? dpi : ScreenDpiY());
}

void InitDefaultFontHeight(int dpi) {
  const QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  const int systemHeight = QFontMetrics(system).height();
  const int points = 7 * systemHeight / 10;
  Fonts().defaultHeight = PointSizeToFontHeight(points, dpi);
  Fonts().defaultFontPoints = std::abs(points);
}

void SetDefaultFont(FontSpec& fontSpec) {
  fontSpec.height = static_cast<std::int16_t>(Fonts().defaultHeight);
  fontSpec.style = 0;
  fontSpec.faceIndex = static_cast<std::uint16_t>(FindOrAddFontFace("Arial"));
  fontSpec.colour = 0;
}

void CopyFontFrom(FontSpec& to, const FontSpec& from) {
  to.height = from.height;
  to.style = from.style;
  to.faceIndex = from.faceIndex;
}

LogFont FontSpecToLogFont(const FontSpec& fontSpec) {
  LogFont font;
  font.height = fontSpec.height ? fontSpec.height : Fonts().defaultHeight ? Fonts().defaultHeight : 12;
  font.weight = fontSpec.style & kFontBold ? 700 : 400;
  font.italic = fontSpec.style & kFontItalic ? 1 : 0;
  font.underline = fontSpec.style & kFontUnderline ? 1 : 0;
  font.strikeOut = fontSpec.style & kFontStrikeOut ? 1 : 0;
  if (fontSpec.style & kFontRotate90) font.escapement = 900;
  if (fontSpec.style & kFontRotate270) font.escapement = 2700;
  if (fontSpec.style & kFontRotate180) font.escapement = 1800;
  font.charSet = Fonts().keyboardType == 7 ? 128 : 1;
  const std::vector<std::string>& faces = FontFaceTable();
  if (fontSpec.faceIndex < faces.size()) font.faceName = faces[fontSpec.faceIndex];
  return font;
}

void LogFontToFontSpec(FontSpec& fontSpec, const LogFont& font) {
  int style = font.weight == 700 ? kFontBold : 0;
  if (font.underline) style |= kFontUnderline;
  if (font.italic) style |= kFontItalic;
  if (font.strikeOut) style |= kFontStrikeOut;
  if (font.escapement == 900) style |= kFontRotate90;
  if (font.escapement == 2700) style |= kFontRotate270;
  fontSpec.style = static_cast<std::uint8_t>(style);
  fontSpec.height = static_cast<std::int16_t>(font.height);
  fontSpec.faceIndex = static_cast<std::uint16_t>(FindOrAddFontFace(font.faceName));
}

QFont QFontFromLogFont(const LogFont& font) {
  QFont qfont(QString::fromStdString(font.faceName));
  qfont.setPixelSize(std::max(1, std::abs(font.height)));
  qfont.setWeight(font.weight >= 700 ? QFont::Bold : QFont::Normal);
  qfont.setItalic(font.italic != 0);
  qfont.setUnderline(font.underline != 0);
  qfont.setStrikeOut(font.strikeOut != 0);
  if (font.pitchAndFamily & 1) {
    qfont.setFixedPitch(true);
    qfont.setStyleHint(QFont::Monospace);
  }
  return qfont;
}

QFont CreateFontFromSpec(const FontSpec& fontSpec, int pitchAndFamily) {
  LogFont font = FontSpecToLogFont(fontSpec);
  font.pitchAndFamily |= pitchAndFamily;
  return QFontFromLogFont(font);
}

QFont CreateDeviceScaledFont(const FontSpec& fontSpec, const DrawContext& context) {
  LogFont font = FontSpecToLogFont(fontSpec);
  const int dpi = context.painter && context.painter->device() ? context.painter->device()->logicalDpiY() : ScreenDpiY();
  font.height = -MulDiv(fontSpec.height, dpi, 720);
  return QFontFromLogFont(font);
}

void SelectedFontCache::Select(DrawContext& context, const FontSpec& fontSpec) {
  if (selected_ && current_.height == fontSpec.height && current_.faceIndex == fontSpec.faceIndex &&
      current_.style == fontSpec.style)
    return;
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

void MakeControlFontBold(QWidget* control) {
  QFont font = control->font();
  font.setWeight(QFont::Bold);
  control->setFont(font);
}

}  // namespace qv
