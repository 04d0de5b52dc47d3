/*
 * Turns the schematic's drawing calls, given in fine units, into QPainter calls. The constructor
 * installs a world transform, so the shape methods pass fine coordinates straight on, while Grid
 * works out device pixels through ToDevice. SetPen and SetBrush load the painter and remember what
 * they loaded, and the shape calls that follow rely on that state. Text puts its own colour into
 * the painter's pen, so SetPen must be called again before the next outline. Fonts and their
 * metrics sit in static maps shared by all canvases.
 */
#include "editor/ui/qt_schematic_canvas.h"

#include "platform/picture_images.h"

#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <tuple>

#include "core/font_records.h"
#include "editor/text_layout.h"
#include "platform/color_table.h"
#include "platform/draw_context.h"
#include "platform/program_fonts.h"

namespace qv {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kSmallestReadableText = 3.5;  // device pixels

QPointF P(GridPoint p) { return QPointF(p.x, p.y); }

// The angle of a point seen from the centre of an ellipse (degrees, counter-clockwise on
// screen from three o'clock), taken on the circle the ellipse is a stretch of.
double AngleOf(const GridRect& r, GridPoint p) {
  // Example: in the rectangle 0, 0, 200, 100 the point (100, 0) gives atan2(50 / 50, 0 / 100),
  // which is 90 degrees. The y term is negated because y grows downwards.
  const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
  // Half axes of at least 1 keep a flat rectangle from dividing by zero.
  const double rx = std::max(1.0, (r.right - r.left) / 2.0), ry = std::max(1.0, (r.bottom - r.top) / 2.0);
  return std::atan2(-(p.y - cy) / ry, (p.x - cx) / rx) * 180 / kPi;
}

// Orders the static font and metrics maps. Both lookups mask the style with 0x0F first, so specs
// that differ only in higher style bits share one entry.
struct FontKey {
  int height, face, style;
  bool operator<(const FontKey& o) const { return std::tie(height, face, style) < std::tie(o.height, o.face, o.style); }
};

}  // namespace

// Zoom is the number of fine units per device pixel; zero or less becomes 1, as it is a divisor
// throughout. The painter is held by reference and must stay active until the destructor has run.
QtSchematicCanvas::QtSchematicCanvas(QPainter& painter, GridPoint origin, double zoom, QPointF corner, int deviceKind)
    : painter_(painter), origin_(origin), zoom_(zoom > 0 ? zoom : 1), corner_(corner), deviceKind_(deviceKind) {
  painter_.save();
  painter_.setRenderHint(QPainter::Antialiasing, true);
  painter_.setRenderHint(QPainter::TextAntialiasing, true);
  // Pixel centres: fine point c lights the pixel (c - origin) / zoom.
  const double s = 1.0 / zoom_;
  // Replaces the painter's earlier world transform. With origin 100, zoom 4 and corner 10, fine
  // 108 lands at 10 + 8 / 4 + 0.5 = 12.5, the middle of pixel 12.
  painter_.setWorldTransform(QTransform(s, 0, 0, s, corner_.x() - origin_.x * s + 0.5, corner_.y() - origin_.y * s + 0.5));
  painter_.setPen(Qt::NoPen);
  painter_.setBrush(Qt::NoBrush);
}

// Pairs with the save in the constructor, so the caller gets back its own transform, pen, brush,
// font and composition mode.
QtSchematicCanvas::~QtSchematicCanvas() { painter_.restore(); }

// Leaves out the half pixel of the world transform: a whole result is the edge of a pixel, which
// Grid rounds down to the pixel's number.
QPointF QtSchematicCanvas::ToDevice(GridPoint fine) const {
  return QPointF(corner_.x() + (fine.x - origin_.x) / zoom_, corner_.y() + (fine.y - origin_.y) / zoom_);
}

QColor QtSchematicCanvas::ColorOf(CanvasColor color) const {
  if (color.isRgb) return QColor(ColorRed(color.rgb), ColorGreen(color.rgb), ColorBlue(color.rgb));
  if (color.None()) return QColor(Qt::transparent);
  return ColorTable::Get().Color(color.index);
}

