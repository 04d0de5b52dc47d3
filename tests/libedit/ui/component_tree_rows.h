// Finding the component editor's tree rows as a user does: by the labels they show.
#pragma once

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <string>

namespace qv::test {

// The one row labelled `name` (a component: "name" or "name [note]") or, with `group`,
// "name (count)"; null when there is none or more than one.
inline QTreeWidgetItem* TreeRowLabelled(QTreeWidget* tree, const std::string& name, bool group) {
  const QString text = QString::fromStdString(name);
  QTreeWidgetItem* found = nullptr;
  for (QTreeWidgetItemIterator it(tree); *it; ++it) {
    const QString label = (*it)->text(0);
    const bool match = group ? label.startsWith(text + " (") : label == text || label.startsWith(text + " [");
    if (!match) continue;
    if (found) return nullptr;
    found = *it;
  }
  return found;
}

}  // namespace qv::test
