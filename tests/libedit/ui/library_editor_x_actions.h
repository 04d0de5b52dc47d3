#pragma once
// Real mouse and key events for the library editors' tests on an X display (run_on_xvfb):
// xdotool moves, clicks, drags and types through the X server, as a user's hand would.
#include <QAction>
#include <QCursor>
#include <QPoint>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/xvfb_server.h"
#include "tests/platform/x_event_sync.h"

namespace qv::test {

inline bool XDoOnDisplay(const std::vector<std::string>& words) {
  return RunXdotool(qEnvironmentVariable("DISPLAY").toStdString(), words) == 0;
}
inline void XMoveTo(QPoint global) {
  if (PointerIsAt(global)) return;
  XDoOnDisplay({"mousemove", "--sync", std::to_string(global.x()), std::to_string(global.y())});
}
inline void XClickAt(QPoint global) {
  XMoveTo(global);
  XDoOnDisplay({"click", "1"});
}
inline void XClickOn(QWidget* widget) {
  if (widget) XClickAt(PlacedGlobalPoint(widget, widget->rect().center()));
}
// Clicks at a point of a widget and lets the program take the click.
inline void XClickIn(QWidget* widget, QPoint at) {
  XClickAt(PlacedGlobalPoint(widget, at));
  SyncWithXServer();
}
// A drag on a widget from one of its points to another with the button (1 left, 3 right)
// held, through the middle.
inline void XDrag(QWidget* widget, QPoint from, QPoint to, const char* button = "1") {
  const QPoint a = PlacedGlobalPoint(widget, from), b = PlacedGlobalPoint(widget, to);
  XMoveTo(a);
  XDoOnDisplay({"mousedown", button});
  XMoveTo((a + b) / 2);
  XMoveTo(b);
  XDoOnDisplay({"mouseup", button});
  SyncWithXServer();
}
// The time is a guard against a hang, not a pause: a busy machine gets a minute at least.
inline bool XWaitFor(const std::function<bool()>& condition, int milliseconds = 60000) {
  for (int waited = 0; waited < std::max(milliseconds, 60000); waited += 20) {
    if (condition()) return true;
    QTest::qWait(20);
  }
  return condition();
}
// The shown tool bar button of the dialog's action with the name.
inline QWidget* XToolButtonOf(QWidget* dialog, const char* name) {
  QAction* action = dialog->findChild<QAction*>(name);
  for (QObject* o : action ? action->associatedObjects() : QObjectList{})
    if (auto* button = qobject_cast<QToolButton*>(o); button && button->isVisible()) return button;
  return nullptr;
}
// A picture of the window as the screen shows it, into QV_SCREENSHOT_DIR when it is set.
inline void XShot(QWidget* window, const char* name) {
  const QByteArray folder = qgetenv("QV_SCREENSHOT_DIR");
  if (folder.isEmpty() || !window) return;
  SyncWithXServer();
  const QRect r = window->frameGeometry();
  window->screen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).save(QString::fromLocal8Bit(folder) + "/" + name + ".png");
}

}  // namespace qv::test
