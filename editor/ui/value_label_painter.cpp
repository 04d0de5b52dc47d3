/*
 * Draws the value labels of one page as small framed boxes, clipped to a pane, and holds the one
 * set of run hooks that the schematics share.
 */
#include <QFontMetrics>

#include "editor/ui/schematic_run_hooks.h"
#include "editor/ui/schematic_view.h"
#include "editor/ui/value_label_drag.h"

namespace qv {

SchematicRunHooks& RunHooksOfSchematics() {
  static SchematicRunHooks hooks;
  return hooks;
}

void DrawValueLabels(QPainter& painter, const CCirView& view, int pane, const std::vector<ValueLabel>& labels) {
  const int page = view.PanePage(pane);
  const GridRect r = view.PaneRect(pane);
  const QRect paneRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
  painter.save();
  painter.setClipRect(paneRect);
  QFont font = painter.font();
  font.setPointSize(8);
  // Size 8 and the line break replacement below have to match ValueLabelRect, which measures the
  // box; otherwise the text would not fit it.
  painter.setFont(font);
  for (const ValueLabel& label : labels) {
    if (label.page != page || label.text.empty()) continue;
    const QString text = QString::fromStdString(label.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Several lines (powers and condition) stand under each other from the point.
    const QRect textRect = ValueLabelRect(view, pane, label);
    const QRect box = textRect.adjusted(-1, -1, 1, 1);
    // A light box keeps the value readable over wires and shapes.
    painter.fillRect(box, QColor(255, 255, 225));
    // Current is tested first, so a label with both flags set is blue; one with neither is red.
    // The frame and the text share this pen.
    painter.setPen(label.current ? QColor(0, 0, 200) : label.power ? QColor(0, 110, 0) : QColor(160, 0, 0));
    painter.drawRect(box);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop, text);
  }
  painter.restore();
}

}  // namespace qv
