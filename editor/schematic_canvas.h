#pragma once
// The surface a schematic page is drawn on. Coordinates are fine units (8 per world
// unit); the surface maps them to its device by the pane's origin and zoom. The window
// layer implements it over its drawing context; tests implement it to record what is
// drawn. Colours are colour-table indices (core/color_table.h), or an RGB value where a
// colour is computed (the grid's contrast colour).
#include <cmath>
#include <cstdint>
#include <span>
#include <string_view>

#include "circuit/attribute_ops.h"
#include "circuit/grid_rect.h"
#include "core/color_table.h"
#include "core/font_spec.h"

namespace qv {

struct CanvasColor {
  int index = kNoColorIndex;  // a colour-table row; kNoColorIndex: none
  ColorRef rgb = 0;
  bool isRgb = false;

  static CanvasColor Index(int i) { return CanvasColor{i, 0, false}; }
  static CanvasColor FromRgb(ColorRef c) { return CanvasColor{0, c, true}; }
  bool None() const { return !isRgb && (index < 0 || index >= kColorTableRows); }
  bool operator==(const CanvasColor&) const = default;
};

// Line styles: 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 and up longer forms.
struct CanvasPen {
  CanvasColor color;   // none: no outline
  int width = 1;       // device pixels
  int style = 0;
  bool operator==(const CanvasPen&) const = default;
};

// Fill patterns: 0 horizontal, 1 vertical, 2 forward diagonal, 3 backward diagonal,
// 4 cross, 5 diagonal cross, 10 solid.
inline constexpr int kFillSolid = 10;
struct CanvasBrush {
  CanvasColor color;   // none: no fill
  int pattern = kFillSolid;
  bool operator==(const CanvasBrush&) const = default;
};

// Raster modes: copy, or exclusive-or (drag feedback).
inline constexpr int kRasterCopy = 0;
inline constexpr int kRasterXor = 1;

// The dots of the grid: every `step` fine units from `first` up to `last`, bold dots at
// world coordinates that are multiples of `boldEvery` (0: none), `boldSize` device pixels
// past the dot (the dot covers -1 .. boldSize).
struct GridDots {
  GridPoint first;     // fine units, a grid point
  GridPoint last;
  int step = 8;
  int boldEvery = 0;
  int boldSize = 2;
  CanvasColor color;
};

class SchematicCanvas {
 public:
  virtual ~SchematicCanvas() = default;

  // Fine units per device pixel.
  virtual double Zoom() const = 0;
  // 1 screen or image, 2 printer, 5 picture.
  virtual int DeviceKind() const { return 1; }

  virtual void SetPen(const CanvasPen& pen) = 0;
  virtual void SetBrush(const CanvasBrush& brush) = 0;
  virtual void SetRaster(int mode) = 0;

  virtual void Line(GridPoint a, GridPoint b) = 0;
  // A line between points between fine units (a dial's ticks); surfaces that keep whole
  // units round them.
  virtual void LineBetween(double x1, double y1, double x2, double y2) {
    Line(GridPoint{static_cast<int>(std::lround(x1)), static_cast<int>(std::lround(y1))},
         GridPoint{static_cast<int>(std::lround(x2)), static_cast<int>(std::lround(y2))});
  }
  // Pairs of points, each pair one line in the current pen.
  virtual void Lines(std::span<const GridPoint> ends) {
    for (std::size_t i = 0; i + 1 < ends.size(); i += 2) Line(ends[i], ends[i + 1]);
  }
  virtual void Polyline(std::span<const GridPoint> points) = 0;
  virtual void Polygon(std::span<const GridPoint> points) = 0;
  // Outline in the pen, inside in the brush; right and bottom included.
  virtual void Rectangle(const GridRect& r) = 0;
  virtual void RoundRectangle(const GridRect& r, int cornerWidth, int cornerHeight) = 0;
  virtual void Ellipse(const GridRect& r) = 0;
  // Part of the ellipse in r from the direction of `start` counter-clockwise to `end`
  // (seen on screen); a pie closes it to the centre and fills it.
  virtual void Arc(const GridRect& r, GridPoint start, GridPoint end) = 0;
  virtual void Pie(const GridRect& r, GridPoint start, GridPoint end) = 0;
  // A cubic Bezier through four points.
  virtual void Bezier(GridPoint p0, GridPoint p1, GridPoint p2, GridPoint p3) = 0;
  virtual void FillRect(const GridRect& r, CanvasColor color) = 0;
  virtual void Grid(const GridDots& dots) = 0;

  // Texts: the extent in fine units of one line in the font (whose height is in fine
  // units), and one line drawn with its top-left corner (before turning) at the anchor.
  virtual TextExtent MeasureText(const FontSpec& font, std::string_view text) = 0;
  virtual void Text(const FontSpec& font, std::string_view text, GridPoint anchor, int rotation,
                    CanvasColor color) = 0;
  // The image of a picture file scaled into the rectangle; surfaces that show no images,
  // or a file that cannot be read, draw nothing (the picture's frame still shows).
  virtual void Picture(const GridRect& r, std::string_view file) { (void)r, (void)file; }
  // A text too small to read (under a few device pixels) may be drawn as a bar.
  virtual bool TextTooSmall(const FontSpec& font) const { (void)font; return false; }
};

}  // namespace qv
