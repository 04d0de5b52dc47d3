#pragma once
// The model parameter grid's field of a named parameter, found as a user finds it: by
// scrolling the grid until a label shows the name, then the field beside it; null when
// the model has no such parameter.
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QString>

#include "editor/ui/model_parameter_grid.h"

namespace qv::test {

inline QLineEdit* ParameterField(ModelParameterGrid* grid, const QString& name) {
  if (!grid) return nullptr;
  auto* scroll = grid->findChild<QScrollBar*>("ModelParameterScroll");
  auto* layout = grid->findChild<QGridLayout*>();
  if (!scroll || !layout) return nullptr;
  for (int row = scroll->minimum(); row <= scroll->maximum(); ++row) {
    scroll->setValue(row);
    for (int r = 0; r < layout->rowCount(); ++r)
      for (int c = 0; c + 1 < layout->columnCount(); c += 2) {
        QLayoutItem* label = layout->itemAtPosition(r, c);
        QLayoutItem* field = layout->itemAtPosition(r, c + 1);
        auto* text = label ? qobject_cast<QLabel*>(label->widget()) : nullptr;
        if (text && field && text->text().compare(name, Qt::CaseInsensitive) == 0)
          return qobject_cast<QLineEdit*>(field->widget());
      }
  }
  return nullptr;
}

}  // namespace qv::test
