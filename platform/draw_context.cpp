/*
 * Gives a QPainter pixel rules that leave out end points, and works out text blocks, page sizes
 * and dash lengths. Attach comes first: it stores the painter and classifies its device, and the
 * drawing and measuring methods then use that painter unchecked. MoveTo and LineTo share one
 * current point, so a polyline is a MoveTo and a chain of LineTo calls. The landscape setting is
 * one process-wide object that the page size methods read.
 */
#include "platform/draw_context.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPixmap>
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "platform/color_table.h"
#include "platform/qt_text.h"

namespace qv {
namespace {

// The last pixel a line from a covers before it reaches b (the old devices never drew
// the end point); false when a and b are the same pixel.
bool PointBefore(QPoint a, QPoint b, QPoint& out) {
  const int dx = b.x() - a.x(), dy = b.y() - a.y();
  const int n = std::max(std::abs(dx), std::abs(dy));
  if (n == 0) return false;
  // Scales an offset by (n-1)/n, rounding halves away from zero so that mirrored lines end alike.
  // From (0,0) to (10,4), n is 10 and the result is (9,4). The product is taken in long long
  // because it could overflow an int.
  const auto step = [n](int d) {
    const long long v = static_cast<long long>(d) * (n - 1);
    return static_cast<int>((v >= 0 ? v + n / 2 : v - n / 2) / n);
  };
  out = QPoint(a.x() + step(dx), a.y() + step(dy));
  return true;
}

}  // namespace

DrawGlobals& DrawState() {
  static DrawGlobals globals;
  return globals;
}

// A null or inactive painter leaves the previous attachment untouched. previewMode goes back to 0,
// so a caller that wants another value sets it after attaching.
void DrawContext::Attach(QPainter* p) {
  if (!p || !p->device()) return;
  painter = p;
  previewMode = 0;
  QPaintDevice* device = p->device();
  switch (device->devType()) {
    case QInternal::Printer: deviceKind = kDevicePrinter; break;
    case QInternal::Picture: deviceKind = kDeviceMetafile; break;
    default: deviceKind = kDeviceScreen; break;
  }
  monochrome = 0;
  if (device->devType() == QInternal::Image) {
    const QImage::Format format = static_cast<QImage*>(device)->format();
    monochrome = format == QImage::Format_Mono || format == QImage::Format_MonoLSB;
  } else if (device->devType() == QInternal::Pixmap) {
    monochrome = static_cast<QPixmap*>(device)->depth() == 1;
  }
  paletteDevice = 0;
}

const QBrush& DrawContext::GetColorBrush(int index) const { return ColorTable::Get().Brush(index); }

void DrawContext::FillRectWithColor(const QRect& rect, int index) { painter->fillRect(rect, GetColorBrush(index)); }

void DrawContext::MoveTo(int x, int y) { current_ = QPoint(x, y); }

void DrawContext::LineTo(int x, int y) {
  const QPoint to(x, y);
  // A thin flat-capped pen already leaves the end pixel out; other thin pens stop one short.
  const QPen& pen = painter->pen();
  if (pen.widthF() > 1.0 || pen.capStyle() == Qt::FlatCap) {
    if (to != current_) painter->drawLine(current_, to);
  } else if (QPoint last; PointBefore(current_, to, last)) {
    painter->drawLine(current_, last);
  }
  // The point moves to the requested end, not to the last pixel drawn, so the next segment starts
  // on the pixel a thin line left out.
  current_ = to;
}

void DrawContext::Rectangle(int left, int top, int right, int bottom) {
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  if (right - left < 1 || bottom - top < 1) return;
  // A thin pen outlines one pixel more than the QRect's size, hence the extra -1: Rectangle(10,
  // 10, 20, 15) passes 9 by 4 and covers x 10..19, y 10..14.
  painter->drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
}

int DrawContext::GetTextWidth(std::string_view text) const {
  if (text.empty()) return 0;
  return GetTextMetrics().horizontalAdvance(Utf8(text));
}

// On a metafile the screen measures (a picture has no metrics of its own).
QFontMetrics DrawContext::GetTextMetrics() const {
  if (deviceKind == kDeviceMetafile || !painter->device()) return QFontMetrics(painter->font());
  return QFontMetrics(painter->font(), painter->device());
}

int DrawContext::MeasureTextBlock(std::string_view text, RectValue& rect, int lineHeight) const {
  if (!text.data()) {
    rect.right = rect.left;
    rect.bottom = rect.top;
    return 0;
  }
  if (lineHeight == 0) lineHeight = GetTextMetrics().height();
  // One CR anywhere makes CR the only separator, and an LF right after it is skipped. With line
  // height 12, "one\r\ntwo\r\n" counts 2 lines and returns 24. An empty text that is not null
  // still counts as one line.
  const bool byCr = text.find('\r') != std::string_view::npos;
  int lines = 0, width = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(byCr ? '\r' : '\n', start);
    if (end == std::string_view::npos) end = text.size();
    width = std::max(width, GetTextWidth(text.substr(start, end - start)));
    ++lines;
    start = end + 1;
    if (byCr && start < text.size() && text[start] == '\n') ++start;
    if (start >= text.size()) break;  // a separator at the very end adds no line
  }
  rect.bottom = rect.top + lines * lineHeight;
  rect.right = rect.left + width + (lines > 1 ? 5 : 0);
  return lines * lineHeight;
}

int DrawContext::PrintableWidth() const {
  const int width = painter->device()->width();
  return DrawState().landscape && deviceKind != kDeviceScreen ? static_cast<int>(width * 0.98) : width;
}

int DrawContext::PrintableHeight() const {
  const int height = painter->device()->height();
  return DrawState().landscape && deviceKind != kDeviceScreen ? static_cast<int>(height * 0.98) : height;
}

// ---- Dashed lines ----

std::vector<int> DashPattern(int lineType, int width, bool roundCaps) {
  if (lineType <= 0) return {};
  const int w = std::max(width, 1);
  const bool longForm = lineType >= 6;
  int dash, longGap, gap, dot;
  if (!longForm) {
    // Round caps lengthen each piece by about the pen width, so a dash and gap of 2w each look
    // like the flat form's 3w and w.
    dash = roundCaps ? 2 * w : 3 * w;
    longGap = roundCaps ? 2 * w : w;
    gap = roundCaps ? 2 * w : w;
    dot = roundCaps ? 1 : w;
  } else {
    dash = roundCaps ? 12 * w : 18 * w;
    longGap = roundCaps ? 12 * w : 6 * w;
    gap = roundCaps ? 6 * w : 3 * w;
    dot = roundCaps ? 3 : 3 * w;
  }
  // Types from 6 up reuse the shapes with longer pieces: at width 1 with flat caps, type 3 gives
  // {3, 1, 1, 1} and type 8 gives {18, 3, 3, 3}.
  const int shape = longForm ? lineType - 5 : lineType;
  switch (shape) {
    case 1: return {dash, longGap};
    case 2: return {dot, gap};
    case 3: return {dash, gap, dot, gap};
    case 4: return {dash, gap, dot, gap, dot, gap};
    default: return {dash, gap, dot, gap, dot, gap, dot, gap};
  }
}

}  // namespace qv