void QtSchematicCanvas::SetPen(const CanvasPen& pen) {
  // Most primitives of a drawing share a few pens: a pen is made only when it changes.
  if (penValid_ && pen == pen_) return;
  pen_ = pen;
  penValid_ = true;
  // The outline methods test this flag and return early when there is no pen.
  hasPen_ = !pen.color.None();
  if (!hasPen_) {
    painter_.setPen(Qt::NoPen);
    return;
  }
  QPen qpen(ColorOf(pen.color), std::max(1, pen.width));
  qpen.setCosmetic(true);
  // Square caps light both end points of a line; joins stay sharp.
  qpen.setCapStyle(Qt::SquareCap);
  qpen.setJoinStyle(Qt::MiterJoin);
  if (pen.style > 0) {
    // Qt wants an even count of dashes and gaps, so an odd list gets a gap of 1: 5, 2, 1 becomes
    // 5, 2, 1, 1. Flat caps replace the square ones, which would lengthen each dash and eat into
    // the gaps.
    const std::vector<int> dashes = DashPattern(pen.style, 1, false);
    QList<qreal> pattern;
    for (int d : dashes) pattern << std::max(1, d);
    if (pattern.size() % 2) pattern << 1;
    qpen.setCapStyle(Qt::FlatCap);
    qpen.setDashPattern(pattern);
  }
  painter_.setPen(qpen);
}

void QtSchematicCanvas::SetBrush(const CanvasBrush& brush) {
  if (brushValid_ && brush == brush_) return;
  brush_ = brush;
  brushValid_ = true;
  hasBrush_ = !brush.color.None();
  if (!hasBrush_) {
    painter_.setBrush(Qt::NoBrush);
    return;
  }
  static const Qt::BrushStyle kHatches[6] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern,
                                             Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
  // Patterns 0 to 5 pick a hatch; any other number fills solid.
  const Qt::BrushStyle style = brush.pattern >= 0 && brush.pattern < 6 ? kHatches[brush.pattern] : Qt::SolidPattern;
  // The world transform scales a hatch by 1 / zoom, so scaling the brush by zoom cancels it.
  QBrush qbrush(ColorOf(brush.color), style);
  // Hatches keep their pixel spacing at every zoom.
  if (style != Qt::SolidPattern) qbrush.setTransform(QTransform::fromScale(zoom_, zoom_));
  painter_.setBrush(qbrush);
}

// In XOR mode, drawing the same shape a second time brings the old pixels back. Each other mode
// paints normally.
void QtSchematicCanvas::SetRaster(int mode) {
  painter_.setCompositionMode(mode == kRasterXor ? QPainter::RasterOp_SourceXorDestination
                                                 : QPainter::CompositionMode_SourceOver);
}

void QtSchematicCanvas::Line(GridPoint a, GridPoint b) {
  if (hasPen_) painter_.drawLine(P(a), P(b));
}

void QtSchematicCanvas::LineBetween(double x1, double y1, double x2, double y2) {
  if (hasPen_) painter_.drawLine(QLineF(x1, y1, x2, y2));
}

// Takes the points in pairs, each pair a separate line. A last point without a partner is dropped:
// five points give two lines.
void QtSchematicCanvas::Lines(std::span<const GridPoint> ends) {
  if (!hasPen_ || ends.size() < 2) return;
  QVarLengthArray<QLineF, 512> lines;
  for (std::size_t i = 0; i + 1 < ends.size(); i += 2) lines.append(QLineF(P(ends[i]), P(ends[i + 1])));
  painter_.drawLines(lines.constData(), static_cast<int>(lines.size()));
}

void QtSchematicCanvas::Polyline(std::span<const GridPoint> points) {
  if (!hasPen_ || points.size() < 2) return;
  QVarLengthArray<QPointF, 64> p;
  for (GridPoint g : points) p.append(P(g));
  painter_.drawPolyline(p.constData(), static_cast<int>(p.size()));
}

