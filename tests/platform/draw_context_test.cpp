// The drawing context on an image: colours 0 to 15, line and rectangle pixel rules,
// device kinds, dash patterns and text blocks.
#include "platform/draw_context.h"

#include <gtest/gtest.h>

#include <QPrinter>
#include <string>

#include "core/color_table.h"
#include "platform/color_table.h"

namespace qv {
namespace {

// A white image with a painter and a context on it.
struct Canvas {
  // Ties the three together in the order they need: the image is filled first, since painting
  // starts from its pixels, and the context is attached only once the painter is active on the
  // image.
  explicit Canvas(int w = 64, int h = 32) : image(w, h, QImage::Format_RGB32) {
    image.fill(Qt::white);
    painter.begin(&image);
    context.Attach(&painter);
  }
  // The first read ends the painter, so a test must finish its drawing before it looks at a pixel.
  // Later reads find the painter inactive and go straight to the image.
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
  // Members are destroyed in reverse order, so the painter goes before the image. A painter must
  // not outlive the device it paints on.
  QImage image;
  QPainter painter;
  DrawContext context;
};

TEST(DrawContextColors, TheSixteenFixedColoursFillExactly) {
  Canvas c(16 * 4, 4);
  // Colour i covers the columns 4i to 4i + 3, so the sample taken below at 4i + 2 lies inside its
  // own cell; colour 9, for example, fills 36 to 39 and is read at 38.
  for (int i = 0; i < 16; ++i) c.context.FillRectWithColor(QRect(i * 4, 0, 4, 4), i);
  // Aimed at the cell of colour 0, so any paint from this call would make the check for i = 0
  // fail.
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
  // Rebuilding drops the committed change and brings the default back, so the edited entry does
  // not reach tests that run later in the same process.
  BuildColorTable();
  EXPECT_EQ(ColorTable::Get().Color(20), QColor(191, 147, 72));
}

TEST(DrawContextLines, ALineCoversItsStartAndNotItsEnd) {
  Canvas c;
  // The flat cap matters: Qt's default square cap reaches half a pen width past the ends and could
  // blur the end rule tested here.
  c.painter.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::FlatCap));
  c.context.MoveTo(2, 5);
  c.context.LineTo(12, 5);
  EXPECT_EQ(c.Row(5, 0, 13), "..##########..");
}

TEST(DrawContextLines, ARectangleCoversLeftToRightMinusOne) {
  Canvas c;
  c.painter.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::FlatCap));
  c.painter.setBrush(c.context.GetColorBrush(9));
  // Left 2 and right 8 give the columns 2 to 7, and top 2 and bottom 6 give the rows 2 to 5,
  // outline included. Row 6 therefore stays white.
  c.context.Rectangle(2, 2, 8, 6);
  EXPECT_EQ(c.Row(2, 0, 9), "..######..");
  EXPECT_EQ(c.Row(5, 0, 9), "..######..");
  EXPECT_EQ(c.Row(6, 0, 9), "..........");
  EXPECT_EQ(c.At(4, 3), qRgb(255, 0, 0));  // filled with colour 9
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
  // Writing a PDF file lets the test use a printer device on a machine that has no printer.
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(testing::TempDir() + "/qv_printer_kind.pdf"));
  QPainter onPrinter(&printer);
  context.Attach(&onPrinter);
  EXPECT_EQ(context.deviceKind, kDevicePrinter);
  // The orientation is shared state that PrintableWidth reads, so it is set back to false once the
  // width is checked.
  DrawState().landscape = true;
  EXPECT_EQ(context.PrintableWidth(), static_cast<int>(printer.width() * 0.98));
  DrawState().landscape = false;
  onPrinter.end();
}

TEST(Dashes, PatternsByLineTypeWidthAndCaps) {
  // Type 0 has no pattern at all. The others hold an even number of lengths, as a Qt pen's dash
  // pattern requires.
  EXPECT_TRUE(DashPattern(0, 1, false).empty());
  EXPECT_EQ(DashPattern(1, 2, false), (std::vector<int>{6, 2}));
  EXPECT_EQ(DashPattern(2, 1, true), (std::vector<int>{1, 2}));
  EXPECT_EQ(DashPattern(3, 1, false), (std::vector<int>{3, 1, 1, 1}));
  EXPECT_EQ(DashPattern(7, 1, false), (std::vector<int>{3, 3}));
  EXPECT_EQ(DashPattern(10, 1, true), (std::vector<int>{12, 6, 3, 6, 3, 6, 3, 6}));
  EXPECT_EQ(DashPattern(12, 1, false).size(), 8u);
}

TEST(DrawContextText, TextBlocks) {
  Canvas c;
  RectValue rect{10, 20, 0, 0};
  const int width = c.context.GetTextWidth("bbbbbb");
  // The last argument is the line height, so two lines give 2 x 12 = 24. The call also sets the
  // right edge from the widest line, "bbbbbb", plus 5.
  const int height = c.context.MeasureTextBlock("a\r\nbbbbbb\r\n", rect, 12);
  EXPECT_EQ(height, 24);  // two lines: the final CR LF adds none
  EXPECT_EQ(rect.right, 10 + width + 5);
  RectValue one{0, 0, 0, 0};
  // A bare LF separates lines just as CR LF does: three lines of 10 give 30.
  EXPECT_EQ(c.context.MeasureTextBlock("one\ntwo\nthree", one, 10), 30);
  EXPECT_EQ(c.context.GetTextWidth(""), 0);
  RectValue none{3, 4, 9, 9};
  EXPECT_EQ(c.context.MeasureTextBlock(std::string_view(), none, 10), 0);
  // An empty text has no width, so the right edge falls back from 9 to the left edge, 3.
  EXPECT_EQ(none.right, 3);
}

}  // namespace
}  // namespace qv
