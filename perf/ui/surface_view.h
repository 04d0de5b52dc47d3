#pragma once
// The view of a 3D window: the box of the three axis walls with their grids, the surface
// as coloured patches drawn from the back to the front, the axis titles and the ranges.
// Dragging with the left button turns the view (horizontal motion about Y, vertical about
// X); so does dragging with the right button, a whole window width or height a full turn
// (in Cursor mode with Ctrl held: without it the right button places the right cursor).
// The arrow keys turn it by 5 degrees, the view's letter keys as ViewCommand says. In
// contour mode the surface is a colour map seen from above with its contour lines. With
// "Flash Cursor" on, the cursor marks blink every 750 ms while the view has the focus in
// Cursor mode.
#include <QImage>
#include <QTimer>

#include "perf/surface_cursor.h"
#include "perf/surface_projection.h"
#include "platform/doc_frames.h"

namespace qv {

class Surface3DDoc;
struct SurfaceGrid;
struct Graph3DWindow;

// Draws the surface of a grid into a picture with the record's angles and display flags;
// with cursors (Cursor mode) their marks and the read-out table under the box. `used`
// receives the projection of the drawing.
void DrawSurface(QPainter& painter, const QRect& area, const SurfaceGrid& grid, const Graph3DWindow& window,
                 const std::string& title, const SurfaceCursor* cursors = nullptr, SurfaceProjection* used = nullptr,
                 int viewFlags = 0);
// The grid point a click on a drawn surface chooses: the corner nearest the click of the
// front-most patch under it; false when the click misses the surface.
bool SurfaceCursorAtPoint(const SurfaceProjection& projection, const SurfaceGrid& grid, QPoint click, SurfaceCursor& out);

// The view's commands (and their keys).
inline constexpr int kToggleContour = 6300;                                   // C
inline constexpr int kLookAlongX = 6301, kLookAlongY = 6302, kLookAlongZ = 6303;  // X, Y, Z
inline constexpr int kTurnXUp = 6304, kTurnYUp = 6305, kTurnZUp = 6306;       // Q, W, E: +10 degrees
inline constexpr int kTurnXDown = 6307, kTurnYDown = 6308, kTurnZDown = 6309; // A, S, D: -10 degrees
inline constexpr int kRestoreLimitScales = 17632;                             // Ctrl+Home: 30, 30, 0
// Scope > View: grid lines and labels at every step of a decade on logarithmic axes, or at
// 2 and 5 of each; either one turns the other off.
inline constexpr int kSurfaceMinorLogGrids = 18405, kSurfaceMinorLogGrids25 = 18408;
inline constexpr int kSurfaceMinorLogBit = 0x20;

class SurfaceView : public CMDIView {
 public:
  explicit SurfaceView(Surface3DDoc& document);
  Surface3DDoc& Doc() const { return *doc_; }
  void Redraw();
  QImage Picture();
  // Turns the view by the angles (degrees) and redraws.
  void Rotate(double dx, double dy);
  // One of the view's commands above; false for another.
  bool ViewCommand(int command);
  // Properties (the menu command and a double click): the 3D sheet; OK redraws.
  void ShowProperties() override;
  bool HandleCommand(int id) override;
  int CommandEnabled(int id) const override;
  // 1 when a switch of the view is on, 0 off, -1 not one of its switches.
  int SwitchState(int id) const;
  // Cursor mode (Scope > Cursor, F8): clicks place the left (left button) and right (right
  // button) cursors on the surface, the arrow keys move the left cursor along X (Left,
  // Right) and Z (Up, Down), with Shift the right one; Select mode (Ctrl+E) leaves it.
  bool CursorMode() const { return cursorMode_; }
  void SetCursorMode(bool on);
  // Places a cursor (0 left, 1 right) at the grid point under a point of the view; false
  // when the point misses the surface.
  bool PlaceCursorAt(int cursor, QPoint at);
  // Scope > Select and Cursor (and the mode bar) reach the view here.
  void SetMode(int modeId) override;
  // One blink of the cursor marks: hidden now, shown again 125 ms later. Nothing unless
  // "Flash Cursor" is on, the view has the focus and is in Cursor mode.
  void FlashCursorMarks();
  // Test seam.
  bool CursorMarksHidden() const { return marksHidden_; }
  // Test seam: a right-button turn in progress and the patch counts it computes with.
  bool RightTurning() const { return rightTurning_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Rebuild();
  Surface3DDoc* doc_;
  QImage image_;
  bool dirty_ = true;
  QPoint last_;
  bool cursorMode_ = false;
  bool rotating_ = false;
  SurfaceProjection projection_;
  // The right-button turn: the pointer in degrees of the window's width and height, and the
  // patch counts before the drag when it lowered them.
  void BeginRightTurn(QPoint at);
  void EndRightTurn();
  QPoint DegreesAt(QPoint at) const;
  bool rightTurning_ = false;
  QPoint lastDegrees_;
  int savedPatches_[2] = {0, 0};
  bool gridReduced_ = false;
  QTimer flashTimer_;
  bool marksHidden_ = false;
};

}  // namespace qv
