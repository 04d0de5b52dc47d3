#pragma once
// Options > View: the schematic display switches (Attribute Text, Grid Text, Node
// Numbers, Pin Connections, Cross Cursor, Border, Title Box), the Grid styles and
// Rubberbanding, each a checked row that the schematic window on top answers; the popup
// is greyed while no schematic window is on top.
class QMenu;
class QObject;

namespace qv {

// Adds the popup to the Options menu; its rows follow the top view each time it opens.
QMenu* BuildViewOptionsMenu(QMenu& options, QObject& owner);
// Greys or enables the popup by the view on top (the idle step).
void UpdateViewOptionsMenu(QMenu& view);

}  // namespace qv
