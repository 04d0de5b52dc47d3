#pragma once
// Fonts of the program's texts on screen: the Qt fonts of FontSpecs and of logical-font
// records (whose conversions, point sizes and defaults are the data half in
// core/font_records.h), device-scaled heights, and a per-pass cache that selects a font
// once for many texts.
#include <QFont>
#include <string>

#include "core/font_records.h"
#include "core/font_spec.h"

class QWidget;

namespace qv {

class DrawContext;

// The screen's vertical logical resolution (96 when there is none).
int ScreenDpiY();
// The fonts' defaults measured on the screen: its resolution and the default height
// from the system font (core/font_records.h, InitDefaultFontHeight).
void InitDefaultFontsFromScreen();

// The Qt font of a logical font (a negative height is a pixel size; the rotation is the
// drawing's business).
QFont QFontFromLogFont(const LogFontRecord& font);
// With pitchAndFamily 1 (fixed pitch) the font is monospaced, as text windows ask.
QFont CreateFontFromSpec(const FontSpec& fontSpec, int pitchAndFamily = 0);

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

}  // namespace qv
