/*
 * Converts widget points to screen points and sets the mouse pointer.
 */
#include "platform/pointer_moves.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace qv {

QPoint ControlScreenPoint(const QWidget* control, bool centre) {
  const QRect r = control->rect();
  // A 101 by 21 control gives (50, 10) centred, otherwise (4, 10).
  const QPoint local(centre ? r.width() / 2 : 4, r.height() / 2);
  return control->mapToGlobal(local);
}

QPoint ClientScreenPoint(const QWidget* window, QPoint client) { return window->mapToGlobal(client); }

bool PointOnScreen(QPoint screen) {
  // virtualGeometry spans the screen's whole virtual desktop, not one monitor.
  for (const QScreen* s : QGuiApplication::screens())
    if (s->virtualGeometry().contains(screen)) return true;
  return false;
}

void MovePointerTo(QPoint screen) { QCursor::setPos(screen); }

}  // namespace qv
