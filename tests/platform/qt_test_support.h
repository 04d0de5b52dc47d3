#pragma once
// The window tests run on Qt's offscreen platform inside one QApplication. Modal dialogs
// are driven from a timer that waits until the dialog is up and then acts on it.
#include <QWidget>
#include <functional>
#include <string>

class QFileDialog;

namespace qv::test {

// Runs the action on the next modal dialog once it shows (polled from the event loop).
void WhenModalShows(std::function<void(QWidget* dialog)> action);

// Handles events until the condition holds; false when it still does not after the time
// (a guard, not a wait: the condition is the event awaited).
bool ProcessEventsUntil(const std::function<bool()>& condition, int milliseconds);

// Puts a file name into a file dialog's name box as typed (the shown dialog's box has the
// focus, and selectFile leaves a focused box's text alone).
void TypeFileName(QFileDialog* dialog, const std::string& name);

}  // namespace qv::test
