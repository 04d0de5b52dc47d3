/*
 * Lets the user drag one item of the tree onto another and tells the owner about it through
 * callbacks; it moves no items itself. A press records the candidate, movement past the platform's
 * drag distance turns it into a drag, and Track then keeps target, highlight, cursor and status
 * current until a release runs EndDrag. Qt's own drag and drop is switched off, so these mouse
 * handlers alone decide what a drag does.
 */
#include "libedit/ui/component_tree.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

namespace qv {

ComponentTree::ComponentTree(QWidget* parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  setDragDropMode(QAbstractItemView::NoDragDrop);
  setMouseTracking(false);
}

void ComponentTree::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && !dragging_) {
    source_ = itemAt(event->position().toPoint());
    pressAt_ = event->position().toPoint();
    pressed_ = source_ != nullptr;
  }
  QTreeWidget::mousePressEvent(event);
}

void ComponentTree::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (!dragging_) {
    // The distance is the sum of both axes: with a start distance of 10, a move of 6 right and 4
    // down begins the drag, 6 and 3 does not.
    if (!pressed_ || !(event->buttons() & Qt::LeftButton) ||
        (at - pressAt_).manhattanLength() < QApplication::startDragDistance()) {
      QTreeWidget::mouseMoveEvent(event);
      return;
    }
    dragging_ = true;
    copy_ = into_ = false;
    // Without a tracked item the drag has no target, and EndDrag then drops nothing.
    target_ = nullptr;
    // Mouse events of a tree arrive at its viewport, in the viewport's coordinates.
    viewport()->grabMouse();
    // The key handlers need the focus to see Ctrl pressed or released while the mouse rests.
    setFocus();
  }
  copy_ = (event->modifiers() & Qt::ControlModifier) != 0;
  Track(at);
}

void ComponentTree::Track(QPoint at) {
  const QPoint inViewport = at;
  // Outside the top or bottom each mouse move scrolls one step. target_ and into_ keep their last
  // values, so a release there still uses the last highlighted item.
  if (inViewport.y() < 0) {
    verticalScrollBar()->setValue(verticalScrollBar()->value() - 1);
  } else if (inViewport.y() >= viewport()->height()) {
    verticalScrollBar()->setValue(verticalScrollBar()->value() + 1);
  } else if (QTreeWidgetItem* item = itemAt(inViewport)) {
    // Left of the label (the expand button and the indentation) drops into the item.
    into_ = inViewport.x() < visualItemRect(item).left();
    target_ = item;
    SetDropHighlight(item);
  }
  viewport()->setCursor(copy_ ? Qt::DragCopyCursor : Qt::DragMoveCursor);
  ShowStatus();
}

void ComponentTree::ShowStatus() {
  if (!onStatus) return;
  if (!dragging_ || !source_) {
    onStatus(QString());
    return;
  }
  QString text = copy_ ? "Copy " : "Move ";
  text += source_->text(0);
  if (target_) text += (into_ ? " Into " : " After ") + target_->text(0);
  onStatus(text);
}

void ComponentTree::SetDropHighlight(QTreeWidgetItem* item) {
  if (highlighted_ == item) return;
  // An empty variant removes the item's own background, so the view's normal one shows again.
  if (highlighted_) highlighted_->setData(0, Qt::BackgroundRole, QVariant());
  highlighted_ = item;
  if (item) item->setBackground(0, palette().highlight().color().lighter(150));
}

void ComponentTree::mouseReleaseEvent(QMouseEvent* event) {
  if (dragging_ && (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)) {
    copy_ = (event->modifiers() & Qt::ControlModifier) != 0;
    EndDrag();
    return;
  }
  pressed_ = false;
  QTreeWidget::mouseReleaseEvent(event);
}

void ComponentTree::EndDrag() {
  // The state is copied and cleared before onDrop runs, so the handler finds no drag in progress
  // and no highlight left on an item.
  QTreeWidgetItem* source = source_;
  QTreeWidgetItem* target = target_;
  const bool copy = copy_, into = into_;
  viewport()->releaseMouse();
  viewport()->unsetCursor();
  dragging_ = pressed_ = false;
  SetDropHighlight(nullptr);
  source_ = target_ = nullptr;
  ShowStatus();
  if (!source || !target) return;
  // Onto itself or into its own subtree: refused.
  for (QTreeWidgetItem* up = target; up; up = up->parent())
    if (up == source) {
      QApplication::beep();
      return;
    }
  if (onDrop) onDrop(source, target, copy, into);
}

void ComponentTree::keyPressEvent(QKeyEvent* event) {
  // Other keys are swallowed during a drag, so Delete or the arrows can't act on the tree halfway
  // through.
  if (dragging_) {
    if (event->key() == Qt::Key_Control) {
      copy_ = true;
      viewport()->setCursor(Qt::DragCopyCursor);
      ShowStatus();
    }
    return;
  }
  if (event->key() == Qt::Key_Delete && onDelete) {
    onDelete();
    return;
  }
  QTreeWidget::keyPressEvent(event);
}

void ComponentTree::keyReleaseEvent(QKeyEvent* event) {
  if (dragging_ && event->key() == Qt::Key_Control) {
    copy_ = false;
    viewport()->setCursor(Qt::DragMoveCursor);
    ShowStatus();
    return;
  }
  QTreeWidget::keyReleaseEvent(event);
}

}  // namespace qv
