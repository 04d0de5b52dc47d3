/*
 * Plots the curves of an IBIS model on a dotted grid with labelled axes. SetCurves stores the
 * curves, has Measure work out the axis ranges once and asks for a repaint; paintEvent then maps
 * each point into those ranges. Both walk the rows with the same tests for missing corners, so a
 * change to those tests belongs in both places. The curves are borrowed pointers, so the rows must
 * stay alive until the next SetCurves.
 */
#include "translate/ui/ibis_preview.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <limits>

#include "translate/ibis/ibis_table_math.h"
#include "translate/ibis_spice_prepare.h"

namespace qv {
namespace {

constexpr int kLabelHeight = 16, kLabelWidth = 56;

// A range widened to whole steps of 1, 2 or 5 times a power of ten, about ten of them.
void NiceRange(double& lo, double& hi) {
  // Equal ends would hand log10 a zero, so such a range is left alone and paintEvent deals with
  // it.
  if (!(hi > lo)) return;
  const double raw = (hi - lo) / 10;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  double step = power;
  // For -0.3 to 3.9 the raw step is 0.42 and the power 0.1, so 0.5 is the first step large enough
  // and the range becomes -0.5 to 4.
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (m * power >= raw) {
      step = m * power;
      break;
    }
  // The 1e-9 keeps an end that already lies on a step, give or take rounding, from moving out by a
  // whole step.
  lo = std::floor(lo / step + 1e-9) * step;
  hi = std::ceil(hi / step - 1e-9) * step;
}

QString Label(double v) { return QString::number(v, 'g', 3); }

}  // namespace

QColor IbisCurveColour(int index) {
  static const QColor colours[4] = {QColor(200, 0, 0), QColor(0, 0, 200), QColor(0, 140, 0), QColor(160, 0, 160)};
  // The mask keeps an index outside 0..3 within the table, so 5 gives the colour of 1.
  return colours[index & 3];
}

IbisPreview::IbisPreview(QWidget* parent) : QWidget(parent) {
  setMinimumSize(320, 220);
  setObjectName("IbisPreview");
}

void IbisPreview::SetCurves(std::vector<Curve> curves, int corners, bool waveforms) {
  curves_ = std::move(curves);
  corners_ = corners;
  waveforms_ = waveforms;
  Measure();
  update();
}

void IbisPreview::Measure() {
  bool first = true;
  for (const Curve& c : curves_)
    for (int corner : {ibis::kCornerTyp, ibis::kCornerMin, ibis::kCornerMax}) {
      // A corner without a value in the first row drops the whole curve for that corner; later
      // gaps drop just their own row.
      if (!(corners_ & corner) || !c.first || ibis::CornerState(*c.first, corner) != ibis::kValueGiven) continue;
      for (const ibis::RNGP* p = c.first; p; p = p->next) {
        if (ibis::CornerState(*p, corner) != ibis::kValueGiven) continue;
        const double x = ibis::CornerX(*p, corner), y = ibis::CornerY(*p, corner);
        if (first) xMin = xMax = x, yMin = yMax = y, first = false;
        xMin = std::min(xMin, x), xMax = std::max(xMax, x), yMin = std::min(yMin, y), yMax = std::max(yMax, y);
      }
    }
  if (first) xMin = 0, xMax = 1, yMin = 0, yMax = 1;
  NiceRange(yMin, yMax);
  if (waveforms_) {
    // Here 3.2 ns becomes 4 ns, where NiceRange would give 3.5 ns. The factor sits just below 1e9,
    // so that rounding cannot lift a product such as 3 above 3 and make ceil return 4.
    if (xMax > 1e-9 && xMax < 1e-8 && xMin == 0) {
      // Whole nanoseconds; a time already on one stays.
      xMax = std::ceil(xMax * std::nextafter(1e9, 0.0)) * 1e-9;
    } else {
      NiceRange(xMin, xMax);
    }
  }
}

void IbisPreview::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect pane(kLabelWidth, 2, width() - kLabelWidth - 4, height() - kLabelHeight - 6);
  painter.fillRect(rect(), palette().window());
  painter.fillRect(pane, Qt::white);
  painter.setPen(Qt::black);
  painter.drawRect(pane.adjusted(-1, -1, 0, 0));
  QPen grid(QColor(160, 160, 160));
  grid.setStyle(Qt::DotLine);
  painter.setPen(grid);
  for (int i = 1; i < 10; ++i) {
    const int x = pane.left() + pane.width() * i / 10, y = pane.top() + pane.height() * i / 10;
    painter.drawLine(x, pane.top(), x, pane.bottom());
    painter.drawLine(pane.left(), y, pane.right(), y);
  }
  double x0 = xMin, x1 = xMax, y0 = yMin, y1 = yMax;
  // Measure can leave both ends equal, for example with a constant current. The ends 1 and 0 keep
  // the divisions below from dividing by zero.
  if (x0 == x1) x0 = 1, x1 = 0;
  if (y0 == y1) y0 = 1, y1 = 0;
  painter.setPen(Qt::black);
  const int labelY = pane.bottom() + 3;
  painter.drawText(QRect(pane.left(), labelY, 80, kLabelHeight), Qt::AlignLeft, Label(x0));
  painter.drawText(QRect(pane.center().x() - 40, labelY, 80, kLabelHeight), Qt::AlignHCenter, Label((x0 + x1) / 2));
  painter.drawText(QRect(pane.right() - 80, labelY, 80, kLabelHeight), Qt::AlignRight, Label(x1));
  painter.drawText(QRect(0, pane.top(), kLabelWidth - 4, kLabelHeight), Qt::AlignRight, Label(y1));
  painter.drawText(QRect(0, pane.center().y() - kLabelHeight / 2, kLabelWidth - 4, kLabelHeight), Qt::AlignRight,
                   Label((y0 + y1) / 2));
  painter.drawText(QRect(0, pane.bottom() - kLabelHeight, kLabelWidth - 4, kLabelHeight), Qt::AlignRight, Label(y0));
  painter.setClipRect(pane);
  painter.setRenderHint(QPainter::Antialiasing);
  for (const Curve& c : curves_)
    for (int corner : {ibis::kCornerTyp, ibis::kCornerMin, ibis::kCornerMax}) {
      if (!(corners_ & corner) || !c.first || ibis::CornerState(*c.first, corner) != ibis::kValueGiven) continue;
      QPen pen(IbisCurveColour(c.colour));
      pen.setStyle(corner == ibis::kCornerTyp ? Qt::SolidLine : corner == ibis::kCornerMin ? Qt::DashLine : Qt::DotLine);
      painter.setPen(pen);
      QPolygonF line;
      for (const ibis::RNGP* p = c.first; p; p = p->next) {
        if (ibis::CornerState(*p, corner) != ibis::kValueGiven) continue;
        const double x = ibis::CornerX(*p, corner), y = ibis::CornerY(*p, corner);
        // Widget y grows downwards, so the height is taken off the bottom: 2.5 in a range of 0 to
        // 5 lies half the pane's height up.
        line << QPointF(pane.left() + (x - x0) / (x1 - x0) * pane.width(), pane.bottom() - (y - y0) / (y1 - y0) * pane.height());
      }
      painter.drawPolyline(line);
    }
}

}  // namespace qv
