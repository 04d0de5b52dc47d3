#pragma once
// File > Paths...: the three user path lists (DATA, LIBRARY, PICTURE), the named
// preferred path sets that fill them at once, the initial folder of file dialogs, and the
// writing of the lists into the active circuit as ".PATH" commands.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/path_groups.h"
#include "platform/dialog2.h"

class QLineEdit;
class QListWidget;
class QPushButton;

namespace qv {

// A text of ";"-separated folders with a selection [start, end) replaced by a folder: ";"
// is added before it unless the text before is empty or ends with one, and after it
// unless the text after is empty or begins with one. The folder's range in the result
// goes to selection.
std::string InsertFolderIntoList(const std::string& text, int start, int end, const std::string& folder,
                                 std::pair<int, int>& selection);

struct PathsDialogServices {
  // Writes ".PATH" commands of the checked kinds into the active circuit; unset: the
  // ".Path..." button is off (no circuit window to write into).
  std::function<void(const std::array<bool, 3>& kinds, const std::array<std::string, 3>& lists)> writeDotPaths;
};
PathsDialogServices& PathsDialogHooks();

// The name of a preferred set (template 326).
class CPathNameDlg : public CDialog2 {
 public:
  CPathNameDlg(QWidget* parent, std::string name);
  void OnInitDialog() override;
  void OnOK() override;
  std::string name;

 private:
  QLineEdit* edit_ = nullptr;
};

// Which kinds of ".PATH" commands to write (template 327); all checked at first.
class CPathDotPathDlg : public CDialog2 {
 public:
  explicit CPathDotPathDlg(QWidget* parent);
  void OnOK() override;
  std::array<bool, 3> kinds{true, true, true};
};

class CPathsDlg : public CDialog2 {
 public:
  explicit CPathsDlg(QWidget* parent = nullptr);
  void OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnCommand(int id) override;

  // The name dialog of Add and Update (replaceable for tests); false on Cancel.
  std::function<bool(std::string& name)> askName;

 private:
  void Fill(int selectIndex);
  bool CheckEdit(int kind);
  void ShowSelectedSet();
  void ChooseFolder(int kind);
  std::array<std::string, 3> EditTexts() const;
  QLineEdit* edits_[3] = {};
  QListWidget* list_ = nullptr;
  std::array<std::string, 3> savedLists_;
  std::vector<PreferredPathSet> savedSets_;
};

}  // namespace qv
