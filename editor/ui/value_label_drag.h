#pragma once
// Dragging the value labels a run put on the schematic: a left press on a drawn label
// takes it, the pointer moves it (its offset from its anchor), the release lets it go. The
// labels belong to the application's run tables, which install the link.
#include <QPoint>
#include <QRect>
#include <functional>

#include "circuit/grid_rect.h"
#include "editor/value_labels.h"

namespace qv {

class CCirView;

struct ValueLabelDragLink {
  // The movable label under the area point of the pane, -1 when none.
  std::function<int(CCirView& view, int pane, QPoint point)> hit;
  // Puts the label's drawn point at the fine point of the page.
  std::function<void(CCirView& view, int label, GridPoint fine)> move;
};
ValueLabelDragLink& ValueLabelDragLinkOf();

// The box a label is drawn in (the area's client coordinates) for its pane.
QRect ValueLabelRect(const CCirView& view, int pane, const ValueLabel& label);

// The view's mouse: true when the event belonged to a label drag.
bool PressValueLabel(CCirView& view, QPoint point);
bool MoveValueLabel(CCirView& view, QPoint point);
bool ReleaseValueLabel(CCirView& view);

}  // namespace qv
