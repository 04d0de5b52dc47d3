// A contact sheet of the shipped symbols, for looking at them: every component of a
// component library drawn with its shape from a shape library, its pins marked, on the
// schematic grid, written to a PNG file.
//
//   render_shapes <Demo.cmp> <Standard.shp> <sheet.png> [zoom [first count]]
//
// With `first` and `count` only those components (in library order) are drawn.
// The primitives go through the window layer's drawing context as a schematic draws
// them (lines and rectangles by its old device rules, the rest by the painter). The
// displays of the animated parts are drawn in a simple resting state. This is a preview,
// not the schematic renderer.
#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "circuit/component_library.h"
#include "circuit/component_library_file.h"
#include "circuit/shape_library.h"
#include "circuit/shape_library_file.h"
#include "circuit/shape_primitives.h"
#include "platform/draw_context.h"
#include "platform/program_fonts.h"

namespace qv {
namespace {

// A cell is 10 grid steps wide, and its height includes room for the name at the top. At the
// default zoom of 4 it measures 320 by 304 pixels.
constexpr int kCellWidth = 80, kCellHeight = 76;  // in shape units
constexpr int kColumns = 8;
const QColor kInk(20, 40, 110);

// Turns shape units into image pixels; `origin` is the pixel on which the shape's own (0, 0)
// falls. With zoom 4 and origin (100, 50) the point (8, -4) lands on (132, 34). Equal shape
// coordinates round to equal pixels, so primitives that touch in the shape still touch on the
// sheet.
struct Mapper {
  double zoom;
  QPoint origin;
  QPoint operator()(int x, int y) const {
    return QPoint(origin.x() + static_cast<int>(std::lround(x * zoom)),
                  origin.y() + static_cast<int>(std::lround(y * zoom)));
  }
  // The rectangle is put in order first, so a box stored with swapped corners still works. QRect
  // takes both corners as inside, hence right() and bottom() give back exactly the mapped corner.
  QRect Box(const GridRect& r) const {
    const GridRect n = NormalizeRect(r);
    return QRect((*this)(n.left, n.top), (*this)(n.right, n.bottom));
  }
};

// The angle (degrees, counter-clockwise on the screen from 3 o'clock) of a point seen
// from the centre of a box.
double AngleOf(const GridRect& box, GridPoint p) {
  const double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
  // y is negated because it grows downwards. In the box from (0, 0) to (16, 16) the point (8, 0)
  // gives atan2(8, 0), which is 90 degrees, straight up.
  return std::atan2(-(p.y - cy), p.x - cx) * 180.0 / std::numbers::pi;
}

// The payload holds a 16-bit point count, then after the header 8 bytes per point, x before y. A
// count of zero gives an empty list.
std::vector<QPoint> PolygonPoints(const PrimitivePayload& p, const Mapper& map) {
  std::vector<QPoint> points;
  const int n = ReadInt16(p, 0);
  for (int i = 0; i < n; ++i)
    points.push_back(map(ReadInt32(p, kPolygonHeaderSize + 8 * i), ReadInt32(p, kPolygonHeaderSize + 8 * i + 4)));
  return points;
}

// Fills with the pen colour for this one circle. The save and restore give the caller its brush
// back, otherwise the outlines drawn next would come out solid.
void Dot(QPainter& painter, QPoint c, int r) {
  painter.save();
  painter.setBrush(painter.pen().color());
  painter.drawEllipse(c, r, r);
  painter.restore();
}

// The animated displays in a resting state (switches open, lamps dark, meter at zero).
void DrawDisplay(QPainter& painter, DrawContext& dc, int code, const GridRect& r, const Mapper& map) {
  const QRect box = map.Box(r);
  const int l = box.left(), t = box.top(), rt = box.right(), b = box.bottom(), w = rt - l, h = b - t;
  // Integer thirds and the middle place the contacts. Contact dots grow with the zoom but keep a
  // radius of at least 2 pixels, so they stay visible on a small sheet.
  const int third = w / 3, m = (t + b) / 2, dot = std::max(2, static_cast<int>(map.zoom));
  // Straight strokes go through the drawing context and curves through the painter, the same split
  // as for ordinary primitives.
  const auto line = [&](int x1, int y1, int x2, int y2) {
    dc.MoveTo(x1, y1);
    dc.LineTo(x2, y2);
  };
  switch (code) {
    case kPrimSpstSwitch:
      line(l, m, l + third, m);
      line(rt - third, m, rt, m);
      line(l + third, m, rt - third, t);
      Dot(painter, {l + third, m}, dot);
      Dot(painter, {rt - third, m}, dot);
      break;
    // A changeover contact has no open position, so the lever from the common contact on the right
    // rests on the lower throw.
    case kPrimSpdtSwitch:
      line(l, t, l + third, t);
      line(l, b, l + third, b);
      line(rt - third, m, rt, m);
      line(rt - third, m, l + third, b);
      for (QPoint p : {QPoint(l + third, t), QPoint(l + third, b), QPoint(rt - third, m)}) Dot(painter, p, dot);
      break;
    case kPrimDpstSwitch:
      // Two single switches one above the other. With h = 48 the rows lie at t + 16 and t + 48,
      // and each blade rises by 16, so the upper one ends exactly at the top of the box.
      for (int y : {t + h / 3, b}) {
        line(l, y, l + third, y);
        line(rt - third, y, rt, y);
        line(l + third, y, rt - third, y - h / 3);
        Dot(painter, {l + third, y}, dot);
        Dot(painter, {rt - third, y}, dot);
      }
      break;
    case kPrimTrafficLight: {
      // The left eighth of the box is kept free for the three leads that run into the housing.
      const int housing = l + w / 8;
      painter.drawRoundedRect(QRect(QPoint(housing, t), QPoint(rt, b)), 3 * map.zoom, 3 * map.zoom);
      // The lamp radius follows the tighter of housing width and a third of the height. For w = 32
      // and h = 96 the housing is 28 wide, the radius is 28 * 3 / 8 = 10, and the lamp centres lie
      // 16, 48 and 80 below the top.
      const int lamp = std::min(rt - housing, h / 3) * 3 / 8;
      for (int i = 0; i < 3; ++i) {
        const int y = t + h * (2 * i + 1) / 6;
        line(l, y, housing, y);
        painter.drawEllipse(QPoint((housing + rt) / 2, y), lamp, lamp);
      }
      break;
    }
    case kPrimMeter: {
      painter.drawRect(box);
      const QRect inner = box.adjusted(w / 10, h / 5, -w / 10, -h / 10);
      painter.drawRect(inner);
      const QPoint c(inner.center().x(), inner.bottom());
      const int radius = inner.height() * 4 / 5;
      // Qt counts arc angles in sixteenths of a degree from 3 o'clock, so the scale runs from 30
      // to 150 degrees around the pivot at the bottom of the inner window.
      painter.drawArc(QRect(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius), 30 * 16, 120 * 16);
      // The needle goes 0.7 of the radius left and 0.4 up, about 150 degrees, which is the left
      // end of the scale.
      line(c.x(), c.y(), c.x() - radius * 7 / 10, c.y() - radius * 4 / 10);
      break;
    }
    // The bar is shown half full, from the middle line down to the bottom.
    case kPrimAnalogBar:
      painter.drawRect(box);
      painter.fillRect(QRect(QPoint(l, m), QPoint(rt, b)), painter.pen().color());
      break;
    case kPrimRelay: {
      painter.drawRect(box);
      const int coilX = l + w / 4;
      // Four right-hand half circles, each a sixth of the height, stacked from h / 6 to 5h / 6
      // form the coil. The core line after the loop spans the same height.
      for (int i = 0; i < 4; ++i) {
        const int y = t + h / 6 + i * h / 6;
        painter.drawArc(QRect(coilX - w / 10, y, w / 5, h / 6), -90 * 16, 180 * 16);
      }
      line(l + w / 2, t + h / 6, l + w / 2, b - h / 6);
      line(rt - w / 5, b - h / 4, rt - w / 3, t + h / 3);
      break;
    }
    case kPrimAnalogLed: {
      // The dome is an ellipse 2f high whose lower half is overlaid by the body, which starts at t
      // + f; the last f at the bottom is left for the leads.
      const int f = h / 8, lead = static_cast<int>(8 * map.zoom);
      painter.drawEllipse(QRect(QPoint(l, t), QPoint(rt, t + 2 * f)));
      painter.drawRect(QRect(QPoint(l, t + f), QPoint(rt, b - f)));
      // Leads normally stand one grid step in from each side. Below three steps of width, 96
      // pixels at zoom 4, they move out to the edges so that they do not crowd together.
      const bool narrow = w < 3 * lead;
      line(narrow ? l : l + lead, b - f, narrow ? l : l + lead, b);
      line(narrow ? rt : rt - lead, b - f, narrow ? rt : rt - lead, b);
      break;
    }
    case kPrimMotor:
      painter.drawEllipse(box);
      line(box.center().x(), box.center().y(), rt - w / 8, box.center().y());
      break;
    case kPrimSevenSegment: {
      painter.drawRect(box);
      // The inset is twice s, and s never drops below 3 pixels, so the figure stays clear of the
      // frame on small displays. The long vertical strokes each stand for an upper and a lower
      // segment.
      const int s = std::max(3, std::max(w, h) / 16);
      const QRect in = box.adjusted(2 * s, 2 * s, -2 * s, -2 * s);
      const int mid = in.center().y();
      line(in.left(), in.top(), in.right(), in.top());
      line(in.left(), mid, in.right(), mid);
      line(in.left(), in.bottom(), in.right(), in.bottom());
      line(in.left(), in.top(), in.left(), in.bottom());
      line(in.right(), in.top(), in.right(), in.bottom());
      break;
    }
    case kPrimLed:
      painter.drawRoundedRect(box, 4 * map.zoom, 4 * map.zoom);
      break;
    // Display codes without a drawing of their own appear as their plain box.
    default:
      painter.drawRect(box);
      break;
  }
}

void DrawPrimitive(QPainter& painter, DrawContext& dc, const PackedPrimitive& p, const Mapper& map) {
  const bool filled = (p.flags & kPrimFilled) != 0;
  // The brush is set anew for each primitive because the painter keeps it from one to the next.
  painter.setBrush(filled ? QBrush(painter.pen().color()) : Qt::NoBrush);
  // Only payloads that begin with a rectangle are read as one. A polygon begins with its point
  // count, so r stays empty for it and its case reads the points itself.
  const GridRect r = IsTwoPointPrimitive(p.code) || p.code == kPrimArc || p.code == kPrimText ? ReadRect(p.payload, 0)
                                                                                            : GridRect{};
  switch (p.code) {
    case kPrimLine: {
      const QPoint a = map(r.left, r.top), b = map(r.right, r.bottom);
      dc.MoveTo(a.x(), a.y());
      dc.LineTo(b.x(), b.y());
      break;
    }
    case kPrimRectangle: {
      const QRect box = map.Box(r);
      // The right and bottom arguments are exclusive under the old device rule for rectangles;
      // adding one brings the border onto the mapped corner.
      dc.Rectangle(box.left(), box.top(), box.right() + 1, box.bottom() + 1);
      break;
    }
    case kPrimEllipse:
      painter.drawEllipse(map.Box(r));
      break;
    case kPrimDiamond: {
      const QRect box = map.Box(r);
      const QPoint c = box.center();
      const QPoint points[4] = {{c.x(), box.top()}, {box.right(), c.y()}, {c.x(), box.bottom()}, {box.left(), c.y()}};
      painter.drawPolygon(points, 4);
      break;
    }
    case kPrimArc: {
      // The start and end points follow the 16 bytes of the box. They only give directions from
      // its centre and need not lie on the curve.
      const GridPoint start{ReadInt32(p.payload, 16), ReadInt32(p.payload, 20)};
      const GridPoint end{ReadInt32(p.payload, 24), ReadInt32(p.payload, 28)};
      const double a0 = AngleOf(r, start);
      // The span is raised into the range above 0 up to 360, since the arc runs counter-clockwise.
      // From 90 to 0 degrees gives -90 and so 270; equal directions give the full ellipse.
      double span = AngleOf(r, end) - a0;
      while (span <= 0) span += 360;
      painter.drawArc(map.Box(r), static_cast<int>(std::lround(a0 * 16)), static_cast<int>(std::lround(span * 16)));
      break;
    }
    case kPrimPolyClosed:
    case kPrimPolyOpen: {
      // Both kinds share one payload layout. Only the closed one can be filled, as Qt's polyline
      // ignores the brush.
      const std::vector<QPoint> points = PolygonPoints(p.payload, map);
      if (p.code == kPrimPolyClosed) painter.drawPolygon(points.data(), static_cast<int>(points.size()));
      else painter.drawPolyline(points.data(), static_cast<int>(points.size()));
      break;
    }
    case kPrimText: {
      // The face name starts at byte 22 and the text at kTextHeaderSize, and both are read up to a
      // zero byte.
      QFont font = ProgramFont(reinterpret_cast<const char*>(p.payload.data() + 22));
      // The stored height may be negative, so its size alone counts: -8 at zoom 4 gives 32 pixels.
      // Qt accepts only pixel sizes above zero, hence the lower limit of 1.
      font.setPixelSize(std::max(1, static_cast<int>(std::lround(std::abs(ReadInt16(p.payload, 16)) * map.zoom))));
      painter.setFont(font);
      // Drawn from the rectangle's top left, as the schematic draws shape texts.
      const QPoint at = map(r.left, r.top);
      painter.drawText(QRect(at, QSize(10000, 10000)), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
                       QString::fromLatin1(reinterpret_cast<const char*>(p.payload.data() + kTextHeaderSize)));
      break;
    }
    default:
      // The display codes are negative, so kPrimMotor is the lower end of the range. A code that
      // is neither here nor in a case above draws nothing.
      if (p.code <= kPrimSevenSegment && p.code >= kPrimMotor) DrawDisplay(painter, dc, p.code, r, map);
      break;
  }
}

// Loads the shape library before the components, then draws one cell per component. Returns 0, or
// 1 after printing which file failed. A negative `wanted` means every component from `first` on.
int Render(const std::string& componentPath, const std::string& shapePath, const std::string& output, double zoom,
           int first, int wanted) {
  const int index = AddShapeLibrary(shapePath);
  ShapeLibraryFile& shapes = ShapeLibraries().g_shapeLibraries[static_cast<std::size_t>(index)];
  if (ReadShapeLibraryFile(shapes, shapePath, false) != kMsgOk) {
    std::fprintf(stderr, "cannot read %s\n", shapePath.c_str());
    return 1;
  }
  ComponentLibraryFile components;
  if (ReadComponentLibrary(components, componentPath, false) != kMsgOk) {
    std::fprintf(stderr, "cannot read %s\n", componentPath.c_str());
    return 1;
  }
  std::vector<const ComponentDefinition*> drawn;
  for (const ComponentDefinition& d : components.definitions) drawn.push_back(&d);
  // Clamping keeps the erase inside the list. With 20 components, first 16 and count 8, four
  // remain, and since 8 is not less than 4 all four are drawn.
  first = std::clamp(first, 0, static_cast<int>(drawn.size()));
  drawn.erase(drawn.begin(), drawn.begin() + first);
  if (wanted >= 0 && wanted < static_cast<int>(drawn.size())) drawn.resize(static_cast<std::size_t>(wanted));
  const int count = static_cast<int>(drawn.size());
  // At least one column is kept so that the division for the rows stays valid with an empty
  // selection. The rows are rounded up: 19 components in 8 columns need 26 / 8 = 3.
  const int columns = std::max(1, std::min(kColumns, count));
  const int rows = (count + columns - 1) / columns;
  const int cellW = static_cast<int>(kCellWidth * zoom), cellH = static_cast<int>(kCellHeight * zoom);
  QImage image(columns * cellW, rows * cellH, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  DrawContext dc;
  dc.Attach(&painter);
  int n = 0;
  for (const ComponentDefinition* component : drawn) {
    const ComponentDefinition& d = *component;
    const QPoint cell((n % columns) * cellW, (n / columns) * cellH);
    ++n;
    painter.setPen(QPen(QColor(200, 200, 200), 1));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel outline covers one pixel more than the rectangle's size, so the size is reduced
    // by one to keep the frame inside its cell.
    painter.drawRect(QRect(cell, QSize(cellW - 1, cellH - 1)));
    QFont label = ProgramFont("Arial");
    label.setPixelSize(std::max(8, static_cast<int>(4.5 * zoom)));
    painter.setFont(label);
    painter.setPen(Qt::black);
    painter.drawText(QRect(cell + QPoint(4, 2), QSize(cellW - 8, static_cast<int>(12 * zoom))), Qt::AlignLeft,
                     QString::fromStdString(d.name));
    // A component without a shape keeps its frame and name, but no pins are marked.
    if (!d.shape) continue;
    // The shape's bounding rectangle centred in the cell, its origin on a grid point.
    const GridRect& b = d.shape->bounds;
    // Dividing and multiplying by 8 puts the origin on the grid. The extra 8 in the height moves
    // the shape down to make room for the name. Bounds from (0, -8) to (48, 32 - 8) give gx = 16
    // and gy = 34 / 8 * 8 = 32.
    const int gx = ((kCellWidth - b.Width()) / 2 - b.left) / 8 * 8, gy = ((kCellHeight + 8 - b.Height()) / 2 - b.top) / 8 * 8;
    const Mapper map{zoom, cell + QPoint(static_cast<int>(gx * zoom), static_cast<int>(gy * zoom))};
    painter.setPen(QPen(QColor(190, 190, 190), 1));
    // The dots are counted from the shape's origin, so pins fall on them. The rows begin two steps
    // below the cell's top to leave the name clear.
    for (int x = -gx / 8 * 8; x <= kCellWidth - gx; x += 8)
      for (int y = -gy / 8 * 8 + 16; y <= kCellHeight - gy; y += 8) painter.drawPoint(map(x, y));
    QPen ink(kInk, std::max(1.0, zoom / 2));
    ink.setCapStyle(Qt::RoundCap);
    ink.setJoinStyle(Qt::RoundJoin);
    painter.setPen(ink);
    // If the packed list cannot be unpacked, the cell still shows its grid and pins.
    if (const auto primitives = UnpackPrimitives(d.shape->primitives))
      for (const PackedPrimitive& p : *primitives) DrawPrimitive(painter, dc, p, map);
    painter.setPen(QPen(QColor(220, 30, 30), std::max(1.0, zoom / 3)));
    // The last primitive may have left a solid brush, which would fill the pin circles and hide
    // the lead ends.
    painter.setBrush(Qt::NoBrush);
    for (const ComponentPin& pin : d.pins) {
      const int r = static_cast<int>(1.6 * zoom);
      // Pins are stored in grid steps and the mapper wants shape units, so pin (2, 1) is drawn at
      // (16, 8).
      painter.drawEllipse(map(pin.x * 8, pin.y * 8), r, r);
    }
  }
  // Painting must be finished before the image is saved. The file format follows from the
  // extension of the output name.
  painter.end();
  if (!image.save(QString::fromStdString(output))) {
    std::fprintf(stderr, "cannot write %s\n", output.c_str());
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace qv

int main(int argc, char** argv) {
  // Six arguments are refused because `first` and `count` only come as a pair.
  if (argc != 4 && argc != 5 && argc != 7) {
    std::fprintf(stderr, "usage: render_shapes <library.cmp> <shapes.shp> <sheet.png> [zoom [first count]]\n");
    return 2;
  }
  // Qt chooses its platform plugin while QApplication is constructed, so this has to come first.
  // It lets the tool run without a display, and a value already set by the user is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  qv::UseProgramFonts();
  return qv::Render(argv[1], argv[2], argv[3], argc >= 5 ? std::atof(argv[4]) : 4.0,
                    argc == 7 ? std::atoi(argv[5]) : 0, argc == 7 ? std::atoi(argv[6]) : -1);
}
