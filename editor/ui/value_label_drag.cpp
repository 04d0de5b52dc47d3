/*
 * Turns a press, moves and a release of the mouse into the drag of a value label, and computes the
 * box a label is drawn in. PressValueLabel records view, label and pane in one shared DragState,
 * and the move and the release act only for that view. Finding and moving the labels is left to
 * the installed link.
 */
#include "editor/ui/value_label_drag.h"

#include <QFont>
#include <QFontMetrics>

#include "editor/view_coordinates.h"
#include "editor/ui/schematic_area.h"
#include "editor/ui/schematic_view.h"

namespace qv {
namespace {

struct DragState {
  CCirView* view = nullptr;
  int label = -1;
  int pane = -1;
};
DragState& Drag() {
  static DragState state;
  return state;
}

GridPoint FineAt(const CCirView& view, int pane, QPoint point) {
  const GridRect r = view.PaneRect(pane);
  return PaneToFine({point.x() - r.left, point.y() - r.top}, view.PaneOrigin(pane), view.PaneZoom(pane));
}

}  // namespace

ValueLabelDragLink& ValueLabelDragLinkOf() {
  static ValueLabelDragLink link;
  return link;
}

// The offset shrinks with the zoom: 40 fine units at zoom 2 are 20 pixels. The resulting point,
// moved 3 right and 3 up, is the first line's baseline, so the box starts one ascent higher.
QRect ValueLabelRect(const CCirView& view, int pane, const ValueLabel& label) {
  QFont font;
  font.setPointSize(8);
  const QFontMetrics metrics(font);
  const double zoom = view.PaneZoom(pane);
  const QPoint shift(static_cast<int>(label.fine.x / zoom), static_cast<int>(label.fine.y / zoom));
  const QPoint at = view.WorldToClient(label.world, pane) + shift + QPoint(3, -3);
  const QString text = QString::fromStdString(label.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  const QRect block = metrics.boundingRect(QRect(0, 0, 2000, 2000), Qt::AlignLeft | Qt::AlignTop, text);
  return block.translated(at.x(), at.y() - metrics.ascent());
}

bool PressValueLabel(CCirView& view, QPoint point) {
  const ValueLabelDragLink& link = ValueLabelDragLinkOf();
  const int pane = view.PaneFromPoint(point);
  if (!link.hit || pane < 0 || !view.PaneShowsSchematic(pane)) return false;
  const int label = link.hit(view, pane, point);
  if (label < 0) return false;
  Drag() = DragState{&view, label, pane};
  return true;
}

bool MoveValueLabel(CCirView& view, QPoint point) {
  DragState& d = Drag();
  if (d.view != &view) return false;
  // The pane of the press stays in use when the pointer leaves it, so the point is still measured
  // from that pane's corner.
  if (ValueLabelDragLinkOf().move) ValueLabelDragLinkOf().move(view, d.label, FineAt(view, d.pane, point));
  return true;
}

bool ReleaseValueLabel(CCirView& view) {
  if (Drag().view != &view) return false;
  Drag() = DragState{};
  return true;
}

}  // namespace qv
