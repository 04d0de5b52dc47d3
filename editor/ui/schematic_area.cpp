/*
 * Passes the widget's Qt events on to the CCirView, with mouse positions rounded to whole pixels,
 * and keeps no state but the reference to that view. Keys take two steps: event() claims a key
 * while Qt still offers it as a possible shortcut, then Qt delivers it as a normal press to
 * keyPressEvent, which hands it to AreaKey. eventFilter sends a smaller set of keys to AreaKey
 * when they are bound for a watched object.
 */
#include "editor/ui/schematic_area.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QWheelEvent>

#include "editor/ui/schematic_view.h"

namespace qv {

SchematicArea::SchematicArea(CCirView& view) : QWidget(&view), view_(view) {
  // Qt no longer clears the background before a paint, so PaintArea has to cover the whole exposed
  // rectangle.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking, mouse moves would arrive only while a button is held.
  setMouseTracking(true);
  setObjectName("SchematicArea");
}

void SchematicArea::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  view_.PaintArea(painter, event->rect());
}

void SchematicArea::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  view_.AreaResized();
}

void SchematicArea::wheelEvent(QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  // An event without any turn is left to the parent. A purely sideways turn still reaches the
  // view, with a delta of 0.
  if (delta == 0 && event->angleDelta().x() == 0) {
    event->ignore();
    return;
  }
  view_.AreaWheel(event->position().toPoint(), delta, event->modifiers() & Qt::ControlModifier);
  event->accept();
}

void SchematicArea::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  view_.AreaPress(event->position().toPoint(), event->button(), event->modifiers());
}

void SchematicArea::mouseMoveEvent(QMouseEvent* event) {
  view_.AreaMove(event->position().toPoint(), event->buttons(), event->modifiers());
}

void SchematicArea::mouseReleaseEvent(QMouseEvent* event) {
  view_.AreaRelease(event->position().toPoint(), event->button(), event->modifiers());
}

void SchematicArea::mouseDoubleClickEvent(QMouseEvent* event) {
  // Qt sends this event in place of the second press, so a quick second right click is passed on
  // as an ordinary press and does not get lost.
  if (event->button() == Qt::LeftButton) view_.AreaDoubleClick(event->position().toPoint(), event->modifiers());
  else if (event->button() == Qt::RightButton) view_.AreaPress(event->position().toPoint(), Qt::RightButton, event->modifiers());
}

void SchematicArea::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Shift || event->key() == Qt::Key_Control) {
    view_.AreaModifiers(event->modifiers());
    return;
  }
  // Keys the view declines go to the base class, which lets them travel on to the parent.
  if (!view_.AreaKey(event->key(), event->modifiers())) QWidget::keyPressEvent(event);
}

void SchematicArea::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Shift || event->key() == Qt::Key_Control) view_.AreaModifiers(event->modifiers());
  QWidget::keyReleaseEvent(event);
}

void SchematicArea::leaveEvent(QEvent* event) {
  view_.AreaLeft();
  QWidget::leaveEvent(event);
}

void SchematicArea::focusOutEvent(QFocusEvent* event) {
  view_.HideCrosshair();
  QWidget::focusOutEvent(event);
}

bool SchematicArea::eventFilter(QObject* watched, QEvent* event) {
  // The result of AreaKey decides: true stops the key here, false lets the watched object have it.
  // Keys without Ctrl, and Ctrl+Shift+G, pass through.
  if (event->type() == QEvent::KeyPress && watched != this) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool ctrl = key->modifiers() & Qt::ControlModifier;
    const bool shift = key->modifiers() & Qt::ShiftModifier;
    const int k = key->key();
    if (ctrl && ((k == Qt::Key_G && !shift) || k == Qt::Key_PageUp || k == Qt::Key_PageDown || k == Qt::Key_Plus ||
                 k == Qt::Key_Minus || k == Qt::Key_Equal))
      return view_.AreaKey(k, key->modifiers());
  }
  return QWidget::eventFilter(watched, event);
}

bool SchematicArea::event(QEvent* event) {
  // The view's keys reach it before the main window's shortcuts take them.
  if (event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers m = key->modifiers();
    const int k = key->key();
    const bool ctrl = m & Qt::ControlModifier;
    // Accepting the event makes Qt send the key as a press instead of firing a shortcut. So Ctrl+R
    // comes to the view, while Ctrl+Shift+R fails each test and stays free for a shortcut.
    if ((ctrl && (k == Qt::Key_Left || k == Qt::Key_Right || k == Qt::Key_Up || k == Qt::Key_Down ||
                  k == Qt::Key_Home || k == Qt::Key_End || k == Qt::Key_PageUp || k == Qt::Key_PageDown ||
                  k == Qt::Key_Plus || k == Qt::Key_Minus || k == Qt::Key_Equal ||
                  // Ctrl+Shift+G is the main window's Global Settings.
                  (k == Qt::Key_G && !(m & Qt::ShiftModifier)))) ||
        k == Qt::Key_PageUp || k == Qt::Key_PageDown ||
        // The editing keys: modes, rotation, Delete, Space and Esc (with Shift the Ctrl
        // keys are the main window's: Ctrl+Shift+W prints the window image).
        (ctrl && !(m & Qt::ShiftModifier) && (k == Qt::Key_E || k == Qt::Key_D || k == Qt::Key_W || k == Qt::Key_R)) ||
        (!ctrl && (k == Qt::Key_Delete || k == Qt::Key_Space || k == Qt::Key_Escape))) {
      event->accept();
      return true;
    }
  }
  return QWidget::event(event);
}

}  // namespace qv
