/*
 * Draws the limits grid's icons with plain QPainter calls. Each of the three entry points saves
 * the painter, reduces the zone to a centred square, paints a common frame and puts its picture on
 * top, then restores the painter so that the caller's pen, brush and hints survive. The frame has
 * to come first, because its fill would cover whatever was already drawn. Sizes are fractions of
 * the square, apart from a few fixed pixel margins, so the pictures scale with the zone.
 */
#include "analysis/ui/limits_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace qv {
namespace {

// Dark ink marks the plain state (linear, not printed, chart type 0); the blue below marks the
// others.
const QColor kInk(40, 40, 40);
const QColor kOnInk(0, 90, 200);

// The icon's square, inset from the zone.
QRectF Square(const QRect& zone) {
  // The shorter side counts, so a wide zone still gets a square. A 20 x 20 zone at the origin has
  // the integer centre 9 and side 16, so the square runs from 1.5 to 17.5; the half pixel puts
  // one-pixel lines on pixel centres.
  const double side = std::min(zone.width(), zone.height()) - 4.0;
  return QRectF(zone.center().x() - side / 2.0 + 0.5, zone.center().y() - side / 2.0 + 0.5, side, side);
}

// Leaves its own pen and brush set, so callers choose theirs afterwards.
void DrawFrame(QPainter& p, const QRectF& r) {
  p.setPen(QPen(QColor(150, 150, 150), 1));
  p.setBrush(QColor(250, 250, 250));
  p.drawRoundedRect(r, 2, 2);
}

// Tick positions along 0..1: even for linear, two decades of log spacing.
std::vector<double> Ticks(bool logarithmic) {
  std::vector<double> t;
  if (!logarithmic) {
    for (int i = 0; i <= 5; ++i) t.push_back(i / 5.0);
    return t;
  }
  // k takes 1, 2, 3, 6 and 9, which gives 0, 0.15, 0.24, 0.39 and 0.48 in the first decade and the
  // same plus 0.5 in the second.
  for (int decade = 0; decade < 2; ++decade)
    for (int k = 1; k <= 9; k += (k < 3 ? 1 : 3)) t.push_back((decade + std::log10(k)) / 2.0);
  // The loop stops near 0.98, so the end of the axis is added here.
  t.push_back(1.0);
  return t;
}

void DrawAxis(QPainter& p, const QRectF& r, bool vertical, bool logarithmic) {
  const QColor ink = logarithmic ? kOnInk : kInk;
  p.setPen(QPen(ink, 1.2));
  const double inset = r.width() * 0.18;
  const QRectF a = r.adjusted(inset, inset, -inset, -inset);
  if (!vertical) {
    const double y = a.bottom() - a.height() * 0.25;
    p.drawLine(QPointF(a.left(), y), QPointF(a.right(), y));
    for (double t : Ticks(logarithmic)) {
      const double x = a.left() + t * a.width();
      p.drawLine(QPointF(x, y), QPointF(x, y - a.height() * 0.45));
    }
  } else {
    const double x = a.left() + a.width() * 0.25;
    p.drawLine(QPointF(x, a.top()), QPointF(x, a.bottom()));
    for (double t : Ticks(logarithmic)) {
      // Screen y grows downwards, so subtracting makes the ticks climb from the bottom.
      const double y = a.bottom() - t * a.height();
      p.drawLine(QPointF(x, y), QPointF(x + a.width() * 0.45, y));
    }
  }
}

void DrawPage(QPainter& p, const QRectF& r, bool printed) {
  const double inset = r.width() * 0.2;
  const QRectF page = r.adjusted(inset, inset * 0.7, -inset, -inset * 0.7);
  p.setPen(QPen(printed ? kOnInk : kInk, 1.0));
  p.setBrush(Qt::white);
  p.drawRect(page);
  if (!printed) return;
  for (int i = 1; i <= 4; ++i) {
    const double y = page.top() + page.height() * i / 5.0;
    p.drawLine(QPointF(page.left() + 2, y), QPointF(page.right() - 2, y));
  }
}

}  // namespace

void DrawLimitsIcon(QPainter& painter, const QRect& zone, LimitsIcon icon, bool on) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  const QRectF r = Square(zone);
  DrawFrame(painter, r);
  switch (icon) {
    case LimitsIcon::kXScale: DrawAxis(painter, r, false, on); break;
    case LimitsIcon::kYScale: DrawAxis(painter, r, true, on); break;
    case LimitsIcon::kNumericOutput: DrawPage(painter, r, on); break;
  }
  painter.restore();
}

void DrawColorSwatch(QPainter& painter, const QRect& zone, const QColor& color) {
  painter.save();
  const QRectF r = Square(zone);
  DrawFrame(painter, r);
  painter.setPen(QPen(kInk, 1));
  painter.setBrush(color);
  painter.drawRect(r.adjusted(2, 3, -2, -3));
  painter.restore();
}

void DrawChartTypeIcon(QPainter& painter, const QRect& zone, int chartType) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  const QRectF r = Square(zone);
  DrawFrame(painter, r);
  const QRectF a = r.adjusted(r.width() * 0.15, r.width() * 0.15, -r.width() * 0.15, -r.width() * 0.15);
  painter.setPen(QPen(chartType == 0 ? kInk : kOnInk, 1.0));
  // Drops the frame's fill; otherwise the inner circles would paint over the outlines beneath
  // them.
  painter.setBrush(Qt::NoBrush);
  if (chartType == 0) {
    painter.drawRect(a);
    for (int i = 1; i < 3; ++i) {
      painter.drawLine(QPointF(a.left() + a.width() * i / 3, a.top()), QPointF(a.left() + a.width() * i / 3, a.bottom()));
      painter.drawLine(QPointF(a.left(), a.top() + a.height() * i / 3), QPointF(a.right(), a.top() + a.height() * i / 3));
    }
  } else if (chartType == 1) {
    painter.drawEllipse(a);
    painter.drawEllipse(a.adjusted(a.width() / 4, a.height() / 4, -a.width() / 4, -a.height() / 4));
    painter.drawLine(QPointF(a.left(), a.center().y()), QPointF(a.right(), a.center().y()));
    painter.drawLine(QPointF(a.center().x(), a.top()), QPointF(a.center().x(), a.bottom()));
  } else {
    painter.drawEllipse(a);
    // Constant-resistance circles touch the right edge; the real axis crosses.
    painter.drawEllipse(QRectF(a.center().x(), a.top() + a.height() / 4, a.width() / 2, a.height() / 2));
    painter.drawLine(QPointF(a.left(), a.center().y()), QPointF(a.right(), a.center().y()));
    QPainterPath arc;
    arc.moveTo(a.right(), a.center().y());
    // The circle is centred on the top right corner of the square; sweeping clockwise from its
    // lowest point, where moveTo already stands, ends at the top of the outer circle.
    arc.arcTo(QRectF(a.center().x(), a.top() - a.height() / 2, a.width(), a.height()), 270, -90);
    painter.drawPath(arc);
  }
  painter.restore();
}

}  // namespace qv
