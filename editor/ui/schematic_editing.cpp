// The schematic view's editing: what a press, a drag and a release do in each editing
// mode (Select, Component, Text and Flag, Wire, Diagonal Wire), the keys that act like the mouse, the
// Edit commands and the box commands. The engine operations live in editor/; this file
// maps the pointer onto them and draws the feedback of a drag over the pane's picture.
#include <QApplication>
#include <QPainter>

#include "platform/shared_cursors.h"
#include <cmath>

#include "circuit/selection_ops.h"
#include "core/analysis_kind.h"
#include "core/undo_list.h"
#include "editor/box_operations.h"
#include "editor/edit_commands.h"
#include "editor/graphic_object_edit.h"
#include "editor/schematic_hit_test.h"
#include "editor/editor_settings.h"
#include "editor/pointer_description.h"
#include "editor/schematic_view_link.h"
#include "editor/view_coordinates.h"
#include "editor/wire_drawing.h"
#include "editor/ui/part_attribute_dialog.h"
#include "editor/ui/qt_schematic_canvas.h"
#include "editor/ui/schematic_area.h"
#include "editor/ui/schematic_view.h"
#include "editor/ui/text_edit_window.h"
#include "editor/ui/mode_cursors.h"
#include "editor/ui/grid_text_sheet.h"
#include "editor/ui/schematic_run_hooks.h"
#include "circuit/electrical_types.h"
#include "editor/make_macro.h"
#include "platform/color_table.h"

