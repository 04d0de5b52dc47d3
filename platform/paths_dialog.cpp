/*
 * Runs the Paths dialog and its two small helpers, one that asks for a set's name and one that
 * picks kinds of ".PATH" commands. On opening, the program's lists are copied into the edits, and
 * snapshots are kept of the lists and the preferred sets. Button presses arrive by control id in
 * OnCommand, where Add, Update and Delete change the shared sets at once. The edits are stored in
 * Paths() on OK, while Cancel writes the snapshots back. A path kind is an index 0 to 2 (data,
 * library, picture) that is also the offset of its control ids.
 */
#include "platform/paths_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/paths.h"
#include "core/report_message.h"
#include "platform/control_ids.h"
#include "platform/qt_text.h"
#include "platform/dialog_controls.h"
#include "platform/file_prompts.h"

namespace qv {
namespace {

// The row has no parent yet, so the caller must add it to a layout, which then owns it. CPathsDlg
// appends further buttons after Cancel.
QHBoxLayout* OkCancelRow(CDialog2* dialog) {
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  AddCommandButton(dialog, row, kIdOk, "OK")->setDefault(true);
  AddCommandButton(dialog, row, kIdCancel, "Cancel");
  return row;
}

// Indexed by kind, in the same order as Paths().userPaths and edits_.
constexpr const char* kGroupTitles[3] = {
    "Data", "Model library and include files (*.lib,*.lbr,*.mac,*.res,*.ind,*.cap;*.mdl)",
    "Picture (*.bmp;*.wmf;*.emf;*.gif;*.jpg;*.tif)"};
constexpr const char* kChooserTitles[3] = {"Data Path", "Library Path", "Picture Path"};

}  // namespace

// Set writeDotPaths before a CPathsDlg is made: its constructor reads the hook once to enable the
// ".Path..." button.
PathsDialogServices& PathsDialogHooks() {
  static PathsDialogServices services;
  return services;
}

// For example, "A;B" with start and end at 1 splits into "A" and ";B". Only the front part needs a
// ";", so folder "X" gives "A;X;B" and the selection {2, 3}.
std::string InsertFolderIntoList(const std::string& text, int start, int end, const std::string& folder,
                                 std::pair<int, int>& selection) {
  const auto size = static_cast<int>(text.size());
  start = std::clamp(start, 0, size);
  // The clamped start is the lower bound here, so an end before start becomes an empty range at
  // start.
  end = std::clamp(end, start, size);
  std::string before = text.substr(0, static_cast<std::size_t>(start));
  std::string after = text.substr(static_cast<std::size_t>(end));
  if (!before.empty() && before.back() != ';') before += ';';
  if (!after.empty() && after.front() != ';') after = ";" + after;
  // Measured after the ";" was added, so the range covers the folder alone.
  selection = {static_cast<int>(before.size()), static_cast<int>(before.size() + folder.size())};
  return before + folder + after;
}

// ---- Name and .Path dialogs ----

CPathNameDlg::CPathNameDlg(QWidget* parent, std::string initial)
    : CDialog2(326, static_cast<PointValue*>(nullptr), parent), name(std::move(initial)) {
  setWindowTitle("Name");
  auto* layout = new QVBoxLayout(Body());
  layout->addWidget(new QLabel("Enter Name"));
  edit_ = new QLineEdit;
  SetControlId(edit_, 116);
  layout->addWidget(edit_);
  layout->addLayout(OkCancelRow(this));
}

// The suggested name is selected whole, so typing replaces it.
void CPathNameDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  edit_->setText(Utf8(name));
  SelectAllEditText(edit_);
  edit_->setFocus();
}

void CPathNameDlg::OnOK() {
  // Written only on OK, so after Cancel the member still holds the name it was given.
  name = edit_->text().toStdString();
  CDialog2::OnOK();
}

CPathDotPathDlg::CPathDotPathDlg(QWidget* parent) : CDialog2(327, static_cast<PointValue*>(nullptr), parent) {
  setWindowTitle(".Path");
  auto* layout = new QVBoxLayout(Body());
  auto* group = new QGroupBox("Path Groups:");
  auto* boxes = new QVBoxLayout(group);
  const char* names[3] = {"Data", "Library", "Picture"};
  for (int i = 0; i < 3; ++i) {
    auto* box = new QCheckBox(names[i]);
    // OnOK finds the boxes again by these ids, so both places must keep the same base and order.
    SetControlId(box, 11112 + i);
    box->setChecked(true);
    boxes->addWidget(box);
  }
  layout->addWidget(group);
  layout->addWidget(new QLabel("This adds new or replaces existing .PATH commands of the selected type."));
  layout->addLayout(OkCancelRow(this));
}

void CPathDotPathDlg::OnOK() {
  for (int i = 0; i < 3; ++i) kinds[static_cast<std::size_t>(i)] = FindControlAs<QCheckBox>(this, 11112 + i)->isChecked();
  CDialog2::OnOK();
}

