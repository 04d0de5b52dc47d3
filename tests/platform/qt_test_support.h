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

// Puts a file name into a file dialog's name box as typed (the shown dialog's box has the
// focus, and selectFile leaves a focused box's text alone).
void TypeFileName(QFileDialog* dialog, const std::string& name);

}  // namespace qv::test
