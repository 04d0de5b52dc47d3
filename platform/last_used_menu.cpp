/*
 * Rebuilds the numbered tail of a menu from a history list; the state tells the next build which
 * items to take out first.
 */
#include "platform/last_used_menu.h"

#include <QAction>
#include <string>

namespace qv {

int MenuCommandId(const QAction* action) {
  const QVariant id = action ? action->data() : QVariant();
  return id.isValid() ? id.toInt() : 0;
}

void BuildLastUsedMenu(QMenu& menu, const HistoryList& list, LastUsedMenuState& state) {
  const QList<QAction*> actions = menu.actions();
  for (auto it = actions.rbegin(); it != actions.rend(); ++it) {
    QAction* action = *it;
    if (action->menu()) continue;
    const int id = MenuCommandId(action);
    const bool ours = (id >= kLastUsedFirst && id < kLastUsedFirst + state.shown) ||
                      (state.separatorAdded && id == kLastUsedSeparator);
    if (ours) {
      menu.removeAction(action);
      delete action;
    }
  }
  state.separatorAdded = false;
  int shownNumber = 0;
  for (int n = 0; n < list.count; ++n) {
    const std::string& name = list.texts[static_cast<std::size_t>(n)];
    if (name.empty()) continue;
    if (!state.separatorAdded) {
      menu.addSeparator()->setData(kLastUsedSeparator);
      state.separatorAdded = true;
    }
    ++shownNumber;
    const std::string text = "&" + std::to_string(shownNumber % 10) + " " + name;
    menu.addAction(QString::fromStdString(text))->setData(kLastUsedFirst + n);
  }
  // The whole list length is stored, not the number of items added, because ids follow the entry
  // index: with a blank entry 0 and R as entry 1, R is numbered 1 but has id 17351, which a count
  // of 1 would miss on removal.
  state.shown = list.count;
}

}  // namespace qv
