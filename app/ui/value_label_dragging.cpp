/*
 * Lets the value labels of parts be dragged on a schematic. Installing puts two functions into the
 * view's drag link: one turns a point into an index in the run's part table, the other takes such
 * an index and stores the label's new offset.
 */
#include "app/ui/value_label_dragging.h"

#include "app/run_value_labels.h"
#include "editor/condition_offsets_section.h"
#include "editor/ui/schematic_area.h"
#include "editor/ui/schematic_view.h"
#include "editor/ui/value_label_drag.h"

namespace qv {
namespace {

int HitPartLabel(CCirView& view, int pane, QPoint point) {
  const std::vector<ValueLabel>* drawn = DrawnRunValueLabels(view.Doc());
  if (!drawn) return -1;
  const RunValueLabels& table = RunValueLabelsOf(view.Doc());
  // Entry i of drawnParts belongs to drawn label i, so with unequal sizes a hit could name the
  // wrong part.
  if (table.drawnParts.size() != drawn->size()) return -1;
  const int page = view.PanePage(pane);
  // The label drawn last lies on top.
  for (std::size_t i = drawn->size(); i-- > 0;) {
    const ValueLabel& label = (*drawn)[i];
    if (label.page != page || label.text.empty() || table.drawnParts[i] < 0) continue;
    if (ValueLabelRect(view, pane, label).adjusted(-1, -1, 1, 1).contains(point)) return table.drawnParts[i];
  }
  return -1;
}

void MovePartLabel(CCirView& view, int index, GridPoint fine) {
  RunValueLabels& table = RunValueLabelsOf(view.Doc());
  if (index < 0 || index >= static_cast<int>(table.parts.size())) return;
  PartValueLabel& label = table.parts[static_cast<std::size_t>(index)];
  // Offsets are relative to the anchor: a label moved to 130, 90 with its anchor at 100, 100
  // stores 30, -10.
  label.offset = {fine.x - label.anchor.x, fine.y - label.anchor.y};
  StoreConditionOffsets(view.Doc(), table.parts);
  view.Area()->update();
}

}  // namespace

void InstallValueLabelDragging(bool install) {
  ValueLabelDragLink& link = ValueLabelDragLinkOf();
  link.hit = install ? HitPartLabel : nullptr;
  link.move = install ? MovePartLabel : nullptr;
}

}  // namespace qv
