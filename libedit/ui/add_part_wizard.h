#pragma once
// The add-part wizard of the Component Editor: Name, Definition, File (the subcircuit,
// macro or model file; a subcircuit's pins come from its .SUBCKT header), Shape (shapes
// of similar parts), Memo, Palette, Display, Assign Component Name and Finish. On Finish
// the part is added to the editor's current group and its file registered in nom.lib.
#include <string>

class QWidget;

namespace qv {

class CComponentEditorDlg;

inline constexpr int kCmdAddPartWizard = 12310;

// Runs the wizard; true when a part was added.
bool RunAddPartWizard(QWidget* parent, CComponentEditorDlg& editor);

}  // namespace qv