// ---- The Paths dialog ----

CPathsDlg::CPathsDlg(QWidget* parent) : CDialog2(11100, static_cast<PointValue*>(nullptr), parent) {
  setWindowTitle("Path");
  auto* layout = new QVBoxLayout(Body());
  for (int kind = 0; kind < 3; ++kind) {
    auto* group = new QGroupBox(kGroupTitles[kind]);
    auto* row = new QHBoxLayout(group);
    // The edits take ids 11101 to 11103 and their "..." buttons 11105 to 11107; OnCommand
    // subtracts 11105 to get the kind back.
    edits_[kind] = new QLineEdit;
    SetControlId(edits_[kind], 11101 + kind);
    row->addWidget(edits_[kind], 1);
    AddCommandButton(this, row, 11105 + kind, "...");
    layout->addWidget(group);
  }
  auto* middle = new QHBoxLayout;
  auto* preferred = new QGroupBox("Preferred Paths");
  auto* preferredRow = new QHBoxLayout(preferred);
  list_ = new QListWidget;
  SetControlId(list_, 1446);
  preferredRow->addWidget(list_, 1);
  auto* setButtons = new QVBoxLayout;
  AddCommandButton(this, setButtons, 11108, "Add");
  AddCommandButton(this, setButtons, 11109, "Update");
  AddCommandButton(this, setButtons, 11110, "Delete");
  preferredRow->addLayout(setButtons);
  middle->addWidget(preferred, 1);
  auto* initial = new QGroupBox("Initial Path");
  auto* radios = new QVBoxLayout(initial);
  const char* modes[3] = {"Use Defined Path", "Use Last Path", "Use Current Path"};
  for (int i = 0; i < 3; ++i) {
    auto* radio = new QRadioButton(modes[i]);
    // The radio ids double as the values of initialPathMode, so OnInitDialog and OnOK convert
    // between the two without a table.
    SetControlId(radio, kInitialPathDefined + i);
    radios->addWidget(radio);
  }
  middle->addWidget(initial);
  layout->addLayout(middle);
  auto* buttons = OkCancelRow(this);
  AddCommandButton(this, buttons, 11111, ".Path...")->setEnabled(static_cast<bool>(PathsDialogHooks().writeDotPaths));
  AddCommandButton(this, buttons, kIdHelp, "Help...");
  layout->addLayout(buttons);
  // Selecting a set replaces the text of the three edits, including anything typed there. Fill
  // blocks this signal and sets the Update button itself.
  connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
    ShowSelectedSet();
    FindControl(this, 11109)->setEnabled(!list_->selectedItems().isEmpty());
  });
  // The name dialog works on its own copy, so name changes only on OK.
  askName = [this](std::string& name) {
    CPathNameDlg dialog(this, name);
    if (dialog.DoModal() != kIdOk) return false;
    name = dialog.name;
    return true;
  };
}

// The snapshots must be taken before a command can change the sets. The initial path mode needs
// none, since the dialog writes it only in OnOK.
void CPathsDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  for (int kind = 0; kind < 3; ++kind) {
    savedLists_[static_cast<std::size_t>(kind)] = Paths().userPaths[kind];
    edits_[kind]->setText(Utf8(Paths().userPaths[kind]));
  }
  savedSets_ = PathGroups().sets;
  Fill(-1);
  if (auto* radio = FindControlAs<QRadioButton>(this, PathGroups().initialPathMode)) radio->setChecked(true);
}

// Rebuilds the list from the shared sets and selects one row; -1 or an index past the end selects
// none and turns Update off.
void CPathsDlg::Fill(int selectIndex) {
  // Without the blocker, setCurrentRow would run the selection handler and write the set's stored
  // lists over the edits.
  const QSignalBlocker quiet(list_);
  list_->clear();
  const std::vector<PreferredPathSet>& sets = PathGroups().sets;
  // The item's data is the set's index in the vector. Erasing a set shifts the later indexes, so
  // the list must be refilled after such a change.
  for (std::size_t i = 0; i < sets.size(); ++i) ListAddStringWithData(list_, sets[i].name, static_cast<long long>(i));
  if (selectIndex >= 0 && selectIndex < list_->count()) list_->setCurrentRow(selectIndex);
  FindControl(this, 11109)->setEnabled(selectIndex >= 0 && selectIndex < list_->count());
}

// Touches the edits alone; Paths() keeps its lists until OK.
void CPathsDlg::ShowSelectedSet() {
  const long long index = ListGetSelectedData(list_);
  if (index < 0 || index >= static_cast<long long>(PathGroups().sets.size())) return;
  const PreferredPathSet& set = PathGroups().sets[static_cast<std::size_t>(index)];
  for (int kind = 0; kind < 3; ++kind) edits_[kind]->setText(Utf8(set.lists[kind]));
}

