#pragma once
// The Component menu's symbol preview as a user sees it: the shown preview window of the
// main window; null when none shows.
#include <QApplication>

#include "app/ui/component_preview.h"

namespace qv::test {

inline ComponentPreview* ShownMenuPreview() {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (auto* preview = window->findChild<ComponentPreview*>("MenuComponentPreview"); preview && preview->isVisible())
      return preview;
  return nullptr;
}

}  // namespace qv::test
