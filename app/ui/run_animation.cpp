#include "app/ui/run_animation.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>

#include "analysis/limits_fields.h"
#include "analysis/limits_parse.h"
#include "analysis/ui/run_pause.h"
#include "app/app_state.h"
#include "app/run_value_labels.h"
#include "app/ui/analysis_modes.h"
#include "circuit/cct_doc.h"
#include "core/analysis_kind.h"
#include "platform/main_frame.h"
#include "platform/prompt_status_bar.h"
#include "plot/g2d_doc.h"
#include "plot/run_state.h"
#include "solver/solver_hooks.h"

namespace qv {
namespace {

constexpr int kWaitPrompt = 17888;  // "Wait"
constexpr int kDontWait = 0, kWaitForKey = 1, kWaitForDelay = 2;

// When the previous wait ended, so a delay counts from the last step shown.
QElapsedTimer& LastStep() {
  static QElapsedTimer timer;
  return timer;
}

// Esc during a delay stops the run.
class DelayKeys : public QObject {
 public:
  explicit DelayKeys(QEventLoop& loop) : loop_(loop) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        !QApplication::activeModalWidget()) {
      RequestRunStop();
      loop_.exit(1);
      return true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QEventLoop& loop_;
};

int WaitMode(const CG2DDoc& document, int kind) {
  const int mode = document.kindSettings[static_cast<std::size_t>(kind)].animateWait;
  return mode == kWaitForKey || mode == kWaitForDelay ? mode : kDontWait;
}

// Waits out the kind's delay since the last step; the mode is read again while waiting
// (the Animate Options dialog may change it): "Don't Wait" ends the wait, "Wait for Key
// Press" turns it into a wait for Ctrl+Space. True when the user stopped the run.
bool WaitForDelay(CG2DDoc& document, int kind) {
  CMainFrame* frame = MainFrame();
  if (frame) frame->ShowModePrompt(kWaitPrompt);
  QEventLoop loop;
  DelayKeys keys(loop);
  qApp->installEventFilter(&keys);
  QTimer tick;
  bool toKey = false;
  QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
    const int mode = WaitMode(document, kind);
    const int delay = document.kindSettings[static_cast<std::size_t>(kind)].animateWaitTime;
    if (mode == kWaitForKey) {
      toKey = true;
      loop.exit(0);
    } else if (mode != kWaitForDelay || !LastStep().isValid() || LastStep().elapsed() >= delay || !PlotRun().g_runActive) {
      loop.exit(0);
    }
  });
  tick.start(10);
  const int result = loop.exec();
  qApp->removeEventFilter(&keys);
  if (frame) frame->UpdateModePane();
  if (result != 0) return true;
  return toKey && PauseRunAtBreakpoint();
}

}  // namespace

void ShowRunPointOnSchematic() {
  CCTDoc* circuit = CurrentCircuit().g_currentCircuitDoc;
  const int kind = CurrentAnalysis().g_analysisKind;
  if (!circuit || kind == kNoAnalysis) return;
  RebuildRunValueLabels(*circuit, kind);
  RepaintValueLabels(*circuit);
}

int AnimateStep(CG2DDoc& document) {
  const int kind = CurrentAnalysis().g_analysisKind;
  if (App().g_batchMode != kBatchNone || document.probeMode != 0 || LimitsGlobals().g_dynamicMode != kDynamicNone ||
      kind < 0 || kind >= kLimitsKindCount)
    return 0;
  const int mode = WaitMode(document, kind);
  if (mode == kDontWait) return 0;
  CMainFrame* frame = MainFrame();
  if (frame && frame->StatusBar() && frame->StatusBar()->isHidden()) frame->ToggleStatusBar();
  ShowRunPointOnSchematic();
  // The first point of a run waits its delay from now.
  if (!LastStep().isValid() || PlotRun().g_enginePointCounter <= 1) LastStep().start();
  // A wait for the key is a pause: the windows treat the run as paused meanwhile.
  PlotRunState& run = PlotRun();
  const int paused = run.g_runPaused;
  if (mode == kWaitForKey) run.g_runPaused = 1;
  const bool stopped = mode == kWaitForKey ? PauseRunAtBreakpoint() : WaitForDelay(document, kind);
  run.g_runPaused = paused;
  if (stopped) RequestRunStop();
  LastStep().start();
  return mode;
}

}  // namespace qv
