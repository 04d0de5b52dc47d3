#pragma once
// The view of a 3D window: the box of the three axis walls with their grids, the surface
// as coloured patches drawn from the back to the front, the axis titles and the ranges.
// Dragging with the left button turns the view (horizontal motion about Y, vertical about
// X); the arrow keys turn it by 5 degrees.
#include <QImage>

#include "perf/surface_projection.h"
#include "platform/doc_frames.h"

namespace qv {

class Surface3DDoc;
struct SurfaceGrid;
struct Graph3DWindow;

// Draws the surface of a grid into a picture with the record's angles and display flags.
void DrawSurface(QPainter& painter, const QRect& area, const SurfaceGrid& grid, const Graph3DWindow& window,
                 const std::string& title);

class SurfaceView : public CMDIView {
 public:
  explicit SurfaceView(Surface3DDoc& document);
  Surface3DDoc& Doc() const { return *doc_; }
  void Redraw();
  QImage Picture();
  // Turns the view by the angles (degrees) and redraws.
  void Rotate(double dx, double dy);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Rebuild();
  Surface3DDoc* doc_;
  QImage image_;
  bool dirty_ = true;
  QPoint last_;
};

}  // namespace qv
