// The 2D view's object editing: undo and redo, the clipboard, Change Font, Change
// Object, polygons drawn point by point, resizing by handles and the Go To dialogs.
#include <QMouseEvent>
#include <QPainter>

#include "plot/plot_labels.h"
#include "plot/plot_object_edit.h"
#include "plot/run_state.h"
#include "plot/ui/g2d_view.h"
#include "plot/ui/goto_performance_dialog.h"
#include "plot/ui/plot_change_object_dialog.h"
#include "plot/ui/plot_commands.h"
#include "plot/ui/plot_object_dialogs.h"
#include "plot/value_mapping.h"
#include "platform/color_table.h"

#include <algorithm>

namespace qv {

using namespace plotcmd;

// Answers 1 or 0 for a command handled here and -1 for any other id, so the caller can tell
// "disabled" from "not mine". The bool results turn into 1 and 0 on return.
int CG2DView::EditCommandEnabled(int id) const {
  const bool idle = !Busy();
  const bool data = doc_->HasPlotData();
  switch (id) {
    case kObjectUndo: return idle && !doc_->objectHistory.undo.empty();
    case kObjectRedo: return idle && !doc_->objectHistory.redo.empty();
    case kObjectCut:
    case kObjectCopy:
    case kObjectDelete: return idle && SelectedObjectCount(*doc_) > 0;
    case kObjectPaste: return idle && !PlotObjectClipboard().empty();
    case kPolygonMode: return idle && !doc_->probeMode;
    // A selection is not required: with plot data alone, ChangeFontCommand edits the font of the
    // plot's own texts.
    case kChangeFont: return idle && (data || SelectedObjectCount(*doc_) > 0);
    case kGoToX:
    case kGoToY:
    case kGoToPerformance: return data && idle && doc_->selectedPanel >= 0;
    case kGoToBranch: return data && idle && doc_->BranchCount() >= 2;
    default: return -1;
  }
}

// Returns 1 for each id that belongs here, even when the handler found nothing to do, and -1 for
// the rest. It does not consult EditCommandEnabled.
int CG2DView::EditCommand(int id) {
  switch (id) {
    case kObjectUndo:
    case kObjectRedo:
      // A polygon still being drawn is ended first. Undo and redo may change the object list, and
      // polyIndex_ is a position in that list.
      FinishPoly();
      if (id == kObjectUndo ? UndoObjectEdit(*doc_) : RedoObjectEdit(*doc_)) {
        caches_.Clear();  // a Scale step changed the ranges
        AfterScaleChange();
      }
      return 1;
    case kObjectCut: Cut(true); return 1;
    case kObjectCopy: Copy(); return 1;
    case kObjectPaste: Paste(); return 1;
    case kObjectDelete: Clear(); return 1;
    case kPolygonMode: SetMode(id); return 1;
    case kChangeFont: ChangeFontCommand(); return 1;
    case kGoToX:
    case kGoToY:
    case kGoToBranch:
    case kGoToPerformance: GoToCommand(id); return 1;
    default: return -1;
  }
}

void CG2DView::Cut(bool remove) {
  if (Busy()) return;
  if (!remove) {
    Copy();
    return;
  }
  if (CutSelectedObjects(*doc_) > 0) Redraw();
}

void CG2DView::Copy() {
  if (!Busy()) CopySelectedObjects(*doc_);
}

void CG2DView::Paste() {
  if (!Busy() && PasteObjects(*doc_) > 0) Redraw();
}

void CG2DView::Clear() {
  // Nothing selected must stop here, before SaveObjectUndo, or the history would gain a step that
  // changes nothing.
  if (Busy() || SelectedObjectCount(*doc_) == 0) return;
  SaveObjectUndo(*doc_, "Delete");
  DeleteSelectedObjects(*doc_);
  Redraw();
}

void CG2DView::ChangeFontCommand() {
  std::vector<PlotObject>& objects = PlotObjectsOf(*doc_);
  const PlotObject* first = nullptr;
  // The first selected object supplies the dialog's starting font. Objects whose panel number is
  // past the last panel are passed over, here and in the loop that applies the font.
  for (const PlotObject& o : objects)
    if ((o.style.flags & kPlotObjectSelected) && o.panel < doc_->PanelCount()) {
      first = &o;
      break;
    }
  if (!first) {
    // No object chosen: the font of the plot's own texts.
    FontSpec font = doc_->plotFont;
    if (!RunPlotFontDialog(this, font)) return;
    doc_->plotFont = font;
    Redraw();
    return;
  }
  // The rotation of each text is its own; the dialog edits the rest.
  FontSpec font = first->font;
  // Bits 4 to 6 of the style hold the rotation. A style of 0x23 goes into the dialog as 0x03.
  font.style &= static_cast<std::uint8_t>(~0x70);
  if (!RunPlotFontDialog(this, font)) return;
  // Saved only once the dialog is accepted, so a cancelled dialog leaves no undo step, and before
  // the loop, so the step holds the old fonts.
  SaveObjectUndo(*doc_, "Change Font");
  for (PlotObject& o : objects) {
    if (!(o.style.flags & kPlotObjectSelected) || o.panel >= doc_->PanelCount()) continue;
    const std::uint8_t rotation = o.font.style & 0x70;
    o.font = font;
    // The chosen style is joined with the object's own rotation: 0x01 from the dialog and 0x20
    // from the object give 0x21.
    o.font.style = static_cast<std::uint8_t>((font.style & ~0x70) | rotation);
  }
  Redraw();
}

// The object must be an element of the document's own vector, because its index is worked out from
// its address. The dialog's result is applied through ChangeObject only after OK.
void CG2DView::EditObjectProperties(PlotObject& object) {
  std::vector<PlotObject>& objects = PlotObjectsOf(*doc_);
  const auto index = static_cast<std::size_t>(&object - objects.data());
  if (index >= objects.size()) return;
  PlotObjectPlace place;
  place.drawRect = PaintOptions().drawRect;
  // The first anchor pair, turned into device pixels, decides which panel the dialog is told lies
  // under the object.
  const PointValue at = ObjectPointToDevice(*doc_, object.panel, object.anchors[0], object.anchors[1], place.drawRect);
  place.panelUnder = PanelAt(QPoint(at.x, at.y));
  CChangePlotObjectDlg dialog(this, *doc_, object, place);
  if (dialog.DoModal() != kIdOk) return;
  if (ChangeObject(*doc_, index, dialog.result)) Redraw();
}

void CG2DView::GoToCommand(int id) {
  // X and Y searches move cursors: the view goes to Cursor mode first.
  if (id != kGoToBranch && !CursorMode()) SetMode(kCursorMode);
  // SetMode may leave the view in another mode; the X, Y and performance searches are then given
  // up.
  if (id != kGoToBranch && !CursorMode()) return;
  update();
  if (id == kGoToPerformance) RunGoToPerformanceDialog(*this);
  else RunGoToDialog(*this, id);
}

// ---- Polygons

void CG2DView::PressForPoly(QPoint point, int panel) {
  const RectValue d = PaintOptions().drawRect;
  std::vector<PlotObject>& objects = PlotObjectsOf(*doc_);
  const PointValue at{point.x(), point.y()};
  // An index inside the list means a polygon is in progress and this press adds a point to it.
  // Otherwise the press starts a new polygon.
  if (polyIndex_ >= 0 && polyIndex_ < static_cast<int>(objects.size())) {
    AddPolyPoint(*doc_, objects[static_cast<std::size_t>(polyIndex_)], at, d);
  } else {
    ClearObjectSelection(*doc_);
    // A press outside the existing panels gives the polygon panel -1.
    BeginPolyObject(*doc_, panel >= 0 && panel < doc_->PanelCount() ? panel : -1, at, d);
    // This relies on BeginPolyObject putting the new polygon at the end of the list.
    polyIndex_ = static_cast<int>(objects.size()) - 1;
  }
  Redraw();
}

void CG2DView::FinishPoly() {
  if (polyIndex_ < 0) return;
  const auto index = static_cast<std::size_t>(polyIndex_);
  // Cleared before the calls below, so that they run with no polygon in progress and a second
  // FinishPoly returns at once.
  polyIndex_ = -1;
  FinishPolyObject(*doc_, index);
  Redraw();
}

void CG2DView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (Busy()) return;
  if (BuildingPoly()) {
    FinishPoly();
    return;
  }
  // A double click on an object in Select mode (or with Ctrl or Shift) opens its editor.
  const bool selectKeys = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
  if (event->button() == Qt::LeftButton && (selectKeys || Mode() == kSelectMode)) {
    const QPoint point = event->position().toPoint();
    PlotPainter plot(*doc_, caches_, PaintOptions());
    const int hit = ObjectAt(*doc_, PointValue{point.x(), point.y()}, PaintOptions().drawRect, plot.Text());
    if (hit >= 0) {
      // No drag may remain active once the editor has opened.
      drag_ = Drag::None;
      ClearObjectSelection(*doc_);
      PlotObjectsOf(*doc_)[static_cast<std::size_t>(hit)].style.flags |= kPlotObjectSelected;
      EditSelectedObject();
      return;
    }
  }
  // Qt delivers the second press of a double click as this event alone, so it is passed on;
  // otherwise quick clicking would lose every other press.
  mousePressEvent(event);
}

