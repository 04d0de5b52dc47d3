#pragma once
// The in-place attribute editor of the schematic window: a bordered edit over an
// attribute text, in the attribute's font at the pane's zoom. Enter (one line) or Esc
// finishes it, and so does leaving it; the edited text goes back into the part (one undo
// step when it changed). It grows to the right while the text needs room.
#include <QObject>

#include "circuit/attribute_ops.h"

class QWidget;

namespace qv {

class CCirView;

// Opens the editor over the attribute text of the part in the pane; an editor already
// open is finished first.
void BeginAttributeTextEdit(CCirView& view, int pane, CircuitElement& part, AttributeRecord& attribute);
// Finishes (commits) the open editor of the view, if any; true when one was open.
bool FinishAttributeTextEdit(CCirView& view);
// The open editor's widget, else null.
QWidget* AttributeTextEditor(const CCirView& view);

}  // namespace qv
