#pragma once
// A demo chooses a menu command as a user does: it presses the menu bar, moves the pointer
// along the bar to the menu that holds the command, down that menu (and right into the
// sub-menus on the way) to the entry, and lets go there. The walk decides one pointer move
// at a time from where the pointer is and what the menus show, so it follows the menus
// however fast they open.
#include <QPoint>
#include <map>

class QAction;
class QMenu;

namespace qv {

struct ComponentDefinition;

struct DemoMenuMove {
  enum Kind { kNone, kMove, kRelease } kind = kNone;
  QPoint to;      // kMove: the pointer's next screen point
  int delay = 0;  // milliseconds before the move
};

class DemoMenuWalk {
 public:
  // Starts a walk to the main window's command (32000 and up: a Component menu entry);
  // false when no menu holds it. `start` is where the menu bar is to be pressed: where
  // that menu opened before, else over the bar's first menu.
  bool Begin(int command, QPoint& start);
  // The next move from the pointer; kRelease once the entry is reached, kNone when no walk
  // is under way. A stop request ends the moves (the release still comes).
  DemoMenuMove Next(QPoint pointer, bool stopRequested);
  // Forgets the walk and where the menus opened.
  void Clear();

 private:
  bool IsTarget(const QAction* action) const;
  bool Holds(const QMenu* menu, int depth = 0) const;
  DemoMenuMove Inside(QPoint pointer);

  int target_ = 0;  // the command walked to; 0 when reached or none
  const ComponentDefinition* component_ = nullptr;
  QMenu* top_ = nullptr;
  bool releasePending_ = false;
  int waits_ = 0;  // rests of the pointer while the menu opens
  std::map<const QMenu*, QPoint> openedAt_;  // at most 20 menus
};

// The pointer's move over the menu bar or the open menus, as the menus see it.
void MoveOverDemoMenus(QPoint pointer);
// Lets the open menu carry out the entry under the pointer, as a click there does; a menu
// still open afterwards (its entry was disabled) is closed.
void ReleaseDemoMenu(QPoint pointer);

}  // namespace qv
