/*
 * Draws shapes, stored as packed lists of primitives, at one of eight orientations and an offset.
 * DrawComponentShape notes the part and passes its shape to DrawShapeTree, which walks the
 * primitives, recurses into included shapes and hands the others to DrawShapePrimitives; that sets
 * pen and brush, then draws simple kinds itself and leaves the rest to helpers. The ShapePainter
 * carries canvas, colours, mode and placement between them, so InitShapePainter comes first.
 * Painting has effects beyond the canvas: meters and switches record where they can be clicked,
 * and a motor's shaft moves on.
 */
#include "editor/shape_drawing.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/pin_geometry.h"
#include "circuit/shape_library.h"
#include "core/font_records.h"
#include "core/number_text.h"
#include "editor/animated_readings.h"
#include "editor/element_geometry.h"
#include "editor/interactive_parts.h"
#include "editor/motor_rotation.h"
#include "editor/text_layout.h"
#include "editor/view_coordinates.h"

namespace qv {
namespace {

// Ends the recursion when a shape includes itself, directly or through another shape.
constexpr int kMaxIncludeDepth = 16;
constexpr double kPi = 3.14159265358979323846;

// Electrical types of the animated parts.
constexpr int kTypeDigitalLed = 125;
constexpr int kTypeSevenSegment = 127;
constexpr int kAttrHigh = 64;
constexpr int kAttrLow = 65;
constexpr int kAttrScale = 74;
constexpr int kAttrAutoscale = 75;
constexpr int kContactDotRadius = 2;
// Room around a bar graph for its values and scale marks, and to its right for the texts.
constexpr int kBarMargin = 10;
constexpr int kBarTextRoom = 35;
constexpr int kMeterFaceColor = 15;  // white

GridRect Normalized(GridRect r) { return NormalizeRect(r); }

GridPoint Mid(const GridRect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// The mode decides whether there is a fill colour, and the primitive's code and flag decide
// whether it is used; both must agree before an interior is painted.
void SetColors(ShapePainter& p, int code, std::uint16_t flags, unsigned drawFlags) {
  CanvasPen pen;
  CanvasBrush brush;
  int fill = kNoColorIndex;
  if (drawFlags & kShapePlacedPart) {
    pen.color = CanvasColor::Index(p.penColor);
    if (p.mode != kShapeNoFill && p.mode != kShapeOutline) {
      // A highlighted placed part is filled in the selection colour only during a block selection;
      // otherwise its pen colour is used, and its own fill colour is set aside.
      if (p.highlighted) fill = p.blockSelect ? p.selectionColor : p.penColor;
      else fill = p.fillColor >= 0 ? p.fillColor : p.penColor;
    }
  } else {
    pen.color = CanvasColor::Index(p.penColor);
    // Outside a placed part the painter's fillColor plays no role; the interior takes the pen or
    // selection colour.
    if (p.mode != kShapeNoFill && p.mode != kShapeOutline) fill = p.highlighted ? p.selectionColor : p.penColor;
  }
  const bool filled = IsAlwaysFilledPrimitive(code) || (flags & kPrimFilled);
  brush.color = CanvasColor::Index(filled ? fill : kNoColorIndex);
  p.canvas->SetPen(pen);
  p.canvas->SetBrush(brush);
}

void Hollow(ShapePainter& p) { p.canvas->SetBrush(CanvasBrush{}); }

// The two modes without fill win over the requested colour, so callers can ask for a colour
// without checking the mode.
void FillWith(ShapePainter& p, int color) {
  if (p.mode == kShapeNoFill || p.mode == kShapeOutline) Hollow(p);
  else p.canvas->SetBrush(CanvasBrush{CanvasColor::Index(color), kFillSolid});
}

// Maps a point from the shape's own coordinates to the drawing, using the placement that
// DrawShapePrimitives stores in the painter before a helper runs.
GridPoint Turn(const ShapePainter& p, int x, int y) { return OrientAndOffsetPoint(p.orientation, x, y, p.dx, p.dy); }

// A line of an upright display's contents, in coordinates of the upright rectangle u
// that stands where the turned rectangle t is (same centre, size of the turned one).
struct Upright {
  GridRect r;
  int Width() const { return r.right - r.left; }
  int Height() const { return r.bottom - r.top; }
};

// Turning can exchange the corners of a rectangle; ordering them again lets the display helpers
// rely on left and top being the smaller values.
Upright UprightOf(const GridRect& turned) { return Upright{Normalized(turned)}; }

void DrawHandlesOf(ShapePainter& p, const GridRect& r, int code) {
  const double zoom = p.canvas->Zoom();
  // Zoom counts drawing units per device pixel, so the handle size is chosen in pixels and
  // multiplied back. At zoom 4 the half size is 1 pixel or 4 units, at 0.5 it is 2 pixels or 1
  // unit; below one unit it is held at 1.
  const int a = zoom > 1 ? 1 : zoom < 0.125 ? 3 : 2;  // device pixels
  const int h = std::max(1, static_cast<int>(a * zoom));
  p.canvas->SetPen(CanvasPen{CanvasColor::Index(p.selectionColor), 1, 0});
  p.canvas->SetBrush(CanvasBrush{CanvasColor::Index(p.selectionColor), kFillSolid});
  auto square = [&](int x, int y) { p.canvas->Rectangle(GridRect{x - h, y - h, x + h, y + h}); };
  // Handles sit on the two real end points. Ordered corners would miss a rising line:
  // (0,10)-(10,0) would become (0,0)-(10,10).
  if (code == kPrimLine || code == kPrimCurrent) {
    square(r.left, r.top);
    square(r.right, r.bottom);
    return;
  }
  const GridRect n = Normalized(r);
  square(n.left, n.top);
  square(n.right, n.top);
  square(n.left, n.bottom);
  square(n.right, n.bottom);
  // Text has corner handles only; the remaining kinds also get one in the middle of each side.
  if (code == kPrimText) return;
  const GridPoint m = Mid(n);
  square(m.x, n.top);
  square(m.x, n.bottom);
  square(n.left, m.y);
  square(n.right, m.y);
}

// The payload holds the rectangle in bytes 0-15, the font height at 16, the face index at 18, the
// style at 20, and then the characters up to a zero byte or the payload's end.
void DrawText(ShapePainter& p, const GridRect& turned, std::span<const std::uint8_t> payload) {
  FontSpec font;
  font.height = PayloadInt16(payload, 16);
  font.faceIndex = static_cast<std::uint16_t>(PayloadInt16(payload, 18));
  font.style = payload.size() > 20 ? payload[20] : 0;
  std::string text;
  for (std::size_t i = kTextHeaderSize; i < payload.size() && payload[i]; ++i) text += static_cast<char>(payload[i]);
  GridRect r = Normalized(turned);
  // Outline mode shows the frame alone, without the characters.
  if (p.mode == kShapeOutline) {
    Hollow(p);
    p.canvas->Rectangle(r);
    return;
  }
  int rotation = 0;
  GridPoint anchor{r.left, r.top};
  // The anchor is the corner of the turned rectangle where reading starts. Mirrored orientations
  // share the reading direction of an unmirrored one, such as 7 with 1, so the characters
  // themselves are never mirrored.
  switch (p.orientation & 7) {
    case 1: case 7: rotation = kTextTurnRight; anchor = {r.right, r.top}; break;
    case 2: case 6: rotation = kTextUpsideDown; anchor = {r.right, r.bottom}; break;
    case 3: case 5: rotation = kTextTurnLeft; anchor = {r.left, r.bottom}; break;
    default: break;
  }
  // The low four bits keep the stored style; the bits above them are replaced by the rotation
  // found here.
  font.style = static_cast<std::uint8_t>((font.style & 0x0F) | rotation);
  p.canvas->Text(font, text, anchor, rotation, CanvasColor::Index(p.highlighted && !p.blockSelect ? p.selectionColor : p.penColor));
}

// The payload holds the number of marks at 0, the block's rectangle at 4 and the mark records
// after the header, each with a kind and a position.
void DrawBlock(ShapePainter& p, std::span<const std::uint8_t> payload) {
  const int count = PayloadInt16(payload, 0);
  const GridRect block = Normalized(TransformRect(p.orientation, p.dx, p.dy, PayloadRect(payload, 4)));
  p.canvas->Rectangle(block);
  for (int i = 0; i < count; ++i) {
    const std::size_t at = kBlockHeaderSize + static_cast<std::size_t>(i) * kBlockMarkSize;
    // The count comes from the stored data, so drawing stops at the first mark that does not lie
    // wholly inside the payload.
    if (at + kBlockMarkSize > payload.size()) break;
    const int kind = PayloadInt16(payload, at);
    const GridPoint m = Turn(p, PayloadInt32(payload, at + 4), PayloadInt32(payload, at + 8));
    if (kind == kMarkNone) continue;
    // The edge the mark stands at and the direction into the block.
    GridPoint edge = m;
    int inX = 0, inY = 0;
    // Left and right are tested before top and bottom, so a mark off a corner belongs to the
    // vertical side. inX and inY then form a unit step into the block.
    if (m.x <= block.left) edge.x = block.left, inX = 1;
    else if (m.x >= block.right) edge.x = block.right, inX = -1;
    else if (m.y <= block.top) edge.y = block.top, inY = 1;
    else edge.y = block.bottom, inY = -1;
    const bool bubble = kind & kMarkInv;
    // A bubble takes the last 8 units before the edge: with the left edge at x 100 the line ends
    // at 92 and the circle spans 92 to 100.
    const GridPoint lineEnd{edge.x - (bubble ? 8 * inX : 0), edge.y - (bubble ? 8 * inY : 0)};
    p.canvas->Line(m, lineEnd);
    if (bubble) {
      Hollow(p);
      const GridPoint c{edge.x - 4 * inX, edge.y - 4 * inY};
      p.canvas->Ellipse(GridRect{c.x - 4, c.y - 4, c.x + 4, c.y + 4});
    }
    if (kind & kMarkClock) {
      const GridPoint tip{edge.x + 8 * inX, edge.y + 8 * inY};
      // Exchanging inX and inY gives the direction along the edge. At (100,40) on the left side
      // the wedge runs (100,44), (108,40), (100,36).
      const GridPoint a{edge.x + 4 * inY, edge.y + 4 * inX}, b{edge.x - 4 * inY, edge.y - 4 * inX};
      const GridPoint wedge[3] = {a, tip, b};
      p.canvas->Polyline(wedge);
    }
  }
}

// Turns the stored points into drawing coordinates and draws them as an area or a line; fewer than
// two usable points draw nothing.
void DrawPolygon(ShapePainter& p, int code, std::uint16_t flags, std::span<const std::uint8_t> payload) {
  const int n = PayloadInt16(payload, 0);
  std::vector<GridPoint> points;
  // One place more than the count leaves room for the closing point added below.
  points.reserve(static_cast<std::size_t>(std::max(n, 0)) + 1);
  for (int i = 0; i < n; ++i) {
    const std::size_t at = kPolygonHeaderSize + static_cast<std::size_t>(i) * kPolygonPointSize;
    if (at + kPolygonPointSize > payload.size()) break;
    points.push_back(Turn(p, PayloadInt32(payload, at), PayloadInt32(payload, at + 4)));
  }
  if (points.size() < 2) return;
  if (code == kPrimPolyClosed) {
    if (flags & kPrimFilled) {
      p.canvas->Polygon(points);
      return;
    }
    // A polyline does not close itself, so the first point is repeated at the end.
    points.push_back(points.front());
  }
  p.canvas->Polyline(points);
}

// The payload holds the ellipse's rectangle at 0, the start point at 16 and the end point at 24.
void DrawArc(ShapePainter& p, std::span<const std::uint8_t> payload) {
  const GridRect ellipse = Normalized(TransformRect(p.orientation, p.dx, p.dy, PayloadRect(payload, 0)));
  GridPoint start = Turn(p, PayloadInt32(payload, 16), PayloadInt32(payload, 20));
  GridPoint end = Turn(p, PayloadInt32(payload, 24), PayloadInt32(payload, 28));
  // Orientations 4 to 7 mirror the shape, which reverses the sense of travel round the ellipse;
  // exchanging the ends keeps the same piece of it drawn.
  if (p.orientation & 4) std::swap(start, end);
  p.canvas->Arc(ellipse, start, end);
}

// ---- display primitives (upright contents at the turned rectangle) ----

bool PartIs(const ShapePainter& p, int type) { return p.part && p.part->ElectricalType() == type; }

// Reads the number at the start of the text and ignores what follows: "20V" gives 20. A missing
// attribute, an empty text or one without a leading number gives the fallback.
double AttributeNumber(const CircuitElement* part, int id, double fallback) {
  const AttributeRecord* a = FindAttribute(part, id);
  if (!a || a->value.empty()) return fallback;
  char* end = nullptr;
  const double v = std::strtod(a->value.c_str(), &end);
  return end == a->value.c_str() ? fallback : v;
}

void DrawSevenSegmentDisplay(ShapePainter& p, const GridRect& r) {
  p.canvas->Rectangle(r);
  if (p.mode == kShapeOutline) return;
  // The segment thickness is a sixteenth of the longer side, at least 3: a display 96 high gets 6.
  // It also serves as the inset from the frame.
  const int t = std::max(3, std::max(r.right - r.left, r.bottom - r.top) / 16);
  const GridRect in{r.left + t, r.top + t, r.right - t, r.bottom - t};
  const int my = (in.top + in.bottom) / 2;
  // Segments a (top), b, c, d (bottom), e, f, g (middle).
  const int segments[7][4] = {{in.left, in.top, in.right, in.top},       {in.right, in.top, in.right, my},
                              {in.right, my, in.right, in.bottom},       {in.left, in.bottom, in.right, in.bottom},
                              {in.left, my, in.left, in.bottom},         {in.left, in.top, in.left, my},
                              {in.left, my, in.right, my}};
  // Every segment is filled whatever the part's state, so the display reads as an 8.
  for (int s = 0; s < 7; ++s) {
    int color = p.penColor;
    // A seven-segment part lights in its own colour, with colour 0 in place of the default one;
    // for other parts and in the shape's own drawing the pen colour stays.
    if (PartIs(p, kTypeSevenSegment)) color = p.part->style.colour == kDefaultColour ? 0 : p.part->style.colour;
    FillWith(p, color);
    DrawSegment(p, segments[s][0], segments[s][1], segments[s][2], segments[s][3], t);
  }
}

void DrawSwitchDisplay(ShapePainter& p, const GridRect& r) {
  const int h = r.bottom - r.top;
  // The two contacts lie a quarter in from the top and the bottom, the common lead halfway: a
  // height of 40 puts them at 10, 30 and 20.
  const GridPoint upper{r.left, r.top + h / 4}, lower{r.left, r.bottom - h / 4};
  const GridPoint common{r.right, r.top + h / 2};
  const int w = r.right - r.left;
  p.canvas->Line({r.left, upper.y}, {r.left + w / 3, upper.y});
  p.canvas->Line({r.left, lower.y}, {r.left + w / 3, lower.y});
  p.canvas->Line({r.right - w / 3, common.y}, common);
  // The cast only satisfies the callee's parameter type. Without a part, or in a state other than
  // 1, the blade points to the lower contact.
  const bool up = p.part && GetPartBinaryState(const_cast<CircuitElement*>(p.part)) == 1;
  const GridPoint pivot{r.right - w / 3, common.y};
  p.canvas->Line(pivot, up ? GridPoint{r.left + w / 3, upper.y} : GridPoint{r.left + w / 3, lower.y});
  Hollow(p);
  p.canvas->Ellipse(GridRect{pivot.x - 2, pivot.y - 2, pivot.x + 2, pivot.y + 2});
}

void ContactDot(ShapePainter& p, GridPoint c) {
  FillWith(p, p.penColor);
  p.canvas->Ellipse(GridRect{c.x - kContactDotRadius, c.y - kContactDotRadius, c.x + kContactDotRadius, c.y + kContactDotRadius});
}

// The contacts stand at a third and two thirds of the width. When open, the blade rises from the
// left contact to the top edge above the right one; without a part the switch is drawn open.
void DrawSpst(ShapePainter& p, const GridRect& r) {
  const int t = (r.right - r.left) / 3, m = (r.top + r.bottom) / 2;
  const bool closed = p.part && IsSwitchClosed(p.part);
  if (closed) {
    p.canvas->Line({r.left, m}, {r.right, m});
  } else {
    p.canvas->Line({r.left, m}, {r.left + t, m});
    p.canvas->Line({r.right - t, m}, {r.right, m});
    p.canvas->Line({r.left + t, m}, {r.right - t, r.top});
  }
  ContactDot(p, {r.left + t, m});
  ContactDot(p, {r.right - t, m});
}

// The two throws leave on the left at the top and bottom edges, and the pole on the right at half
// height carries the blade. Without a part the blade points down.
void DrawSpdt(ShapePainter& p, const GridRect& r) {
  const int t = (r.right - r.left) / 3, m = (r.top + r.bottom) / 2;
  p.canvas->Line({r.left, r.top}, {r.left + t, r.top});
  p.canvas->Line({r.left, r.bottom}, {r.left + t, r.bottom});
  p.canvas->Line({r.right - t, m}, {r.right, m});
  const bool up = p.part && IsSwitchUp(p.part);
  p.canvas->Line({r.right - t, m}, up ? GridPoint{r.left + t, r.top} : GridPoint{r.left + t, r.bottom});
  ContactDot(p, {r.left + t, r.top});
  ContactDot(p, {r.left + t, r.bottom});
  ContactDot(p, {r.right - t, m});
}

void DrawDpst(ShapePainter& p, const GridRect& r) {
  const int t = (r.right - r.left) / 3, h = r.bottom - r.top;
  const bool closed = p.part && IsSwitchClosed(p.part);
  // The poles lie at a third of the height and at the bottom, and an open blade rises by a third.
  // With a height of 30 the blades go from 10 to 0 and from 30 to 20, so the lower one stays clear
  // of the upper pole.
  for (const int y : {r.top + h / 3, r.bottom}) {
    if (closed) {
      p.canvas->Line({r.left, y}, {r.right, y});
    } else {
      p.canvas->Line({r.left, y}, {r.left + t, y});
      p.canvas->Line({r.right - t, y}, {r.right, y});
      p.canvas->Line({r.left + t, y}, {r.right - t, y - h / 3});
    }
    ContactDot(p, {r.left + t, y});
    ContactDot(p, {r.right - t, y});
  }
}

void DrawTrafficLight(ShapePainter& p, const GridRect& r) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  // The left eighth stays outside the housing for the leads drawn to each lamp.
  const GridRect housing{r.left + w / 8, r.top, r.right, r.bottom};
  Hollow(p);
  p.canvas->Rectangle(housing);
  const int lampColors[3] = {9, 11, 10};
  const int hw = housing.right - housing.left;
  for (int i = 0; i < 3; ++i) {
    // Each third is computed from the top instead of by adding a rounded height, so the last one
    // ends exactly at the bottom: a height of 100 divides at 0, 33, 66 and 100.
    const int top = r.top + i * h / 3, bottom = r.top + (i + 1) * h / 3;
    // Three quarters of the smaller side keeps the lamp round and inside its third.
    const int size = std::min(hw, bottom - top) * 3 / 4;
    const GridPoint c{(housing.left + housing.right) / 2, (top + bottom) / 2};
    FillWith(p, lampColors[i]);  // lit: without values every lamp shows
    p.canvas->Ellipse(GridRect{c.x - size / 2, c.y - size / 2, c.x + size / 2, c.y + size / 2});
    p.canvas->Line({r.left, c.y}, {housing.left, c.y});
  }
}

// The meter: a housing in the part's fill colour (its own colour, a light grey by default),
// a white display area and, along the housing's lower edge, the mode and unit labels with
// the active ones in bold. The analog display shows a scale from low to high with a
// needle; the digital display the value in seven-segment digits and its unit letter.
void DrawMeter(ShapePainter& p, const GridRect& r) {
  const bool colours = p.mode != kShapeNoFill && p.mode != kShapeOutline;
  if (colours && p.fillColor >= 0) FillWith(p, p.fillColor);
  else Hollow(p);
  p.canvas->Rectangle(r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  // The display area ends three eighths above the lower edge, leaving that strip to the labels. A
  // housing of 120 by 80 gets an area from (10,6) to (110,50).
  const GridRect dial{r.left + w / 12, r.top + h / 12, r.right - w / 12, r.bottom - h * 3 / 8};
  if (colours) FillWith(p, kMeterFaceColor);
  else Hollow(p);
  p.canvas->Rectangle(dial);
  Hollow(p);
  if (p.mode == kShapeOutline) return;
  const CanvasColor ink = CanvasColor::Index(p.penColor);
  const bool digital = p.part && IsDigitalMode(p.part);
  const bool amps = p.part && IsAmpsMode(p.part);
  const AttributeRecord* autoscaleText = p.part ? FindAttribute(p.part, kAttrAutoscale) : nullptr;
  // Only the word "ON", in upper or lower case, switches autoscale on.
  const bool autoscale = autoscaleText && autoscaleText->value.size() == 2 &&
                         std::toupper(static_cast<unsigned char>(autoscaleText->value[0])) == 'O' &&
                         std::toupper(static_cast<unsigned char>(autoscaleText->value[1])) == 'N';
  InteractiveHotSpots* spots = p.part ? &HotSpotsToFill(*p.part) : nullptr;
  if (spots) {
    spots->meterDrawn = true;
    // Cleared before each drawing because a label may be left out this time, such as Autoscale on
    // the digital display, and must not keep its earlier click area.
    spots->digital = spots->analog = spots->volts = spots->amps = spots->autoscale = GridRect{};
    spots->autoscaleOn = autoscale;
  }
  double low = p.part ? AttributeNumber(p.part, kAttrLow, 0) : 0;
  double high = p.part ? AttributeNumber(p.part, kAttrHigh, 20) : 20;
  // The needle's position divides by high - low, so an empty range is widened by 1.
  if (high == low) high = low + 1;
  // Divides only the numbers that are written; the needle works with unscaled values. With a
  // factor of 1000, a reading of 2500 is written as 2.5.
  double scale = 1;
  if (const AttributeRecord* suffix = p.part ? FindAttribute(p.part, kAttrScale) : nullptr) {
    double factor = 1;
    const bool none = suffix->value.size() == 4 && std::toupper(static_cast<unsigned char>(suffix->value[0])) == 'N' &&
                      std::toupper(static_cast<unsigned char>(suffix->value[1])) == 'O';
    // The factor is used as a divisor later, so zero and texts that do not parse leave the scale
    // at 1.
    if (!none && !suffix->value.empty() && ParseScaleSuffix(&factor, suffix->value.c_str()) > 0 && factor != 0)
      scale = factor;
  }
  // The last run's reading; before any run the needle rests at zero.
  const AnimatedReading* reading = ReadingOf(p.part);
  const double value = reading ? reading->value : 0.0;
  // Labels in two rows under the display, the display mode's (and Autoscale for the analog
  // display) above the unit's, in a font fitted to a quarter of the display height and
  // narrowed until the longer row fits the housing.
  const int dialHeight = dial.bottom - dial.top;
  struct Label {
    const char* text;
    bool active;
  };
  std::vector<Label> rows[2] = {{{"Analog", !digital}, {"Digital", digital}}, {{"Volts", !amps}, {"Amps", amps}}};
  if (!digital) rows[0].push_back({"Autoscale", autoscale});
  const int strip = r.bottom - dial.bottom;
  // With the display area 44 high and a strip of 30, the limits are 11 and 12, so the font starts
  // at 11.
  FontSpec font{static_cast<std::int16_t>(std::max(1, std::min(dialHeight / 4, strip * 2 / 5))), 0, 0, 0};
  // Active labels are bold and may be wider, so each one is measured in the same font it is drawn
  // with.
  auto labelFont = [&](const Label& l) {
    FontSpec f = font;
    if (l.active) f.style |= kFontBold;
    return f;
  };
  // Labels are separated by half the font height; the space after the last one is taken off again.
  auto rowWidth = [&](const std::vector<Label>& row) {
    int total = 0;
    for (const Label& l : row) total += p.canvas->MeasureText(labelFont(l), l.text).width + font.height / 2;
    return total - font.height / 2;
  };
  const int room = dial.right - dial.left;
  // Text width need not follow the font height exactly, so the result is measured again, up to
  // four times. A row of 120 in a room of 100 takes height 12 down to 10.
  for (int pass = 0; pass < 4; ++pass) {
    const int widest = std::max(rowWidth(rows[0]), rowWidth(rows[1]));
    if (widest <= room || font.height <= 1) break;
    font.height = static_cast<std::int16_t>(std::max(1, font.height * room / widest));
  }
  // The same space goes above, between and below the rows: a strip of 30 with height 11 gives 2,
  // so the rows start 2 and 15 below the display area.
  const int gap = std::max(0, (strip - 2 * font.height) / 3);
  for (int row = 0; row < 2; ++row) {
    int x = dial.left;
    const int top = dial.bottom + gap + row * (font.height + gap);
    for (const Label& l : rows[row]) {
      const int width = p.canvas->MeasureText(labelFont(l), l.text).width;
      if (x + width > r.right) break;  // a label that cannot fit is left out
      p.canvas->Text(labelFont(l), l.text, {x, top}, 0, ink);
      if (spots) {
        const GridRect area{x, top, x + width, top + font.height};
        // Compared as a string_view because comparing the plain pointers would test addresses, not
        // characters.
        const std::string_view name = l.text;
        GridRect& slot = name == "Analog" ? spots->analog : name == "Digital" ? spots->digital
                         : name == "Volts" ? spots->volts : name == "Amps" ? spots->amps : spots->autoscale;
        slot = area;
      }
      x += width + font.height / 2;
    }
  }
  if (digital) {
    // The value's digits in cells of the display height, then the scale and unit letters.
    char text[40];
    FormatNumber(text, sizeof text, value / scale, 3, 0, 0);
    std::string digits = text;
    while (!digits.empty() && digits.back() == ' ') digits.pop_back();
    std::string letters;
    // Letters at the end, except E, leave the digits and precede the unit: "2.5k" on a voltmeter
    // becomes the digits 2.5 and the letters kV. Inserting at the front keeps their order.
    while (!digits.empty() && std::isalpha(static_cast<unsigned char>(digits.back())) && digits.back() != 'E' &&
           digits.back() != 'e') {
      letters.insert(letters.begin(), digits.back());
      digits.pop_back();
    }
    letters += amps ? 'A' : 'V';
    // Cells take three quarters of the display height and are half as wide as high: a height of 44
    // gives cells of 33 by 16.
    const int cellHeight = dialHeight * 3 / 4;
    const int cellWidth = cellHeight / 2;
    const int top = dial.top + (dialHeight - cellHeight) / 2;
    // DrawSevenSegmentChar paints with the current brush, so the digit colour has to be set
    // beforehand.
    FillWith(p, p.penColor);
    int cx = dial.left + cellWidth / 3;
    for (char c : digits) {
      if (cx + cellWidth > dial.right) break;
      DrawSevenSegmentChar(p, cx, top, cx + cellWidth, top + cellHeight, c);
      // The decimal point advances by half a cell, other characters by a whole one.
      cx += c == '.' ? cellWidth / 2 : cellWidth;
    }
    Hollow(p);
    const FontSpec unitFont{static_cast<std::int16_t>(std::max(1, cellHeight / 2)), 0, 0, 0};
    // The letters are half as high as the digits and end on the same lower line.
    p.canvas->Text(unitFont, letters, {cx + cellWidth / 4, top + cellHeight - unitFont.height}, 0, ink);
    return;
  }
  // The scale: an arc about a centre on the display's lower edge, between the angles its top
  // corners make with that centre; ticks every 5 % of the range, longer every 25 %.
  const double cx = (dial.left + dial.right) / 2.0, cy = dial.bottom;
  const double radius = std::min((dial.right - dial.left) / 2.0, dialHeight * 0.9);
  const double a = std::atan2(static_cast<double>(dialHeight), (dial.right - dial.left) / 2.0) * 180 / kPi;
  // The limits keep the scale's sweep between 20 and 160 degrees, however flat or tall the display
  // is.
  const double corner = std::clamp(90 - a, 10.0, 80.0);
  const double sweep = 180 - 2 * corner;
  // Draws a radial piece between two distances from the centre. Angles grow counter-clockwise from
  // the right; the sine is subtracted because y grows downwards.
  auto line = [&](double degrees, double from, double to) {
    const double t = degrees * kPi / 180, c = std::cos(t), s = std::sin(t);
    p.canvas->LineBetween(cx + from * c, cy - from * s, cx + to * c, cy - to * s);
  };
  // Minor ticks closer than 3 pixels would merge into a band: only the major ones then.
  const double zoom = p.canvas->Zoom() > 0 ? p.canvas->Zoom() : 1;
  // The arc has 20 steps. With radius 60 and a sweep of 90 degrees they are about 4.7 units apart:
  // enough at zoom 1, but only 2.4 pixels at zoom 2.
  const bool minor = radius * sweep * kPi / 180 / 20 / zoom >= 3;
  for (int k = 0; k <= 20; ++k)
    if (minor || k % 5 == 0) line((180 - corner) - k * sweep / 20, radius * (k % 5 == 0 ? 0.7 : 0.78), radius * 0.88);
  // The fraction of the range, held at the ends for readings outside it. From -10 to 10 a value of
  // 5 gives 0.75; a reversed range works too, since both differences change sign.
  const double f = std::clamp((value - low) / (high - low), 0.0, 1.0);
  line((180 - corner) - f * sweep, 0, radius * 0.85);
  const FontSpec scaleFont{static_cast<std::int16_t>(std::max(1, dialHeight / 4)), 0, 0, 0};
  char text[32];
  std::snprintf(text, sizeof text, "%g", low / scale);
  p.canvas->Text(scaleFont, text, {dial.left + 2, dial.bottom - scaleFont.height - 1}, 0, ink);
  std::snprintf(text, sizeof text, "%g", high / scale);
  // Measured first, so that the high end's text can finish 2 units before the right edge.
  const TextExtent e = p.canvas->MeasureText(scaleFont, text);
  p.canvas->Text(scaleFont, text, {dial.right - 2 - e.width, dial.bottom - scaleFont.height - 1}, 0, ink);
}

void DrawAnalogBar(ShapePainter& p, const GridRect& r) {
  const int w = r.right - r.left;
  // The column takes a third of the width, at least 4, and the texts stand to its right.
  const GridRect column{r.left, r.top, r.left + std::max(4, w / 3), r.bottom};
  Hollow(p);
  p.canvas->Rectangle(column);
  double low = p.part ? AttributeNumber(p.part, kAttrLow, 0) : 0;
  double high = p.part ? AttributeNumber(p.part, kAttrHigh, 20) : 20;
  if (high == low) high = low + 1;
  // std::clamp requires its lower bound not to exceed the upper one, and the attributes may give
  // low above high, so the two are ordered here.
  const double value = std::clamp(1.0, std::min(low, high), std::max(low, high));
  const int top = column.bottom - static_cast<int>((column.bottom - column.top) * (value - low) / (high - low));
  FillWith(p, p.penColor);
  p.canvas->Rectangle(GridRect{column.left, top, column.right, column.bottom});
  if (p.mode == kShapeOutline) return;
  FontSpec font{8, 0, 0, 0};
  char text[32];
  std::snprintf(text, sizeof text, "%g", high);
  p.canvas->Text(font, text, {column.right + 3, column.top}, 0, CanvasColor::Index(p.penColor));
  std::snprintf(text, sizeof text, "%g", low);
  p.canvas->Text(font, text, {column.right + 3, column.bottom - 10}, 0, CanvasColor::Index(p.penColor));
  // Scale marks at 3 and 1 grid steps above the bottom, those that fall on the column.
  for (int mark : {3 * kFinePerWorld, kFinePerWorld})
    if (column.bottom - mark >= column.top) p.canvas->Line({column.right, column.bottom - mark}, {column.right + 3, column.bottom - mark});
}

void DrawRelay(ShapePainter& p, const GridRect& r) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  Hollow(p);
  // The coil on the left: windings as arcs down its height.
  const int coilX = r.left + w / 4;
  const int turns = 4;
  const int step = h / turns;
  // Each winding is one quarter of the height, rounded down, and its arc runs between the lowest
  // and highest points on the coil's axis.
  for (int i = 0; i < turns; ++i) {
    const GridRect winding{coilX - step / 2, r.top + i * step, coilX + step / 2, r.top + (i + 1) * step};
    p.canvas->Arc(winding, {coilX, winding.bottom}, {coilX, winding.top});
  }
  // The contact box on the right and an open blade.
  const GridRect box{r.left + w / 2, r.top, r.right, r.bottom};
  p.canvas->Rectangle(box);
  const int m = (box.top + box.bottom) / 2;
  // The blade slants from below the middle on the left to above it on the right and ends short of
  // both sides of the box.
  p.canvas->Line({box.left + w / 10, m + h / 6}, {box.right - w / 10, m - h / 6});
}

void DrawAnalogLed(ShapePainter& p, const GridRect& r) {
  const int h = r.bottom - r.top, w = r.right - r.left;
  // The height is divided into eighths: at 64 the dome is an ellipse 16 high, the body starts at
  // its middle and ends 8 above the bottom, and the legs fill those last 8.
  const int f = h / 8;
  // The legs stand 8 units in from the sides; below a width of 24 they run along the sides
  // instead.
  const int m = w < 24 ? 0 : 8;
  // Lit in its colour; a run that leaves it dark shows it hollow.
  const AnimatedReading* reading = ReadingOf(p.part);
  // Without a reading the lamp counts as lit, so a part that has not been run still shows its
  // colour.
  if (reading && !reading->lit) Hollow(p);
  else FillWith(p, p.penColor);
  p.canvas->Ellipse(GridRect{r.left, r.top, r.right, r.top + 2 * f});
  p.canvas->Rectangle(GridRect{r.left, r.top + f, r.right, r.bottom - f});
  p.canvas->Line({r.left + m, r.bottom - f}, {r.left + m, r.bottom});
  p.canvas->Line({r.right - m, r.bottom - f}, {r.right - m, r.bottom});
}

// The motor's body with its shaft at the angle it has turned to (counter-clockwise from
// pointing right); a drawing advances the shaft by the time passed since the last one.
void DrawMotor(ShapePainter& p, const GridRect& r) {
  const GridPoint c = Mid(r);
  // The smaller side sets the radius, so the body stays a circle in an oblong rectangle.
  const int radius = std::min(r.right - r.left, r.bottom - r.top) / 2;
  Hollow(p);
  p.canvas->Ellipse(GridRect{c.x - radius, c.y - radius, c.x + radius, c.y + radius});
  // Gives null for a part without an animation state or with one of another kind; the shaft then
  // points right.
  auto* state = p.part ? dynamic_cast<DcMotorAnimationState*>(p.part->Animation()) : nullptr;
  // Each call moves the shaft on, so it is made once per drawing; the angle comes in degrees and
  // is converted for the functions below.
  const double angle = state ? AdvanceMotorShaft(*state) * kPi / 180.0 : 0.0;
  const double shaft = radius * 3.0 / 4.0;
  p.canvas->Line(c, {c.x + static_cast<int>(std::lround(shaft * std::cos(angle))),
                     c.y - static_cast<int>(std::lround(shaft * std::sin(angle)))});
}

// The rectangle arrives unordered on purpose of direction: the arrow runs from its left, top
// values to its right, bottom ones, even when these are smaller.
void DrawCurrentArrow(ShapePainter& p, const GridRect& turned) {
  const GridPoint s{turned.left, turned.top}, t{turned.right, turned.bottom};
  p.canvas->Line(s, t);
  const double dx = t.x - s.x, dy = t.y - s.y;
  // The tiny minimum avoids a division by zero when both ends coincide.
  const double length = std::max(1e-9, std::hypot(dx, dy));
  const double ux = dx / length, uy = dy / length;
  const int size = 4;
  // The head is 8 long and 4 wide to each side: an arrow from (0,0) to (20,0) has its tip at
  // (20,0) and the other corners at (12,4) and (12,-4).
  const GridPoint base{t.x - static_cast<int>(std::lround(2 * size * ux)), t.y - static_cast<int>(std::lround(2 * size * uy))};
  const GridPoint head[3] = {t, {base.x + static_cast<int>(std::lround(size * -uy)), base.y + static_cast<int>(std::lround(size * ux))},
                             {base.x - static_cast<int>(std::lround(size * -uy)), base.y - static_cast<int>(std::lround(size * ux))}};
  p.canvas->Polygon(head);
}

}  // namespace

// Joins the bytes lowest first, whatever the machine's own byte order: 10 27 00 00 in hex gives
// 10000. A value not wholly inside the payload reads as 0, so short data needs no check by the
// caller.
std::int32_t PayloadInt32(std::span<const std::uint8_t> p, std::size_t offset) {
  if (offset + 4 > p.size()) return 0;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[offset]) | static_cast<std::uint32_t>(p[offset + 1]) << 8 |
                                   static_cast<std::uint32_t>(p[offset + 2]) << 16 |
                                   static_cast<std::uint32_t>(p[offset + 3]) << 24);
}

