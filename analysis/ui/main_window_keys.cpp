#include "analysis/ui/main_window_keys.h"

#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMdiSubWindow>

#include "platform/main_frame.h"

namespace qv {
namespace {

// The system menu of a document window has its own keys (Ctrl+F4 closes it; the frame drops
// the Ctrl+W that Qt adds on X11, which is the program's Watch key); those act on that
// window, not on the program's commands.
bool InsideDocumentWindow(const QObject* object) {
  for (; object; object = object->parent())
    if (qobject_cast<const QMdiSubWindow*>(object)) return true;
  return false;
}

}  // namespace

bool ForwardMainWindowKey(QKeyEvent* event) {
  CMainFrame* frame = MainFrame();
  if (!frame || !event || event->key() == Qt::Key_unknown) return false;
  const QKeySequence pressed(event->keyCombination());
  for (QAction* action : frame->findChildren<QAction*>()) {
    if (!action->isEnabled() || action->shortcut().isEmpty() || action->shortcut() != pressed ||
        InsideDocumentWindow(action))
      continue;
    action->trigger();
    return true;
  }
  return false;
}

bool ForwardAltKeyOfField(QKeyEvent* event) {
  // Alt+R and Alt+S are the limits window's own keys (its run options and state variables).
  if (!event || (event->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier)) != Qt::AltModifier ||
      event->key() == Qt::Key_R || event->key() == Qt::Key_S)
    return false;
  return ForwardMainWindowKey(event);
}

}  // namespace qv
