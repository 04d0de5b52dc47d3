#include "platform/modal_focus.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <vector>

namespace qv {
namespace {

class ModalFocusKeeper : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show && event->type() != QEvent::Hide) return false;
    auto* window = qobject_cast<QWidget*>(watched);
    if (!window || !window->isWindow() || !window->isModal()) return false;
    if (event->type() == QEvent::Show) {
      QWidget* focus = QApplication::focusWidget();
      if (focus && focus->window() == window) focus = nullptr;
      opened_.push_back({window, focus});
    } else {
      for (auto it = opened_.rbegin(); it != opened_.rend(); ++it) {
        if (it->window != window) continue;
        QPointer<QWidget> focus = it->focus;
        opened_.erase(std::next(it).base());
        // Once the window is gone and no other modal window shows.
        QTimer::singleShot(0, [focus] { RestoreFocus(focus); });
        break;
      }
    }
    return false;
  }

 private:
  static void RestoreFocus(const QPointer<QWidget>& focus) {
    if (!focus || !focus->isVisible() || !focus->isEnabled() || QApplication::activeModalWidget()) return;
    if (QApplication::activePopupWidget()) return;
    // Focus that went somewhere stays there: a window manager gave it back, or what the
    // dialog did opened a window (a report) that took it.
    if (QApplication::activeWindow() && QApplication::focusWidget()) return;
    QWidget* window = focus->window();
    // A window manager (it frames the windows) gives the activation back itself; asking
    // for it as well could take it from a window it is about to activate.
    if (window->frameGeometry() != window->geometry()) return;
    // The window's own focus child comes back with its activation: the control of before,
    // or one that took the focus since (the window of a report the dialog wrote).
    if (QApplication::activeWindow() != window) window->activateWindow();
    if (!window->focusWidget()) focus->setFocus(Qt::OtherFocusReason);
  }
  struct Opened {
    QPointer<QWidget> window;
    QPointer<QWidget> focus;
  };
  std::vector<Opened> opened_;
};

ModalFocusKeeper* g_keeper = nullptr;

}  // namespace

void KeepFocusAcrossModalWindows(bool install) {
  if (install && !g_keeper && qApp) {
    g_keeper = new ModalFocusKeeper;
    qApp->installEventFilter(g_keeper);
  } else if (!install && g_keeper) {
    if (qApp) qApp->removeEventFilter(g_keeper);
    delete g_keeper;
    g_keeper = nullptr;
  }
}

}  // namespace qv
