#include "app/ui/demo_menu_walk.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QMouseEvent>

#include "app/component_buttons.h"
#include "app/main_commands.h"
#include "app/ui/main_window.h"
#include "app/ui/menu_component_preview.h"
#include "circuit/component_library.h"
#include "platform/main_frame.h"

namespace qv {
namespace {

constexpr int kRememberedMenus = 20;
constexpr int kMaxMenuDepth = 10;
// Moves along the bar are quicker than within a menu, so the watcher sees the menus pass.
constexpr int kBarStep = 16, kBarDelay = 25;
constexpr int kSideStep = 8, kSideDelay = 50;
constexpr int kDownStep = 6, kDownDelay = 25;
// While a menu is still opening the pointer rests this long, so many times at most.
constexpr int kOpeningWait = 50, kMaxOpeningWaits = 40;

QMenuBar* MainMenuBar() {
  MainWindow* window = MainWindow::Instance();
  return window ? window->Frame()->menuBar() : nullptr;
}

QRect GlobalRect(const QWidget* widget, const QRect& local) {
  return QRect(widget->mapToGlobal(local.topLeft()), local.size());
}

const ComponentGroup* FindGroup(const ComponentGroup& group, int id) {
  if (group.id == id) return &group;
  for (const auto& child : group.children)
    if (const ComponentGroup* found = FindGroup(*child, id)) return found;
  return nullptr;
}

// The group a loaded component belongs to, in its own library's tree.
const ComponentGroup* GroupOf(const ComponentDefinition* component) {
  for (const ComponentLibraryFile& library : ComponentLibraries().g_componentLibraries)
    for (const ComponentDefinition& d : library.definitions)
      if (&d == component) return library.groupRoot ? FindGroup(*library.groupRoot, d.groupId) : nullptr;
  return nullptr;
}

DemoMenuMove MoveBy(QPoint pointer, int dx, int dy, int delay) {
  return {DemoMenuMove::kMove, pointer + QPoint(dx, dy), delay};
}

// One vertical step toward the rectangle's rows (none when the pointer is within them).
int VerticalStepToward(QPoint pointer, const QRect& rows) {
  return pointer.y() < rows.top() ? kDownStep : pointer.y() > rows.bottom() ? -kDownStep : 0;
}

}  // namespace

bool DemoMenuWalk::IsTarget(const QAction* action) const {
  if (action->menu() || action->isSeparator()) return false;
  if (component_) return action->property(kMenuComponentProperty).value<void*>() == component_;
  const QVariant data = action->data();
  return data.isValid() && data.toInt() == target_;
}

bool DemoMenuWalk::Holds(const QMenu* menu, int depth) const {
  if (!menu || depth > kMaxMenuDepth) return false;
  if (component_) {
    // A Component sub-menu is filled only when it opens: its group tells what it holds.
    const auto* group = static_cast<const ComponentGroup*>(menu->property(kMenuGroupProperty).value<void*>());
    if (group)
      for (const ComponentGroup* g = GroupOf(component_); g; g = g->parent)
        if (g == group) return true;
  }
  for (const QAction* action : menu->actions()) {
    if (IsTarget(action)) return true;
    if (action->menu() && Holds(action->menu(), depth + 1)) return true;
  }
  return false;
}

bool DemoMenuWalk::Begin(int command, QPoint& start) {
  QMenuBar* bar = MainMenuBar();
  MainWindow* window = MainWindow::Instance();
  if (!bar || !window) return false;
  target_ = command;
  component_ = command >= kFirstComponentMenuCommand ? ComponentOfMenuCommand(command) : nullptr;
  top_ = nullptr;
  if (command >= kFirstComponentMenuCommand) {
    // The Component menu makes its entries as it opens.
    if (component_) top_ = window->Menu(kMenuComponent);
  } else {
    for (int m = 0; m < kMainMenuCount && !top_; ++m)
      if (Holds(window->Menu(m))) top_ = window->Menu(m);
  }
  if (!top_ || !bar->isVisible()) {
    target_ = 0;
    component_ = nullptr;
    return false;
  }
  releasePending_ = true;
  waits_ = 0;
  const auto opened = openedAt_.find(top_);
  if (opened != openedAt_.end()) {
    start = opened->second;
  } else {
    // Over the first menu's title (a maximized window's own buttons may stand before it).
    const QRect first = bar->actionGeometry(window->Menu(0)->menuAction());
    start = bar->mapToGlobal(QPoint(first.left() + 4, first.center().y()));
  }
  return true;
}

DemoMenuMove DemoMenuWalk::Next(QPoint pointer, bool stopRequested) {
  if (!stopRequested && target_) {
    const DemoMenuMove move = Inside(pointer);
    if (move.kind != DemoMenuMove::kNone) return move;
  }
  target_ = 0;
  component_ = nullptr;
  if (!releasePending_) return {};
  releasePending_ = false;
  return {DemoMenuMove::kRelease, pointer, 0};
}

// Along the bar to the menu's title, into the menu, down to the entry (right into each
// sub-menu on the way); kNone once the pointer is on the entry.
DemoMenuMove DemoMenuWalk::Inside(QPoint pointer) {
  QMenuBar* bar = MainMenuBar();
  if (!bar || !top_) return {};
  const QRect barRect = GlobalRect(bar, bar->rect());
  const QRect title = GlobalRect(bar, bar->actionGeometry(top_->menuAction()));
  if (top_->isVisible() && !openedAt_.count(top_) && static_cast<int>(openedAt_.size()) < kRememberedMenus)
    openedAt_[top_] = pointer;
  if (!top_->isVisible() || barRect.contains(pointer)) {
    if (title.contains(pointer)) {
      if (top_->isVisible()) return MoveBy(pointer, 0, kDownStep, kDownDelay);
      return ++waits_ > kMaxOpeningWaits ? DemoMenuMove{} : MoveBy(pointer, 0, 0, kOpeningWait);
    }
    return MoveBy(pointer, pointer.x() < title.left() ? kBarStep : -kBarStep, 0, kBarDelay);
  }
  const QMenu* menu = top_;
  for (int depth = 0; depth <= kMaxMenuDepth; ++depth) {
    QAction* way = nullptr;
    for (QAction* action : menu->actions())
      if (action->isVisible() && (IsTarget(action) || (action->menu() && Holds(action->menu())))) {
        way = action;
        break;
      }
    if (!way) return {};  // the menu no longer shows it: the walk ends here
    const QRect entry = GlobalRect(menu, menu->actionGeometry(way));
    if (IsTarget(way)) {
      if (entry.contains(pointer)) return {};
      const int dy = VerticalStepToward(pointer, entry);
      return MoveBy(pointer, dy ? 0 : kSideStep, dy, dy ? kDownDelay : kSideDelay);
    }
    const QMenu* sub = way->menu();
    if (sub->isVisible() && GlobalRect(sub, sub->rect()).contains(pointer)) {
      menu = sub;
      continue;
    }
    // Along the sub-menu's entry until the sub-menu takes the pointer: to the right, or to
    // the left once the sub-menu has opened there (the screen had no room on the right).
    const int dy = VerticalStepToward(pointer, entry);
    if (dy) return MoveBy(pointer, 0, dy, kDownDelay);
    const bool openedLeft = sub->isVisible() && GlobalRect(sub, sub->rect()).center().x() < entry.center().x();
    return MoveBy(pointer, openedLeft ? -kSideStep : kSideStep, 0, kSideDelay);
  }
  return {};
}

void DemoMenuWalk::Clear() {
  target_ = 0;
  component_ = nullptr;
  top_ = nullptr;
  releasePending_ = false;
  openedAt_.clear();
}

void MoveOverDemoMenus(QPoint pointer) {
  // A move the window system makes up (a platform without a real pointer) does not switch
  // the menu bar's menus, so the menus get the move as the pointer's own as well.
  QWidget* target = nullptr;
  QMenuBar* bar = MainMenuBar();
  if (bar && GlobalRect(bar, bar->rect()).contains(pointer)) target = bar;
  else target = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  if (!target) return;
  const QPointF global(pointer);
  QApplication::postEvent(target, new QMouseEvent(QEvent::MouseMove, target->mapFromGlobal(global), global,
                                                  Qt::NoButton, Qt::NoButton, Qt::NoModifier));
}

void ReleaseDemoMenu(QPoint pointer) {
  if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
    const QPointF local = menu->mapFromGlobal(QPointF(pointer));
    QApplication::postEvent(menu, new QMouseEvent(QEvent::MouseButtonPress, local, QPointF(pointer), Qt::LeftButton,
                                                  Qt::LeftButton, Qt::NoModifier));
    QApplication::postEvent(menu, new QMouseEvent(QEvent::MouseButtonRelease, local, QPointF(pointer), Qt::LeftButton,
                                                  Qt::NoButton, Qt::NoModifier));
  }
  // After the click has been handled (queued behind it).
  QMetaObject::invokeMethod(
      qApp,
      [] {
        for (int i = 0; i < kMaxMenuDepth && QApplication::activePopupWidget(); ++i)
          if (qobject_cast<QMenu*>(QApplication::activePopupWidget())) QApplication::activePopupWidget()->close();
          else break;
      },
      Qt::QueuedConnection);
}

}  // namespace qv
