/*
 * Keeps a drag going while the mouse rests outside a pane. Start arms a timer whose timeouts hand
 * the cursor position to Tick, which sends the view a made-up move or does nothing; Stop ends the
 * timeouts.
 */
#include "platform/auto_scroll.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

namespace qv {

AutoScrollTimer::~AutoScrollTimer() { Stop(); }

void AutoScrollTimer::Start(QWidget* view, std::function<QRect()> paneRect) {
  Stop();
  view_ = view;
  paneRect_ = std::move(paneRect);
  timer_ = new QTimer(view);
  QObject::connect(timer_, &QTimer::timeout, view, [this] { Tick(view_->mapFromGlobal(QCursor::pos())); });
  timer_->start(kPeriodMs);
}

void AutoScrollTimer::Stop() {
  delete timer_;
  timer_ = nullptr;
}

bool AutoScrollTimer::Running() const { return timer_ && timer_->isActive(); }

bool AutoScrollTimer::Tick(QPoint pointer) {
  if (!view_) return false;
  // Shrinking by a pixel makes the border count as outside: in a pane 100 pixels wide, x = 0 and x
  // = 99 already scroll.
  const QRect pane = (paneRect_ ? paneRect_() : view_->rect()).adjusted(1, 1, -1, -1);
  if (pane.contains(pointer)) return false;
  QMouseEvent move(QEvent::MouseMove, QPointF(pointer), view_->mapToGlobal(QPointF(pointer)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(view_, &move);
  return true;
}

}  // namespace qv
