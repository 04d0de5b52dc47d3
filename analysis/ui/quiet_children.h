#pragma once
// A window's controls tell their owner of changes (an edit that loses the focus reports
// its text). When the owner is destroyed its controls go after its own destructor has
// run, and must not report to it any more: the destructor quietens them first.
#include <QWidget>

namespace qv {

inline void QuietenChildren(QWidget* window) {
  for (QObject* child : window->findChildren<QObject*>()) child->blockSignals(true);
}

}  // namespace qv
