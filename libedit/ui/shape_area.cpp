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
    default:
      payload = MakeRectPayload(box);
      break;
  }
  for (ShapeEditPrimitive& node : list_) node.flags &= static_cast<std::uint16_t>(~kPrimSelected);
  ShapeEditPrimitive* added = AddEditPrimitive(list_, payload, 0, 0, code, kPrimSelected, 0);
  update();
  if (added && onChanged) onChanged();
  return added;
}

int ShapeArea::DeleteSelection() {
  int removed = 0;
  for (auto it = list_.begin(); it != list_.end();) {
    auto next = std::next(it);
    if (it->IsSelected()) {
      RemoveEditPrimitive(list_, *it);
      ++removed;
    }
    it = next;
  }
  update();
  if (removed && onChanged) onChanged();
  return removed;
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
  DrawPrimitiveRange(painter, list_.begin(), list_.end(), kShapeDraw, false, 0);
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

void ShapeArea::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  setFocus();
  const GridPoint at = ToDrawing(event->position().toPoint());
  if (tool_ == 0) {
    int handle = 0;
    ShapeEditPrimitive* hit = HitTestPrimitives(list_, at, &handle);
    if (!(event->modifiers() & Qt::ShiftModifier) && !(hit && hit->IsSelected()))
      for (ShapeEditPrimitive& node : list_) node.flags &= static_cast<std::uint16_t>(~kPrimSelected);
    if (hit) hit->flags |= kPrimSelected;
    start_ = last_ = Snapped(at);
    dragging_ = hit != nullptr;
    update();
    return;
  }
  start_ = last_ = Snapped(at);
  dragging_ = true;
}

void ShapeArea::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return;
  const GridPoint at = Snapped(ToDrawing(event->position().toPoint()));
  if (tool_ == 0) {
    const int dx = at.x - last_.x, dy = at.y - last_.y;
    if (dx || dy) {
      for (ShapeEditPrimitive& node : list_)
        if (node.IsSelected()) OffsetShapePrimitive(node, dx, dy);
    }
  }
  last_ = at;
  update();
}

void ShapeArea::mouseReleaseEvent(QMouseEvent* event) {
  if (!dragging_ || event->button() != Qt::LeftButton) return;
  dragging_ = false;
  last_ = Snapped(ToDrawing(event->position().toPoint()));
  if (tool_ == 0) {
    if (onChanged && (last_.x != start_.x || last_.y != start_.y)) onChanged();
    update();
    return;
  }
  if (last_.x == start_.x && last_.y == start_.y && tool_ != kPrimText) {
    update();
    return;
  }
  if (tool_ == kPrimText && last_.x == start_.x) last_.x = start_.x + 8 * static_cast<int>(std::max<std::size_t>(1, text_.size()));
  AddPrimitive(tool_, start_, last_);
}

void ShapeArea::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Delete) {
    DeleteSelection();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace qv
