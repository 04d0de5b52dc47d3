/*
 * Draws one graphic object of a schematic page through a SchematicCanvas. DrawGraphicObject
 * chooses the shape by type, takes pen and brush from the style and the draw mode, and puts the
 * selection handles on last. Most shapes first order the two defining points, while lines, arcs
 * and pies depend on the direction they were drawn in. ArcOfRect and ComputeArrowHead hold the
 * geometry apart from the drawing, and nothing is kept between calls.
 */
#include "editor/graphic_objects.h"

#include <algorithm>
#include <cmath>

namespace qv {
namespace {

// Halves go away from zero, 2.5 to 3 and -2.5 to -3, so rounding treats both signs alike.
int RoundAway(double v) { return static_cast<int>(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)); }

// Erase is tested before the missing line colour, so an object without a line is still erased with
// a background pen. Feedback ignores the style altogether: one unit wide, colour 15.
CanvasPen PenOf(const GraphicObjectPainter& p) {
  if (p.drawMode == kDrawErase) return CanvasPen{CanvasColor::Index(p.backgroundColor), std::max<int>(1, p.style.weight), 0};
  if (p.drawMode == kDrawFeedback) return CanvasPen{CanvasColor::Index(15), 1, 0};
  if (p.style.colour == kDefaultColour) return CanvasPen{};
  return CanvasPen{CanvasColor::Index(p.style.colour), std::max<int>(1, p.style.weight), p.style.linePattern};
}

// The unfilled case comes first, so erasing an object without a fill does not paint over its
// inside. Fill patterns above 5 are drawn solid.
CanvasBrush BrushOf(const GraphicObjectPainter& p) {
  if (p.style.fillColour == kDefaultColour || p.drawMode == kDrawFeedback) return CanvasBrush{};
  if (p.drawMode == kDrawErase) return CanvasBrush{CanvasColor::Index(p.backgroundColor), kFillSolid};
  return CanvasBrush{CanvasColor::Index(p.style.fillColour), p.style.fillPattern > 5 ? kFillSolid : p.style.fillPattern};
}

void SelectTools(const GraphicObjectPainter& p, SchematicCanvas& c) {
  c.SetPen(PenOf(p));
  c.SetBrush(BrushOf(p));
}

// Two curves meet at the tip, half way down. For 0,0 to 10,40 with the tip at the left they run
// from (0,20) to (10,0) and from (0,20) to (10,40). Callers pass a normalised rectangle, so left
// and right are the visible sides.
void DrawBrace(SchematicCanvas& c, GridRect r, bool right) {
  const int mid = r.top + (r.bottom - r.top) / 2;
  const int tip = right ? r.right : r.left;
  const int other = right ? r.left : r.right;
  c.Bezier({tip, mid}, {other, mid}, {tip, r.top}, {other, r.top});
  c.Bezier({tip, mid}, {other, mid}, {tip, r.bottom}, {other, r.bottom});
}

void Handles(const GraphicObjectPainter& p, SchematicCanvas& c, unsigned mask) {
  // An erase covers the handles only while the object still has its selected flag, so erase before
  // clearing it.
  if (!p.style.IsSelected() || p.drawMode == kDrawFeedback) return;
  DrawObjectHandles(c, p.rect, 2, p.handleColor, mask, p.drawMode, p.backgroundColor);
}

}  // namespace

// The points are the ends of a quarter ellipse, so the radii are the full width and height. From
// (0,0) to (10,20) the centre is (0,20) with radii 10 and 20; from (0,0) to (10,-20) it is (10,0).
ArcGeometry ArcOfRect(const GridRect& r) {
  ArcGeometry g;
  g.radiusX = std::abs(r.right - r.left);
  g.radiusY = std::abs(r.bottom - r.top);
  const bool corner = (r.right >= r.left && r.bottom < r.top) || (r.right < r.left && r.bottom >= r.top);
  g.centre = corner ? GridPoint{r.right, r.top} : GridPoint{r.left, r.bottom};
  return g;
}

