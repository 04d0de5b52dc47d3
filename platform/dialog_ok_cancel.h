#pragma once
// The OK and Cancel buttons under a dialog's controls.

class QBoxLayout;

namespace qv {

class CDialog2;

// Adds the buttons (control ids OK 1 and Cancel 2) to the layout; a click goes through
// the dialog's command dispatch, as Enter and Esc do.
void AddOkCancelButtons(CDialog2& dialog, QBoxLayout* layout);

}  // namespace qv
