#pragma once
// The placement outline of Component mode: the shape of the component about to be placed
// follows the pointer over a schematic pane, drawn at half strength over the pane's picture, so
// the user sees where a click puts it. It shows only while nothing else happens: no
// button or Shift/Ctrl held, no analysis, no dialog, with the Component Cursor preference
// on. The pane's picture is never changed; hiding the outline repaints its place.
#include <QPainter>
#include <QRect>

#include "circuit/grid_rect.h"

namespace qv {

class CCirView;

class PlacementOutline {
 public:
  // The pointer moved over the view with these buttons and keys: the outline follows it,
  // or hides when it may not show. True while it shows.
  bool Follow(CCirView& view, QPoint areaPoint, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
  void Hide(CCirView& view);
  bool Shown() const { return pane_ >= 0; }
  int Pane() const { return pane_; }
  // Test seam.
  GridPoint World() const { return world_; }
  // Draws it over the view's area (client coordinates).
  void Draw(QPainter& painter, CCirView& view) const;
  // The area rectangle it covers, empty when hidden.
  QRect AreaRect(CCirView& view) const;

 private:
  int pane_ = -1;
  GridPoint world_{0, 0};
};

}  // namespace qv
