/*
 * Changes the cursor of single widgets while giving way to a wait cursor that covers the whole
 * application. Both sides meet in one counter: each live WaitCursor raises it, and
 * SetWidgetCursor, through which the arrow, drag and sizing setters go, refuses while it is above
 * zero.
 */
#include "platform/shared_cursors.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QWidget>

namespace qv {
namespace {
// A count rather than a flag, so that nested waits block widget cursors until the last one ends.
int g_waitCursors = 0;
}  // namespace

WaitCursor::WaitCursor() {
  ++g_waitCursors;
  QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor() {
  QApplication::restoreOverrideCursor();
  --g_waitCursors;
}

bool SetWidgetCursor(QWidget* widget, const QCursor& cursor) {
  if (!widget || g_waitCursors > 0) return false;
  // Drawn cursors all have the bitmap shape: those differ by their pictures.
  const QCursor current = widget->cursor();
  // Copies of one pixmap share a cache key, so setting the box-drag cursor repeatedly costs no
  // further setCursor call.
  const bool same = current.shape() == cursor.shape() &&
                    (cursor.shape() != Qt::BitmapCursor || current.pixmap().cacheKey() == cursor.pixmap().cacheKey());
  if (!same) widget->setCursor(cursor);
  return true;
}

bool SetArrowCursor(QWidget* widget) { return SetWidgetCursor(widget, QCursor(Qt::ArrowCursor)); }
QCursor BoxDragCursor() {
  // Built at the first call, because a QPixmap needs the running application.
  static const QCursor cursor = [] {
    // A hand seen from its back, gripping: four fingers over the palm and the thumb at
    // the side, in the ink colour over white.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath hand;
    hand.addRoundedRect(QRectF(8.5, 13.5, 15, 12), 4, 4);
    for (int finger = 0; finger < 4; ++finger) hand.addRoundedRect(QRectF(8.5 + 3.75 * finger, 8.5, 3.75, 9), 1.8, 1.8);
    hand.addRoundedRect(QRectF(4.5, 15.5, 6, 4), 2, 2);
    painter.setPen(QPen(QColor(0x2f, 0x3b, 0x48), 1.25));
    painter.setBrush(Qt::white);
    painter.drawPath(hand.simplified());
    // simplified() merged the shapes into one outline, so the gaps between the fingers, at x
    // 12.25, 16 and 19.75, are drawn separately.
    for (int finger = 1; finger < 4; ++finger)
      painter.drawLine(QPointF(8.5 + 3.75 * finger, 9.5), QPointF(8.5 + 3.75 * finger, 15.5));
    painter.end();
    return QCursor(pixmap, 16, 16);
  }();
  return cursor;
}

bool SetBoxDragCursor(QWidget* widget) { return SetWidgetCursor(widget, BoxDragCursor()); }

bool SetSizeWECursor(QWidget* widget) { return SetWidgetCursor(widget, QCursor(Qt::SizeHorCursor)); }

QCursor SplitterCursor(int hitCode) {
  switch (hitCode) {
    case kCursorSizeAll: return QCursor(Qt::SizeAllCursor);
    case kCursorSizeWE: return QCursor(Qt::SizeHorCursor);
    case kCursorSizeNS: return QCursor(Qt::SizeVerCursor);
    default: return QCursor(Qt::ArrowCursor);
  }
}

}  // namespace qv