// ---- Handles

bool CG2DView::PressOnHandle(QPoint point) {
  const RectValue d = PaintOptions().drawRect;
  // Set up with the same options as in DrawEditOverlay, so handles are tested where they are
  // drawn.
  PlotPainter plot(*doc_, caches_, PaintOptions());
  const std::vector<PlotObject>& objects = PlotObjectsOf(*doc_);
  // Runs backwards because the overlay draws in list order: where handles overlap, the one drawn
  // last is hit first.
  for (int i = static_cast<int>(objects.size()) - 1; i >= 0; --i) {
    const PlotObject& o = objects[static_cast<std::size_t>(i)];
    // Comparing both bits at once accepts only objects that are selected and not hidden.
    if ((o.style.flags & (kPlotObjectSelected | kPlotObjectHidden)) != kPlotObjectSelected) continue;
    if (o.type == kPlotObjectPoly && (o.styleFlags & kPlotObjectLocked)) continue;
    const int handle = ObjectHandleAt(*doc_, o, PointValue{point.x(), point.y()}, d, plot.Text());
    if (handle < 0) continue;
    handleObject_ = i;
    handle_ = handle;
    drag_ = Drag::Handle;
    // The undo step waits for the first movement, so pressing a handle without moving it adds
    // nothing to the history.
    moveUndoSaved_ = false;
    return true;
  }
  return false;
}