// Has no pen test, unlike Polyline, because a polygon without an outline can still be filled. Qt
// closes the outline itself.
void QtSchematicCanvas::Polygon(std::span<const GridPoint> points) {
  if (points.size() < 2) return;
  QVarLengthArray<QPointF, 64> p;
  for (GridPoint g : points) p.append(P(g));
  painter_.drawPolygon(p.constData(), static_cast<int>(p.size()));
}

void QtSchematicCanvas::Rectangle(const GridRect& r) {
  // The inside covers the pixels of the edges too; the edges are four lines, so the
  // corners are as crisp as the sides.
  if (hasBrush_) {
    // Half a pixel is added on each side. At zoom 4 a rectangle from 0 to 40 is filled from -2 to
    // 42, which is 44 / 4 = 11 pixels, 0 to 10.
    const double half = 0.5 * zoom_;
    const QPen pen = painter_.pen();
    painter_.setPen(Qt::NoPen);
    painter_.drawRect(QRectF(r.left - half, r.top - half, r.right - r.left + zoom_, r.bottom - r.top + zoom_));
    // Putting the pen back directly keeps the painter in step with the pen remembered by SetPen.
    painter_.setPen(pen);
  }
  if (!hasPen_) return;
  const QLineF edges[4] = {QLineF(r.left, r.top, r.right, r.top), QLineF(r.right, r.top, r.right, r.bottom),
                           QLineF(r.right, r.bottom, r.left, r.bottom), QLineF(r.left, r.bottom, r.left, r.top)};
  painter_.drawLines(edges, 4);
}

// The corner sizes are full widths and heights of the corner ellipse; Qt takes radii, hence the
// halves.
void QtSchematicCanvas::RoundRectangle(const GridRect& r, int cornerWidth, int cornerHeight) {
  painter_.drawRoundedRect(QRectF(r.left, r.top, r.right - r.left, r.bottom - r.top), cornerWidth / 2.0,
                           cornerHeight / 2.0);
}

void QtSchematicCanvas::Ellipse(const GridRect& r) {
  painter_.drawEllipse(QRectF(r.left, r.top, r.right - r.left, r.bottom - r.top));
}

// Runs counter-clockwise from start to end. From 90 to 0 degrees the span is -90 and becomes 270;
// equal angles give the whole ellipse.
void QtSchematicCanvas::Arc(const GridRect& r, GridPoint start, GridPoint end) {
  if (!hasPen_) return;
  const double a = AngleOf(r, start);
  double span = AngleOf(r, end) - a;
  while (span <= 0) span += 360;
  // Qt counts arc angles in sixteenths of a degree: 90 degrees is 1440.
  painter_.drawArc(QRectF(r.left, r.top, r.right - r.left, r.bottom - r.top), static_cast<int>(std::lround(a * 16)),
                   static_cast<int>(std::lround(span * 16)));
}

// Same angles as Arc, but without the pen test, since a pie can have a filling alone.
void QtSchematicCanvas::Pie(const GridRect& r, GridPoint start, GridPoint end) {
  const double a = AngleOf(r, start);
  double span = AngleOf(r, end) - a;
  while (span <= 0) span += 360;
  painter_.drawPie(QRectF(r.left, r.top, r.right - r.left, r.bottom - r.top), static_cast<int>(std::lround(a * 16)),
                   static_cast<int>(std::lround(span * 16)));
}

void QtSchematicCanvas::Bezier(GridPoint p0, GridPoint p1, GridPoint p2, GridPoint p3) {
  if (!hasPen_) return;
  QPainterPath path(P(p0));
  path.cubicTo(P(p1), P(p2), P(p3));
  // drawPath would fill the area between the curve and its chord, so the brush is taken out for
  // this call and put back after it.
  const QBrush brush = painter_.brush();
  painter_.setBrush(Qt::NoBrush);
  painter_.drawPath(path);
  painter_.setBrush(brush);
}

