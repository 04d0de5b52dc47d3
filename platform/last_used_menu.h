#pragma once
// The end of the Component menu: the components placed most recently, numbered 1 to 9
// and 0, each item's command 17350 + its entry (17349 the separator before them).
#include <QMenu>

#include "core/history_list.h"

namespace qv {

inline constexpr int kLastUsedSeparator = 17349;
inline constexpr int kLastUsedFirst = 17350;

struct LastUsedMenuState {
  bool separatorAdded = false;
  int shown = 0;  // entries of the list when the menu was last built
};

// The command id of a menu action (0 for none).
int MenuCommandId(const QAction* action);

// Removes the items the last build added and appends the list's non-empty entries again.
void BuildLastUsedMenu(QMenu& menu, const HistoryList& list, LastUsedMenuState& state);

}  // namespace qv
