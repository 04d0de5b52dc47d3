#pragma once
// The schematic window's dialogs: Select Flag (Go To Flag), Delete Page, Rename
// Components and the Wire dialog. Each works on the engine's operations of the editor.
#include <string>

#include "circuit/grid_rect.h"

namespace qv {

class CCirView;
struct CircuitElement;
struct GridTextRecord;

// "Select Flag": the flags' texts sorted; the chosen flag, null on Cancel.
GridTextRecord* RunGoToFlagDialog(CCirView& view);
// "Delete Page": the pages that may go; the chosen ones are deleted.
void RunDeletePagesDialog(CCirView& view);
// "Rename Components": the reading order, remembered while the program runs.
void RunRenameComponentsDialog(CCirView& view);
// "Wire": width, colour and the node's names of a wire clicked at a grid point.
void RunWireDialog(CCirView& view, CircuitElement& wire, GridPoint clicked);

// The reading order Rename Components last used (true: top to bottom).
bool& RenameTopToBottom();

}  // namespace qv
