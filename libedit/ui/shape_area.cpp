#include "libedit/ui/shape_area.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "editor/shape_drawing.h"
#include "editor/shape_lists.h"
#include "editor/ui/qt_schematic_canvas.h"

namespace qv {

namespace {
constexpr std::size_t kFaceNameAt = 22;
constexpr const char* kTextFace = "Arial";
}  // namespace

PrimitivePayload MakeTextPayload(const GridRect& box, std::string_view text, int height) {
  PrimitivePayload p(kTextHeaderSize + text.size() + 3, 0);
  WriteRect(p, 0, box);
  WriteInt16(p, 16, static_cast<std::int16_t>(-height));
  std::memcpy(p.data() + kFaceNameAt, kTextFace, std::strlen(kTextFace));
  std::memcpy(p.data() + kTextHeaderSize, text.data(), text.size());
  return p;
}

ShapeArea::ShapeArea(ShapeEditList& list, QWidget* parent) : QWidget(parent), list_(list) {
  setObjectName("ShapeArea");
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(false);
  setAutoFillBackground(false);
}

void ShapeArea::SetZoom(double zoom) {
  zoom_ = std::clamp(zoom, 0.5, 8.0);
  update();
}

GridPoint ShapeArea::ToDrawing(QPoint pixel) const {
  return {static_cast<int>(std::lround(pixel.x() / zoom_)), static_cast<int>(std::lround(pixel.y() / zoom_))};
}

QPoint ShapeArea::ToPixel(GridPoint p) const {
  return {static_cast<int>(std::lround(p.x * zoom_)), static_cast<int>(std::lround(p.y * zoom_))};
}

GridPoint ShapeArea::Snapped(GridPoint p) const {
  if (!snap_) return p;
  return {SnapToStep(p.x, 8, kShapeOrigin % 8), SnapToStep(p.y, 8, kShapeOrigin % 8)};
}

ShapeEditPrimitive* ShapeArea::AddPrimitive(int code, GridPoint a, GridPoint b) {
  GridRect box = RectFromPoints(a, b);
  PrimitivePayload payload;
  switch (code) {
    case kPrimLine:
      payload = MakeRectPayload(GridRect{a.x, a.y, b.x, b.y});
      break;
    case kPrimArc:
      // The upper half of the ellipse, drawn counter-clockwise from its right end.
      payload = MakeArcPayload(box, GridPoint{box.right, (box.top + box.bottom) / 2},
                               GridPoint{box.left, (box.top + box.bottom) / 2});
      break;
    case kPrimText:
      if (box.bottom - box.top < 8) box.bottom = box.top + 8;
      payload = MakeTextPayload(box, text_, box.bottom - box.top);
      break;
    case kPrimBlock: {
      // Pin lines every 16 units along the two longer sides.
      auto block = CreateBlockPayload(box, nullptr, 16, -1);
      if (!block) return nullptr;
      payload = std::move(*block);
      break;
    }
    default:
      payload = MakeRectPayload(box);
      break;
  }
  return AddPayload(code, payload);
}

ShapeEditPrimitive* ShapeArea::AddPayload(int code, const PrimitivePayload& payload) {
  for (ShapeEditPrimitive& node : list_) node.flags &= static_cast<std::uint16_t>(~kPrimSelected);
  std::uint16_t flags = kPrimSelected;
  if (TakesFillStyle(code) && ShapeFillStyle() == kShapeSolidCommand) flags |= kPrimFilled;
  ShapeEditPrimitive* added = AddEditPrimitive(list_, payload, 0, 0, code, flags, 0);
  update();
  if (added) {
    SetShapeUndoKind(undo_, kShapeUndoAdded);
    Changed();
  }
  StatesChanged();
  return added;
}

int ShapeArea::DeleteSelection() {
  int removed = 0;
  for (const ShapeEditPrimitive& node : list_) removed += node.IsSelected();
  EditCommand(kShapeClearCommand);
  return removed;
}

bool ShapeArea::HasSelection() const {
  return std::any_of(list_.begin(), list_.end(), [](const ShapeEditPrimitive& n) { return n.IsSelected(); });
}

void ShapeArea::Changed() {
  if (onChanged) onChanged();
}

void ShapeArea::StatesChanged() {
  if (onStatesChanged) onStatesChanged();
}

void ShapeArea::Reset() {
  polygon_.clear();
  resized_ = nullptr;
  dragging_ = buttonDown_ = false;
  SetShapeUndoKind(undo_, kShapeUndoNone);
  paste_ = ShapePasteState{};
  StatesChanged();
}

bool ShapeArea::EditCommand(int id) {
  FinishPolygon();
  ShapeEditList& clipboard = ShapeClipboard();
  bool changed = false;
  switch (id) {
    case kShapeClearCommand: changed = ClearShapeSelection(list_, undo_); break;
    case kShapeCopyCommand: CopyShapeSelection(list_, clipboard, undo_); break;
    case kShapeCutCommand: changed = CutShapeSelection(list_, clipboard, undo_); break;
    case kShapePasteCommand:
      if (!clipboard.empty())
        changed = PasteShapeClipboard(list_, clipboard, NextPasteTarget(paste_, list_, zoom_, buttonDown_, snap_), undo_);
      break;
    case kShapeSelectAllCommand: SelectAllShapePrimitives(list_, undo_); break;
    case kShapeUndoCommand: changed = UndoShapeEdit(list_, clipboard, undo_); break;
    case kShapeRotateCommand:
    case kShapeFlipXCommand:
    case kShapeFlipYCommand: changed = TurnShapeSelection(list_, id, undo_); break;
    case kShapeBringToFrontCommand:
    case kShapeSendToBackCommand: changed = RestackShapeSelection(list_, id == kShapeBringToFrontCommand); break;
    case kShapeNextObjectCommand: SelectNextShapePrimitive(list_); break;
    case kShapeOutlineCommand:
    case kShapeSolidCommand:
      ShapeFillStyle() = id;
      changed = ApplyShapeFillStyle(list_, id);
      break;
    default: return false;
  }
  update();
  if (changed) Changed();
  StatesChanged();
  return true;
}

bool ShapeArea::MirrorSelection(bool horizontal) {
  FinishPolygon();
  const bool changed = MirrorShapeSelection(list_, horizontal, undo_);
  update();
  if (changed) Changed();
  StatesChanged();
  return changed;
}

void ShapeArea::FinishPolygon() {
  if (polygon_.empty()) return;
  std::vector<GridPoint> points;
  points.swap(polygon_);
  setMouseTracking(false);
  if (points.size() >= 2)
    AddPayload(tool_, MakePolygonPayload(points));
  else
    update();
}

void ShapeArea::AddClickedPoint(GridPoint at) {
  if (AddPolygonPoint(polygon_, at) == PolygonClick::kCloses) FinishPolygon();
  update();
}

GridRect ShapeArea::ResizedRect() const {
  GridRect r = keptBox_;
  const GridPoint p = last_;
  if (handle_ & (0x01 | 0x08 | 0x20)) r.left = p.x;
  if (handle_ & (0x04 | 0x10 | 0x80)) r.right = p.x;
  if (handle_ & (0x01 | 0x02 | 0x04)) r.top = p.y;
  if (handle_ & (0x20 | 0x40 | 0x80)) r.bottom = p.y;
  // Lines, switches, current arrows and arcs keep the order of their two points.
  const int code = resized_ ? resized_->code : 0;
  if (code == kPrimLine || code == kPrimSwitch || code == kPrimCurrent || code == kPrimArc) return r;
  return NormalizeRect(r);
}

void ShapeArea::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  // Grid dots every 8 units; the origin cross marks where the shape's (0, 0) lies.
  p.setPen(QColor(160, 160, 160));
  const int step = 8;
  const GridPoint far = ToDrawing(QPoint(width(), height()));
  if (zoom_ * step >= 4) {
    for (int y = kShapeOrigin % step; y <= far.y; y += step)
      for (int x = kShapeOrigin % step; x <= far.x; x += step) p.drawPoint(ToPixel({x, y}));
  }
  p.setPen(QColor(255, 0, 0));
  const QPoint o = ToPixel({kShapeOrigin, kShapeOrigin});
  p.drawLine(o - QPoint(4, 0), o + QPoint(4, 0));
  p.drawLine(o - QPoint(0, 4), o + QPoint(0, 4));
  // The canvas zoom is drawing units per pixel.
  QtSchematicCanvas canvas(p, GridPoint{0, 0}, 1.0 / zoom_, QPointF(0, 0));
  ShapePainter painter;
  InitShapePainter(painter, canvas, kShapeFullColor);
  painter.penColor = 0;  // black ink
  // Selected primitives show their handles.
  DrawPrimitiveRange(painter, list_.begin(), list_.end(), kShapeDraw | kShapeHandles, false, 0);
  if (!polygon_.empty()) {
    // The points clicked so far, and the rubber line to the mouse.
    p.setPen(QPen(Qt::black, 1));
    for (std::size_t i = 1; i < polygon_.size(); ++i) p.drawLine(ToPixel(polygon_[i - 1]), ToPixel(polygon_[i]));
    p.setPen(QPen(Qt::blue, 1, Qt::DashLine));
    p.drawLine(ToPixel(polygon_.back()), ToPixel(mouse_));
  }
  if (resized_) {
    p.setPen(QPen(Qt::blue, 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    const GridRect r = ResizedRect();
    p.drawRect(QRect(ToPixel({r.left, r.top}), ToPixel({r.right, r.bottom})).normalized());
  }
  if (dragging_ && tool_ != 0) {
    p.setPen(QPen(Qt::blue, 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    const QPoint a = ToPixel(start_), b = ToPixel(last_);
    if (tool_ == kPrimLine)
      p.drawLine(a, b);
    else
      p.drawRect(QRect(a, b).normalized());
  }
}

bool ShapeArea::IsPolygonTool() const { return tool_ == kPrimPolyClosed || tool_ == kPrimPolyOpen; }

void ShapeArea::mousePressEvent(QMouseEvent* event) {
  setFocus();
  const QPoint pixel = event->position().toPoint();
  paste_.pressPixel = {pixel.x(), pixel.y()};
  paste_.count = 0;
  const GridPoint at = ToDrawing(pixel);
  if (!polygon_.empty()) {
    // A right-button press adds its point and ends the polygon; the left button adds its
    // point on release.
    if (event->button() == Qt::RightButton) {
      AddPolygonPoint(polygon_, Snapped(at));
      FinishPolygon();
    }
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  buttonDown_ = true;
  if (tool_ == kRootTool) {
    buttonDown_ = false;
    const ShapeRecord* shape = onChooseIncludedShape ? onChooseIncludedShape() : nullptr;
    if (shape) {
      const GridPoint p = Snapped(at);
      AddPayload(kPrimIncludedShape, MakeIncludePayload(p.x, p.y, 0, shape->name));
    }
    return;
  }
  if (tool_ == 0) {
    int handle = 0;
    ShapeEditPrimitive* hit = HitTestPrimitives(list_, at, &handle);
    // A handle of a selected box resizes it (the end points of an arc are not handles here).
    if (hit && hit->IsSelected() && handle != 0 && handle < kArcStartHandle) {
      resized_ = hit;
      handle_ = handle;
      keptBox_ = hit->bounds;
      start_ = last_ = Snapped(at);
      return;
    }
    if (!(event->modifiers() & Qt::ShiftModifier) && !(hit && hit->IsSelected()))
      for (ShapeEditPrimitive& node : list_) node.flags &= static_cast<std::uint16_t>(~kPrimSelected);
    if (hit) hit->flags |= kPrimSelected;
    start_ = last_ = Snapped(at);
    moved_ = {};
    dragging_ = hit != nullptr;
    update();
    StatesChanged();
    return;
  }
  start_ = last_ = mouse_ = Snapped(at);
  if (IsPolygonTool()) {
    polygon_.push_back(start_);
    setMouseTracking(true);
    update();
    return;
  }
  dragging_ = true;
}

void ShapeArea::mouseMoveEvent(QMouseEvent* event) {
  const GridPoint at = Snapped(ToDrawing(event->position().toPoint()));
  if (!polygon_.empty()) {
    mouse_ = at;
    update();
    return;
  }
  if (resized_) {
    last_ = at;
    update();
    return;
  }
  if (!dragging_) return;
  if (tool_ == 0) {
    const int dx = at.x - last_.x, dy = at.y - last_.y;
    if (dx || dy) {
      for (ShapeEditPrimitive& node : list_)
        if (node.IsSelected()) OffsetShapePrimitive(node, dx, dy);
      moved_ = {moved_.x + dx, moved_.y + dy};
    }
  }
  last_ = at;
  update();
}

void ShapeArea::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  buttonDown_ = false;
  if (!polygon_.empty()) {
    AddClickedPoint(Snapped(ToDrawing(event->position().toPoint())));
    return;
  }
  if (resized_) {
    last_ = Snapped(ToDrawing(event->position().toPoint()));
    const GridRect r = ResizedRect();
    ShapeEditPrimitive* node = resized_;
    resized_ = nullptr;
    if (!(r == keptBox_) && SetPrimitiveRect(*node, r)) {
      RecordShapeResize(undo_, keptBox_);
      Changed();
    }
    update();
    StatesChanged();
    return;
  }
  if (!dragging_) return;
  dragging_ = false;
  last_ = Snapped(ToDrawing(event->position().toPoint()));
  if (tool_ == 0) {
    if (moved_.x || moved_.y) {
      RecordShapeMove(undo_, moved_.x, moved_.y);
      Changed();
    }
    update();
    StatesChanged();
    return;
  }
  if (tool_ == kPrimMotor) {
    // A motor has one size: its box starts at the press.
    AddPrimitive(tool_, start_, GridPoint{start_.x + 48, start_.y + 40});
    return;
  }
  if (last_.x == start_.x && last_.y == start_.y && tool_ != kPrimText) {
    update();
    return;
  }
  if (tool_ == kPrimText && last_.x == start_.x) last_.x = start_.x + 8 * static_cast<int>(std::max<std::size_t>(1, text_.size()));
  AddPrimitive(tool_, start_, last_);
}

void ShapeArea::mouseDoubleClickEvent(QMouseEvent* event) {
  if (!polygon_.empty()) {
    FinishPolygon();
    return;
  }
  // Only a selected primitive is edited.
  ShapeEditPrimitive* hit = HitTestPrimitives(list_, ToDrawing(event->position().toPoint()), nullptr);
  if (hit && hit->IsSelected() && onEditPrimitive) {
    buttonDown_ = dragging_ = false;
    onEditPrimitive(*hit);
    return;
  }
  QWidget::mouseDoubleClickEvent(event);
}

void ShapeArea::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
    EditCommand(kShapeClearCommand);
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace qv
