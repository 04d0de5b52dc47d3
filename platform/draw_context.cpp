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
  const auto step = [n](int d) {
    const long long v = static_cast<long long>(d) * (n - 1);
    return static_cast<int>((v >= 0 ? v + n / 2 : v - n / 2) / n);
  };
  out = QPoint(a.x() + step(dx), a.y() + step(dy));
  return true;
}

int Truncated(long long a, long long b, long long c) { return c == 0 ? 0 : static_cast<int>(a * b / c); }

}  // namespace

DrawGlobals& DrawState() {
  static DrawGlobals globals;
  return globals;
}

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

QColor DrawContext::GetColorRef(int index) const { return ColorTable::Get().Color(index); }
const QBrush& DrawContext::GetColorBrush(int index) const { return ColorTable::Get().Brush(index); }
const QPen& DrawContext::GetColorPen(int index) const { return ColorTable::Get().Pen(index); }

QBrush DrawContext::SelectColorBrush(int index) {
  const QBrush previous = painter->brush();
  painter->setBrush(GetColorBrush(index));
  return previous;
}

QPen DrawContext::SelectColorPen(int index) {
  const QPen previous = painter->pen();
  painter->setPen(GetColorPen(index));
  return previous;
}

void DrawContext::SetTextColorIndex(int index) { textColor_ = GetColorRef(index); }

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
  current_ = to;
}

void DrawContext::Rectangle(int left, int top, int right, int bottom) {
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  if (right - left < 1 || bottom - top < 1) return;
  painter->drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
}

void DrawContext::SetClipRect(const RectValue& rect) {
  painter->setClipRect(QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top));
}

void DrawContext::ResetClip() {
  if (deviceKind == kDeviceMetafile) DrawState().g_metafileClipRect = RectValue{};
  else painter->setClipping(false);
}

bool DrawContext::ClipSegment(int& x1, int& y1, int& x2, int& y2, bool keepSlope, bool force16Bit) const {
  const DrawGlobals& globals = DrawState();
  int xmin = 0, ymin = 0, xmax = INT_MAX, ymax = INT_MAX;
  bool clipping = false;
  if (globals.g_win9xPlatform || force16Bit) {
    xmax = ymax = 32757;
    clipping = true;
  }
  const RectValue& metafileClip = globals.g_metafileClipRect;
  if (deviceKind == kDeviceMetafile && metafileClip.left != metafileClip.right) {
    xmin = metafileClip.left;
    xmax = metafileClip.right;
    ymin = metafileClip.top;
    ymax = metafileClip.bottom;
    clipping = true;
  }
  // A segment wholly beyond one bound is never drawn, clipping or not.
  if ((x1 > xmax && x2 > xmax) || (x1 < xmin && x2 < xmin) || (y1 > ymax && y2 > ymax) || (y1 < ymin && y2 < ymin))
    return false;
  if (!clipping) return true;
  const bool swapped = x2 < x1;
  if (swapped) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const auto finish = [&] {
    if (swapped) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    return true;
  };
  if (x2 > xmax || x1 < xmin) {
    if (x1 > xmax || x2 < xmin) return false;
    const int ox1 = x1, oy1 = y1, ox2 = x2, oy2 = y2;
    const long long dx = ox2 - ox1, ady = std::abs(oy2 - oy1);
    if (x2 > xmax) {
      if (!keepSlope && dx != 0)
        y2 = oy1 < oy2 ? oy2 - Truncated(ox2 - xmax, ady, dx) : oy1 - Truncated(ady, xmax - ox1, dx);
      x2 = xmax;
    }
    if (x1 < xmin) {
      if (!keepSlope && dx != 0)
        y1 = oy1 < oy2 ? oy2 - Truncated(ox2 - xmin, ady, dx) : oy1 - Truncated(ady, xmin - ox1, dx);
      x1 = xmin;
    }
    if (x2 - x1 <= 0) return finish();
  }
  const int maxY = std::max(y1, y2), minY = std::min(y1, y2);
  if (maxY > ymax || minY < ymin) {
    if (minY > ymax || maxY < ymin) return false;
    const long long dx = x2 - x1, ady = std::abs(y2 - y1);
    const bool firstIsMax = y1 > y2;
    if (maxY > ymax) {
      if (!keepSlope && ady != 0) {
        const int shift = Truncated(maxY - ymax, dx, ady);
        if (firstIsMax) x1 += shift;
        else x2 -= shift;
      }
      (firstIsMax ? y1 : y2) = ymax;
    }
    if (minY < ymin) {
      if (!keepSlope && ady != 0) {
        const int shift = Truncated(dx, ymin - minY, ady);
        if (!firstIsMax) x1 += shift;
        else x2 -= shift;
      }
      (firstIsMax ? y2 : y1) = ymin;
    }
  }
  return finish();
}

