/*
 * Keeps one small window whose label is overwritten with each new line.
 */
#include "platform/startup_log_window.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "platform/qt_text.h"

namespace qv {
namespace {

// A QPointer turns null when its object is deleted, so a line after closing builds a new window;
// the label goes with its parent.
QPointer<QDialog> g_window;
QPointer<QLabel> g_line;

}  // namespace

void ShowStartupLogLine(const char* line) {
  if (!line) {
    delete g_window.data();
    return;
  }
  if (!g_window) {
    g_window = new QDialog;
    g_window->setWindowTitle("Debug");
    g_line = new QLabel(g_window);
    g_line->setObjectName("115");
    g_line->setMinimumWidth(360);
    (new QVBoxLayout(g_window))->addWidget(g_line);
    g_window->show();
  }
  g_line->setText(Utf8(line));
  g_window->raise();
}

}  // namespace qv
