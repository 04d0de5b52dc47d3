#include "analysis/ui/main_window_keys.h"

#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>

#include "platform/main_frame.h"

namespace qv {

bool ForwardMainWindowKey(QKeyEvent* event) {
  CMainFrame* frame = MainFrame();
  if (!frame || !event || event->key() == Qt::Key_unknown) return false;
  const QKeySequence pressed(event->keyCombination());
  for (QAction* action : frame->findChildren<QAction*>()) {
    if (!action->isEnabled() || action->shortcut().isEmpty() || action->shortcut() != pressed) continue;
    action->trigger();
    return true;
  }
  return false;
}

}  // namespace qv
