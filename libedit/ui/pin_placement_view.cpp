#include "libedit/ui/pin_placement_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "circuit/component_definition.h"
#include "circuit/shape_primitives.h"
#include "editor/shape_drawing.h"
#include "editor/ui/qt_schematic_canvas.h"
#include "platform/qt_text.h"

namespace qv {

namespace {
constexpr int kFinePerGrid = 8;
}

PinPlacementView::PinPlacementView(QWidget* parent) : QWidget(parent) {
  setObjectName("PinPlacement");
  setMinimumSize(240, 180);
}

void PinPlacementView::SetDefinition(ComponentDefinition* definition) {
  definition_ = definition;
  dragged_ = -1;
  update();
}

void PinPlacementView::SetZoom(double zoom) {
  zoom_ = std::clamp(zoom, 0.5, 8.0);
  update();
}

// The shape's origin sits so that the shape's rectangle is centred in the view.
QPointF PinPlacementView::Origin() const {
  if (dragged_ >= 0) return dragOrigin_;
  GridRect r{0, 0, 0, 0};
  if (definition_ && definition_->shape && definition_->shape != &g_autoMacroShape) r = definition_->shape->bounds;
  if (definition_) {
    for (const ComponentPin& p : definition_->pins) {
      r.left = std::min(r.left, p.x * kFinePerGrid);
      r.right = std::max(r.right, p.x * kFinePerGrid);
      r.top = std::min(r.top, p.y * kFinePerGrid);
      r.bottom = std::max(r.bottom, p.y * kFinePerGrid);
    }
  }
  const double cx = (r.left + r.right) / 2.0 * zoom_, cy = (r.top + r.bottom) / 2.0 * zoom_;
  // Whole grid points land on whole pixels.
  return QPointF(std::round(width() / 2.0 - cx), std::round(height() / 2.0 - cy));
}

QPoint PinPlacementView::PinPoint(int n) const {
  if (!definition_ || n < 0 || n >= definition_->PinCount()) return {};
  const QPointF o = Origin();
  const ComponentPin& p = definition_->pins[static_cast<std::size_t>(n)];
  return QPoint(static_cast<int>(std::lround(o.x() + p.x * kFinePerGrid * zoom_)),
                static_cast<int>(std::lround(o.y() + p.y * kFinePerGrid * zoom_)));
}

int PinPlacementView::PinAt(QPoint point) const {
  if (!definition_) return -1;
  for (int n = 0; n < definition_->PinCount(); ++n) {
    const QPoint d = PinPoint(n) - point;
    if (std::abs(d.x()) <= 5 && std::abs(d.y()) <= 5) return n;
  }
  return -1;
}

void PinPlacementView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  p.setPen(QColor(90, 90, 90));
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  if (!definition_) return;
  const QPointF o = Origin();
  if (definition_->shape && definition_->shape != &g_autoMacroShape) {
    QtSchematicCanvas canvas(p, GridPoint{0, 0}, 1.0 / zoom_, o);
    ShapePainter painter;
    InitShapePainter(painter, canvas, kShapeFullColor);
  painter.penColor = 0;  // black ink
    DrawShapeTree(painter, *definition_->shape, 0, 0, 0, kShapeDraw);
  }
  p.setRenderHint(QPainter::Antialiasing, false);
  PinNamer namer(*definition_);
  for (int n = 0; n < definition_->PinCount(); ++n) {
    const QPoint at = PinPoint(n);
    p.setPen(n == dragged_ ? Qt::red : Qt::darkBlue);
    p.setBrush(n == dragged_ ? QBrush(Qt::red) : QBrush(Qt::darkBlue));
    p.drawEllipse(at, 3, 3);
    p.setPen(Qt::darkGreen);
    p.drawText(at + QPoint(5, -4), Utf8(namer.Name(n)));
  }
}

void PinPlacementView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  dragOrigin_ = Origin();
  dragged_ = PinAt(event->position().toPoint());
  if (dragged_ >= 0 && beforeChange) beforeChange();
  update();
}

void PinPlacementView::mouseMoveEvent(QMouseEvent* event) {
  if (dragged_ < 0 || !definition_) return;
  const QPointF o = dragOrigin_;
  const QPointF at = event->position();
  ComponentPin& pin = definition_->pins[static_cast<std::size_t>(dragged_)];
  pin.x = static_cast<std::int16_t>(std::lround((at.x() - o.x()) / (kFinePerGrid * zoom_)));
  pin.y = static_cast<std::int16_t>(std::lround((at.y() - o.y()) / (kFinePerGrid * zoom_)));
  update();
}

void PinPlacementView::mouseReleaseEvent(QMouseEvent* event) {
  if (dragged_ < 0) return;
  mouseMoveEvent(event);
  dragged_ = -1;
  if (afterChange) afterChange();
  update();
}

}  // namespace qv