void DrawContext::DrawTextInRect(std::string_view text, const RectValue& rect, int flags) {
  const QPen previous = painter->pen();
  painter->setPen(textColor_);
  if (deviceKind != kDeviceMetafile) {
    int qtFlags = 0;
    qtFlags |= flags & kTextCenter ? Qt::AlignHCenter : flags & kTextRight ? Qt::AlignRight : Qt::AlignLeft;
    qtFlags |= flags & kTextVCenter ? Qt::AlignVCenter : flags & kTextBottom ? Qt::AlignBottom : Qt::AlignTop;
    if (flags & kTextWordBreak) qtFlags |= Qt::TextWordWrap;
    if (flags & kTextSingleLine) qtFlags |= Qt::TextSingleLine;
    if (flags & kTextExpandTabs) qtFlags |= Qt::TextExpandTabs;
    if (flags & kTextNoClip) qtFlags |= Qt::TextDontClip;
    if (!(flags & kTextNoPrefix)) qtFlags |= Qt::TextShowMnemonic;
    painter->drawText(QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top), qtFlags, Utf8(text));
  } else {
    // A metafile records the text at a point: the program places it by its own measure.
    const int width = GetTextWidth(text), lineHeight = GetLineHeight();
    int x = rect.left, y = rect.top;
    if (flags & kTextCenter) x = rect.left + (rect.right - rect.left - width) / 2;
    else if (flags & kTextRight) x = rect.right - width;
    if (flags & kTextVCenter) y = rect.top + (rect.bottom - rect.top - lineHeight) / 2;
    const Qt::BGMode mode = painter->backgroundMode();
    painter->setBackgroundMode(Qt::TransparentMode);
    painter->drawText(QPoint(x, y + QFontMetrics(painter->font()).ascent()), Utf8(text));
    painter->setBackgroundMode(mode);
  }
  painter->setPen(previous);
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

int DrawContext::GetLineHeight() const {
  const QFontMetrics metrics = GetTextMetrics();
  return metrics.height() + metrics.leading();
}

