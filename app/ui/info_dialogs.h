#pragma once
// The main window's small dialogs: the About box, the Statistics list and the tip of the
// day.
class QWidget;

namespace qv {

void ShowAboutBox(QWidget* parent);
void ShowStatisticsDialog(QWidget* parent);
// The tip dialog; "Show" takes the check box's state when the dialog closes.
void ShowTipDialog(QWidget* parent);

}  // namespace qv
