#pragma once
// The window tests run on Qt's offscreen platform inside one QApplication. Modal dialogs
// are driven from a timer that waits until the dialog is up and then acts on it.
#include <QWidget>
#include <functional>

namespace qv::test {

// Runs the action on the next modal dialog once it shows (polled from the event loop).
void WhenModalShows(std::function<void(QWidget* dialog)> action);

}  // namespace qv::test
