#pragma once
#include <QCursor>
// The view of the 2D analysis window. It paints its document into an off-screen image
// (the plot without cursors), shows the image with the cursors, readouts and tags over
// it, and turns mouse and keys into the document's scale, cursor and label operations.
// During a run it draws only what is new: every accepted point is mapped and reduced per
// pixel column, and the finished columns are drawn into the image when the window next
// paints.
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <vector>

#include "plot/cursor_search.h"
#include "plot/curve_decimation.h"
#include "plot/g2d_doc.h"
#include "plot/plot_scales.h"
#include "plot/ui/plot_painter.h"
#include "platform/doc_frames.h"

namespace qv {

class CG2DView : public CMDIView {
 public:
  explicit CG2DView(CG2DDoc& document);
  ~CG2DView() override;
  CG2DDoc& Doc() const { return *doc_; }

  int Mode() const;
  void SetMode(int modeId) override;
  bool CursorMode() const;

  // A command of the menus, keys or tests; false when it is not the view's or is off.
  bool Command(int id);
  bool IsCommandEnabled(int id) const;
  bool CommandChecked(int id) const;
  // The main window's view commands: Properties (F10) opens the plot properties sheet.
  bool HandleCommand(int id) override;
  int CommandEnabled(int id) const override;

  // Lays out and paints the whole plot into the image again (and the window).
  void Redraw();
  // The plot as the window shows it (image and overlay), for pictures and tests.
  QImage Picture();
  const QImage& PlotImage() const { return backing_; }

  // The run, told by the document (plot/plot_window_hooks.h).
  int OnRunStarted();
  void OnBranchStarted();
  void OnPointAccepted();
  void OnBranchEnded();
  void OnRunEnded(MessageId result);

  // Cursors: a click's X on the selected curve (button 0 left cursor, 1 right).
  void MoveCursorToPixel(int cursor, QPoint point);
  CursorOptions Options() const;

  // Object edits (plot/ui/g2d_view_editing.cpp): undo, clipboard, font, properties,
  // polygons, handles and the Go To dialogs. -1: not an edit command.
  int EditCommandEnabled(int id) const;
  int EditCommand(int id);
  void Cut(bool remove) override;
  void Copy() override;
  void Paste() override;
  void Clear() override;
  bool BuildingPoly() const { return polyIndex_ >= 0; }
  void FinishPoly();

  // The text of the mouse tracker at a point (empty off the curves).
  std::string TrackerText(QPoint point) const;

  // The optimizer's targets are marked on the plot (set after an optimization with
  // Update Plot, cleared when a target is edited).
  bool optimizerTargets = false;
  void DrawOptimizerTargets(QPainter& painter);

  // How often new pieces of the curves were drawn while a run went on.
  int liveDrawings = 0;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;

 private:
  PlotPaintOptions PaintOptions() const;
  void RebuildImage();
  void DrawLivePieces();
  void RequestLiveUpdate();
  void UpdateLiveArea();
  void AddLiveDirty(int x, int y);
  void ResetLiveCurves();
  bool Busy() const;  // a run is going on (and not paused)
  bool LiveInteraction() const;
  void KeepUserScalesForTheRun();
  int PanelAt(QPoint point) const;
  void SelectCurve(int panel);
  void AfterScaleChange();
  void ApplyCursor(int cursor, int step, int function);
  void NormalizeCommand(int command);
  void TagCursor(int cursor);
  void TagCursorPair(int command);
  void AutoScaleDuringRun();

  CG2DDoc* doc_;
  QImage backing_;
  bool dirty_ = true;
  PlotCaches caches_;
  // Live drawing.
  std::vector<LiveCurve> live_;
  struct DigitalPiece {
    int panel, x1, state1, x2, state2, branch;
  };
  std::vector<DigitalPiece> digitalPending_;
  std::vector<int> lastState_, lastStateX_;
  bool updateRequested_ = false;
  QRect liveDirty_;  // where the live pieces not yet shown lie
  QElapsedTimer sincePaint_;
  QTimer liveTimer_;
  bool scaledAtQuarter_ = false, scaledAtHalf_ = false;
  int liveDrawingsAtStart_ = 0;
  // Mouse.
  // Plot objects: the type a drawing mode makes (0 none), a text placed at a point, the
  // selection at a press, and the rubber band of a new object.
  int ModeObjectType() const;
  void AddTextAt(QPoint point, int panel);
  void PressForObjects(QMouseEvent* event, QPoint point, int panel);
  void FinishNewObject(QPoint end);
  void DrawRubberBand(QPainter& painter) const;
  void EditSelectedObject();
  // Editing (plot/ui/g2d_view_editing.cpp).
  void PressForPoly(QPoint point, int panel);
  bool PressOnHandle(QPoint point);
  void DragHandle(QPoint point);
  void DrawEditOverlay(QPainter& painter);
  void SaveMoveUndo();
  void ChangeFontCommand();
  void EditObjectProperties(PlotObject& object);
  void GoToCommand(int id);

  enum class Drag { None, Cursor, Zoom, Pan, NewObject, MoveObjects, Handle } drag_ = Drag::None;
  int polyIndex_ = -1;  // the polygon being built
  int handleObject_ = -1, handle_ = -1;
  bool moveUndoSaved_ = false;
  int newObjectType_ = 0;
  int dragCursor_ = 0;
  QPoint dragStart_, dragLast_;
  int dragPanel_ = -1;
  QCursor cursorBeforeDrag_;  // the pointer a right-button drag's hand replaced
};

// The 2D view of a document, when its window is open.
CG2DView* AnalysisViewOf(const CG2DDoc& document);

}  // namespace qv
