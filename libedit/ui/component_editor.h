#pragma once
// The Component Editor: the loaded component libraries as a tree of files, groups and
// components; the current component's name, shape, electrical type, count fields, cost,
// power, memo and display flags; its pins placed in the placement view; the library
// commands (add part and group, delete, copy and paste, sort, parts list, cost and
// power, the import wizard, undo and redo). Nothing reaches the files until it closes
// and the user chooses to save; No reads every file again.
#include <QTreeWidget>
#include <functional>
#include <list>
#include <map>
#include <string>

#include "circuit/component_library.h"
#include "libedit/library_drop.h"
#include "libedit/ui/component_tree.h"
#include "platform/dialog2.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QFormLayout;
class QLineEdit;
class QRadioButton;
class QToolBar;

namespace qv {

class PinPlacementView;
struct CircuitElement;

inline constexpr int kComponentEditorCommand = 17306;
// The editor's commands.
inline constexpr int kCmdAddPart = 12311, kCmdAddGroup = 12312, kCmdDelete = 12313, kCmdCopyTemplate = 12324,
                     kCmdPasteTemplate = 12325, kCmdImportWizard = 12347, kCmdPartsList = 12355,
                     kCmdSetCostPower = 12335, kCmdSort = 12354, kCmdUndo = 12352, kCmdRedo = 12353,
                     kCmdZoomIn = 12334, kCmdZoomOut = 12333, kCmdMoveParts = 1324,
                     kCmdInfo = 12349, kCmdTranslate = 12348;

class CComponentEditorDlg : public CDialog2 {
 public:
  explicit CComponentEditorDlg(QWidget* parent);
  ~CComponentEditorDlg() override;

  void OnInitDialog() override;
  void OnCommand(int id) override;
  void OnOK() override { CloseEditor(); }
  void OnCancel() override { CloseEditor(); }

  // The selection: a component, or a group (a file's root stands for the file).
  ComponentDefinition* CurrentDefinition() const { return definition_; }
  ComponentGroup* CurrentGroup() const { return group_; }
  void SelectDefinition(ComponentDefinition* definition);
  void SelectGroup(ComponentGroup* group);
  ComponentLibraryFile* CurrentLibrary() const;
  // Test seam.
  bool Modified() const { return modified_; }
  void SetModified() { modified_ = true; }
  // Refills the tree and selects the current item.
  void RebuildTree();
  // Shows the current component's fields.
  void UpdateControls();
  // The two count fields as the component's type has them (label, text, read-only or hidden).
  void ShowCountFields(const ComponentDefinition& definition, bool editable);
  void SetFormRowVisible(QWidget* field, bool visible);
  ComponentTree* Tree() const { return tree_; }
  // The library item a tree item stands for.
  LibraryTreeItem ItemOf(QTreeWidgetItem* item) const;
  // A release of a tree drag: the drop, then the result becomes current.
  void DropItem(QTreeWidgetItem* source, QTreeWidgetItem* target, bool copy, bool into);
  // Makes a component or group current without touching the tree.
  void SetCurrent(ComponentDefinition* definition, ComponentGroup* group) {
    definition_ = definition;
    group_ = definition ? nullptr : group;
  }
  // How a written text (the parts list) is opened in a text window.
  std::function<void(const std::string&)> openText;
  // Test seam.
  PinPlacementView* Placement() const { return placement_; }
  // The closing: asks "Save changes?" when modified; false when the user chose Cancel.
  bool CloseEditor();
  // Undo snapshots of the current component.
  void SaveUndo();
  void ClearUndo();

 private:
  void BuildFields(QLayout* into);
  void StoreField(QWidget* field);
  void AddGroupCommand();
  void DeleteCommand();
  void Undo(bool redo);
  void AddTreeGroup(QTreeWidgetItem* parent, ComponentLibraryFile& library, ComponentGroup& group);
  void OnTreeSelection();
  void RebindOpenParts();
  void MovePartsCommand();
 public:
  // Info (Ctrl+I): opens the Info window on the current item.
  void ShowInfo();

 private:
  void UpdateTotal();

  ComponentTree* tree_ = nullptr;
  QLabel* status_ = nullptr;
  QToolBar* toolBar_ = nullptr;
  QLineEdit* name_ = nullptr;
  QComboBox* shape_ = nullptr;
  QComboBox* type_ = nullptr;
  QFormLayout* fields_ = nullptr;
  QLineEdit* data1_ = nullptr;
  QLineEdit* data2_ = nullptr;
  QLineEdit* cost_ = nullptr;
  QLineEdit* power_ = nullptr;
  QLineEdit* memo_ = nullptr;
  QComboBox* palette_ = nullptr;
  QCheckBox* flags_[6] = {};
  QRadioButton* viewButtons_[3] = {};
  QLabel* nameLabel_ = nullptr;
  QLabel* total_ = nullptr;
  PinPlacementView* placement_ = nullptr;
  ComponentDefinition* definition_ = nullptr;
  ComponentGroup* group_ = nullptr;
  bool modified_ = false;
  bool updating_ = false;
  std::list<ComponentDefinition> undo_;  // snapshots; the position is the next to swap in
  std::list<ComponentDefinition>::iterator undoPosition_;
  std::map<CircuitElement*, std::string> boundNames_;  // parts of open circuits by component name
};

// Runs the editor modally (command 17306); openText opens a written text in a window.
void ShowComponentEditor(QWidget* parent, const std::function<void(const std::string&)>& openText);

}  // namespace qv
