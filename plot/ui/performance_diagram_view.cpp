#include "plot/ui/performance_diagram_view.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/color_table.h"
#include "platform/control_ids.h"

namespace qv {

PerformanceDiagramView::PerformanceDiagramView(QWidget* parent) : QWidget(parent) {
  SetControlId(this, kControlPerformanceDiagram);
  setMinimumSize(260, 170);
}

void PerformanceDiagramView::SetFunction(int function) {
  diagram_ = MakePerformanceDiagram(function);
  // The extent of the sample (both curves of the gain and phase table).
  const auto axis = [&](double v) { return diagram_.logX ? std::log10(v) : v; };
  bool first = true;
  for (std::size_t i = 0; i < diagram_.x.size(); ++i) {
    const double x = axis(diagram_.x[i]);
    double ys[2] = {diagram_.y[i], i < diagram_.y2.size() ? diagram_.y2[i] : diagram_.y[i]};
    for (double y : ys) {
      if (first) low_[0] = high_[0] = x, low_[1] = high_[1] = y, first = false;
      low_[0] = std::min(low_[0], x), high_[0] = std::max(high_[0], x);
      low_[1] = std::min(low_[1], y), high_[1] = std::max(high_[1], y);
    }
  }
  update();
}

QRect PerformanceDiagramView::PlotArea() const {
  const int line = fontMetrics().height();
  // A margin for the labels round the curve, one line under it for the help line.
  return rect().adjusted(line * 2, line + 2, -line * 2, -2 * line - 2);
}

QPoint PerformanceDiagramView::PointOf(int index) const {
  if (index < 0 || index >= static_cast<int>(diagram_.x.size())) return {};
  const QRect a = PlotArea();
  const double x = diagram_.logX ? std::log10(diagram_.x[static_cast<std::size_t>(index)]) : diagram_.x[static_cast<std::size_t>(index)];
  const double y = diagram_.y[static_cast<std::size_t>(index)];
  const double sx = high_[0] > low_[0] ? (x - low_[0]) / (high_[0] - low_[0]) : 0.5;
  const double sy = high_[1] > low_[1] ? (y - low_[1]) / (high_[1] - low_[1]) : 0.5;
  return {a.left() + static_cast<int>(std::lround(sx * a.width())), a.bottom() - static_cast<int>(std::lround(sy * a.height()))};
}

void PerformanceDiagramView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  ColorTable& colors = ColorTable::Get();
  p.fillRect(rect(), colors.Color(15));
  p.setPen(colors.Color(0));
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  const int line = fontMetrics().height();
  p.drawText(QRect(4, height() - line - 2, width() - 8, line), Qt::AlignLeft | Qt::AlignVCenter,
             QString::fromStdString(diagram_.help));
  if (diagram_.x.empty()) return;
  // The curve (and the phase curve of the gain and phase table).
  p.setPen(QPen(colors.Color(9), 2));
  QPolygon curve;
  for (std::size_t i = 0; i < diagram_.x.size(); ++i) curve << PointOf(static_cast<int>(i));
  p.drawPolyline(curve);
  if (!diagram_.y2.empty()) {
    std::vector<double> gain = diagram_.y;
    diagram_.y = diagram_.y2;
    QPolygon phase;
    for (std::size_t i = 0; i < diagram_.x.size(); ++i) phase << PointOf(static_cast<int>(i));
    diagram_.y = gain;
    p.setPen(QPen(colors.Color(12), 2));
    p.drawPolyline(phase);
  }
  // The labels: a marker on the point, the text beside it; two points get a dimension
  // line between them with the text over its middle.
  p.setPen(colors.Color(0));
  std::vector<QRect> taken;
  for (const DiagramLabel& l : diagram_.labels) {
    const QPoint a = PointOf(l.point);
    const int w = fontMetrics().horizontalAdvance(QString::fromStdString(l.text));
    if (l.toPoint >= 0) {
      const QPoint b = PointOf(l.toPoint);
      const int y = std::min(a.y(), b.y()) - line / 2 - 2;
      p.drawLine(a.x(), y, b.x(), y);
      p.drawLine(a.x(), y - 3, a.x(), y + 3);
      p.drawLine(b.x(), y - 3, b.x(), y + 3);
      const QRect box((a.x() + b.x() - w) / 2, y - 3 - line, w, line);
      taken.push_back(box);
      p.drawText(box, Qt::AlignLeft | Qt::AlignBottom, QString::fromStdString(l.text));
      continue;
    }
    p.drawEllipse(a, 3, 3);
    // Above the point, else below it, else further up: the first place no other label
    // takes.
    const int x = std::clamp(a.x() + 5, 2, std::max(width() - w - 2, 2));
    QRect box;
    for (int shift : {-line - 3, 4, -2 * line - 3, line + 4, -3 * line - 3}) {
      box = QRect(x, std::clamp(a.y() + shift, 1, height() - 2 * line - 4), w, line);
      if (std::none_of(taken.begin(), taken.end(), [&](const QRect& t) { return t.intersects(box); })) break;
    }
    taken.push_back(box);
    p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(l.text));
  }
}

}  // namespace qv