// Supplies the lists for preferred sets and ".PATH" commands; OnOK stores the edits' text without
// this trimming.
std::array<std::string, 3> CPathsDlg::EditTexts() const {
  std::array<std::string, 3> texts;
  for (int kind = 0; kind < 3; ++kind) texts[static_cast<std::size_t>(kind)] = TrimPathBlanks(edits_[kind]->text().toStdString());
  return texts;
}

// A folder of the edit's list that does not exist is reported and the edit takes the focus.
bool CPathsDlg::CheckEdit(int kind) {
  std::string missing;
  if (FindMissingPath(edits_[kind]->text().toStdString(), missing)) return true;  // 1: all exist
  ReportMessage("PF", static_cast<void*>(static_cast<QWidget*>(this)), "The path '%s' does not exist.", missing.c_str());
  edits_[kind]->setFocus();
  return false;
}

void CPathsDlg::OnOK() {
  bool ok = true;
  // CheckEdit stands left of && so that it runs even after an earlier failure. With bad data and
  // picture lists both are reported, and the focus ends on the picture edit. Nothing is stored
  // unless all three pass.
  for (int kind = 0; kind < 3; ++kind) ok = CheckEdit(kind) && ok;
  if (!ok) return;
  for (int kind = 0; kind < 3; ++kind) Paths().userPaths[kind] = edits_[kind]->text().toStdString();
  // The loop needs the three mode values to be consecutive.
  for (int mode = kInitialPathDefined; mode <= kInitialPathCurrent; ++mode)
    if (auto* radio = FindControlAs<QRadioButton>(this, mode); radio && radio->isChecked()) PathGroups().initialPathMode = mode;
  CDialog2::OnOK();
}

// Add, Update and Delete have already changed the shared sets by now, so restoring the snapshot is
// what undoes them.
void CPathsDlg::OnCancel() {
  for (int kind = 0; kind < 3; ++kind) Paths().userPaths[kind] = savedLists_[static_cast<std::size_t>(kind)];
  PathGroups().sets = savedSets_;
  CDialog2::OnCancel();
}

void CPathsDlg::ChooseFolder(int kind) {
  QLineEdit* edit = edits_[kind];
  const std::string text = edit->text().toStdString();
  int start = edit->selectionStart(), end = start + static_cast<int>(edit->selectedText().size());
  // Qt gives -1 as the start when nothing is selected; the folder then goes in at the cursor.
  if (start < 0) start = end = edit->cursorPosition();
  // The chooser starts in the first folder of what the edit holds now.
  const std::string kept = Paths().userPaths[kind];
  // The edit's text is put into the shared list only for the GetDefaultPath call. The kept value
  // returns before the chooser opens, so the unconfirmed text does not stay there.
  Paths().userPaths[kind] = text;
  const std::string startFolder = GetDefaultPath(kind);
  Paths().userPaths[kind] = kept;
  const std::string folder = PromptFolder(this, kChooserTitles[kind], startFolder);
  if (folder.empty()) return;
  std::pair<int, int> selection;
  edit->setText(Utf8(InsertFolderIntoList(text, start, end, folder, selection)));
  edit->setFocus();
  // setSelection wants a start and a length, while the pair holds start and end: {2, 3} becomes
  // start 2, length 1.
  edit->setSelection(selection.first, selection.second - selection.first);
}

// Update and Delete need a selected row, and ids not matched here have no effect.
void CPathsDlg::OnCommand(int id) {
  std::vector<PreferredPathSet>& sets = PathGroups().sets;
  const long long selected = ListGetSelectedData(list_);
  if (id >= 11105 && id <= 11107) {
    ChooseFolder(id - 11105);
  } else if (id == 11108 || (id == 11109 && selected >= 0)) {
    // A set is stored only when the folders of all three edits exist, the same test as in OnOK.
    bool ok = true;
    for (int kind = 0; kind < 3; ++kind) ok = CheckEdit(kind) && ok;
    if (!ok) return;
    // Add suggests a fixed name, Update the set's present one. Cancelling the name dialog leaves
    // the sets unchanged.
    std::string name = id == 11108 ? "Name" : sets[static_cast<std::size_t>(selected)].name;
    if (!askName(name)) return;
    const std::array<std::string, 3> texts = EditTexts();
    PreferredPathSet set{name, {texts[0], texts[1], texts[2]}};
    if (id == 11108) {
      sets.push_back(set);
      Fill(static_cast<int>(sets.size()) - 1);
    } else {
      sets[static_cast<std::size_t>(selected)] = set;
      Fill(static_cast<int>(selected));
    }
  } else if (id == 11110 && selected >= 0) {
    sets.erase(sets.begin() + selected);
    // No row is selected afterwards, and the edits keep their text.
    Fill(-1);
  } else if (id == 11111 && PathsDialogHooks().writeDotPaths) {
    CPathDotPathDlg dialog(this);
    // Passes what the edits hold now, even if it has not been confirmed with OK.
    if (dialog.DoModal() == kIdOk) PathsDialogHooks().writeDotPaths(dialog.kinds, EditTexts());
  }
}

}  // namespace qv
