#pragma once
// Fonts of the program's texts: the six-byte FontSpec (core/font_spec.h; faces in the
// face table of core/key_writers.h) converted to and from the logical-font record the
// files and dialogs speak, to Qt fonts, point sizes and device-scaled heights, and a
// per-pass cache that selects a font once for many texts.
#include <QFont>
#include <string>

#include "core/font_spec.h"

class QWidget;

namespace qv {

class DrawContext;

// Style bits of FontSpec.
enum FontStyleBits : int {
  kFontUnderline = 0x01,
  kFontItalic = 0x02,
  kFontBold = 0x04,
  kFontStrikeOut = 0x08,
  kFontRotate90 = 0x10,
  kFontRotate270 = 0x20,
  kFontRotate180 = 0x40,
};

// The logical font a FontSpec stands for (the fields the old font record had).
struct LogFont {
  int height = 0;       // negative: character height; positive: cell height
  int weight = 400;     // 700 bold
  int italic = 0, underline = 0, strikeOut = 0;
  int escapement = 0;   // tenths of a degree
  int charSet = 1;      // 1 default, 128 Shift-JIS
  int pitchAndFamily = 0;
  std::string faceName;
};

struct FontGlobals {
  int defaultHeight = 0;      // the height of a FontSpec with height 0
  int defaultFontPoints = 0;  // its size in points
  int keyboardType = 0;       // 7: Japanese keyboard, fonts take Shift-JIS
};
FontGlobals& Fonts();

// The default height from the system font: p = trunc(7 x its height / 10) points.
void InitDefaultFontHeight(int dpi = 0);

// Round(a x b / c) as the old arithmetic helper computed it; -1 for c = 0.
int MulDiv(int a, int b, int c);
// The vertical logical resolution of the screen (96 when there is none).
int ScreenDpiY();
int PointSizeToFontHeight(int points, int dpi = 0);
int FontHeightToPointSize(int height, int dpi = 0);

void SetDefaultFont(FontSpec& fontSpec);  // default height, Arial, no style, colour 0
void CopyFontFrom(FontSpec& to, const FontSpec& from);  // colour untouched

LogFont FontSpecToLogFont(const FontSpec& fontSpec);
void LogFontToFontSpec(FontSpec& fontSpec, const LogFont& font);  // colour untouched
// The Qt font of a logical font (a negative height is a pixel size; the rotation is the
// drawing's business).
QFont QFontFromLogFont(const LogFont& font);
// With pitchAndFamily 1 (fixed pitch) the font is monospaced, as text windows ask.
QFont CreateFontFromSpec(const FontSpec& fontSpec, int pitchAndFamily = 0);
// The height taken in tenths of a point of the context's device.
QFont CreateDeviceScaledFont(const FontSpec& fontSpec, const DrawContext& context);

// Drawing many texts: a font is made and selected only when height, face or style change.
class SelectedFontCache {
 public:
  void Select(DrawContext& context, const FontSpec& fontSpec);
  void Release(DrawContext& context);
  int selections = 0;  // fonts made so far

 private:
  bool selected_ = false;
  FontSpec current_;
  QFont displaced_;
};

// Gives a control a bold copy of its font.
void MakeControlFontBold(QWidget* control);

}  // namespace qv
