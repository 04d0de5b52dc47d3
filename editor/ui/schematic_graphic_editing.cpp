// The schematic view's graphic objects: a press in a drawing mode starts the object's
// outline at the pointer and the release adds it; a drag on a handle of a selected object
// (or of a selected AutoMacro part's pin box) resizes it, a drag on one of the pin box's
// pins moves that pin; the outline of any of them follows the pointer drawn over the
// pane's picture;
// Bring to Front, Send to Back, the Change Object dialog and the Graphic Object Properties
// sheet.
#include <QPainter>
#include <algorithm>
#include <cstdlib>

#include "circuit/pin_geometry.h"
#include "circuit/selection_ops.h"
#include "core/analysis_kind.h"
#include "editor/graphic_object_edit.h"
#include "editor/graphic_objects.h"
#include "editor/box_operations.h"
#include "editor/element_geometry.h"
#include "editor/pin_box_edit.h"
#include "editor/view_coordinates.h"
#include "editor/wire_drawing.h"
#include "editor/ui/box_copy_dialogs.h"
#include "editor/ui/graphic_object_dialogs.h"
#include "editor/ui/picture_dialog.h"
#include "editor/ui/qt_schematic_canvas.h"
#include "editor/ui/schematic_area.h"
#include "editor/ui/schematic_view.h"

