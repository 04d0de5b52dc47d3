#pragma once
// The filter designer's sheet as a user finds it: the shown window of that kind (the
// Design menu runs it modally), and its Bode, Step and Impulse buttons by their ids.
#include <QApplication>
#include <QPushButton>

#include "filter/ui/filter_sheet.h"
#include "platform/control_ids.h"

namespace qv::test {

inline CFilterSheet* ShownFilterSheet() {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (auto* sheet = dynamic_cast<CFilterSheet*>(window); sheet && sheet->isVisible()) return sheet;
  return nullptr;
}

inline QPushButton* SheetButton(const CFilterSheet& sheet, int id) {
  return qobject_cast<QPushButton*>(FindControl(&sheet, id));
}

}  // namespace qv::test