// Right and bottom are exclusive here: at zoom 4 a width of 40 covers 10 pixels, one fewer than
// the inside of Rectangle.
void QtSchematicCanvas::FillRect(const GridRect& r, CanvasColor color) {
  if (color.None()) return;
  // Filled areas cover whole pixels: the half-pixel shift of the lines is undone.
  painter_.fillRect(QRectF(r.left - 0.5 * zoom_, r.top - 0.5 * zoom_, r.right - r.left, r.bottom - r.top), ColorOf(color));
}

void QtSchematicCanvas::Grid(const GridDots& dots) {
  // A step of zero or less would keep the loops below from ending.
  if (dots.step <= 0 || dots.last.x < dots.first.x || dots.last.y < dots.first.y) return;
  painter_.save();
  // Dots are set on whole device pixels, so the transform is dropped until the restore, which also
  // brings back the pen that SetPen remembers.
  painter_.resetTransform();
  painter_.setRenderHint(QPainter::Antialiasing, false);
  const QColor color = ColorOf(dots.color);
  // The clip bounds come in the painter's current coordinates, so they are asked for after the
  // reset, when those are device pixels.
  const QRect clip = painter_.hasClipping() ? painter_.clipBoundingRect().toAlignedRect()
                                            : QRect(0, 0, painter_.device()->width(), painter_.device()->height());
  QPen pen(color);
  pen.setWidth(0);
  painter_.setPen(pen);
  std::vector<QPoint> points;
  std::vector<QRect> bold;
  for (int y = dots.first.y; y <= dots.last.y; y += dots.step) {
    const QPointF rowStart = ToDevice({dots.first.x, y});
    const int dy = static_cast<int>(std::floor(rowStart.y()));
    // The margin of 4 pixels keeps bold squares whose point lies just outside the clip but which
    // reach into it.
    if (dy < clip.top() - 4 || dy > clip.bottom() + 4) continue;
    // Counted from coordinate zero, not from the first dot, so bold dots stay in place when the
    // range moves. With step 10 and every fifth bold, y = 50 is bold and y = 60 is not.
    const bool boldRow = dots.boldEvery > 0 && (y / dots.step) % dots.boldEvery == 0;
    for (int x = dots.first.x; x <= dots.last.x; x += dots.step) {
      const QPointF d = ToDevice({x, y});
      const QPoint p(static_cast<int>(std::floor(d.x())), dy);
      if (p.x() < clip.left() - 4 || p.x() > clip.right() + 4) continue;
      // Bold needs both row and column. The square starts one pixel up and left of the point, so
      // size 2 gives 3 x 3 pixels around it.
      if (boldRow && (x / dots.step) % dots.boldEvery == 0)
        bold.push_back(QRect(p.x() - 1, p.y() - 1, dots.boldSize + 1, dots.boldSize + 1));
      else
        points.push_back(p);
    }
  }
  if (!points.empty()) painter_.drawPoints(points.data(), static_cast<int>(points.size()));
  for (const QRect& r : bold) painter_.fillRect(r, color);
  painter_.restore();
}

// Entries of a std::map keep their address when others are added, so the returned reference stays
// good and Text can compare fonts by pointer.
const QFont& QtSchematicCanvas::FontOf(const FontSpec& spec) {
  static std::map<FontKey, QFont> fonts;
  const FontKey key{spec.height, spec.faceIndex, spec.style & 0x0F};
  auto it = fonts.find(key);
  if (it != fonts.end()) return it->second;
  const LogFontRecord record = FontSpecToLogFont(spec);
  QFont font = ProgramFont(record.faceName);
  // The record's height may be negative, and Qt accepts only pixel sizes above zero.
  font.setPixelSize(std::max(1, std::abs(record.height)));
  font.setWeight(record.weight >= 700 ? QFont::Bold : QFont::Normal);
  font.setItalic(record.italic != 0);
  font.setUnderline(record.underline != 0);
  font.setStrikeOut(record.strikeOut != 0);
  // Outlines without hinting: a text takes the same room at every zoom.
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setKerning(true);
  return fonts.emplace(key, font).first->second;
}

