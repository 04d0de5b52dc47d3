#include "editor/ui/mode_cursors.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace qv {
namespace {

constexpr int kSize = 32;
constexpr int kHot = 7;  // the crosshair's centre: the point a press acts on

// The sign of a mode, drawn in the box right of and below the crosshair (16..30).
void DrawSign(QPainter& p, int mode) {
  const QRectF box(15.5, 15.5, 14, 12);
  switch (mode) {
    case 17562: {  // Component: a resistor's zigzag between two leads
      QPainterPath path(QPointF(14, 22));
      path.lineTo(17, 22);
      const double xs[] = {18.5, 20.5, 22.5, 24.5, 26.5};
      for (int i = 0; i < 5; ++i) path.lineTo(xs[i], i % 2 ? 25 : 19);
      path.lineTo(28, 22);
      path.lineTo(31, 22);
      p.drawPath(path);
      break;
    }
    case 17563:  // Text
      p.drawLine(QPointF(17, 17), QPointF(27, 17));
      p.drawLine(QPointF(22, 17), QPointF(22, 28));
      break;
    case 17564:  // Wire: a corner
      p.drawPolyline(QPolygonF({QPointF(16, 17), QPointF(28, 17), QPointF(28, 28)}));
      break;
    case 17565:  // Diagonal wire
      p.drawLine(QPointF(16, 17), QPointF(28, 28));
      break;
    case 17579:  // Flag
      p.drawLine(QPointF(18, 16), QPointF(18, 29));
      p.drawPolygon(QPolygonF({QPointF(18, 16), QPointF(28, 19), QPointF(18, 22)}));
      break;
    case 17567:  // Help
      p.drawText(box, Qt::AlignCenter, "?");
      break;
    case 17580:  // Info
      p.drawText(box, Qt::AlignCenter, "i");
      break;
    case 17568: p.drawLine(QPointF(16, 28), QPointF(29, 17)); break;  // Line
    case 17569: p.drawEllipse(box); break;                            // Ellipse
    case 17570: p.drawRect(box); break;                               // Rectangle
    case 17571:                                                        // Diamond
      p.drawPolygon(QPolygonF({QPointF(22.5, 15.5), QPointF(29.5, 21.5), QPointF(22.5, 27.5), QPointF(15.5, 21.5)}));
      break;
    case 17572: p.drawArc(box, 0, 180 * 16); break;                  // Arc
    case 17578: p.drawPie(box, 30 * 16, 270 * 16); break;            // Pie
    case 17573: p.drawText(box, Qt::AlignCenter, "{"); break;
    case 17574: p.drawText(box, Qt::AlignCenter, "}"); break;
    case 17575: p.drawText(box, Qt::AlignCenter, "{}"); break;
    default:  // Picture, Polygon and the rest: a frame with a corner folded
      p.drawPolygon(QPolygonF({QPointF(16, 16), QPointF(25, 16), QPointF(29, 20), QPointF(29, 28), QPointF(16, 28)}));
      break;
  }
}

QPixmap DrawModeCursor(int mode) {
  QPixmap pixmap(kSize, kSize);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing, false);
  QFont font = p.font();
  font.setPixelSize(12);
  font.setBold(true);
  p.setFont(font);
  // Each stroke twice: a white halo under the black line, so the pointer shows on any
  // background.
  for (int pass = 0; pass < 2; ++pass) {
    p.setPen(QPen(pass ? Qt::black : Qt::white, pass ? 1 : 3));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(kHot, 0), QPointF(kHot, kHot - 2));
    p.drawLine(QPointF(kHot, kHot + 2), QPointF(kHot, 2 * kHot));
    p.drawLine(QPointF(0, kHot), QPointF(kHot - 2, kHot));
    p.drawLine(QPointF(kHot + 2, kHot), QPointF(2 * kHot, kHot));
    DrawSign(p, mode);
  }
  return pixmap;
}

}  // namespace

QCursor ModeCursor(int mode) {
  if (mode == 17561 || mode == 0) return QCursor(Qt::ArrowCursor);
  // Made on each call: a pointer kept past the application's end would outlive its display.
  return QCursor(DrawModeCursor(mode), kHot, kHot);
}

}  // namespace qv