namespace qv {
namespace {

// The right and bottom edges count as exclusive: left 10 and right 30 give a QRect 20 wide, as
// QRect is built from a corner and a size.
QRect AsQRect(const GridRect& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// The gate for changing the circuit: the presses, keys and commands below that edit parts, wires
// or texts test it first and do nothing while an analysis is current.
bool NoAnalysis() { return CurrentAnalysis().g_analysisKind == kNoAnalysis; }

}  // namespace

TextMeasure CCirView::Measure() const {
  return [](const FontSpec& f, std::string_view t) { return QtSchematicCanvas::Measure(f, t); };
}

// A modeId of 0 in the document window means no mode was set yet and reads as Select, so callers
// can compare with the mode constants directly.
int CCirView::Mode() const {
  const int mode = DocumentWindowOf(doc_).modeId;
  return mode ? mode : cirview::kModeSelect;
}

// The base class gets the new mode in any case; the outline and the cursor need area_, so they are
// left alone while it is null. The outline is hidden because it belongs to the mode being left.
void CCirView::SetMode(int modeId) {
  CMDIView::SetMode(modeId);
  if (area_) {
    outline_.Hide(*this);
    area_->setCursor(ModeCursor(modeId));
  }
}

// Gives -1 when the active pane shows something other than a schematic; the Edit commands below
// take that as a reason to do nothing.
int CCirView::ActiveSchematicPage() const {
  const int pane = ActivePane();
  return PaneShowsSchematic(pane) ? PanePage(pane) : -1;
}

// Each page has its own point. A page not pasted on yet starts at 1,1, and Paste stores the
// advanced point after each paste that succeeds.
GridPoint CCirView::PastePoint(int page) const {
  const auto it = pastePoints_.find(page);
  return it == pastePoints_.end() ? GridPoint{1, 1} : it->second;
}

// For changes to the circuit itself. SelectPress and SelectAll, which change what is selected,
// call Invalidate instead.
void CCirView::Repaint() { UpdateView(kViewUpdateFull | kViewUpdateNodeCheck); }

bool CCirView::EditPartAttributes(CircuitElement& part) {
  // Saved before the dialog opens, since the dialog changes the part in place and the step must
  // hold the state from before that.
  doc_.SaveUndo("Attribute Change");
  // One undo step covers every part the dialog's step buttons commit; Cancel applies it.
  const bool accepted = RunPartAttributeDialog(this, doc_, part, true);
  if (!accepted) {
    doc_.DiscardUndoStep(true);
    return false;
  }
  // Reached only when the dialog was accepted. After a Cancel the document is not reported as
  // changed by this method, and the caller gets false.
  doc_.OnDocumentChanged();
  Repaint();
  return true;
}

// ---- presses ----

void CCirView::EditPress(QPoint point, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
  // Done before any branch, so the outline does not remain on the pane under a drag, a turn or a
  // zoom started by this press.
  outline_.Hide(*this);
  const bool shift = modifiers & Qt::ShiftModifier, ctrl = modifiers & Qt::ControlModifier;
  if (button == Qt::RightButton) {
    rightPressed_ = true;
    // A right press during a left-button drag turns the dragged objects and leaves the operation
    // running; the left release still ends it.
    if (operation_ == kOperationNewPart || operation_ == kOperationMove) {
      RotateDragged(point, shift);
      return;
    }
    if (operation_ == kOperationWire) {
      // Swaps which leg of the wire comes first. At -1 the pointer has not left the start yet, so
      // there is no order to swap; EditMove picks one at the first movement.
      if (trackOrientation_ >= 0) trackOrientation_ ^= 1;
      area_->update();
      return;
    }
    const int pane = PaneFromPoint(point);
    if (operation_ != kOperationNone || pane < 0 || !PaneShowsSchematic(pane)) return;
    // Taken before the zoom changes below, so that the pane centers on the spot that was clicked
    // and not on what lies under the pointer afterwards.
    const GridPoint world = ClientToWorld(point, pane);
    if (shift) {
      // Shift with the right button toggles the pane between 100 % and a reduced view.
      SetPaneZoom(pane, PaneZoom(pane) == 1.0 ? 4.0 : 1.0);
      CenterOnPoint(pane, world);
      return;
    }
    // Both conditions must hold; with nothing selected, or with an analysis current, the right
    // button falls through to moving the drawing.
    if (NoAnalysis() && CountSelected(doc_.circuit, kSelectElements | kSelectGridTexts, nullptr) > 0) {
      // The selection turns at once and follows the pointer until the button is let go.
      editPane_ = pane;
      BeginSelectionMove(pane, world, MoveOptions{true, EditorPrefs().rubberBanding, false});
      operation_ = kOperationMove;
      // Lets EditMove and EditRelease accept the right button for this drag; without it they would
      // ignore its moves and its release.
      rightMove_ = true;
      // Must follow BeginSelectionMove and the setting of editPane_, because the turn works on the
      // move already begun and measures the pointer in that pane.
      RotateDragged(point, shift);
      return;
    }
    // Otherwise the right button moves the drawing: the hand follows the pointer.
    panPane_ = pane;
    // Kept in client pixels; EditMove scrolls by the difference from this point and then advances
    // it. A panPane_ of 0 or more is what marks the pan as running.
    panLast_ = point;
    SetBoxDragCursor(area_);
    return;
  }
  if (button != Qt::LeftButton || operation_ != kOperationNone) return;
  const int pane = PaneFromPoint(point);
  if (pane < 0 || !PaneShowsSchematic(pane)) return;
  // The whole drag is measured in this pane, even when the pointer wanders over another one.
  editPane_ = pane;
  pressPoint_ = point;
  const GridPoint world = ClientToWorld(point, pane);
  pressWorld_ = world;
  // Shift or Ctrl turns the press into a Select press in any mode, so a selection can be changed
  // without leaving the current mode.
  const int mode = shift || ctrl ? cirview::kModeSelect : Mode();
  // Help shows the help of what is clicked, Info opens what defines it (nothing while an
  // analysis is current; the handler knows).
  if (mode == cirview::kModeHelp || mode == cirview::kModeInfo) {
    const GridRect r = PaneRect(pane);
    // The hit test takes a position in fine units, measured from the pane's corner, which
    // separates objects more closely than the grid point in world does.
    const GridPoint fine = PaneToFine({point.x() - r.left, point.y() - r.top}, PaneOrigin(pane), PaneZoom(pane));
    const PointedObject object = ObjectAtPoint(doc_, PanePage(pane), fine, Measure());
    if (const auto& click = RunHooksOfSchematics().modeClick) click(*this, mode, object.element, object.gridText);
    return;
  }
  // Modes that change the circuit wait while an analysis is current.
  if (mode != cirview::kModeSelect && !NoAnalysis()) return;
  switch (mode) {
    case cirview::kModeSelect:
      // The modifiers are kept as they were at the press, because the drag begins only later: Ctrl
      // goes into the options of a move, and Shift makes a box toggle objects instead of selecting
      // them.
      shiftAtPress_ = shift;
      ctrlAtPress_ = ctrl;
      SelectPress(pane, point, world, shift);
      break;
    case cirview::kModeComponent: {
      // The old selection is dropped first, since the move begun below carries the selection and
      // should take the new part alone.
      SetSelection(doc_.circuit, kSelectElements | kSelectGridTexts, false);
      placing_ = AddPartAt(doc_, PlacementComponent(), PanePage(pane), world);
      // No part was added, so no operation starts; the repaint is still needed because the old
      // selection is gone.
      if (!placing_) {
        Repaint();
        return;
      }
      // placing_ and this operation stay set until EditRelease, which ends the move and hands the
      // part to PlaceNewPart.
      operation_ = kOperationNewPart;
      BeginSelectionMove(pane, world, MoveOptions{false, false, false});
      break;
    }
    case cirview::kModePathsFrom:
    case cirview::kModePathsBetween:
      PathModeClick(pane, point, mode == cirview::kModePathsBetween);
      break;
    case cirview::kModeText:
    case cirview::kModeFlag:
      AddGridTextAt(*this, PanePage(pane), world, mode == cirview::kModeFlag);
      if (EditorPrefs().selectModeAfterAction) SetMode(cirview::kModeSelect);
      break;
    case cirview::kModeWire:
    case cirview::kModeDiagonalWire:
      if (SetSelection(doc_.circuit, kSelectElements | kSelectGridTexts, false)) Invalidate();
      operation_ = kOperationWire;
      // Both ends start at the press. With trackShown_ false until the first move, a click without
      // a drag adds no wire.
      trackStart_ = trackEnd_ = world;
      trackOrientation_ = -1;
      trackDiagonal_ = mode == cirview::kModeDiagonalWire;
      trackShown_ = false;
      BeginDrag();
      break;
    default:
      // Line, Ellipse, Rectangle ... and Picture: the object's outline follows the drag.
      if (const int type = GraphicObjectTypeOfMode(mode)) BeginDrawingObject(world, type);
      break;
  }
}

// The path modes: a click on a digital part lists the paths starting at it; in Point to
// Point the first click picks the start and the second the end.
void CCirView::PathModeClick(int pane, QPoint point, bool between) {
  // The first click of a pair is remembered here for all views together. startView tells whose
  // click it was, so a click in a different view begins a new pair there.
  static const CircuitElement* start = nullptr;
  static const CCirView* startView = nullptr;
  const GridRect r = PaneRect(pane);
  const GridPoint fine = PaneToFine({point.x() - r.left, point.y() - r.top}, PaneOrigin(pane), PaneZoom(pane));
  const PointedObject object = ObjectAtPoint(doc_, PanePage(pane), fine, Measure());
  const CircuitElement* part = object.element;
  // The type is checked against the table's range before it is used as an index; elements that are
  // no part, or have no definition, end here as well.
  if (!part || part->kind != kElementPart || !part->definition || part->definition->type < 0 ||
      part->definition->type >= kElectricalTypeCount || ElectricalTypeTable[part->definition->type].kind != 1)
    return;
  const auto& show = RunHooksOfSchematics().showPaths;
  if (!show) return;
  if (!between) {
    // With a null end the hook is asked for the paths from this part alone.
    show(*this, part, nullptr);
  } else if (!start || startView != this) {
    start = part;
    startView = this;
  } else {
    // The pair is cleared before the hook runs, so the next click begins a new pair whatever the
    // hook does.
    const CircuitElement* from = start;
    start = nullptr;
    startView = nullptr;
    show(*this, from, part);
  }
}

// Changes the selection at the press but starts no move: that waits for BeginPendingDrag at the
// first movement, so a plain click only selects. Resizing the box region is the exception and
// starts at once, even while an analysis is current.
void CCirView::SelectPress(int pane, QPoint point, GridPoint world, bool shift) {
  // A press on a handle of the box region resizes it.
  if (HasBox(doc_) && !shift) {
    const int handle = HitTestResizeHandles(BoxRect(doc_), world, 0, 255);
    if (handle) {
      operation_ = kOperationBox;
      resizeHandle_ = handle;
      // EditMove works out the edges from this copy at each step. The track starts as the full
      // box, so a release without movement sets the same box again.
      boxBeforeResize_ = BoxRect(doc_);
      trackStart_ = {boxBeforeResize_.left, boxBeforeResize_.top};
      trackEnd_ = {boxBeforeResize_.right, boxBeforeResize_.bottom};
      trackShown_ = true;
      BeginDrag();
      return;
    }
  }
  // Set before the handle test below can return, because a resize of an object also begins through
  // BeginPendingDrag.
  pendingBegin_ = true;
  const GridRect r = PaneRect(pane);
  const GridPoint fine = PaneToFine({point.x() - r.left, point.y() - r.top}, PaneOrigin(pane), PaneZoom(pane));
  // A press on a handle of a selected object keeps the selection: the drag resizes it.
  if (!shift && ObjectHandleAt(point)) return;
  const PointedObject object = HitTestPage(doc_, PanePage(pane), fine, 0, Measure());
  // An element takes precedence over a grid text; with neither under the pointer style is null and
  // the press counts as one on an empty place.
  ObjectStyle* style = object.element ? &object.element->style : object.gridText ? &object.gridText->style : nullptr;
  bool changed = false;
  if (style) {
    if (shift) {
      // Shift toggles this object alone and leaves the rest of the selection and the box as they
      // are.
      style->flags ^= kStyleSelected;
      changed = true;
    } else if (!style->IsSelected()) {
      // Another object: it alone is selected (a press on a selected one keeps the
      // selection, so the whole selection can be dragged).
      changed = SetSelection(doc_.circuit, kSelectElements | kSelectGridTexts, false);
      // The box goes only when the press is outside it; inside, it stays so that the region can be
      // dragged along.
      if (HasBox(doc_) && !RectContains(BoxRect(doc_), world)) ClearBox(doc_), changed = true;
      style->flags |= kStyleSelected;
      changed = true;
    }
  } else if (!shift && !(HasBox(doc_) && RectContains(BoxRect(doc_), world))) {
    // An empty place drops the selection and the box. With Shift, or inside the box, this is not
    // reached, so a toggle box or a move of the region can begin.
    changed = SetSelection(doc_.circuit, kSelectElements | kSelectGridTexts, false);
    if (HasBox(doc_)) ClearBox(doc_), changed = true;
  }
  if (changed) Invalidate();
}

void CCirView::BeginPendingDrag(Qt::KeyboardModifiers modifiers) {
  (void)modifiers;
  // Cleared first, so that the start is tried once per press. With an analysis current nothing
  // starts, and the later moves find no operation to continue.
  pendingBegin_ = false;
  if (!NoAnalysis()) return;
  // Tested before the move, since a handle lies on a selected object and would otherwise start
  // moving it. It uses the press point, as the pointer has already moved on.
  if (!shiftAtPress_ && BeginObjectResize(pressPoint_)) return;
  const GridRect r = PaneRect(editPane_);
  const GridPoint fine = PaneToFine({pressPoint_.x() - r.left, pressPoint_.y() - r.top}, PaneOrigin(editPane_),
                                    PaneZoom(editPane_));
  // The hit test is repeated at the press point because SelectPress may have changed the
  // selection. An object just selected there now moves; one that a Shift press has just deselected
  // starts a box instead.
  const PointedObject object = HitTestPage(doc_, PanePage(editPane_), fine, 0, Measure());
  const bool onSelected = (object.element && object.element->style.IsSelected()) ||
                          (object.gridText && object.gridText->style.IsSelected()) ||
                          (HasBox(doc_) && RectContains(BoxRect(doc_), pressWorld_));
  if (onSelected) {
    operation_ = kOperationMove;
    BeginSelectionMove(editPane_, pressWorld_, MoveOptions{true, EditorPrefs().rubberBanding, ctrlAtPress_});
  } else {
    operation_ = kOperationBox;
    // Zero tells EditMove that this is a new box and not the resize of an existing one.
    resizeHandle_ = 0;
    trackStart_ = trackEnd_ = pressWorld_;
    trackShown_ = false;
    BeginDrag();
  }
}

// Callers set editPane_ to the same pane first, because ComposeDragFrame draws into editPane_. The
// move must begin before the frame is composed, as the background is rendered without the objects
// being dragged.
void CCirView::BeginSelectionMove(int pane, GridPoint world, const MoveOptions& options) {
  move_.Begin(doc_, PanePage(pane), world, options, Measure());
  // Renumbering while the drag lasts would tidy the wires under the dragged objects.
  PaneImage(pane);
  // Drops the background of an earlier drag, so that ComposeDragFrame renders one without the
  // objects of this move.
  dragBackground_ = QImage();
  ComposeDragFrame();
  BeginDrag();
}

// ---- moves ----

void CCirView::EditMove(QPoint point, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  const bool shift = modifiers & Qt::ShiftModifier;
  // The release may have gone elsewhere; the button state sent with each move corrects the flag,
  // and the pan below is ended in the same way.
  if (rightPressed_ && !(buttons & Qt::RightButton)) rightPressed_ = false;
  if (panPane_ >= 0) {
    if (!(buttons & Qt::RightButton) || !PaneExists(panPane_)) {
      panPane_ = -1;
    } else if (point != panLast_) {
      // The drawing follows the pointer (a pixel is `zoom` fine units).
      const double zoom = PaneZoom(panPane_);
      // The view scrolls against the pointer's movement, so the drawing goes with it. Moving 10
      // pixels to the left at zoom 4.0 scrolls by +40 fine units.
      ScrollBy(panPane_, static_cast<int>((panLast_.x() - point.x()) * zoom), static_cast<int>((panLast_.y() - point.y()) * zoom));
      panLast_ = point;
      return;
    }
  }
  const bool dragging = (buttons & Qt::LeftButton) || (rightMove_ && (buttons & Qt::RightButton));
  if (!dragging || editPane_ < 0) return;
  if (pendingBegin_) {
    // A move event at the unchanged position is still a click, so the drag is not begun for it.
    if (point == pressPoint_) return;
    BeginPendingDrag(modifiers);
  }
  const GridRect r = PaneRect(editPane_);
  GridPoint world = PaneToWorld({point.x() - r.left, point.y() - r.top}, PaneOrigin(editPane_), PaneZoom(editPane_));
  // Left of or above the sheet the position would be negative; dragged objects, wires and boxes
  // stop at row and column 0.
  world.x = std::max(world.x, 0);
  world.y = std::max(world.y, 0);
  switch (operation_) {
    case kOperationNewPart:
    case kOperationMove:
      // The frame is composed again only when Step reports a change, which saves rendering for
      // pointer moves that alter nothing.
      if (move_.Step(world, shift)) ComposeDragFrame();
      break;
    case kOperationWire: {
      if (shift) {
        // Shift keeps the wire on the row or the column of its start.
        if (std::abs(world.y - trackStart_.y) < std::abs(world.x - trackStart_.x)) world.y = trackStart_.y;
        else world.x = trackStart_.x;
      }
      const int dx = std::abs(world.x - trackStart_.x), dy = std::abs(world.y - trackStart_.y);
      // Chosen once, at the first step away from the start, and then kept. With dx 2 and dy 1 the
      // wire goes horizontally first and stays so even if dy later grows to 9; equal distances go
      // vertically first. The right button swaps the order.
      if (trackOrientation_ < 0 && (dx || dy)) trackOrientation_ = dx > dy ? kWireHorizontalFirst : kWireVerticalFirst;
      trackEnd_ = world;
      trackShown_ = true;
      area_->update(AsQRect(r));
      break;
    }
    case kOperationDrawObject:
    case kOperationResizeObject:
      TrackObject(world, shift);
      break;
    case kOperationBox:
      if (resizeHandle_) {
        // Starts again from the box as it was at the press, so edges the handle does not hold keep
        // their place. A corner handle carries two bits: 0x500 moves left and top. Edges may cross
        // here; EditRelease puts them in order.
        GridRect b = boxBeforeResize_;
        if (resizeHandle_ & 0x100) b.left = world.x;
        if (resizeHandle_ & 0x200) b.right = world.x;
        if (resizeHandle_ & 0x400) b.top = world.y;
        if (resizeHandle_ & 0x800) b.bottom = world.y;
        trackStart_ = {b.left, b.top};
        trackEnd_ = {b.right, b.bottom};
      } else {
        // A box shows once the pointer has left the start's row and column.
        if (world.x == trackStart_.x || world.y == trackStart_.y) break;
        trackEnd_ = world;
        trackShown_ = true;
      }
      area_->update(AsQRect(r));
      break;
    default:
      break;
  }
}

// Serves the right button and the Space key during a drag. The point is measured in the pane where
// the drag began, and the frame is composed every time because a turn changes the picture even
// when the pointer rests.
void CCirView::RotateDragged(QPoint point, bool shift) {
  if (editPane_ < 0) return;
  const GridRect r = PaneRect(editPane_);
  const GridPoint world = PaneToWorld({point.x() - r.left, point.y() - r.top}, PaneOrigin(editPane_), PaneZoom(editPane_));
  move_.Rotate(world, shift);
  ComposeDragFrame();
}

// The pane shows its picture without the dragged objects (rendered once per drag) with
// the dragged objects drawn over it at their present place.
void CCirView::ComposeDragFrame() {
  if (editPane_ < 0 || !PaneExists(editPane_)) return;
  PaneImageCache& cache = caches_[static_cast<std::size_t>(editPane_)];
  // There is no picture of the pane to work from yet, so nothing is composed.
  if (cache.image.isNull()) return;
  const QSize size = cache.size;
  // The background is reused as long as the pane keeps its origin, zoom and size; scrolling,
  // zooming or resizing during the drag renders it anew.
  if (dragBackground_.isNull() || dragOrigin_ != PaneOrigin(editPane_) || dragZoom_ != PaneZoom(editPane_) ||
      dragBackground_.size() != cache.image.size()) {
    dragBackground_ = QImage(cache.image.size(), cache.image.format());
    // Copied because the painting is done in logical pixels; on a scaled display the picture would
    // otherwise come out at the wrong size.
    dragBackground_.setDevicePixelRatio(cache.image.devicePixelRatio());
    RenderPaneInto(dragBackground_, editPane_, QRect(QPoint(0, 0), size), 2, true);
    dragOrigin_ = PaneOrigin(editPane_);
    dragZoom_ = PaneZoom(editPane_);
  }
  // QImage shares its pixels until one copy is painted on, so drawing the dragged objects into
  // frame leaves the background intact for the next step.
  QImage frame = dragBackground_;
  RenderPaneInto(frame, editPane_, QRect(QPoint(0, 0), size), 1 | 16, false);
  cache.image = std::move(frame);
  cache.origin = dragOrigin_;
  cache.zoom = dragZoom_;
  // The frame is entered as the pane's current picture, together with its origin, zoom, generation
  // and page, so that it counts as up to date while the drag lasts.
  cache.generation = generation_;
  cache.page = PanePage(editPane_);
  cache.valid = true;
  area_->update(AsQRect(PaneRect(editPane_)));
}

void CCirView::EndDragFrame() {
  dragBackground_ = QImage();
  EndDrag();
}

// ---- releases ----

void CCirView::EditRelease(QPoint point, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
  const bool shift = modifiers & Qt::ShiftModifier;
  if (button == Qt::RightButton) {
    rightPressed_ = false;
    if (panPane_ >= 0) {
      panPane_ = -1;
      SetWidgetCursor(area_, PaneCursor(point, modifiers));
    }
    // A right release goes on only when the right button itself carries the move; after a pan, or
    // a turn made during a left drag, it ends here.
    if (!rightMove_) return;
  } else if (button != Qt::LeftButton) {
    return;
  } else {
    // A press that never moved remains a click, and the drag waiting for it is dropped.
    pendingBegin_ = false;
  }
  if (operation_ == kOperationNone || editPane_ < 0) return;
  const GridRect r = PaneRect(editPane_);
  GridPoint world = PaneToWorld({point.x() - r.left, point.y() - r.top}, PaneOrigin(editPane_), PaneZoom(editPane_));
  world.x = std::max(world.x, 0);
  world.y = std::max(world.y, 0);
  const int operation = operation_;
  // Cleared before the work below, because the part editor can open a dialog and events handled
  // meanwhile must not find a drag under way.
  operation_ = kOperationNone;
  rightMove_ = false;
  switch (operation) {
    case kOperationNewPart: {
      move_.End(world, shift);
      EndDragFrame();
      // Taken over into a local and cleared before the editor runs, so placing_ does not outlast
      // the placement.
      CircuitElement* part = placing_;
      placing_ = nullptr;
      // A partEditor_ that is set replaces the attribute dialog for the new part.
      const NewPartEditor editor =
          partEditor_ ? partEditor_ : NewPartEditor([this](CircuitElement& p) { return RunPartAttributeDialog(this, doc_, p); });
      if (part) PlaceNewPart(doc_, *part, editor, Measure());
      break;
    }
    case kOperationMove:
      move_.End(world, shift);
      EndDragFrame();
      break;
    case kOperationWire:
      EndDrag();
      // The wire ends at the last trackEnd_, where Shift has already been applied, and not at the
      // release point. If the pointer came back to the start before an order was chosen, the
      // orientation is still -1 and is raised to 0.
      if (trackShown_) AddDrawnWire(doc_, PanePage(editPane_), trackStart_, trackEnd_, trackDiagonal_, std::max(trackOrientation_, 0));
      trackShown_ = false;
      break;
    case kOperationDrawObject:
    case kOperationResizeObject:
      EndObjectTrack();
      break;
    case kOperationBox:
      EndDrag();
      if (trackShown_) {
        // A box may be drawn in any direction: from 20,15 to 5,3 it becomes left 5, top 3, right
        // 20, bottom 15.
        const GridRect box = NormalizeRect(GridRect{trackStart_.x, trackStart_.y, trackEnd_.x, trackEnd_.y});
        SetBox(doc_, box);
        // This runs after a resize as well, so the selection is made again from the new extent of
        // the box.
        SelectInRect(doc_, PanePage(editPane_), box, shiftAtPress_ ? kRectToggle : kRectSelect, false, Measure());
      }
      trackShown_ = false;
      resizeHandle_ = 0;
      break;
    default:
      break;
  }
  Repaint();
  if (EditorPrefs().selectModeAfterAction) SetMode(cirview::kModeSelect);
}

void CCirView::FinishOperation() {
  // Esc: a wire or box under way is dropped; a drag ends where it is.
  if (operation_ == kOperationWire || operation_ == kOperationBox || operation_ == kOperationDrawObject ||
      operation_ == kOperationResizeObject) {
    // Nothing is added to the circuit, and a box being resized keeps its old extent, as SetBox is
    // called only at the release. A move or a new part is not touched here; its operation goes on
    // until EditRelease ends it.
    EndDrag();
    operation_ = kOperationNone;
    trackShown_ = false;
    resizeHandle_ = 0;
    resizeObject_ = nullptr;
    area_->update();
  }
  pendingBegin_ = false;
}

// ---- keys ----

bool CCirView::EditKey(int key, Qt::KeyboardModifiers modifiers) {
  // A result of true means the key was used up here; false leaves it to the caller.
  const bool ctrl = modifiers & Qt::ControlModifier, shift = modifiers & Qt::ShiftModifier;
  if (!ctrl && key == Qt::Key_Space) {
    if (operation_ == kOperationNewPart || operation_ == kOperationMove) {
      // A key press carries no pointer position, so the turn takes the cursor's present place.
      RotateDragged(area_->mapFromGlobal(QCursor::pos()), shift);
      return true;
    }
    // Before the click in Component mode the part about to be placed turns: its outline
    // shows the new orientation, and the click places it so.
    if (Mode() == cirview::kModeComponent && operation_ == kOperationNone && PlacementComponent() && NoAnalysis()) {
      outline_.Hide(*this);  // the old outline's place, before its shape turns
      TurnPlacement();
      // Following the cursor at once shows the turned outline without waiting for the mouse to
      // move.
      outline_.Follow(*this, area_->mapFromGlobal(QCursor::pos()), QApplication::mouseButtons(),
                      QApplication::keyboardModifiers());
      return true;
    }
    // Space switches between Select and the mode used before it.
    const int previous = DocumentWindowOf(doc_).previousModeId;
    // From Wire mode Space goes to Select, and from Select it goes to the previous mode. With no
    // previous mode recorded it stays in Select.
    SetMode(Mode() == cirview::kModeSelect ? (previous ? previous : cirview::kModeSelect) : cirview::kModeSelect);
    return true;
  }
  if (!ctrl && key == Qt::Key_Escape) {
    FinishOperation();
    SetMode(cirview::kModeSelect);
    return true;
  }
  // While an operation is under way only Space and Esc act; the keys below could change the
  // circuit or the mode in the middle of it.
  if (operation_ != kOperationNone) return false;
  if (!ctrl && key == Qt::Key_Delete) {
    // The key counts as used even when the command is disabled.
    if (CommandEnabled(cirview::kEditClear) == 1) Clear();
    return true;
  }
  if (ctrl && !shift) {
    switch (key) {
      case Qt::Key_E: SetMode(cirview::kModeSelect); return true;
      case Qt::Key_D: SetMode(cirview::kModeComponent); return true;
      case Qt::Key_W: SetMode(cirview::kModeWire); return true;
      case Qt::Key_H: SetMode(cirview::kModeHelp); return true;
      case Qt::Key_I: SetMode(cirview::kModeInfo); return true;
      case Qt::Key_R: RotateOrFlip(cirview::kRotate); return true;
      case Qt::Key_M: HandleCommand(kMakeMacroCommand); return true;
      default: break;
    }
  }
  return false;
}

// ---- commands ----

bool CCirView::RotateOrFlip(int command) {
  const int page = ActiveSchematicPage();
  // The keyboard shortcut comes here without passing a menu, so whether the command is enabled is
  // tested here too.
  if (page < 0 || !NoAnalysis() || CommandEnabled(command) != 1) return false;
  bool done = false;
  if (command == cirview::kRotate) done = RotateBox(doc_, page, true, Measure());
  else done = FlipBox(doc_, page, command == cirview::kFlipX ? 0 : 1, Measure());
  if (done) Repaint();
  return done;
}

void CCirView::Cut(bool remove) {
  // An active text editor takes the command first; the schematic is reached only when there is
  // none. Copy, Paste, Clear and SelectAll keep the same order.
  if (CTxtEditWnd* text = ActiveTextEditor()) return remove ? text->Cut() : text->Copy();
  const int page = ActiveSchematicPage();
  if (page < 0 || !NoAnalysis()) return;
  if (remove ? CutSelection(doc_, page) : CopySelection(doc_, page)) Repaint();
}

void CCirView::Copy() { Cut(false); }

void CCirView::Paste() {
  if (CTxtEditWnd* text = ActiveTextEditor()) return text->Paste();
  const int page = ActiveSchematicPage();
  if (page < 0 || !NoAnalysis()) return;
  const GridPoint point = PastePoint(page);
  // When nothing could be pasted the stored point stays, and the next attempt goes to the same
  // place.
  if (!PasteObjects(doc_, page, point, Measure())) return;
  // The next paste goes beside this one, within what the pane shows.
  const int pane = ActivePane();
  const GridRect r = PaneRect(pane);
  const GridPoint origin = PaneOrigin(pane);
  const double zoom = PaneZoom(pane);
  // The pane's extent in grid units, at 8 fine units each. With origin x 80, a width of 400 pixels
  // and zoom 2.0, left is 10 and right is (80 + 800) / 8 = 110.
  const GridRect visible{origin.x / 8, origin.y / 8, static_cast<int>((origin.x + (r.right - r.left) * zoom) / 8),
                         static_cast<int>((origin.y + (r.bottom - r.top) * zoom) / 8)};
  pastePoints_[page] = AdvancePastePoint(point, ClipboardExtent(Measure()), visible);
  Repaint();
}

void CCirView::Clear() {
  if (CTxtEditWnd* text = ActiveTextEditor()) return text->Clear();
  const int page = ActiveSchematicPage();
  if (page < 0 || !NoAnalysis()) return;
  if (ClearSelection(doc_, page)) Repaint();
}

void CCirView::SelectAll() {
  // The cast drops the result of Command, which a void method cannot return.
  if (CTxtEditWnd* text = ActiveTextEditor()) return void(text->Command(editor_cmd::kSelectAll));
  const int page = ActiveSchematicPage();
  if (page < 0 || !NoAnalysis()) return;
  if (SelectAllOnPage(doc_, page)) Invalidate();
}

// ---- feedback ----

void CCirView::DrawEditFeedback(QPainter& painter) {
  if (operation_ == kOperationDrawObject || operation_ == kOperationResizeObject) return DrawObjectFeedback(painter);
  // Moves need no drawing here, since ComposeDragFrame has already put them into the pane's
  // picture; only a wire or box with a visible track goes on.
  if (editPane_ < 0 || !PaneExists(editPane_) || !trackShown_) return;
  if (operation_ != kOperationWire && operation_ != kOperationBox) return;
  const GridRect r = PaneRect(editPane_);
  painter.save();
  // Keeps the track from running into a neighboring pane when the pointer leaves this one.
  painter.setClipRect(AsQRect(r));
  // Combining with the pixels beneath, instead of covering them, lets the track stand out from the
  // drawing it crosses.
  painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  painter.setPen(QPen(ColorTable::Get().Color(operation_ == kOperationWire ? doc_.styles.wireColor : doc_.styles.selectBoxColor), 0));
  const QPoint a = WorldToClient(trackStart_, editPane_), b = WorldToClient(trackEnd_, editPane_);
  if (operation_ == kOperationBox) {
    painter.drawRect(QRect(a, b).normalized());
  } else {
    // The legs come from the same ends, diagonal flag and raised orientation that EditRelease
    // passes to AddDrawnWire, so the preview and the finished wire agree.
    for (const GridRect& leg : WireLegs(trackStart_, trackEnd_, trackDiagonal_, std::max(trackOrientation_, 0)))
      painter.drawLine(WorldToClient({leg.left, leg.top}, editPane_), WorldToClient({leg.right, leg.bottom}, editPane_));
  }
  painter.restore();
}

}  // namespace qv
