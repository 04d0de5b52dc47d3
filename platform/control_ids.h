#pragma once
// Control ids: the program's dialogs name their controls by number (command, prompt and
// help ids at once). A Qt widget carries its id as the dynamic property "qvControlId".
class QWidget;

namespace qv {

void SetControlId(QWidget* control, int id);
// The control's id; 0 when it has none.
int ControlId(const QWidget* control);
// The first descendant of the window with the id (the window itself excluded); null when none.
QWidget* FindControl(const QWidget* window, int id);

template <class T>
T* FindControlAs(const QWidget* window, int id) {
  return dynamic_cast<T*>(FindControl(window, id));
}

}  // namespace qv