// Serves two gestures: moving the handle found by PressOnHandle, or moving the newest point of the
// polygon being drawn. Indices are checked again on each call, and a stale one changes nothing.
void CG2DView::DragHandle(QPoint point) {
  const RectValue d = PaintOptions().drawRect;
  std::vector<PlotObject>& objects = PlotObjectsOf(*doc_);
  const PointValue at{point.x(), point.y()};
  if (drag_ == Drag::Handle) {
    if (handleObject_ < 0 || handleObject_ >= static_cast<int>(objects.size())) return;
    SaveMoveUndo();
    PlotPainter plot(*doc_, caches_, PaintOptions());
    MoveObjectHandle(*doc_, objects[static_cast<std::size_t>(handleObject_)], handle_, at, d, plot.Text());
  } else if (polyIndex_ >= 0 && polyIndex_ < static_cast<int>(objects.size())) {
    MoveLastPolyPoint(*doc_, objects[static_cast<std::size_t>(polyIndex_)], at, d);
  } else {
    return;
  }
  Redraw();
}

// Saves one step per drag, however many mouse moves follow. It must run before the object is
// changed, and drag_ must already be set because it picks the step's name.
void CG2DView::SaveMoveUndo() {
  if (moveUndoSaved_) return;
  moveUndoSaved_ = true;
  SaveObjectUndo(*doc_, drag_ == Drag::Handle ? "Resize" : "Move");
}

void CG2DView::DrawOptimizerTargets(QPainter& painter) {
  if (!optimizerTargets || doc_->PanelCount() == 0) return;
  const PlotPanel& p = doc_->Panel(0);
  if (!p.layout.laidOut) return;
  // Keeps the analysis kind within the blocks: with three blocks, a kind of 5 uses block 2.
  const int kind = std::clamp(doc_->windowAnalysisKind, 0, static_cast<int>(doc_->optimizer.blocks.size()) - 1);
  painter.save();
  painter.setClipRect(QRect(QPoint(p.layout.plot.left, p.layout.plot.top),
                            QPoint(p.layout.plot.right, p.layout.plot.bottom)));
  painter.setPen(QPen(ColorTable::Get().Color(9), 1));
  painter.setBrush(Qt::NoBrush);
  for (const ThatRow& t : doc_->optimizer.blocks[static_cast<std::size_t>(kind)].thatRows) {
    if (t.type == kThatNone || !t.hasPoint) continue;
    const int x = ValueToPixel(p, kAxisX, t.pointX), y = ValueToPixel(p, kAxisY, t.target);
    // A QRect built from two corners includes both, so x = 100 covers pixels 96 to 104 and the
    // circle is centred on the target.
    painter.drawEllipse(QRect(QPoint(x - 4, y - 4), QPoint(x + 4, y + 4)));
  }
  painter.restore();
}

// The optimizer targets are drawn even while the view is busy; the selection handles are not.
void CG2DView::DrawEditOverlay(QPainter& painter) {
  DrawOptimizerTargets(painter);
  if (Busy()) return;
  const RectValue d = PaintOptions().drawRect;
  PlotPainter plot(*doc_, caches_, PaintOptions());
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(Qt::white);
  for (const PlotObject& o : PlotObjectsOf(*doc_)) {
    if ((o.style.flags & (kPlotObjectSelected | kPlotObjectHidden)) != kPlotObjectSelected) continue;
    // Starting 3 pixels up and left puts the 6 by 6 square's middle on the handle point.
    for (const PointValue& h : ObjectHandles(*doc_, o, d, plot.Text())) painter.drawRect(h.x - 3, h.y - 3, 6, 6);
  }
}

}  // namespace qv
