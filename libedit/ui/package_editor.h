#pragma once
// The Package Editor: one package file at a time, its packages in a check list grouped by
// tabs of their labels' first characters (the check marks a component's default
// package), and for the selected package its name, board format names, component, pin
// count and a row per pin (gate, component pin, board pad). Packages are added for a
// component, duplicated, deleted and found across every file; changes are saved or
// discarded per file, and closing warns about packages whose component is missing.
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

#include "platform/dialog2.h"

class QAction;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTabBar;
class QTableWidget;

namespace qv {

struct ComponentDefinition;
struct PackageDefinition;
struct PackageLibraryFile;

inline constexpr int kPackageEditorCommand = 20400;
inline constexpr int kCmdPackageAdd = 20406, kCmdPackageAddComplex = 20411, kCmdPackageDuplicate = 20414,
                     kCmdPackageDelete = 20412, kCmdPackageFind = 20425, kCmdPackageInfo = 20433;
// The file tool bar.
inline constexpr int kCmdPackageNewFile = 20426, kCmdPackageOpenFile = 20427, kCmdPackageMergeFile = 20428,
                     kCmdPackageRemoveFile = 20429, kCmdPackageSaveFileAs = 20430;

// Chooses a component (Find Component); null when none was chosen.
using ComponentChooser = std::function<const ComponentDefinition*(QWidget* parent, const std::string& startText)>;

class CPackageEditorDlg : public CDialog2 {
 public:
  CPackageEditorDlg(QWidget* parent, ComponentChooser chooser);

  void OnInitDialog() override;
  void OnCommand(int id) override;
  void OnOK() override { CloseEditor(); }
  void OnCancel() override { CloseEditor(); }
  // The save question and the missing-component warnings; false when the user stays.
  bool CloseEditor();

  PackageLibraryFile* CurrentFile() const;
  // Test seam.
  PackageDefinition* CurrentPackage() const { return package_; }
  bool Modified() const { return modified_; }
  // Makes the package current: its file, tab, list line and fields.
  void SelectPackage(PackageDefinition* package);
  // Shows the file of that index (after the save question for the current one).
  void ChooseFile(int index);
  QTableWidget* PinTable() const { return pins_; }
  // Adds the path to the library and shows it: Open reads it (a file that cannot be read
  // leaves again), New starts it empty under a name no other file of the library has.
  void AddPackageFile(std::string path, bool open);

 private:
  void ShowCurrentFile();
  void BuildTabs();
  void BuildList();
  void UpdateStates();
  void ShowFields();
  void ShowPins();
  void OnListCheck(QListWidgetItem* item);
  void OnListSelection();
  void StoreName();
  void StorePinCount();
  void StoreFormat(int format, const QString& text);
  void AddCommand(bool complex);
  void DuplicateCommand();
  void DeleteCommand();
  void FindCommand();
  void InfoCommand();
  // 0: stay in the editor; 1: go on.
  int AskSaveChanges(int fileIndex, bool withCancel);
  const ComponentDefinition* ChooseComponent();
  void FillNameCombo();
  void RefillFileCombo();
  // The file commands; the path comes from a file dialog.
  void FileCommand(int id);

  ComponentChooser chooser_;
  QComboBox* files_ = nullptr;
  QTabBar* tabs_ = nullptr;
  QListWidget* list_ = nullptr;
  // The package's fields with their labels.
  QFormLayout* form_ = nullptr;
  QComboBox* name_ = nullptr;
  QLineEdit* component_ = nullptr;
  QLineEdit* pinCount_ = nullptr;
  QLineEdit* formats_[4] = {};
  QLabel* total_ = nullptr;
  QLabel* gateHeader_ = nullptr;
  QTableWidget* pins_ = nullptr;
  std::vector<QPushButton*> buttons_;
  std::vector<QAction*> fileActions_;  // Merge, Save File As and Remove File need a file
  PackageDefinition* package_ = nullptr;
  int fileIndex_ = 0;
  int tabFilter_ = 0;
  bool modified_ = false;
  bool updating_ = false;
  std::string searchText_;
};

// Runs the editor modally (Windows > Package Editor).
void ShowPackageEditor(QWidget* parent, const ComponentChooser& chooser);

}  // namespace qv
