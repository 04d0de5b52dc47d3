#pragma once
// What the analysis modes add to a schematic view: probe mode takes its left clicks, and
// the dynamic modes draw their values over its panes. The application installs them.
#include <QPainter>
#include <Qt>
#include <functional>
#include <string>
#include <vector>

#include "circuit/grid_rect.h"
#include "editor/part_value_labels.h"
#include "editor/value_labels.h"

namespace qv {

class CCirView;
class CCirDoc;
struct CircuitElement;
struct GridTextRecord;

struct SchematicRunHooks {
  // A left click at a fine point of a pane's page; true when the click was taken.
  std::function<bool(CCirView& view, int page, GridPoint fine, Qt::KeyboardModifiers modifiers)> probeClick;
  // The letter of what a probe click on the view plots (V, I, P ...), 0 outside probe
  // mode: the pointer over the drawing shows that letter's cursor.
  std::function<char(const CCirView& view)> probeLetter;
  // A key pressed over the drawing while it is probed (Space trades voltage and current);
  // true when taken.
  std::function<bool(CCirView& view, int key)> probeKey;
  // A left click in Help or Info mode (the mode command given) on a part or grid text (or
  // neither): shows its help topic or opens what defines it. True when taken.
  std::function<bool(CCirView& view, int mode, CircuitElement* part, GridTextRecord* text)> modeClick;
  // The labels to draw over the document's pages (null or empty: none).
  std::function<const std::vector<ValueLabel>*(const CCirDoc& document)> valueLabels;
  // The value display switches (Node Voltages, Current, Power, Condition): asked with
  // action 0 whether enabled, 1 whether checked, 2 toggles; -1 for other commands.
  std::function<int(CCirDoc& document, int command, int action)> valueDisplay;
  // The digital path list of the schematic: every path (no start), from a part, or from a
  // part to another (Options > Show All Paths and the two path modes' clicks).
  std::function<void(CCirView& view, const CircuitElement* start, const CircuitElement* end)> showPaths;
  // The part value labels of the last run (Reset Node Positions puts them back on their
  // parts); null when the document has none.
  std::function<std::vector<PartValueLabel>*(CCirDoc& document)> partValueLabels;
};
SchematicRunHooks& RunHooksOfSchematics();

// Draws the labels of a pane's page over the pane (client coordinates of the view's area).
void DrawValueLabels(QPainter& painter, const CCirView& view, int pane, const std::vector<ValueLabel>& labels);

}  // namespace qv