// The conversion keeps the sign: the bytes FF FF give -1. Past the payload's end the result is 0.
std::int16_t PayloadInt16(std::span<const std::uint8_t> p, std::size_t offset) {
  if (offset + 2 > p.size()) return 0;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[offset] | p[offset + 1] << 8));
}

// Four consecutive numbers in the order left, top, right, bottom; those beyond the payload's end
// read as 0.
GridRect PayloadRect(std::span<const std::uint8_t> p, std::size_t offset) {
  return GridRect{PayloadInt32(p, offset), PayloadInt32(p, offset + 4), PayloadInt32(p, offset + 8),
                  PayloadInt32(p, offset + 12)};
}

// Resets the whole painter, so colours, highlight and part have to be set after this call. Only
// the canvas's address is kept; the canvas must outlive the painter's use.
void InitShapePainter(ShapePainter& painter, SchematicCanvas& canvas, int mode) {
  painter = ShapePainter{};
  painter.mode = mode;
  painter.canvas = &canvas;
}

// Draws a long hexagon with pointed ends, so that neighbouring segments meet at their tips. It
// must be horizontal or vertical, with the first point at the left or top end.
void DrawSegment(ShapePainter& p, int x1, int y1, int x2, int y2, int thickness) {
  // The body is slimmer than the tips are long: thickness 8 gives points 4 long and a half width
  // of 2. The half width never falls below 1.
  const int half = std::max(1, thickness / 2 - 2);
  const int tip = thickness / 2;
  if (y1 == y2) {
    const GridPoint hexagon[7] = {{x1, y1}, {x1 + tip, y1 - half}, {x2 - tip, y1 - half}, {x2, y1},
                                  {x2 - tip, y1 + half}, {x1 + tip, y1 + half}, {x1, y1}};
    p.canvas->Polygon(hexagon);
  } else {
    const GridPoint hexagon[7] = {{x1, y1}, {x1 + half, y1 + tip}, {x1 + half, y2 - tip}, {x2, y2},
                                  {x1 - half, y2 - tip}, {x1 - half, y1 + tip}, {x1, y1}};
    p.canvas->Polygon(hexagon);
  }
}

