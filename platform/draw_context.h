#pragma once
// The device facts and pixel rules the document views, printouts and shape pictures
// share over a QPainter (the painters draw everything else with Qt directly). It
// classifies the device once (1 screen or memory image, 2 printer, 5 metafile: a
// QPicture; monochrome for a one-bit image), hands out the brushes of colour indices,
// measures text blocks and gives the printable page. Lines follow the old device rule: a
// line from A to B covers A and not B, and a rectangle (l, t, r, b) covers l..r-1, t..b-1.
#include <QFont>
#include <QPainter>
#include <string_view>
#include <vector>

#include "core/key_writers.h"

namespace qv {

enum DeviceKind : int {
  kDevicePlotter = 0,
  kDeviceScreen = 1,
  kDevicePrinter = 2,
  kDeviceMetafile = 5,
};

struct DrawGlobals {
  bool landscape = false;  // the page orientation of printing
};
DrawGlobals& DrawState();

class DrawContext {
 public:
  void Attach(QPainter* painter);

  // Brushes of colour indices (ColorTable rows; 74 and other indices outside the table: none).
  const QBrush& GetColorBrush(int index) const;
  void FillRectWithColor(const QRect& rect, int index);

  // Lines and rectangles in the old device's pixel rules.
  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  void Rectangle(int left, int top, int right, int bottom);

  // Text.
  int GetTextWidth(std::string_view text) const;
  QFontMetrics GetTextMetrics() const;
  // The block of a multi-line text at the rectangle's left-top; returns lines x line height.
  int MeasureTextBlock(std::string_view text, RectValue& rect, int lineHeight) const;
  int PrintableWidth() const;
  int PrintableHeight() const;

  QPainter* painter = nullptr;
  int deviceKind = 0;
  int monochrome = 0;
  int paletteDevice = 0;  // Qt draws in true colour: always 0
  int previewMode = 0;

 private:
  QPoint current_;
};

// The dash and gap lengths of a line type (empty for solid).
std::vector<int> DashPattern(int lineType, int width, bool roundCaps);

}  // namespace qv
