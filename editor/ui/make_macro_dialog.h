#pragma once
// The Make Macro command of the schematic window: the file dialog, the questions, and the
// "Select a Pin Name" list.

namespace qv {

class CCirView;

// Asks for the macro file and makes the macro of the view's boxed selection. True when the
// circuit changed.
bool RunMakeMacroCommand(CCirView& view);

}  // namespace qv