void DrawSevenSegmentChar(ShapePainter& p, int left, int top, int right, int bottom, char c) {
  const int size = std::max(std::abs(right - left), std::abs(bottom - top)) / 16;
  // Based on the longer side of the cell: 64 gives 4 and so a thickness of 5, while a cell under
  // 32 gets 3.
  const int t = size >= 2 ? size + 1 : 3;
  const GridRect in{left + t, top + t, right - t, bottom - t};
  const int my = (in.top + in.bottom) / 2;
  static const unsigned char kDigits[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
  // A character not handled below lights nothing and leaves its cell blank.
  unsigned char on = 0;
  if (c >= '0' && c <= '9') on = kDigits[c - '0'];
  else if (c == '-') on = 0x40;
  else if (c == 'E' || c == 'e') on = 0x79;  // a, d, e, f, g
  else if (c == '.') {
    // The point is a square of one thickness at the lower right of the inset area; it uses no
    // segments.
    p.canvas->Rectangle(GridRect{in.right - t, in.bottom - t, in.right, in.bottom});
    return;
  }
  const int segments[7][4] = {{in.left, in.top, in.right, in.top},   {in.right, in.top, in.right, my},
                              {in.right, my, in.right, in.bottom},   {in.left, in.bottom, in.right, in.bottom},
                              {in.left, my, in.left, in.bottom},     {in.left, in.top, in.left, my},
                              {in.left, my, in.right, my}};
  // Bit s lights segments[s]; unlit segments are not drawn, so the background shows through.
  for (int s = 0; s < 7; ++s)
    if (on & (1 << s)) DrawSegment(p, segments[s][0], segments[s][1], segments[s][2], segments[s][3], t);
}

// Stores the placement in the painter for the helpers, draws the body when kShapeDraw is set, and
// puts the handles on last so that they lie on top.
void DrawShapePrimitives(ShapePainter& p, const GridRect& rect, int code, std::uint16_t primitiveFlags,
                         std::span<const std::uint8_t> payload, int orientation, int dx, int dy, unsigned drawFlags) {
  p.orientation = orientation & 7;
  p.dx = dx;
  p.dy = dy;
  GridRect turned = rect;
  // Only a negative code has rect turned and moved here; text, blocks, arcs and polygons transform
  // the coordinates in their payload themselves.
  if (code < 0) turned = TransformRect(p.orientation, dx, dy, rect);
  if (drawFlags & kShapeDraw) {
    SetColors(p, code, primitiveFlags, drawFlags);
    const Upright u = UprightOf(turned);
    // Where a click on the running drawing flips the switch.
    if (p.part && (code == kPrimSwitch || code == kPrimSpstSwitch || code == kPrimSpdtSwitch || code == kPrimDpstSwitch)) {
      InteractiveHotSpots& spots = HotSpotsToFill(*p.part);
      spots.switchDrawn = true;
      spots.switchArea = u.r;
    }
    switch (code) {
      case kPrimLine: p.canvas->Line({turned.left, turned.top}, {turned.right, turned.bottom}); break;
      case kPrimRectangle: p.canvas->Rectangle(Normalized(turned)); break;
      case kPrimEllipse: p.canvas->Ellipse(Normalized(turned)); break;
      case kPrimDiamond: {
        const GridRect r = Normalized(turned);
        const GridPoint m = Mid(r);
        const GridPoint corners[5] = {{m.x, r.top}, {r.right, m.y}, {m.x, r.bottom}, {r.left, m.y}, {m.x, r.top}};
        // The filled form passes four corners and closes itself; the polyline needs the fifth,
        // which repeats the first.
        if (primitiveFlags & kPrimFilled) p.canvas->Polygon(std::span<const GridPoint>(corners, 4));
        else p.canvas->Polyline(corners);
        break;
      }
      case kPrimArc: DrawArc(p, payload); break;
      case kPrimPolyClosed: case kPrimPolyOpen: DrawPolygon(p, code, primitiveFlags, payload); break;
      case kPrimText: DrawText(p, TransformRect(p.orientation, dx, dy, PayloadRect(payload, 0)), payload); break;
      case kPrimBlock: DrawBlock(p, payload); break;
      case kPrimIncludedShape: {
        std::string name;
        // The name starts at byte 16 and ends at a zero byte, the name field's size or the
        // payload's end, whichever comes first.
        for (std::size_t i = 16; i < payload.size() && i < 16 + kIncludeNameSize && payload[i]; ++i)
          name += static_cast<char>(payload[i]);
        if (const ShapeRecord* included = FindShapeByName(name)) {
          // The copy keeps the included shape's placement, highlight and depth from changing the
          // painter of the shape around it.
          ShapePainter inner = p;
          inner.depth = p.depth + 1;
          if (inner.depth <= kMaxIncludeDepth) {
            const GridPoint at = OrientAndOffsetPoint(p.orientation, PayloadInt32(payload, 0), PayloadInt32(payload, 4), dx, dy);
            // Handles are taken out of the flags, so the contents of an included shape get none of
            // their own.
            DrawShapeTree(inner, *included, ComposeOrientation(PayloadInt32(payload, 8) & 7, p.orientation), at.x, at.y,
                          drawFlags & ~kShapeHandles);
          }
        }
        break;
      }
      case kPrimSevenSegment: DrawSevenSegmentDisplay(p, u.r); break;
      case kPrimLed: {
        if (PartIs(p, kTypeDigitalLed)) FillWith(p, 0);
        p.canvas->RoundRectangle(u.r, 4, 4);
        break;
      }
      case kPrimSwitch: if (p.mode != kShapeOutline) DrawSwitchDisplay(p, u.r); else p.canvas->Rectangle(u.r); break;
      case kPrimCurrent:
        // On a placed part the arrow shows only with the part's current displayed.
        if (!(drawFlags & kShapePlacedPart)) DrawCurrentArrow(p, turned);
        break;
      case kPrimSpstSwitch: DrawSpst(p, u.r); break;
      case kPrimSpdtSwitch: DrawSpdt(p, u.r); break;
      case kPrimDpstSwitch: DrawDpst(p, u.r); break;
      case kPrimTrafficLight: DrawTrafficLight(p, u.r); break;
      case kPrimMeter: DrawMeter(p, u.r); break;
      case kPrimAnalogBar: DrawAnalogBar(p, u.r); break;
      case kPrimRelay: DrawRelay(p, u.r); break;
      case kPrimAnalogLed: DrawAnalogLed(p, u.r); break;
      case kPrimMotor: DrawMotor(p, u.r); break;
      default: break;
    }
  }
  if ((drawFlags & kShapeHandles) && p.highlighted && code != kPrimIncludedShape) {
    GridRect handles = turned;
    // Blocks and texts keep their rectangle in the payload, a block behind its mark count, so the
    // handles take it from there instead of from rect.
    if (code == kPrimBlock) handles = Normalized(TransformRect(p.orientation, dx, dy, PayloadRect(payload, 4)));
    if (code == kPrimText) handles = Normalized(TransformRect(p.orientation, dx, dy, PayloadRect(payload, 0)));
    DrawHandlesOf(p, handles, code);
  }
}

// Returns 0 only when there are no primitives to read; beyond the depth limit it draws nothing and
// still returns 1.
int DrawShapeTree(ShapePainter& p, const ShapeRecord& shape, int orientation, int x, int y, unsigned flags) {
  if (shape.primitives.size() < 2) return 0;
  if (p.depth > kMaxIncludeDepth) return 1;
  ForEachPackedPrimitive(shape.primitives, [&](int code, std::uint16_t itemFlags, std::span<const std::uint8_t> payload) {
    if (code == kPrimIncludedShape) {
      std::string name;
      for (std::size_t i = 16; i < payload.size() && i < 16 + kIncludeNameSize && payload[i]; ++i)
        name += static_cast<char>(payload[i]);
      const ShapeRecord* included = FindShapeByName(name);
      if (!included) return;
      const GridRect b = included->bounds;
      const int px = PayloadInt32(payload, 0), py = PayloadInt32(payload, 4), t = PayloadInt32(payload, 8) & 7;
      // The payload gives the corner where the turned bounds are to start, so the shape's origin
      // is shifted to match. Bounds (-10,0)-(30,20) placed at (100,50) put the origin at (110,50)
      // unturned, and at (130,70) in case 2, where the right and bottom edges come first.
      int ex = px - b.left, ey = py - b.top;
      switch (t) {
        case 1: ex = px + b.bottom; ey = py - b.left; break;
        case 2: ex = px + b.right; ey = py + b.bottom; break;
        case 3: ex = px - b.top; ey = py + b.right; break;
        case 4: ex = px - b.left; ey = py + b.bottom; break;
        case 5: ex = px + b.bottom; ey = py + b.right; break;
        case 6: ex = px + b.right; ey = py - b.top; break;
        case 7: ex = px - b.top; ey = py - b.left; break;
        default: break;
      }
      // That origin is in the outer shape's coordinates, so it turns with the outer orientation
      // before its position is added.
      const GridPoint d = OrientPinOffset(orientation, ex, ey);
      ShapePainter inner = p;
      inner.depth = p.depth + 1;
      // The included shape's own turn is combined with the outer one, so nested shapes follow the
      // part's rotation.
      DrawShapeTree(inner, *included, ComposeOrientation(t, orientation), x + d.x, y + d.y, flags);
      return;
    }
    // In the shape's own drawing each primitive is highlighted by its selected flag; a placed part
    // keeps the highlight its caller set for the whole of it.
    if (!(flags & kShapePlacedPart)) p.highlighted = itemFlags & kPrimSelected;
    const GridRect rect = IsTwoPointPrimitive(code) ? PayloadRect(payload, 0) : GridRect{};
    DrawShapePrimitives(p, rect, code, itemFlags, payload, orientation, x, y, flags);
  });
  return 1;
}

// Starts from the shape's turned bounds and grows them for the primitives that paint outside their
// rectangles.
GridRect ShapeDrawnExtent(const ShapeRecord& shape, int orientation) {
  GridRect extent = NormalizeRect(TransformRect(orientation & 7, 0, 0, shape.bounds));
  ForEachPackedPrimitive(shape.primitives, [&](int code, std::uint16_t, std::span<const std::uint8_t> payload) {
    int left = 0, top = 0, right = 0, bottom = 0;
    switch (code) {
      case kPrimSpstSwitch: case kPrimSpdtSwitch: case kPrimDpstSwitch:
        // Half a contact dot lies outside a switch's rectangle; one unit more leaves room for its
        // line.
        left = top = right = bottom = kContactDotRadius + 1;
        break;
      case kPrimAnalogBar:
        left = top = bottom = kBarMargin;
        // Margins are added after turning because the texts stand to the right in every
        // orientation. An upright bar from (0,0) to (30,80) reaches from (-10,-10) to (75,90).
        right = kBarMargin + kBarTextRoom;
        break;
      default: return;
    }
    const GridRect r = NormalizeRect(TransformRect(orientation & 7, 0, 0, PayloadRect(payload, 0)));
    extent = UnionRect(extent, GridRect{r.left - left, r.top - top, r.right + right, r.bottom + bottom});
  });
  return extent;
}

// Draws a plain box with a lead to each pin outside it, for parts that have no drawn shape of
// their own.
void DrawPinBox(ShapePainter& p, const CircuitElement& part) {
  const GridRect box = AutoMacroBoxRect(part);
  p.canvas->SetPen(CanvasPen{CanvasColor::Index(p.penColor), 1, 0});
  Hollow(p);
  p.canvas->Rectangle(box);
  // The box comes in drawing units, eight to one unit of the pin positions, so it is divided
  // before the two are compared.
  const GridRect world{box.left / 8, box.top / 8, box.right / 8, box.bottom / 8};
  for (int pin = 0; pin < static_cast<int>(GetPartPins(part).size()); ++pin) {
    const GridPoint at = GetPinPosition(&part, pin);
    // Clamping finds the nearest point of the box. With a box from (0,0) to (10,6), a pin at
    // (12,3) meets it at (10,3), drawn as a line from (96,24) to (80,24).
    const GridPoint edge{std::clamp(at.x, world.left, world.right), std::clamp(at.y, world.top, world.bottom)};
    // The point is unchanged when the pin lies on or inside the box, so there is no lead to draw.
    if (edge == at) continue;
    p.canvas->Line({at.x * 8, at.y * 8}, {edge.x * 8, edge.y * 8});
  }
}

int DrawComponentShape(ShapePainter& p, const CircuitElement& part) {
  // Set before drawing starts, since displays, switches and meters read their state and attributes
  // through it.
  p.part = &part;
  if (IsAutoMacroPart(part)) {
    DrawPinBox(p, part);
    return 1;
  }
  // The result 0 tells the caller that the part has no shape and nothing was drawn.
  if (!part.definition || !part.definition->shape) return 0;
  // Part positions are multiplied by 8 to reach the drawing units that shapes are stored in.
  DrawShapeTree(p, *part.definition->shape, part.rotation & 7, part.x1 * 8, part.y1 * 8, kShapePartFlags);
  return 1;
}

}  // namespace qv
