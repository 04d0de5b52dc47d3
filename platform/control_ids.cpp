/*
 * Stores a number on a widget as a dynamic property and searches a window's descendants for it; a
 * missing property reads as 0, so a search for id 0 finds the first unnumbered child.
 */
#include "platform/control_ids.h"

#include <QVariant>
#include <QWidget>

namespace qv {
namespace {
constexpr const char* kIdProperty = "qvControlId";
}

void SetControlId(QWidget* control, int id) {
  if (control) control->setProperty(kIdProperty, id);
}

int ControlId(const QWidget* control) {
  if (!control) return 0;
  const QVariant id = control->property(kIdProperty);
  return id.isValid() ? id.toInt() : 0;
}

QWidget* FindControl(const QWidget* window, int id) {
  if (!window) return nullptr;
  for (QWidget* child : window->findChildren<QWidget*>())
    if (ControlId(child) == id) return child;
  return nullptr;
}

}  // namespace qv
