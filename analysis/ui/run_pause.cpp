/*
 * Holds a run at a breakpoint in a nested event loop, so windows go on working while the caller's
 * stack stays where it is. g_pauseLoop is set just for the length of the wait and links the key
 * filter and the two ending functions to that loop. Exit code 0 means go on, 1 means stop.
 */
#include "analysis/ui/run_pause.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>

#include "analysis/ui/analysis_window_links.h"
#include "platform/main_frame.h"
#include "platform/prompt_status_bar.h"

namespace qv {
namespace {

QEventLoop* g_pauseLoop = nullptr;

// Takes Ctrl+Space and Esc from every window while the run waits; other keys go on (a
// modal dialog keeps its own Esc).
class PauseKeys : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || !g_pauseLoop) return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Space && (key->modifiers() & Qt::ControlModifier)) {
      ContinuePausedRun();
      return true;
    }
    if (key->key() == Qt::Key_Escape && !QApplication::activeModalWidget()) {
      StopPausedRun();
      return true;
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

bool PauseRunAtBreakpoint() {
  // A call made from inside the wait returns false at once, so pause loops do not stack.
  if (g_pauseLoop) return false;
  CMainFrame* frame = MainFrame();
  if (frame) {
    if (frame->StatusBar() && frame->StatusBar()->isHidden()) frame->ToggleStatusBar();
    frame->ShowModePrompt(kContinuePrompt);
  }
  PauseKeys keys;
  qApp->installEventFilter(&keys);
  QEventLoop loop;
  g_pauseLoop = &loop;
  QTimer watch;
  // Polled every 50 ms: a stop requested through the links ends the wait with code 1, as Esc does.
  QObject::connect(&watch, &QTimer::timeout, &loop, [&loop] {
    if (AnalysisLinks() && AnalysisLinks()->RunStopRequested()) loop.exit(1);
  });
  watch.start(50);
  const int result = loop.exec();
  g_pauseLoop = nullptr;
  qApp->removeEventFilter(&keys);
  if (frame) frame->UpdateModePane();
  return result != 0;
}

bool RunWaitsAtBreakpoint() { return g_pauseLoop != nullptr; }

void ContinuePausedRun() {
  if (g_pauseLoop) g_pauseLoop->exit(0);
}

void StopPausedRun() {
  if (g_pauseLoop) g_pauseLoop->exit(1);
}

}  // namespace qv