int DrawContext::MeasureTextBlock(std::string_view text, RectValue& rect, int lineHeight) const {
  if (!text.data()) {
    rect.right = rect.left;
    rect.bottom = rect.top;
    return 0;
  }
  if (lineHeight == 0) lineHeight = GetTextMetrics().height();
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

void DrawContext::GetRotatedTextRect(std::string_view text, int rotationFlags, RectValue& rect) const {
  const int x = rect.left, y = rect.top;
  RectValue block{x, y, x, y};
  const int h = MeasureTextBlock(text, block, 0);
  const int w = block.right - block.left;
  if (rotationFlags & 0x40) rect = {x - 1, y - h, x - w, y};
  else if (rotationFlags & 0x10) rect = {x, y, x + h, y - w - 1};
  else if (rotationFlags & 0x20) rect = {x, y, x - h, y + w + 1};
  else rect = {x, y - h, x + w + 1, y + 1};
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
  const int shape = longForm ? lineType - 5 : lineType;
  switch (shape) {
    case 1: return {dash, longGap};
    case 2: return {dot, gap};
    case 3: return {dash, gap, dot, gap};
    case 4: return {dash, gap, dot, gap, dot, gap};
    default: return {dash, gap, dot, gap, dot, gap, dot, gap};
  }
}

void DashedLineWriter::Reset() {
  context_ = nullptr;
  pattern_.clear();
}

void DashedLineWriter::SetPattern(const std::vector<int>& lengths) {
  pattern_ = lengths;
  for (int& length : pattern_) length = std::max(length, 1);  // a zero length would never end
  elementIndex_ = 0;
  remaining_ = pattern_.empty() ? 0 : pattern_[0];
}

QPen DashedLineWriter::CreatePatternPen(DrawContext& context, bool roundCaps, int width, int lineType,
                                        const QColor& color) {
  context_ = &context;
  SetPattern(DashPattern(lineType, width, roundCaps));
  return QPen(color, std::max(width, 1), Qt::SolidLine, roundCaps ? Qt::RoundCap : Qt::FlatCap,
              roundCaps ? Qt::RoundJoin : Qt::MiterJoin);
}

QPen DashedLineWriter::CreateIndexedPen(DrawContext& context, bool roundCaps, int width, int lineType, int colorIndex) {
  return CreatePatternPen(context, roundCaps, width, lineType, context.GetColorRef(colorIndex));
}

void DashedLineWriter::MoveTo(int x, int y) {
  elementIndex_ = 0;
  remaining_ = pattern_.empty() ? 0 : pattern_[0];
  currentX_ = x;
  currentY_ = y;
  if (context_) context_->MoveTo(x, y);
}

void DashedLineWriter::LineTo(int x, int y) {
  if (!context_) return;
  if (pattern_.empty()) {
    context_->LineTo(x, y);
    currentX_ = x;
    currentY_ = y;
  } else {
    DrawDashed(x, y);
  }
}

void DashedLineWriter::DrawDashed(int x, int y) {
  const int dx = x - currentX_, dy = y - currentY_;
  const bool xMajor = std::abs(dx) >= std::abs(dy);
  const int n = xMajor ? std::abs(dx) : std::abs(dy), m = xMajor ? std::abs(dy) : std::abs(dx);
  const int majorStep = (xMajor ? dx : dy) < 0 ? -1 : 1, minorStep = (xMajor ? dy : dx) < 0 ? -1 : 1;
  int& major = xMajor ? currentX_ : currentY_;
  int& minor = xMajor ? currentY_ : currentX_;
  int error = n;
  const int count = static_cast<int>(pattern_.size());
  for (int step = 1; step <= n; ++step) {
    error -= m;
    if (error <= 0) {
      minor += minorStep;
      error += n;
    }
    major += majorStep;
    if (--remaining_ == 0) {
      elementIndex_ = (elementIndex_ + 1) % count;
      remaining_ = pattern_[static_cast<std::size_t>(elementIndex_)];
      if (elementIndex_ % 2) context_->LineTo(currentX_, currentY_);  // a dash has ended
      else context_->MoveTo(currentX_, currentY_);                     // a gap has ended
      if (step == n) return;
    }
  }
  currentX_ = x;
  currentY_ = y;
  if (elementIndex_ % 2 == 0) context_->LineTo(x, y);
}

// ---- Off-screen painting ----

DrawContext& OffscreenBuffer::BeginRect(DrawContext& target, const QRect& area) {
  rect = area;
  target_ = &target;
  if (enabled && target.deviceKind == kDeviceScreen && !area.isEmpty()) {
    image_ = QImage(area.size(), QImage::Format_RGB32);
    if (!image_.isNull()) {
      active = true;
      memoryPainter_ = std::make_unique<QPainter>(&image_);
      memoryPainter_->setFont(target.painter->font());
      // The view draws in the target's coordinates.
      memoryPainter_->translate(-area.topLeft());
      context.Attach(memoryPainter_.get());
      context.FillRectWithColor(area, backgroundColor);
      return context;
    }
  }
  context = target;
  if (target.deviceKind != kDevicePrinter) target.FillRectWithColor(area, backgroundColor);
  return context;
}

void OffscreenBuffer::CopyToTarget() {
  if (!active) return;
  memoryPainter_->end();
  target_->painter->drawImage(rect.topLeft(), image_);
}

OffscreenBuffer::~OffscreenBuffer() {
  if (memoryPainter_ && memoryPainter_->isActive()) memoryPainter_->end();
}

}  // namespace qv
