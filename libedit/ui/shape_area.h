#pragma once
// The Shape Editor's drawing area: the edited primitives of one shape drawn by the
// schematic's own shape painter on a grid of 8 units, with the shape's origin at (32, 32)
// of the drawing. The current tool draws a new primitive with a press, drag and release;
// the Select tool picks a primitive with a click and moves the selection by dragging;
// the polygon tools take one point per click. The editing commands (clipboard, clear,
// turns and flips) work on the selection and keep one undo step.
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "circuit/shape_edit.h"
#include "core/font_spec.h"
#include "libedit/shape_edit_steps.h"

class QPainter;

namespace qv {

inline constexpr int kShapeOrigin = 32;
inline constexpr int kSelectTool = 17561;
// The editing commands the area runs.
inline constexpr int kShapeClearCommand = 57632;
inline constexpr int kShapeCopyCommand = 57634;
inline constexpr int kShapeCutCommand = 57635;
inline constexpr int kShapePasteCommand = 57637;
inline constexpr int kShapeSelectAllCommand = 57642;
inline constexpr int kShapeUndoCommand = 57643;
// The tool that places an included shape ("Root"): its code is that of an included shape.
inline constexpr int kRootTool = kPrimIncludedShape;
// The Pan tool: a drag scrolls the drawing (no primitive has this code).
inline constexpr int kPanTool = 0x7FFF;

class ShapeArea : public QWidget {
 public:
  explicit ShapeArea(ShapeEditList& list, QWidget* parent = nullptr);

  // The primitive code the mouse draws (kPrimLine, kPrimRectangle, kPrimEllipse,
  // kPrimArc, kPrimText ...), or 0 for selecting.
  void SetTool(int code) {
    FinishPolygon();
    tool_ = code;
  }
  int Tool() const { return tool_; }
  // Pixels per drawing unit (0.5 to 8).
  void SetZoom(double zoom);
  double Zoom() const { return zoom_; }
  void SetSnap(bool snap) { snap_ = snap; }
  // The grid of 8 units is shown from a zoom of 1 up while it is on; the setting is kept
  // while the program runs.
  void SetGridShown(bool on);
  static bool GridShown();
  // Whether the grid can be shown at the zoom.
  bool GridAvailable() const { return zoom_ >= 1; }
  // Called after every change of the primitives.
  std::function<void()> onChanged;
  // Called after every mouse operation and command (selection, clipboard and undo states).
  std::function<void()> onStatesChanged;
  // The Root tool asks which shape to include; null when none was chosen.
  std::function<const ShapeRecord*()> onChooseIncludedShape;
  // A double click on a selected primitive asks to edit it.
  std::function<void(ShapeEditPrimitive&)> onEditPrimitive;
  // The Text tool's press asks for a text to place at the drawing point.
  std::function<void(GridPoint)> onPlaceText;
  // Panning scrolls the view by (dx, dy) pixels; false when it could not move.
  std::function<bool(int dx, int dy)> onScroll;

  // Runs an editing command: Clear 57632, Copy 57634, Cut 57635, Paste 57637, Select All
  // 57642, Undo 57643, Rotate 17209, Flip X 17210, Flip Y 17211, Bring to Front 17607,
  // Send to Back 17608, next object 17609, outline 17873, solid 17874; false when it is
  // none of them.
  bool EditCommand(int id);
  // Mirror Box: mirrored copies of the selection to its right or below it.
  bool MirrorSelection(bool horizontal);
  // Ends a polygon being clicked (it is added with two or more points).
  void FinishPolygon();
  bool HasSelection() const;
  ShapeUndoStep& Undo() { return undo_; }
  // A new shape is shown: the undo step and polygon in progress are dropped.
  void Reset();

  // Drawing units and widget pixels.
  GridPoint ToDrawing(QPoint pixel) const;
  QPoint ToPixel(GridPoint drawing) const;
  // Adds a primitive of the code spanning the two drawing points (an arc takes the
  // upper half of the ellipse; a text is the word "Text" at the first point); the new
  // primitive, null when refused.
  ShapeEditPrimitive* AddPrimitive(int code, GridPoint a, GridPoint b);
  // Adds a text in the font of new texts with its top-left at the drawing point.
  ShapeEditPrimitive* AddText(GridPoint at, std::string_view text);
  int DeleteSelection();
  ShapeEditPrimitive* AddPayload(int code, const PrimitivePayload& payload);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  QSize sizeHint() const override { return {520, 420}; }

 private:
  GridPoint Snapped(GridPoint p) const;
  void PaintGrid(QPainter& p) const;
  void PaintArcEndHandles(QPainter& p) const;
  // Puts a dragged arc end point back (the drag was cancelled).
  void CancelArcEndDrag();
  void Changed();
  bool IsPolygonTool() const;
  void AddClickedPoint(GridPoint at);
  void StatesChanged();
  ShapeEditList& list_;
  ShapeUndoStep undo_;
  ShapePasteState paste_;
  std::vector<GridPoint> polygon_;
  GridPoint mouse_{};
  GridPoint moved_{};  // total offset of the move being dragged
  bool buttonDown_ = false;
  int tool_ = 0;
  double zoom_ = 4;
  bool snap_ = true;
  bool dragging_ = false;
  // Panning: the last mouse position on the screen.
  bool panning_ = false;
  QPoint panLast_;
  // Dragging an arc's start or end point, with its payload from before the drag.
  ShapeEditPrimitive* arcEnd_ = nullptr;
  int arcHandle_ = 0;
  PrimitivePayload arcKept_;
  GridPoint start_{}, last_{};
  // Resizing a selected primitive by one of its handles.
  ShapeEditPrimitive* resized_ = nullptr;
  int handle_ = 0;
  GridRect keptBox_{};
  GridRect ResizedRect() const;
};

// The packed text primitive payload in the font (its face name from the face table), with
// its box measured from the top-left point.
PrimitivePayload MakeTextPayload(const FontSpec& font, GridPoint topLeft, std::string_view text);
// Measures a text primitive's box again from its top-left corner (after its text or font changed).
void MeasureTextBox(ShapeEditPrimitive& text);

}  // namespace qv
