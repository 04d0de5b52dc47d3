#pragma once
// The drag auto-scroll timer: every 500 ms while a drag holds the mouse outside the pane
// being edited, the view gets a mouse move with the left button down at the pointer, so
// the drag code scrolls the view and follows the pointer.
#include <QPoint>
#include <QRect>
#include <functional>

class QTimer;
class QWidget;

namespace qv {

class AutoScrollTimer {
 public:
  AutoScrollTimer() = default;
  ~AutoScrollTimer();
  AutoScrollTimer(const AutoScrollTimer&) = delete;
  AutoScrollTimer& operator=(const AutoScrollTimer&) = delete;

  // Timer 5678 of the view; paneRect gives the active pane (the view's own rectangle
  // when unset).
  void Start(QWidget* view, std::function<QRect()> paneRect = {});
  void Stop();
  bool Running() const;
  // One tick with the pointer at a point of the view; true when a move was sent.
  bool Tick(QPoint pointer);

  static constexpr int kPeriodMs = 500;

 private:
  QWidget* view_ = nullptr;
  QTimer* timer_ = nullptr;
  std::function<QRect()> paneRect_;
};

}  // namespace qv