// For a line from (0,0) to (100,0) and size 4 the wings are (92,4) and (92,-4). A diamond has its
// wings only one size back, at x 96, and its far corner at x 92.
ArrowHead ComputeArrowHead(GridPoint s, GridPoint t, int style, int size) {
  ArrowHead a;
  a.tip = t;
  double dx = t.x - s.x, dy = t.y - s.y;
  double length = std::hypot(dx, dy);
  // With both points equal the differences are 0, so the tiny divisor avoids 0/0 and all points of
  // the head fall on the tip.
  if (length == 0) length = 1e-22;
  const bool diamond = style & 0x8;
  const double k = diamond ? size : 2.0 * size;
  const double bx = t.x - k * dx / length, by = t.y - k * dy / length;
  // The perpendicular of the line, unit length.
  const double px = -dy / length, py = dx / length;
  a.wing1 = {RoundAway(bx + size * px), RoundAway(by + size * py)};
  a.wing2 = {RoundAway(bx - size * px), RoundAway(by - size * py)};
  a.back = {static_cast<int>(t.x - size * (t.x - s.x) / length), static_cast<int>(t.y - size * (t.y - s.y) / length)};
  a.diamond = {a.wing1.x + a.wing2.x - t.x, a.wing1.y + a.wing2.y - t.y};
  return a;
}

void DrawArrowHead(SchematicCanvas& c, GridPoint s, GridPoint t, int style, int size) {
  const ArrowHead a = ComputeArrowHead(s, t, style, size);
  // The lowest set bit decides: style 3 draws the triangle. The caller must have selected pen and
  // brush.
  if (style & 0x1) {
    const GridPoint triangle[3] = {a.tip, a.wing1, a.wing2};
    c.Polygon(triangle);
  } else if (style & 0x2) {
    const GridPoint open[3] = {a.wing1, a.tip, a.wing2};
    c.Polyline(open);
  } else if (style & 0x4) {
    c.Ellipse(GridRect{a.back.x - size, a.back.y - size, a.back.x + size, a.back.y + size});
  } else if (style & 0x8) {
    const GridPoint shape[4] = {a.tip, a.wing1, a.diamond, a.wing2};
    c.Polygon(shape);
  }
}

void DrawObjectHandles(SchematicCanvas& c, GridRect r, unsigned flags, int color, unsigned mask, int mode,
                       int backgroundColor) {
  if (mode == kDrawFeedback) return;
  // Without this bit the handles stay on the defining points. A Line needs that: normalising
  // (0,10)-(10,0) would put its two handles on corners the line does not touch.
  if (mask & 0xF000) r = NormalizeRect(r);
  const int spread = (mask & 0x100) ? 3 : 0;
  const int left = r.left - spread, right = r.right + spread, top = r.top - spread, bottom = r.bottom + spread;
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  struct Row {
    unsigned bit;
    int x, y;
  };
  const Row rows[8] = {{0x01, left, top},  {0x08, cx, top},     {0x20, right, top}, {0x40, right, cy},
                       {0x80, right, bottom}, {0x10, cx, bottom}, {0x04, left, bottom}, {0x02, left, cy}};
  const int outline = mode == kDrawNormal ? color : backgroundColor;
  if (flags & 1) {
    c.SetPen(CanvasPen{CanvasColor::Index(outline), 1, 0});
    c.SetBrush(CanvasBrush{});
    c.Rectangle(r);
  }
  if (!(flags & 2)) return;
  const double zoom = c.Zoom();
  // The boxes grow with the zoom, from 2 before to 3 after the point at zoom 1, and never shrink
  // below 1 each way.
  const int a = std::max(1, static_cast<int>(2 * zoom)), b = std::max(1, static_cast<int>(3 * zoom));
  c.SetPen(CanvasPen{CanvasColor::Index(outline), 1, 0});
  c.SetBrush(CanvasBrush{CanvasColor::Index(backgroundColor), kFillSolid});
  for (const Row& row : rows)
    if (mask & row.bit) c.Rectangle(GridRect{row.x - a, row.y - a, row.x + b, row.y + b});
}

