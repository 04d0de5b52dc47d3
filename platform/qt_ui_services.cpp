#include "platform/qt_ui_services.h"

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>
#include <QKeyEvent>
#include <QPointer>
#include <vector>

#include "platform/floating_point_flags.h"
#include "platform/main_frame.h"
#include "platform/message_box.h"

namespace qv {
namespace {

// The keys a plot takes while a run draws on it: Auto Scale (F6), Scale and Cursor modes
// (F7, F8) and zooming (Ctrl with +, - or =). They reach the plot; the run reads none.
bool IsLivePlotKey(const QKeyEvent& key) {
  const int k = key.key();
  if (k == Qt::Key_F6 || k == Qt::Key_F7 || k == Qt::Key_F8) return !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier));
  return (key.modifiers() & Qt::ControlModifier) && (k == Qt::Key_Plus || k == Qt::Key_Minus || k == Qt::Key_Equal);
}

// Takes key presses out of the event stream while the queue is pumped: the first one is
// the pump's answer, the later ones are put back for the next pump, none is dispatched.
class KeyCatcher final : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    // An open menu or a dialog keeps its keys (Esc closes the menu, not the run); only keys
    // meant for the program's main window (its plot, posted stops) are the run's.
    if (QApplication::activePopupWidget() || QApplication::activeModalWidget()) return false;
    if (auto* widget = qobject_cast<QWidget*>(watched); widget && MainFrame() && widget->window() != MainFrame())
      return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (IsLivePlotKey(*key)) return false;
    if (!first) first = VirtualKeyFromQtKey(key->key());
    else later.push_back({QPointer<QObject>(watched), key->clone()});
    return true;
  }
  int first = 0;
  std::vector<std::pair<QPointer<QObject>, QKeyEvent*>> later;
};

}  // namespace

int VirtualKeyFromQtKey(int qtKey) {
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 'A' + (qtKey - Qt::Key_A);
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return '0' + (qtKey - Qt::Key_0);
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 0x70 + (qtKey - Qt::Key_F1);
  switch (qtKey) {
    case Qt::Key_Escape: return 27;
    case Qt::Key_Pause: return 0x13;
    case Qt::Key_Return: case Qt::Key_Enter: return 13;
    case Qt::Key_Space: return 32;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Backspace: return 8;
    default: return 0;
  }
}

int QtUiServices::ShowMessageBox(const MessageRecord& record) {
  const KeepFloatingPointFlags keep;
  return ShowMessageBoxDialog(record);
}

void QtUiServices::ShowStatusText(std::string_view text) {
  lastStatusText.assign(text);
  const KeepFloatingPointFlags keep;
  if (CMainFrame* frame = MainFrame()) frame->ShowStatusText(text);
}

void QtUiServices::ShowProgress(int percent) {
  lastProgress = percent;
  const KeepFloatingPointFlags keep;
  CMainFrame* frame = MainFrame();
  if (!frame) return;
  if (percent < 0) frame->EndProgress();
  else if (frame->runProgressOption) frame->SetProgressPosition(percent, 0, 100);
}

int QtUiServices::PumpMessagesUntilKey() {
  KeyCatcher catcher;
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return 0;
  {
    // The windows' own arithmetic while the queue is pumped (layouts, painting) must not
    // leave floating-point fault flags for the run that pumps: they are the run's record.
    const KeepFloatingPointFlags keep;
    app->installEventFilter(&catcher);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    app->removeEventFilter(&catcher);
  }
  for (auto& [receiver, event] : catcher.later) {
    if (receiver) QCoreApplication::postEvent(receiver, event);
    else delete event;
  }
  return catcher.first;
}

}  // namespace qv