namespace qv {
namespace {

QRect PaneQRect(const GridRect& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

bool NoAnalysisNow() { return CurrentAnalysis().g_analysisKind == kNoAnalysis; }

// The selected graphic object, wire or AutoMacro part of the pane's page whose handle is under a client
// point, topmost first; its handle's sides go to `sides` (for a pin of a pin box, the pin
// index with kPinBoxPinHandle).
CircuitElement* ObjectHandleUnder(CCirView& view, int pane, QPoint point, int& sides) {
  const int page = view.PanePage(pane);
  auto& elements = view.Doc().circuit.elements;
  for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
    CircuitElement& e = *it;
    if (e.origin != 1 || e.page != page || !e.style.IsSelected()) continue;
    if (e.kind == kElementPart && IsAutoMacroPart(e)) {
      // The eight handles of an AutoMacro part's pin box.
      const GridRect box = PinBoxWorldRect(e);
      const QPoint a = view.WorldToClient({box.left, box.top}, pane), b = view.WorldToClient({box.right, box.bottom}, pane);
      sides = HitTestResizeHandles(GridRect{a.x(), a.y(), b.x(), b.y()}, {point.x(), point.y()}, 4, 0xFF);
      if (sides) return &e;
      // Failing those, the handle at each of its pins.
      for (int pin = 0; pin < static_cast<int>(GetPartPins(e).size()); ++pin) {
        const QPoint at = view.WorldToClient(GetPinPosition(&e, pin), pane);
        if (std::abs(at.x() - point.x()) <= 4 && std::abs(at.y() - point.y()) <= 4) {
          sides = kPinBoxPinHandle | pin;
          return &e;
        }
      }
      continue;
    }
    if (e.kind != kElementGraphic && e.kind != kElementWire) continue;
    const QPoint a = view.WorldToClient({e.x1, e.y1}, pane), b = view.WorldToClient({e.x2, e.y2}, pane);
    sides = HitTestObjectHandle(e, GridRect{a.x(), a.y(), b.x(), b.y()}, {point.x(), point.y()});
    if (sides) return &e;
  }
  return nullptr;
}

}  // namespace

void CCirView::BeginDrawingObject(GridPoint world, int type) {
  if (SetSelection(doc_.circuit, kSelectElements | kSelectGridTexts, false)) Invalidate();
  operation_ = kOperationDrawObject;
  drawType_ = type;
  trackStart_ = trackEnd_ = world;
  trackShown_ = false;
  BeginDrag();
}

// A press on a handle of a selected graphic object (the first move of a drag in Select
// mode asks): the object's two points are tested in pane pixels.
bool CCirView::BeginObjectResize(QPoint point) {
  if (editPane_ < 0 || !NoAnalysisNow()) return false;
  int sides = 0;
  CircuitElement* e = ObjectHandleUnder(*this, editPane_, point, sides);
  if (!e) return false;
  operation_ = kOperationResizeObject;
  resizeObject_ = e;
  resizeSides_ = sides;
  const GridRect r = e->kind == kElementPart ? PinBoxWorldRect(*e) : GridRect{e->x1, e->y1, e->x2, e->y2};
  trackStart_ = {r.left, r.top};
  trackEnd_ = {r.right, r.bottom};
  // A pin of a pin box is tracked alone: both points start at the pin.
  if (e->kind == kElementPart && (sides & kPinBoxPinHandle))
    trackStart_ = trackEnd_ = GetPinPosition(e, sides & ~kPinBoxPinHandle);
  trackShown_ = true;
  BeginDrag();
  return true;
}

bool CCirView::ObjectHandleAt(QPoint point) {
  int sides = 0;
  return editPane_ >= 0 && ObjectHandleUnder(*this, editPane_, point, sides) != nullptr;
}

void CCirView::TrackObject(GridPoint world, bool shift) {
  if (operation_ == kOperationResizeObject && resizeObject_ && (resizeSides_ & kPinBoxPinHandle)) {
    // A pin of a pin box stays where it was when the move would put it in the box.
    if (PinBoxAcceptsPin(*resizeObject_, resizeSides_ & ~kPinBoxPinHandle, world)) trackEnd_ = world;
  } else if (operation_ == kOperationResizeObject && resizeObject_ && resizeObject_->kind == kElementPart) {
    // A pin box keeps its corner where it was when the move would cover a pin.
    const GridRect r = DraggedPinBoxRect(PinBoxWorldRect(*resizeObject_), resizeSides_, world);
    if (PinBoxAccepts(*resizeObject_, r)) {
      trackStart_ = {r.left, r.top};
      trackEnd_ = {r.right, r.bottom};
    }
  } else if (operation_ == kOperationResizeObject && resizeObject_) {
    const GridRect r = ResizedObjectRect(*resizeObject_, resizeSides_, world);
    trackStart_ = {r.left, r.top};
    trackEnd_ = {r.right, r.bottom};
  } else {
    int dx = world.x - trackStart_.x, dy = world.y - trackStart_.y;
    // Shift makes the shape square: the larger displacement is cut to the smaller.
    if (shift && dx && dy) {
      const int side = std::min(std::abs(dx), std::abs(dy));
      dx = dx < 0 ? -side : side;
      dy = dy < 0 ? -side : side;
    }
    trackEnd_ = {trackStart_.x + dx, trackStart_.y + dy};
    trackShown_ = !(trackEnd_ == trackStart_);
  }
  area_->update(PaneQRect(PaneRect(editPane_)));
}

void CCirView::EndObjectTrack() {
  EndDrag();
  const GridRect r{trackStart_.x, trackStart_.y, trackEnd_.x, trackEnd_.y};
  if (resizeObject_ && (resizeSides_ & kPinBoxPinHandle)) {
    if (MovePinBoxPin(doc_, *resizeObject_, resizeSides_ & ~kPinBoxPinHandle, trackEnd_)) Repaint();
  } else if (resizeObject_ && resizeObject_->kind == kElementPart) {
    if (ResizePinBox(doc_, *resizeObject_, r)) Repaint();
  } else if (resizeObject_ && resizeObject_->kind == kElementWire) {
    // A wire's end handle: the top-left handle is its first end.
    const bool secondEnd = !(resizeSides_ & 0x100);
    if (ChangeWireEnd(doc_, *resizeObject_, secondEnd, secondEnd ? trackEnd_ : trackStart_)) Repaint();
  } else if (resizeObject_) {
    ResizeGraphicObject(doc_, *resizeObject_, r);
  } else if (trackShown_ || drawType_ == kObjectPicture) {
    if (CircuitElement* object = AddGraphicObject(doc_, PanePage(editPane_), drawType_, r);
        object && drawType_ == kObjectPicture) {
      Repaint();
      // A picture the dialog leaves without a file is taken away again.
      if (!RunPictureDialog(this, doc_, *object, true)) RemovePictureWithoutFile(doc_, *object);
    }
  }
  resizeObject_ = nullptr;
  resizeSides_ = 0;
  trackShown_ = false;
}

// The outline of the object being drawn or resized, exclusive-or over the pane picture.
void CCirView::DrawObjectFeedback(QPainter& painter) {
  if (editPane_ < 0 || !PaneExists(editPane_) || !trackShown_) return;
  const GridRect pane = PaneRect(editPane_);
  painter.save();
  painter.setClipRect(PaneQRect(pane));
  QtSchematicCanvas canvas(painter, PaneOrigin(editPane_), PaneZoom(editPane_), QPointF(pane.left, pane.top));
  canvas.SetRaster(kRasterXor);
  GraphicObjectPainter p;
  p.drawMode = kDrawFeedback;
  p.style = DefaultObjectStyle();
  p.type = resizeObject_ ? (resizeObject_->kind == kElementWire   ? int{kObjectLine}
                           : resizeObject_->kind == kElementPart ? int{kObjectRectangle}
                                                                 : resizeObject_->objectType)
                         : drawType_;
  if (resizeObject_ && resizeObject_->kind != kElementPart) p.arrowFlags = resizeObject_->styleFlags;
  GridRect r{trackStart_.x, trackStart_.y, trackEnd_.x, trackEnd_.y};
  if (!resizeObject_ && NormaliseFlagForObjectType(p.type)) r = NormalizeRect(r);
  if (resizeObject_ && (resizeSides_ & kPinBoxPinHandle)) {
    // A moving pin shows its stub: from the nearest point of the box to the pin.
    const GridRect box = PinBoxWorldRect(*resizeObject_);
    p.type = kObjectLine;
    r = GridRect{std::clamp(trackEnd_.x, box.left, box.right), std::clamp(trackEnd_.y, box.top, box.bottom), trackEnd_.x,
                 trackEnd_.y};
  }
  p.rect = GridRect{r.left * kFinePerWorld, r.top * kFinePerWorld, r.right * kFinePerWorld, r.bottom * kFinePerWorld};
  DrawGraphicObject(p, canvas);
  painter.restore();
}

bool CCirView::RestackSelection(bool toFront) {
  const int page = ActiveSchematicPage();
  if (page < 0 || !NoAnalysisNow()) return false;
  if (!RestackSelectedObject(doc_, page, toFront)) return false;
  Repaint();
  return true;
}

bool CCirView::EditGraphicObject(CircuitElement& object) {
  if (object.kind != kElementGraphic || !NoAnalysisNow()) return false;
  // The dialog edits the object alone: the selection is cleared first.
  if (SetSelection(doc_.circuit, kSelectElements | kSelectGridTexts, false)) Repaint();
  const bool changed = object.objectType == kObjectPicture ? RunPictureDialog(this, doc_, object, false)
                                                           : EditObjectProperties(this, doc_, object);
  Repaint();
  return changed;
}

bool CCirView::HandleGraphicObjectCommand(int id) {
  if (GraphicObjectTypeOfMode(id)) {
    SetMode(id);
    return true;
  }
  switch (id) {
    case kGraphicObjectPropertiesCommand:
      if (RunGraphicObjectPropertiesSheet(this, doc_)) Repaint();
      return true;
    case kBringToFrontCommand:
    case kSendToBackCommand:
      RestackSelection(id == kBringToFrontCommand);
      return true;
    case kStepBoxCommand:
    case kMirrorBoxCommand:
      if (id == kStepBoxCommand ? RunStepBoxCommand(*this) : RunMirrorBoxCommand(*this)) Repaint();
      return true;
    default:
      return false;
  }
}

int CCirView::GraphicObjectCommandState(int id) const {
  if (GraphicObjectTypeOfMode(id)) return NoAnalysisNow() ? 1 : 0;
  switch (id) {
    case kGraphicObjectPropertiesCommand: return 1;
    case kBringToFrontCommand:
    case kSendToBackCommand:
      return NoAnalysisNow() && PaneShowsSchematic(ActivePane()) &&
                     CountSelected(doc_.circuit, kSelectElements, nullptr) == 1 ? 1 : 0;
    case kStepBoxCommand:
    case kMirrorBoxCommand:
      // As the other box commands: with a box region something selected, without it one element.
      return CommandEnabled(cirview::kRotate);
    default:
      return -1;
  }
}

}  // namespace qv