void DrawGraphicObject(GraphicObjectPainter& p, SchematicCanvas& c) {
  const GridRect r = p.rect;
  switch (p.type) {
    case kObjectEllipse:
      SelectTools(p, c);
      c.Ellipse(NormalizeRect(GridRect{r.left, r.top, r.right, r.bottom}));
      Handles(p, c, kHandlesNormalized);
      break;
    case kObjectRectangle:
      SelectTools(p, c);
      // The same bit that rounds a rectangle here means an open end arrow on a Line.
      if (p.arrowFlags & 0x2) c.RoundRectangle(NormalizeRect(r), 24, 24);
      else c.Rectangle(NormalizeRect(r));
      Handles(p, c, kHandlesNormalized);
      break;
    case kObjectDiamond: {
      SelectTools(p, c);
      const GridRect n = NormalizeRect(r);
      const int cx = (n.left + n.right) / 2, cy = (n.top + n.bottom) / 2;
      const GridPoint corners[5] = {{cx, n.top}, {n.right, cy}, {cx, n.bottom}, {n.left, cy}, {cx, n.top}};
      // An open polyline needs the first corner repeated to close; the polygon takes just the four
      // corners.
      if (p.style.fillColour == kDefaultColour || p.drawMode == kDrawFeedback) c.Polyline(corners);
      else c.Polygon(std::span<const GridPoint>(corners, 4));
      Handles(p, c, kHandlesSides);
      break;
    }
    case kObjectArc:
    case kObjectPie: {
      SelectTools(p, c);
      const ArcGeometry g = ArcOfRect(r);
      const GridRect ellipse{g.centre.x - g.radiusX, g.centre.y - g.radiusY, g.centre.x + g.radiusX, g.centre.y + g.radiusY};
      // In each of the four drag directions the way from the second point to the first is a
      // counterclockwise quarter turn, with y growing downward, so the ends never need swapping.
      if (p.type == kObjectArc) c.Arc(ellipse, {r.right, r.bottom}, {r.left, r.top});
      else c.Pie(ellipse, {r.right, r.bottom}, {r.left, r.top});
      Handles(p, c, kHandlesNormalized);
      break;
    }
    case kObjectLeftBracket:
    case kObjectRightBracket:
      SelectTools(p, c);
      // Drops the fill brush, since the curves enclose no area to fill.
      c.SetBrush(CanvasBrush{});
      DrawBrace(c, NormalizeRect(r), p.type == kObjectRightBracket);
      Handles(p, c, kHandlesNormalized);
      break;
    case kObjectBothBrackets: {
      SelectTools(p, c);
      c.SetBrush(CanvasBrush{});
      const GridRect n = NormalizeRect(r);
      // A quarter of the height, but at most half the width so the braces cannot overlap: 100 by
      // 40 gives two braces 10 wide at the outer edges.
      const int d = std::min((n.right - n.left) / 2, (n.bottom - n.top) / 4);
      DrawBrace(c, GridRect{n.left, n.top, n.left + d, n.bottom}, false);
      DrawBrace(c, GridRect{n.right - d, n.top, n.right, n.bottom}, true);
      Handles(p, c, kHandlesNormalized);
      break;
    }
    case kObjectLine: {
      SelectTools(p, c);
      const GridPoint a{r.left, r.top}, b{r.right, r.bottom};
      c.Line(a, b);
      const CanvasPen pen = PenOf(p);
      if (!pen.color.None()) {
        c.SetPen(CanvasPen{pen.color, pen.width, 0});
        c.SetBrush(CanvasBrush{pen.color, kFillSolid});
        const int size = SchematicArrowSize(p.style.weight);
        if (p.arrowFlags & 0x000F) DrawArrowHead(c, a, b, p.arrowFlags & 0xF, size);
        // The points are swapped to put this head on the first point. Flags 0x2001 give a filled
        // triangle at b and an open head at a.
        if (p.arrowFlags & 0xF000) DrawArrowHead(c, b, a, (p.arrowFlags >> 12) & 0xF, size);
      }
      if (p.drawMode != kDrawFeedback) Handles(p, c, kHandlesLineEnds);
      break;
    }
    case kObjectPicture: {
      const GridRect n = NormalizeRect(r);
      if (n.right == n.left || n.bottom == n.top) break;
      // The copy becomes a Rectangle so that the call below paints the fill instead of entering
      // this case again.
      GraphicObjectPainter frame = p;
      frame.type = kObjectRectangle;
      if (p.drawMode == kDrawNormal) {
        if (p.style.fillColour != kDefaultColour) DrawGraphicObject(frame, c);
        // The image over the fill, the frame over the image.
        if (!p.pictureFile.empty()) c.Picture(n, p.pictureFile);
        c.SetPen(CanvasPen{CanvasColor::Index(0), 1, 0});
        c.SetBrush(CanvasBrush{});
        c.Rectangle(n);
      } else {
        SelectTools(p, c);
        c.Rectangle(p.drawMode == kDrawErase ? InflateRect(n, p.style.weight + 2, p.style.weight + 2) : n);
      }
      Handles(p, c, kHandlesNormalized);
      break;
    }
    default:
      break;
  }
}

}  // namespace qv
