#pragma once
// The schematic drawing surface over a QPainter: fine units mapped to the device by a
// pane's origin and zoom (a world transform, so shapes and texts scale together), pens
// of fixed pixel width (cosmetic), anti-aliased lines and curves on pixel centres, so a
// horizontal or vertical line at 100 % lights exactly its own row or column of pixels.
// Fonts are made once per FontSpec and kept; texts below a readable size become bars.
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <unordered_map>

#include "editor/schematic_canvas.h"

namespace qv {

class QtSchematicCanvas : public SchematicCanvas {
 public:
  // Draws into the painter; the fine point `origin` appears at the device point `corner`.
  QtSchematicCanvas(QPainter& painter, GridPoint origin, double zoom, QPointF corner, int deviceKind = 1);
  ~QtSchematicCanvas() override;

  double Zoom() const override { return zoom_; }
  int DeviceKind() const override { return deviceKind_; }
  void SetPen(const CanvasPen& pen) override;
  void SetBrush(const CanvasBrush& brush) override;
  void SetRaster(int mode) override;
  void Line(GridPoint a, GridPoint b) override;
  void LineBetween(double x1, double y1, double x2, double y2) override;
  void Lines(std::span<const GridPoint> ends) override;
  void Polyline(std::span<const GridPoint> points) override;
  void Polygon(std::span<const GridPoint> points) override;
  void Rectangle(const GridRect& r) override;
  void RoundRectangle(const GridRect& r, int cornerWidth, int cornerHeight) override;
  void Ellipse(const GridRect& r) override;
  void Arc(const GridRect& r, GridPoint start, GridPoint end) override;
  void Pie(const GridRect& r, GridPoint start, GridPoint end) override;
  void Bezier(GridPoint p0, GridPoint p1, GridPoint p2, GridPoint p3) override;
  void FillRect(const GridRect& r, CanvasColor color) override;
  void Grid(const GridDots& dots) override;
  TextExtent MeasureText(const FontSpec& font, std::string_view text) override;
  void Text(const FontSpec& font, std::string_view text, GridPoint anchor, int rotation, CanvasColor color) override;
  bool TextTooSmall(const FontSpec& font) const override;
  void Picture(const GridRect& r, std::string_view file) override;

  // The fine point as a device point, and back.
  QPointF ToDevice(GridPoint fine) const;
  QColor ColorOf(CanvasColor color) const;

  // The Qt font of a FontSpec with its pixel size in fine units (text rotation bits
  // ignored); kept for the program's lifetime.
  static const QFont& FontOf(const FontSpec& font);
  static TextExtent Measure(const FontSpec& font, std::string_view text);

 private:
  QPainter& painter_;
  GridPoint origin_;
  double zoom_;
  QPointF corner_;
  int deviceKind_;
  bool hasPen_ = true, hasBrush_ = false;
  CanvasPen pen_;
  CanvasBrush brush_;
  bool penValid_ = false, brushValid_ = false;
  const QFont* lastFont_ = nullptr;
};

}  // namespace qv
