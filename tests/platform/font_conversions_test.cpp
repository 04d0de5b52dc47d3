// FontSpec conversions: styles to logical fonts and back, point sizes, default heights and
// the per-pass font cache.
#include "platform/font_conversions.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "core/key_writers.h"
#include "platform/draw_context.h"

namespace qv {
namespace {

TEST(FontConversions, StylesRoundTripThroughTheLogicalFont) {
  FontSpec fontSpec;
  fontSpec.height = -13;
  // A font spec stores its face as an index into a shared list. Looking up the same name again
  // must yield the same index, which the round trip below relies on.
  fontSpec.faceIndex = static_cast<std::uint16_t>(FindOrAddFontFace("Courier New"));
  fontSpec.style = kFontBold | kFontUnderline;
  const LogFontRecord font = FontSpecToLogFont(fontSpec);
  EXPECT_EQ(font.weight, 700);
  EXPECT_EQ(font.underline, 1);
  EXPECT_EQ(font.italic, 0);
  EXPECT_EQ(font.faceName, "Courier New");
  FontSpec back;
  back.colour = 12;
  LogFontToFontSpec(back, font);
  EXPECT_EQ(back.style, 5);
  EXPECT_EQ(back.height, -13);
  EXPECT_EQ(back.faceIndex, fontSpec.faceIndex);
  EXPECT_EQ(back.colour, 12);  // the colour is not the font's

  LogFontRecord semibold = font;
  semibold.weight = 600;
  LogFontToFontSpec(back, semibold);
  // 700 counts as bold and 600 does not, so a semibold font loses the bold flag on its way back.
  EXPECT_EQ(back.style & kFontBold, 0);

  fontSpec.style = kFontRotate90 | kFontRotate180;
  // Escapement is in tenths of a degree, so 1800 is half a turn.
  EXPECT_EQ(FontSpecToLogFont(fontSpec).escapement, 1800);  // 180 wins over 90
  fontSpec.style = kFontRotate270;
  LogFontToFontSpec(back, FontSpecToLogFont(fontSpec));
  EXPECT_EQ(back.style, kFontRotate270);
}

TEST(FontConversions, HeightsPointsAndDefaults) {
  Fonts().pixelsPerInch = 96;
  EXPECT_EQ(FontHeightToPointSize(12), 12);
  // A negative height is in pixels: 16 x 72 / 96 = 12 points. The positive 12 above comes back
  // unchanged, where the same sum would give 9.
  EXPECT_EQ(FontHeightToPointSize(-16), 12);
  // 11 x 96 / 72 is 14.67, rounded to 15 and returned as a negative height.
  EXPECT_EQ(PointSizeToFontHeight(11), -15);
  EXPECT_EQ(MulDiv(7, 3, 2), 11);   // 10.5 rounds away from zero
  EXPECT_EQ(MulDiv(-7, 3, 2), -11);
  FontSpec zero;
  // The default height is shared by the whole process, so it is saved here and put back after the
  // checks that change it.
  const int savedDefault = Fonts().defaultHeight;
  Fonts().defaultHeight = 0;
  EXPECT_EQ(FontSpecToLogFont(zero).height, 12);  // no default height: a 12-unit font
  Fonts().defaultHeight = -15;
  EXPECT_EQ(FontSpecToLogFont(zero).height, -15);
  Fonts().keyboardType = 7;
  EXPECT_EQ(FontSpecToLogFont(zero).charSet, 128);
  Fonts().keyboardType = 0;
  InitDefaultFontsFromScreen();
  EXPECT_LT(Fonts().defaultHeight, 0);
  EXPECT_EQ(Fonts().defaultPoints, FontHeightToPointSize(Fonts().defaultHeight));
  Fonts().defaultHeight = savedDefault;

  FontSpec a, b;
  SetDefaultFont(a);
  b = a;
  b.colour = 3;
  EXPECT_NE(FontSpecDiffers(a, b), 0);  // a colour-only difference counts
}

TEST(FontConversions, TheCacheMakesAFontOnlyWhenItChanges) {
  QImage image(10, 10, QImage::Format_RGB32);
  QPainter painter(&image);
  // Taken before the first Select, because Release has to bring back exactly the font the painter
  // had then.
  const QFont original = painter.font();
  DrawContext context;
  context.Attach(&painter);
  SelectedFontCache cache;
  FontSpec fontSpec;
  fontSpec.height = -12;
  cache.Select(context, fontSpec);
  fontSpec.colour = 4;  // colour alone: same font
  cache.Select(context, fontSpec);
  // Two calls but one selection: the cache compares what shapes the font and leaves the colour
  // out, unlike FontSpecDiffers, for which a colour alone is a difference.
  EXPECT_EQ(cache.selections, 1);
  fontSpec.style = kFontItalic;
  cache.Select(context, fontSpec);
  EXPECT_EQ(cache.selections, 2);
  EXPECT_TRUE(painter.font().italic());
  cache.Release(context);
  EXPECT_EQ(painter.font(), original);
}

}  // namespace
}  // namespace qv
