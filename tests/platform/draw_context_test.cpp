// The drawing context on an image: colours 0 to 15, line and rectangle pixel rules,
// clipping (by rectangle, to 16-bit coordinates, to a metafile's clip), the program's
// dashes and the off-screen buffer.
#include "platform/draw_context.h"

#include <gtest/gtest.h>

#include <QPicture>
#include <QPrinter>
#include <string>

#include "core/color_table.h"
#include "platform/color_table.h"

namespace qv {
namespace {

// A white image with a painter and a context on it.
struct Canvas {
  explicit Canvas(int w = 64, int h = 32) : image(w, h, QImage::Format_RGB32) {
    image.fill(Qt::white);
    painter.begin(&image);
    context.Attach(&painter);
  }
  QRgb At(int x, int y) {
    if (painter.isActive()) painter.end();
    return image.pixel(x, y);
  }
  bool Black(int x, int y) { return qRed(At(x, y)) == 0 && qGreen(At(x, y)) == 0 && qBlue(At(x, y)) == 0; }
  // "#" for a drawn (non-white) pixel, "." for white, along a row.
  std::string Row(int y, int from, int to) {
    std::string row;
    for (int x = from; x <= to; ++x) row += At(x, y) == qRgb(255, 255, 255) ? '.' : '#';
    return row;
  }
  QImage image;
  QPainter painter;
  DrawContext context;
};

TEST(DrawContextColors, TheSixteenFixedColoursFillExactly) {
  Canvas c(16 * 4, 4);
  for (int i = 0; i < 16; ++i) c.context.FillRectWithColor(QRect(i * 4, 0, 4, 4), i);
  c.context.FillRectWithColor(QRect(0, 0, 4, 4), kNoColorIndex);  // "no colour" paints nothing
  for (int i = 0; i < 16; ++i) {
    const ColorRef expected = DefaultPaletteColor(i);
    const QRgb pixel = c.At(i * 4 + 2, 2);
    EXPECT_EQ(qRed(pixel), ColorRed(expected)) << i;
    EXPECT_EQ(qGreen(pixel), ColorGreen(expected)) << i;
    EXPECT_EQ(qBlue(pixel), ColorBlue(expected)) << i;
  }
  EXPECT_EQ(DefaultPaletteColor(9), Rgb(255, 0, 0));
  EXPECT_EQ(DefaultPaletteColor(20), Rgb(191, 147, 72));
}

TEST(DrawContextColors, PaletteRowsFollowTheCommittedPalette) {
  BuildColorTable();
  std::array<ColorRef, kPaletteEntries> saved{};
  BeginPaletteEdit(saved);
  SetEditingPaletteColor(20, Rgb(1, 2, 3));
  EXPECT_EQ(ColorTable::Get().Color(20), QColor(191, 147, 72));  // windows keep their colour while editing
  CommitPaletteEdit();
  EXPECT_EQ(ColorTable::Get().Color(20), QColor(1, 2, 3));
  BuildColorTable();
  EXPECT_EQ(ColorTable::Get().Color(20), QColor(191, 147, 72));
}

TEST(DrawContextLines, ALineCoversItsStartAndNotItsEnd) {
  Canvas c;
  c.painter.setPen(c.context.GetColorPen(0));
  c.context.MoveTo(2, 5);
  c.context.LineTo(12, 5);
  EXPECT_EQ(c.Row(5, 0, 13), "..##########..");
  EXPECT_EQ(c.context.CurrentPosition(), QPoint(12, 5));
}

TEST(DrawContextLines, ARectangleCoversLeftToRightMinusOne) {
  Canvas c;
  c.painter.setPen(c.context.GetColorPen(0));
  c.painter.setBrush(c.context.GetColorBrush(9));
  c.context.Rectangle(2, 2, 8, 6);
  EXPECT_EQ(c.Row(2, 0, 9), "..######..");
  EXPECT_EQ(c.Row(5, 0, 9), "..######..");
  EXPECT_EQ(c.Row(6, 0, 9), "..........");
  EXPECT_EQ(c.At(4, 3), qRgb(255, 0, 0));  // filled with colour 9
}

TEST(DrawContextClip, DrawingOutsideTheClipRectangleLeavesNoPixel) {
  Canvas c;
  c.context.SetClipRect({10, 0, 20, 32});
  c.context.FillRectWithColor(QRect(0, 0, 64, 32), 12);
  c.painter.setPen(c.context.GetColorPen(0));
  c.context.MoveTo(0, 20);
  c.context.LineTo(40, 20);
  EXPECT_EQ(c.Row(20, 8, 21), "..##########..");
  EXPECT_EQ(c.At(9, 5), qRgb(255, 255, 255));
  EXPECT_EQ(c.At(10, 5), qRgb(0, 0, 255));
  EXPECT_EQ(c.At(20, 5), qRgb(255, 255, 255));
}

TEST(DrawContextClip, SegmentsClipToSixteenBitCoordinatesOnlyWhenAsked) {
  Canvas c;
  int x1 = -100, y1 = 50, x2 = 40000, y2 = 50;
  ASSERT_TRUE(c.context.ClipSegment(x1, y1, x2, y2, false, true));
  EXPECT_EQ((std::array<int, 4>{x1, y1, x2, y2}), (std::array<int, 4>{0, 50, 32757, 50}));
  x1 = -100, x2 = 40000;
  ASSERT_TRUE(c.context.ClipSegment(x1, y1, x2, y2, false, false));
  EXPECT_EQ(x1, -100);  // no clipping on this platform
  EXPECT_EQ(x2, 40000);
  int a = -10, b = -5, d = -3, e = 90;
  EXPECT_FALSE(c.context.ClipSegment(a, b, d, e, false, false));  // wholly at negative x
  // A diagonal keeps its slope; a rectangle clamps each coordinate alone.
  x1 = -100, y1 = 0, x2 = 100, y2 = 200;
  ASSERT_TRUE(c.context.ClipSegment(x1, y1, x2, y2, false, true));
  EXPECT_EQ((std::array<int, 4>{x1, y1, x2, y2}), (std::array<int, 4>{0, 100, 100, 200}));
  x1 = -100, y1 = 0, x2 = 40000, y2 = 200;
  ASSERT_TRUE(c.context.ClipSegment(x1, y1, x2, y2, true, true));
  EXPECT_EQ((std::array<int, 4>{x1, y1, x2, y2}), (std::array<int, 4>{0, 0, 32757, 200}));
  // Points given right to left come back in their order.
  x1 = 40000, y1 = 7, x2 = -5, y2 = 7;
  ASSERT_TRUE(c.context.ClipSegment(x1, y1, x2, y2, false, true));
  EXPECT_EQ((std::array<int, 4>{x1, y1, x2, y2}), (std::array<int, 4>{32757, 7, 0, 7}));
}

TEST(DrawContextClip, AMetafileClipsToItsOwnRectangle) {
  QPicture picture;
  QPainter painter(&picture);
  DrawContext context;
  context.Attach(&painter);
  EXPECT_EQ(context.deviceKind, kDeviceMetafile);
  DrawState().g_metafileClipRect = {10, 10, 50, 50};
  int x1 = 0, y1 = 30, x2 = 100, y2 = 30;
  ASSERT_TRUE(context.ClipSegment(x1, y1, x2, y2, false, false));
  EXPECT_EQ((std::array<int, 4>{x1, y1, x2, y2}), (std::array<int, 4>{10, 30, 50, 30}));
  x1 = 30, y1 = 0, x2 = 30, y2 = 100;
  ASSERT_TRUE(context.ClipSegment(x1, y1, x2, y2, false, false));
  EXPECT_EQ((std::array<int, 4>{x1, y1, x2, y2}), (std::array<int, 4>{30, 10, 30, 50}));
  context.ResetClip();
  EXPECT_EQ(DrawState().g_metafileClipRect.left, DrawState().g_metafileClipRect.right);
  painter.end();
}

TEST(DrawContextDevices, KindsOfDevices) {
  QImage mono(8, 8, QImage::Format_Mono);
  QPainter onMono(&mono);
  DrawContext context;
  context.Attach(&onMono);
  EXPECT_EQ(context.deviceKind, kDeviceScreen);
  EXPECT_EQ(context.monochrome, 1);
  onMono.end();
  QPrinter printer;
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(testing::TempDir() + "/qv_printer_kind.pdf"));
  QPainter onPrinter(&printer);
  context.Attach(&onPrinter);
  EXPECT_EQ(context.deviceKind, kDevicePrinter);
  DrawState().landscape = true;
  EXPECT_EQ(context.PrintableWidth(), static_cast<int>(printer.width() * 0.98));
  DrawState().landscape = false;
  onPrinter.end();
}

TEST(Dashes, PatternsByLineTypeWidthAndCaps) {
  EXPECT_TRUE(DashPattern(0, 1, false).empty());
  EXPECT_EQ(DashPattern(1, 2, false), (std::vector<int>{6, 2}));
  EXPECT_EQ(DashPattern(2, 1, true), (std::vector<int>{1, 2}));
  EXPECT_EQ(DashPattern(3, 1, false), (std::vector<int>{3, 1, 1, 1}));
  EXPECT_EQ(DashPattern(7, 1, false), (std::vector<int>{3, 3}));
  EXPECT_EQ(DashPattern(10, 1, true), (std::vector<int>{12, 6, 3, 6, 3, 6, 3, 6}));
  EXPECT_EQ(DashPattern(12, 1, false).size(), 8u);
}

TEST(Dashes, DottedLinesAlternateOnImages) {
  Canvas c;
  DashedLineWriter writer;
  c.painter.setPen(writer.CreateIndexedPen(c.context, false, 1, 2, 0));
  writer.MoveTo(0, 3);
  writer.LineTo(12, 3);
  EXPECT_EQ(c.Row(3, 0, 12), "#.#.#.#.#.#..");
}

TEST(Dashes, ThePatternRunsOnAcrossLineToAndRestartsAtMoveTo) {
  Canvas c;
  DashedLineWriter writer;
  c.painter.setPen(writer.CreateIndexedPen(c.context, false, 1, 1, 0));  // dash 3, gap 1
  writer.MoveTo(0, 2);
  writer.LineTo(5, 2);
  writer.LineTo(13, 2);  // continues the pattern of the first segment
  writer.MoveTo(0, 6);
  writer.LineTo(2, 6);
  writer.MoveTo(4, 6);  // restarts with a whole dash
  writer.LineTo(9, 6);
  writer.MoveTo(0, 9);  // vertical, the same pattern downwards
  writer.LineTo(0, 17);
  EXPECT_EQ(c.Row(2, 0, 13), "###.###.###.#.");  // the end point itself is never drawn
  EXPECT_EQ(c.Row(6, 0, 9), "##..###.#.");
  std::string column;
  for (int y = 9; y < 17; ++y) column += c.At(0, y) == qRgb(255, 255, 255) ? '.' : '#';
  EXPECT_EQ(column, "###.###.");
}

TEST(Dashes, ASolidTypeDrawsWithLineTo) {
  Canvas c;
  DashedLineWriter writer;
  c.painter.setPen(writer.CreateIndexedPen(c.context, false, 1, 0, 0));
  writer.MoveTo(0, 1);
  writer.LineTo(8, 1);
  EXPECT_EQ(c.Row(1, 0, 8), "########.");
}

TEST(DrawContextText, TextBlocksAndRotatedRectangles) {
  Canvas c;
  RectValue rect{10, 20, 0, 0};
  const int width = c.context.GetTextWidth("bbbbbb");
  const int height = c.context.MeasureTextBlock("a\r\nbbbbbb\r\n", rect, 12);
  EXPECT_EQ(height, 24);  // two lines: the final CR LF adds none
  EXPECT_EQ(rect.right, 10 + width + 5);
  RectValue one{0, 0, 0, 0};
  EXPECT_EQ(c.context.MeasureTextBlock("one\ntwo\nthree", one, 10), 30);
  EXPECT_EQ(c.context.GetTextWidth(""), 0);
  RectValue none{3, 4, 9, 9};
  EXPECT_EQ(c.context.MeasureTextBlock(std::string_view(), none, 10), 0);
  EXPECT_EQ(none.right, 3);

  RectValue anchor{100, 100, 0, 0};
  const int h = c.context.GetTextMetrics().height();
  const int w = c.context.GetTextWidth("Vout");
  c.context.GetRotatedTextRect("Vout", 0, anchor);
  EXPECT_EQ(anchor, (RectValue{100, 100 - h, 100 + w + 1, 101}));
  anchor = {100, 100, 0, 0};
  c.context.GetRotatedTextRect("Vout", 0x10 | 0x40, anchor);  // 180 degrees wins
  EXPECT_EQ(anchor, (RectValue{99, 100 - h, 100 - w, 100}));
}

TEST(DrawContextText, AMetafilePlacesCentredTextByItsMeasuredWidth) {
  QPicture picture;
  QPainter painter(&picture);
  DrawContext context;
  context.Attach(&painter);
  painter.setBackgroundMode(Qt::OpaqueMode);
  context.SetTextColorIndex(12);
  context.DrawTextInRect("Vout", {0, 0, 200, 40}, kTextCenter | kTextVCenter);
  EXPECT_EQ(painter.backgroundMode(), Qt::OpaqueMode);  // restored after the text
  painter.end();
  QImage image(200, 40, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter replay(&image);
  picture.play(&replay);
  replay.end();
  int left = 200, right = -1;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 200; ++x)
      if (image.pixel(x, y) != qRgb(255, 255, 255)) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  ASSERT_GE(right, 0);
  EXPECT_NEAR((left + right) / 2.0, 100, 4);
}

TEST(Offscreen, TheBufferPaintsItsAreaThenCopiesItToTheTarget) {
  Canvas c;
  OffscreenBuffer buffer;
  buffer.backgroundColor = 10;
  DrawContext& into = buffer.BeginRect(c.context, QRect(8, 8, 16, 8));
  EXPECT_TRUE(buffer.active);
  into.FillRectWithColor(QRect(10, 10, 2, 2), 12);  // in the target's coordinates
  EXPECT_EQ(c.image.pixel(9, 9), qRgb(255, 255, 255));  // nothing on the target yet
  buffer.CopyToTarget();
  EXPECT_EQ(c.At(9, 9), qRgb(0, 255, 0));
  EXPECT_EQ(c.At(10, 10), qRgb(0, 0, 255));
  EXPECT_EQ(c.At(30, 30), qRgb(255, 255, 255));

  Canvas direct;
  OffscreenBuffer disabled;
  disabled.enabled = false;
  disabled.backgroundColor = 9;
  DrawContext& same = disabled.BeginRect(direct.context, QRect(0, 0, 4, 4));
  EXPECT_FALSE(disabled.active);
  EXPECT_EQ(same.painter, &direct.painter);
  EXPECT_EQ(direct.At(1, 1), qRgb(255, 0, 0));  // the area was filled on the target
}

}  // namespace
}  // namespace qv
