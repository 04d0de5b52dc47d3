#include "platform/shared_cursors.h"

#include <QApplication>
#include <QWidget>

namespace qv {
namespace {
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
  if (widget->cursor().shape() != cursor.shape()) widget->setCursor(cursor);
  return true;
}

bool SetArrowCursor(QWidget* widget) { return SetWidgetCursor(widget, QCursor(Qt::ArrowCursor)); }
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
