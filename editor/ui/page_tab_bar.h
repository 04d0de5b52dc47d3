#pragma once
// The page tab bar at the bottom of each pane: four arrow buttons that scroll the tabs,
// one tab per page (the pane's page on top, in its page's background colour), a grip
// that widens the bar, and the mouse work on them: choose a page, drag a tab to move the
// page, double-click to rename, the context menu to add, delete and rename pages.
#include <QWidget>

#include "editor/page_tabs.h"

namespace qv {

class CCirView;

class CPageTabBar : public QWidget {
 public:
  CPageTabBar(CCirView& view, int pane);

  int Pane() const { return pane_; }
  // The geometry state from the document (names measured in the bold tab font).
  TabBarState State() const;
  // The width that shows the tabs from the first visible one to the last.
  int FittedWidth() const;
  int FirstVisibleShowing(int page) const;

  // The context menu's commands at an insertion index or on a page.
  void AddPageAt(int type, int index);
  void DeletePageOfTab(int page);
  void RenamePageOfTab(int page);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  QFont TabFont(bool bold) const;
  void OpenContextMenu(QPoint at, int page);
  void PressArrow(int k);

  CCirView& view_;
  int pane_;
  int pressedPage_ = -1;
  int pressedArrow_ = 0;  // 1 first, 2 previous, 3 next, 4 last
  bool arrowDown_ = false;
  bool gripDrag_ = false;
  int gripX_ = 0;
  int dropTarget_ = -1;
};

}  // namespace qv
