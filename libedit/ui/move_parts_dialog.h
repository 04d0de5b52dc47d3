#pragma once
// Move Parts: the components of the editor's current group listed with their memos, moved
// together to a group chosen in a tree of every file's groups (in the same file or
// another), and Add Group for a new target group.
class QWidget;

namespace qv {

class CComponentEditorDlg;

// True when anything moved or a group was added.
bool RunMovePartsDialog(QWidget* parent, CComponentEditorDlg& editor);

}  // namespace qv
