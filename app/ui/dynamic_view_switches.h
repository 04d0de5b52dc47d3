#pragma once
// The tool bar of the dynamic limits dialogs: the schematic's view switches (grid text,
// attribute text, node numbers, node voltages, current, power, condition, pin
// connections). A button runs the schematic view's own command and shows its state.
#include <QToolBar>

namespace qv {

class CCirDoc;

// Dynamic AC leaves Condition out (its values are complex).
QToolBar* MakeDynamicViewSwitches(CCirDoc& document, bool withCondition, QWidget* parent);

}  // namespace qv
