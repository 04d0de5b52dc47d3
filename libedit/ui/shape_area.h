#pragma once
// The Shape Editor's drawing area: the edited primitives of one shape drawn by the
// schematic's own shape painter on a grid of 8 units, with the shape's origin at (32, 32)
// of the drawing. The current tool draws a new primitive with a press, drag and release;
// the Select tool picks a primitive with a click and moves the selection by dragging;
// Delete removes the selection.
#include <QWidget>
#include <functional>
#include <string>

#include "circuit/shape_edit.h"

namespace qv {

inline constexpr int kShapeOrigin = 32;
inline constexpr int kSelectTool = 17561;

class ShapeArea : public QWidget {
 public:
  explicit ShapeArea(ShapeEditList& list, QWidget* parent = nullptr);

  // The primitive code the mouse draws (kPrimLine, kPrimRectangle, kPrimEllipse,
  // kPrimArc, kPrimText ...), or 0 for selecting.
  void SetTool(int code) { tool_ = code; }
  int Tool() const { return tool_; }
  // Pixels per drawing unit (0.5 to 8).
  void SetZoom(double zoom);
  double Zoom() const { return zoom_; }
  void SetSnap(bool snap) { snap_ = snap; }
  // The text a new text primitive gets.
  void SetText(const std::string& text) { text_ = text; }
  // Called after every change of the primitives.
  std::function<void()> onChanged;

  // Drawing units and widget pixels.
  GridPoint ToDrawing(QPoint pixel) const;
  QPoint ToPixel(GridPoint drawing) const;
  // Adds a primitive of the code spanning the two drawing points (an arc takes the
  // upper half of the ellipse, a text its box); the new primitive, null when refused.
  ShapeEditPrimitive* AddPrimitive(int code, GridPoint a, GridPoint b);
  int DeleteSelection();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  QSize sizeHint() const override { return {520, 420}; }

 private:
  GridPoint Snapped(GridPoint p) const;
  ShapeEditList& list_;
  int tool_ = 0;
  double zoom_ = 4;
  bool snap_ = true;
  std::string text_ = "Text";
  bool dragging_ = false;
  GridPoint start_{}, last_{};
};

// The packed text primitive payload: the box, a character height, the face name and the text.
PrimitivePayload MakeTextPayload(const GridRect& box, std::string_view text, int height);

}  // namespace qv