namespace {

// Built from the font alone, without the painter, so the measures are in fine units and the same
// at every zoom.
const QFontMetricsF& MetricsOf(const FontSpec& spec) {
  static std::map<FontKey, QFontMetricsF> metrics;
  const FontKey key{spec.height, spec.faceIndex, spec.style & 0x0F};
  auto it = metrics.find(key);
  if (it == metrics.end()) it = metrics.emplace(key, QFontMetricsF(QtSchematicCanvas::FontOf(spec))).first;
  return it->second;
}

}  // namespace

// Sizes are rounded up to whole fine units. An empty text has no width but keeps the height of a
// line.
TextExtent QtSchematicCanvas::Measure(const FontSpec& spec, std::string_view text) {
  const QFontMetricsF& m = MetricsOf(spec);
  const double width = text.empty() ? 0 : m.horizontalAdvance(QString::fromUtf8(text.data(), static_cast<int>(text.size())));
  return TextExtent{static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(m.height() + m.leading()))};
}

TextExtent QtSchematicCanvas::MeasureText(const FontSpec& font, std::string_view text) { return Measure(font, text); }

// At zoom 4 a height of 12 gives 3 pixels and is too small, while 16 gives 4 and is readable. A
// height of 0 in the spec is looked up in the font record.
bool QtSchematicCanvas::TextTooSmall(const FontSpec& font) const {
  const int height = font.height ? std::abs(font.height) : std::abs(FontSpecToLogFont(font).height);
  return height / zoom_ < kSmallestReadableText;
}

void QtSchematicCanvas::Text(const FontSpec& spec, std::string_view text, GridPoint anchor, int rotation, CanvasColor color) {
  if (text.empty() || color.None()) return;
  const QFont& font = FontOf(spec);
  if (&font != lastFont_) {
    painter_.setFont(font);
    lastFont_ = &font;
  }
  painter_.setPen(ColorOf(color));
  // The painter's pen now holds the text colour; without this, SetPen with the same pen as before
  // would return early and leave it there.
  penValid_ = false;
  const QString string = QString::fromUtf8(text.data(), static_cast<int>(text.size()));
  // The anchor is the top of the text, but drawText wants the baseline, which lies one ascent
  // lower.
  const double ascent = MetricsOf(spec).ascent();
  // Texts are placed on the pixel grid, not on pixel centres.
  const double x = anchor.x - 0.5 * zoom_, y = anchor.y - 0.5 * zoom_;
  if (!(rotation & (kTextUpsideDown | kTextTurnLeft | kTextTurnRight))) {
    painter_.drawText(QPointF(x, y + ascent), string);
    return;
  }
  // Turned texts rotate about the anchor, so the ascent is measured along the turned axis: after a
  // left turn the baseline lies to the right of the anchor. If several bits are set, upside down
  // wins, then left.
  const QTransform saved = painter_.worldTransform();
  painter_.translate(x, y);
  if (rotation & kTextUpsideDown) painter_.rotate(180);
  else if (rotation & kTextTurnLeft) painter_.rotate(-90);
  else painter_.rotate(90);
  painter_.drawText(QPointF(0, ascent), string);
  painter_.setWorldTransform(saved);
}

// Stretches the image to the rectangle without keeping its proportions. A null image or an empty
// rectangle draws nothing.
void QtSchematicCanvas::Picture(const GridRect& r, std::string_view file) {
  const QImage& image = PictureImage(std::string(file));
  if (image.isNull() || r.right <= r.left || r.bottom <= r.top) return;
  painter_.save();
  painter_.setRenderHint(QPainter::SmoothPixmapTransform);
  painter_.drawImage(QRectF(r.left, r.top, r.right - r.left, r.bottom - r.top), image);
  painter_.restore();
}

}  // namespace qv
