#include "tests/platform/qt_input.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <string>
#include <vector>

#include "tests/platform/x_event_sync.h"
#include "tests/support/xvfb_server.h"

namespace qv::test {
namespace {

std::string Display() { return qEnvironmentVariable("DISPLAY").toStdString(); }

void Xdo(const std::vector<std::string>& arguments) {
  RunXdotool(Display(), arguments);
  LetEventsArrive();
}

// xdotool's name of a key with its modifiers ("ctrl+shift+Left").
std::string KeyName(Qt::Key key, Qt::KeyboardModifiers modifiers) {
  std::string name;
  if (modifiers & Qt::ControlModifier) name += "ctrl+";
  if (modifiers & Qt::AltModifier) name += "alt+";
  if (modifiers & Qt::ShiftModifier) name += "shift+";
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return name + static_cast<char>('a' + (key - Qt::Key_A));
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return name + static_cast<char>('0' + (key - Qt::Key_0));
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return name + "F" + std::to_string(key - Qt::Key_F1 + 1);
  switch (key) {
    case Qt::Key_Left: return name + "Left";
    case Qt::Key_Right: return name + "Right";
    case Qt::Key_Up: return name + "Up";
    case Qt::Key_Down: return name + "Down";
    case Qt::Key_Home: return name + "Home";
    case Qt::Key_End: return name + "End";
    case Qt::Key_PageUp: return name + "Prior";
    case Qt::Key_PageDown: return name + "Next";
    case Qt::Key_Delete: return name + "Delete";
    case Qt::Key_Backspace: return name + "BackSpace";
    case Qt::Key_Return: return name + "Return";
    case Qt::Key_Escape: return name + "Escape";
    case Qt::Key_Tab: return name + "Tab";
    case Qt::Key_Space: return name + "space";
    case Qt::Key_BracketRight: return name + "bracketright";
    default: return name + "space";
  }
}

void MoveMouseTo(QWidget* widget, QPoint at) {
  const QPoint global = PlacedGlobalPoint(widget, at);
  if (PointerIsAt(global)) return;
  Xdo({"mousemove", "--sync", std::to_string(global.x()), std::to_string(global.y())});
}

}  // namespace

bool OnRealX() { return QGuiApplication::platformName() == "xcb"; }

void LetEventsArrive() {
  // Real events come through the server: they have all been handled once a marker sent
  // after them is back.
  SyncWithXServer();
}

void FocusForInput(QWidget* widget) {
  QWidget* window = widget->window();
  if (!window->isVisible()) window->show();
  // A window manager gives the focus to a window it has just framed once it gets to it:
  // a window the program showed a moment ago (the limits window an analysis opens) would
  // take the focus back after the activation below. Each shown window is waited for until
  // the manager has placed it (its answer, the configure event, ends that race).
  for (QWidget* shown : QApplication::topLevelWidgets())
    if (shown->isVisible() && !shown->isMinimized() && shown->windowHandle() &&
        (shown->windowType() == Qt::Window || shown->windowType() == Qt::Dialog))
      (void)WaitUntilPlaced(shown);
  window->raise();
  window->activateWindow();
  (void)QTest::qWaitForWindowExposed(window, 60000);
  (void)QTest::qWaitForWindowActive(window, 60000);
  widget->setFocus(Qt::OtherFocusReason);
  LetEventsArrive();
}

void TypeText(QWidget* widget, const QString& text) {
  if (!OnRealX()) {
    QTest::keyClicks(widget, text);
    return;
  }
  Xdo({"type", "--delay", "12", text.toStdString()});
}

void PressKey(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers) {
  if (!OnRealX()) {
    QTest::keyClick(widget, key, modifiers);
    return;
  }
  Xdo({"key", "--delay", "12", KeyName(key, modifiers)});
}

void DragMouse(QWidget* widget, QPoint from, QPoint to) {
  if (!OnRealX()) {
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, from);
    QMouseEvent move(QEvent::MouseMove, to, widget->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, to);
    return;
  }
  MoveMouseTo(widget, from);
  Xdo({"mousedown", "1"});
  const QPoint middle = (from + to) / 2;
  MoveMouseTo(widget, middle);
  MoveMouseTo(widget, to);
  Xdo({"mouseup", "1"});
}

void ClickMouse(QWidget* widget, QPoint at, Qt::MouseButton button) {
  if (!OnRealX()) {
    QTest::mouseClick(widget, button, Qt::NoModifier, at);
    return;
  }
  MoveMouseTo(widget, at);
  Xdo({"click", button == Qt::RightButton ? "3" : "1"});
}

void DoubleClickMouse(QWidget* widget, QPoint at) {
  if (!OnRealX()) {
    // As the window system delivers one: press, release, then the second press as a
    // double click, release.
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
    QMouseEvent twice(QEvent::MouseButtonDblClick, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &twice);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, at);
    return;
  }
  MoveMouseTo(widget, at);
  Xdo({"click", "--repeat", "2", "--delay", "60", "1"});
}

}  // namespace qv::test
