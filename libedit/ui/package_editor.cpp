/*
 * Runs the package editor over the shared set of package library files: one file is shown at a
 * time, its packages split over tabs, and the chosen package's names and pins can be edited. Edits
 * go straight into the shared package objects, and modified_ records that the shown file has
 * unsaved ones; AskSaveChanges writes them or rolls them back before another file is shown.
 * SelectPackage and ShowCurrentFile bring the widgets into step with fileIndex_, tabFilter_ and
 * package_. updating_ mutes the handlers while those widgets are refilled.
 */
#include "libedit/ui/package_editor.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

#include "circuit/cir_sections_compdef.h"
#include "circuit/component_definition.h"
#include "circuit/component_library_file.h"
#include "core/paths.h"
#include "core/report_message.h"
#include "core/state_registry.h"
#include "core/text_utils.h"
#include "libedit/package_edits.h"
#include "libedit/package_library.h"
#include "libedit/ui/component_info_window.h"
#include "libedit/ui/library_file_prompt.h"
#include "platform/control_ids.h"
#include "platform/file_filters.h"
#include "platform/qt_text.h"
#include "platform/window_hooks.h"

namespace qv {

namespace {

constexpr MessageId kMsgSavePackageChanges = 20436;
constexpr int kStyleYesNo = 4, kStyleYesNoCancel = 3;
// Length limit for package names, the four format names and the pad texts. The name is cut by
// StoreName, the others by their fields.
constexpr int kMaxPackageText = 99;
// Holds an unowned PackageDefinition address, usable only while that package stays in its file.
constexpr int kPackageRole = Qt::UserRole;
enum PinColumn { kGateColumn = 0, kPinNameColumn = 1, kPadColumn = 2 };

// Label of the package last chosen by Find, not the pattern typed; it fills the search field the
// next time.
std::string g_lastPackageSearch;
[[maybe_unused]] const bool g_packageSearchRegistered = RegisterStateReset([] { g_lastPackageSearch.clear(); });

// Null for no item and also for a row without a stored address, such as the one saying that
// nothing was found.
PackageDefinition* PackageOf(const QListWidgetItem* item) {
  return item ? static_cast<PackageDefinition*>(item->data(kPackageRole).value<void*>()) : nullptr;
}

// A key of 0 or more is a character code, so 65 gives the tab A.
QString TabText(int key) { return key < 0 ? QString("other") : QString(QChar(key)); }

// Filter 0 lets every package through.
bool MatchesTab(const PackageDefinition& p, int filter) { return filter == 0 || PackageTabKey(p) == filter; }

// Find Package: labels of every file's packages matching a pattern.
class FindPackageDialog : public QDialog {
 public:
  explicit FindPackageDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Find Package");
    setObjectName("FindPackage");
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    search_ = new QLineEdit(Utf8(g_lastPackageSearch));
    search_->setObjectName("Search");
    auto* find = new QPushButton("Find");
    find->setObjectName("Find");
    row->addWidget(search_, 1);
    row->addWidget(find);
    layout->addLayout(row);
    results_ = new QListWidget;
    results_->setObjectName("Results");
    layout->addWidget(results_, 1);
    auto* fileRow = new QFormLayout;
    file_ = new QLineEdit;
    file_->setObjectName("File");
    file_->setReadOnly(true);
    fileRow->addRow("File", file_);
    layout->addLayout(fileRow);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ok_ = new QPushButton("OK");
    ok_->setObjectName("OK");
    ok_->setEnabled(false);
    auto* cancel = new QPushButton("Cancel");
    cancel->setObjectName("Cancel");
    buttons->addWidget(ok_);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(find, &QPushButton::clicked, this, [this] { Find(); });
    connect(search_, &QLineEdit::returnPressed, this, [this] { Find(); });
    connect(ok_, &QPushButton::clicked, this, [this] { Choose(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(results_, &QListWidget::currentItemChanged, this, [this] { ShowFile(); });
    connect(results_, &QListWidget::itemDoubleClicked, this, [this] { Choose(); });
    resize(420, 360);
  }
  PackageDefinition* Chosen() const { return chosen_; }

 private:
  // Replaces the results with the packages matching the trimmed pattern. An empty result gets a
  // placeholder row that carries no address, so there is a row to make current either way.
  void Find() {
    results_->clear();
    const std::string pattern = search_->text().trimmed().toStdString();
    for (PackageDefinition* p : FindPackages(pattern)) {
      auto* item = new QListWidgetItem(Utf8(FormatPackageLabel(*p)), results_);
      item->setData(kPackageRole, QVariant::fromValue(static_cast<void*>(p)));
    }
    if (results_->count() == 0) {
      results_->addItem("No items found.");
      ok_->setEnabled(false);
    } else {
      ok_->setEnabled(true);
    }
    results_->setCurrentRow(0);
    ShowFile();
    results_->setFocus();
  }
  void ShowFile() {
    PackageDefinition* p = PackageOf(results_->currentItem());
    const int index = p ? FindPackageFileOfPackage(p) : -1;
    file_->setText(index < 0 ? QString()
                             : Utf8(PackageLibraries().g_packageLibraries[static_cast<std::size_t>(index)].stamp.path));
  }
  // Also runs on a double click, which can hit the placeholder row; that gives null and the dialog
  // stays open.
  void Choose() {
    chosen_ = PackageOf(results_->currentItem());
    if (chosen_) accept();
  }

  QLineEdit* search_ = nullptr;
  QListWidget* results_ = nullptr;
  QLineEdit* file_ = nullptr;
  QPushButton* ok_ = nullptr;
  PackageDefinition* chosen_ = nullptr;
};

}  // namespace

// Builds widgets and connections only; the data comes in OnInitDialog. An empty chooser is
// accepted and makes ChooseComponent ask with a plain list.
CPackageEditorDlg::CPackageEditorDlg(QWidget* parent, ComponentChooser chooser)
    : CDialog2(kPackageEditorCommand, static_cast<PointValue*>(nullptr), parent), chooser_(std::move(chooser)) {
  setWindowTitle("Package Editor");
  setObjectName("PackageEditor");
  auto* outer = new QVBoxLayout(Body());
  files_ = new QComboBox;
  files_->setObjectName("File");
  SetControlId(files_, 20434);
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(files_, 1);
  auto* fileBar = new QToolBar;
  fileBar->setObjectName("FileCommands");
  const struct {
    int id;
    const char* label;
    const char* key;
  } fileButtons[] = {{kCmdPackageNewFile, "New File", "Ctrl+N"},
                     {kCmdPackageOpenFile, "Open File", "Ctrl+O"},
                     {kCmdPackageMergeFile, "Merge", nullptr},
                     {kCmdPackageSaveFileAs, "Save File As", nullptr},
                     {kCmdPackageRemoveFile, "Remove File", nullptr}};
  for (const auto& b : fileButtons) {
    QAction* a = fileBar->addAction(b.label);
    a->setObjectName(b.label);
    if (b.key) a->setShortcut(QKeySequence(b.key));
    const int id = b.id;
    connect(a, &QAction::triggered, this, [this, id] { DispatchCommand(id); });
    // New File and Open File stay usable with no file loaded; the others are collected for
    // RefillFileCombo, which disables them when there are no files.
    if (id != kCmdPackageNewFile && id != kCmdPackageOpenFile) fileActions_.push_back(a);
  }
  fileRow->addWidget(fileBar);
  outer->addLayout(fileRow);
  auto* middle = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  tabs_ = new QTabBar;
  tabs_->setObjectName("Tabs");
  tabs_->setExpanding(false);
  tabs_->setUsesScrollButtons(true);
  SetControlId(tabs_, 20416);
  list_ = new QListWidget;
  list_->setObjectName("Packages");
  SetControlId(list_, 20409);
  left->addWidget(tabs_);
  left->addWidget(list_, 1);
  middle->addLayout(left, 2);
  auto* right = new QVBoxLayout;
  auto* form = form_ = new QFormLayout;
  name_ = new QComboBox;
  name_->setEditable(true);
  name_->setObjectName("PackageName");
  SetControlId(name_, 20420);
  form->addRow("Package", name_);
  component_ = new QLineEdit;
  component_->setObjectName("Component");
  component_->setReadOnly(true);
  SetControlId(component_, 20404);
  form->addRow("Component", component_);
  pinCount_ = new QLineEdit;
  pinCount_->setObjectName("PinCount");
  SetControlId(pinCount_, 20402);
  form->addRow("Pin Cnt", pinCount_);
  const char* formatNames[4] = {"Accel", "OrCad", "Protel", "PADS"};
  // The index f ties together things that must stay in the same order: the label, the control id
  // (20421 to 20424), formats_[f] and the package's formatNames[f].
  for (int f = 0; f < 4; ++f) {
    formats_[f] = new QLineEdit;
    formats_[f]->setObjectName(formatNames[f]);
    formats_[f]->setMaxLength(kMaxPackageText);
    SetControlId(formats_[f], 20421 + f);
    form->addRow(formatNames[f], formats_[f]);
    connect(formats_[f], &QLineEdit::textEdited, this, [this, f](const QString& text) { StoreFormat(f, text); });
  }
  total_ = new QLabel;
  total_->setObjectName("Total");
  SetControlId(total_, 20407);
  right->addLayout(form);
  right->addWidget(total_);
  gateHeader_ = new QLabel("Gate");
  gateHeader_->setVisible(false);
  pins_ = new QTableWidget(0, 3);
  pins_->setObjectName("Pins");
  pins_->setHorizontalHeaderLabels({"Gate", "Pin Name", "PCB"});
  pins_->horizontalHeader()->setSectionResizeMode(kPinNameColumn, QHeaderView::Stretch);
  pins_->setSelectionMode(QAbstractItemView::NoSelection);
  right->addWidget(pins_, 1);
  middle->addLayout(right, 3);
  outer->addLayout(middle, 1);
  auto* buttons = new QHBoxLayout;
  const std::pair<int, const char*> kButtons[] = {{kCmdPackageAdd, "&Add"},          {kCmdPackageAddComplex, "Add &Complex"},
                                                  {kCmdPackageDuplicate, "&Duplicate"}, {kCmdPackageDelete, "Delete"},
                                                  {kCmdPackageFind, "Find"},           {kIdClose, "&Close"},
                                                  {kCmdPackageInfo, "Info"}};
  for (const auto& [id, label] : kButtons) {
    QPushButton* b = AddCommandButton(this, buttons, id, label);
    // UpdateStates finds buttons by these names: &Add becomes Add, and Add &Complex becomes Add
    // Complex. A changed label needs the same change there, or the lookup gives null.
    b->setObjectName(QString(label).remove('&'));
    buttons_.push_back(b);
  }
  outer->addLayout(buttons);
  // activated comes only from the user's choice, so refilling the combo in code does not start a
  // change of file.
  connect(files_, &QComboBox::activated, this, [this](int index) { ChooseFile(index); });
  // A new tab drops the package and rebuilds the list; making row 0 current afterwards runs
  // OnListSelection, which chooses that package and fills the fields.
  connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
    if (updating_ || index < 0) return;
    tabFilter_ = tabs_->tabData(index).toInt();
    package_ = nullptr;
    BuildList();
    if (list_->count()) list_->setCurrentRow(0);
  });
  connect(list_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) { OnListCheck(item); });
  connect(list_, &QListWidget::currentItemChanged, this, [this] { OnListSelection(); });
  connect(name_->lineEdit(), &QLineEdit::editingFinished, this, [this] { StoreName(); });
  connect(name_, &QComboBox::activated, this, [this] { StoreName(); });
  connect(pinCount_, &QLineEdit::editingFinished, this, [this] { StorePinCount(); });
  resize(900, 600);
}

// Takes up the library's current file, or loads the default one when no file is loaded. If that
// one cannot be read its entry is removed again, and the editor opens without a file.
void CPackageEditorDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  auto& files = PackageLibraries().g_packageLibraries;
  fileIndex_ = PackageLibraries().g_currentPackageLibrary;
  tabFilter_ = 0;
  if (files.empty()) {
    // An empty library opens the program's demonstration file.
    const int added = AddPackageLibraryFile(DefaultPackageLibraryName());
    if (added >= 0 && ReadPackageFile(files[static_cast<std::size_t>(added)]) != kMsgOk) RemovePackageLibraryFile(added);
    fileIndex_ = 0;
  }
  // Marks the files present at opening. AskSaveChanges rereads a file that has a start path and
  // removes one that has none.
  for (PackageLibraryFile& file : files) file.startPath = file.stamp.path;
  RefillFileCombo();
  FillNameCombo();
  ShowCurrentFile();
}

// Offers each distinct package name of the loaded files once, sorted without regard to case. The
// typed text is saved around clear, which would wipe it.
void CPackageEditorDlg::FillNameCombo() {
  updating_ = true;
  std::set<std::string> seen;
  QStringList names;
  for (const PackageLibraryFile& file : PackageLibraries().g_packageLibraries)
    for (const PackageDefinition& p : file.packages)
      if (!p.name.empty() && seen.insert(p.name).second) names << Utf8(p.name);
  names.sort(Qt::CaseInsensitive);
  const QString text = name_->currentText();
  name_->clear();
  name_->addItems(names);
  name_->setEditText(text);
  updating_ = false;
}

// Null when no file is loaded or the index is out of range, so fileIndex_ may be 0 with an empty
// library.
PackageLibraryFile* CPackageEditorDlg::CurrentFile() const {
  auto& files = PackageLibraries().g_packageLibraries;
  if (fileIndex_ < 0 || fileIndex_ >= static_cast<int>(files.size())) return nullptr;
  return &files[static_cast<std::size_t>(fileIndex_)];
}

// Starts the file afresh on its first tab and first package; fileIndex_ must be set before. The
// old package_ is dropped unread, as its file may already have been removed or reread.
void CPackageEditorDlg::ShowCurrentFile() {
  tabFilter_ = 0;
  package_ = nullptr;
  PackageLibraryFile* file = CurrentFile();
  BuildTabs();
  BuildList();
  // BuildList marks no row for a null package_, so the first row is taken here and SelectPackage
  // then marks it. The calls after that are what clears the form when the file has no packages.
  if (!package_ && list_->count()) package_ = PackageOf(list_->item(0));
  if (package_) SelectPackage(package_);
  UpdateStates();
  ShowFields();
  ShowPins();
  total_->setText(QString("Total Packages %1").arg(file ? static_cast<int>(file->packages.size()) : 0));
}

// Gives each tab its key as data and turns to the tab of tabFilter_. When that key is gone, the
// first tab is taken and its key adopted: with filter 66 and keys 65 and 67, tab 0 is chosen and
// the filter becomes 65.
void CPackageEditorDlg::BuildTabs() {
  updating_ = true;
  while (tabs_->count()) tabs_->removeTab(0);
  int selected = 0;
  if (PackageLibraryFile* file = CurrentFile())
    for (int key : PackageTabKeys(*file)) {
      const int index = tabs_->addTab(TabText(key));
      tabs_->setTabData(index, key);
      if (key == tabFilter_) selected = index;
    }
  if (tabs_->count()) {
    tabs_->setCurrentIndex(selected);
    tabFilter_ = tabs_->tabData(selected).toInt();
  }
  list_->setVisible(tabs_->count() > 0);
  // A tab bar not yet shown keeps its new tabs to itself (its height stays 0 in the
  // layout): the layout is told its size changed.
  tabs_->updateGeometry();
  updating_ = false;
}

// Lists the packages that pass the tab filter, with the check box showing the default flag. The
// current row is set while updating_ is on, so OnListSelection does not react.
void CPackageEditorDlg::BuildList() {
  updating_ = true;
  list_->clear();
  if (PackageLibraryFile* file = CurrentFile())
    for (PackageDefinition& p : file->packages) {
      if (!MatchesTab(p, tabFilter_)) continue;
      auto* item = new QListWidgetItem(Utf8(FormatPackageLabel(p)), list_);
      item->setData(kPackageRole, QVariant::fromValue(static_cast<void*>(&p)));
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(p.isDefault ? Qt::Checked : Qt::Unchecked);
      if (&p == package_) list_->setCurrentItem(item);
    }
  updating_ = false;
}

// Finds the package's file, switches file and tab when they differ, then refills the list and the
// form. It asks nothing about unsaved changes, so a caller going to another file must call
// AskSaveChanges first, as FindCommand does.
void CPackageEditorDlg::SelectPackage(PackageDefinition* package) {
  if (!package) return;
  const int index = FindPackageFileOfPackage(package);
  if (index < 0) return;
  if (index != fileIndex_) {
    fileIndex_ = index;
    updating_ = true;
    files_->setCurrentIndex(index);
    updating_ = false;
  }
  package_ = package;
  const int key = PackageTabKey(*package);
  if (key != tabFilter_ || tabs_->count() == 0) {
    tabFilter_ = key;
    BuildTabs();
  }
  BuildList();
  UpdateStates();
  ShowFields();
  ShowPins();
  // Only an info window already open follows the choice; none is opened here.
  if (ComponentInfoWindow() && package_->component) ShowComponentInfo(*ComponentInfoWindow(), *package_->component);
}

// Follows the row choice without rebuilding the list, which would delete items while the list is
// still signalling.
void CPackageEditorDlg::OnListSelection() {
  if (updating_) return;
  PackageDefinition* p = PackageOf(list_->currentItem());
  if (!p || p == package_) return;
  package_ = p;
  UpdateStates();
  ShowFields();
  ShowPins();
  if (ComponentInfoWindow() && p->component) ShowComponentInfo(*ComponentInfoWindow(), *p->component);
}

void CPackageEditorDlg::OnListCheck(QListWidgetItem* item) {
  if (updating_) return;
  PackageDefinition* p = PackageOf(item);
  PackageLibraryFile* file = CurrentFile();
  if (!p || !file) return;
  const bool on = item->checkState() == Qt::Checked;
  if (!file->stamp.writable) {
    // A file that cannot be written keeps its defaults: the check springs back.
    updating_ = true;
    item->setCheckState(p->isDefault ? Qt::Checked : Qt::Unchecked);
    updating_ = false;
    return;
  }
  // itemChanged also reports changes other than the check, so an equal state ends here before
  // modified_ is set.
  if ((p->isDefault != 0) == on) return;
  SetDefaultPackage(*file, *p, on);
  modified_ = true;
  updating_ = true;
  // Every row is read again, so a flag that SetDefaultPackage changed on another package shows
  // too.
  for (int i = 0; i < list_->count(); ++i)
    if (PackageDefinition* other = PackageOf(list_->item(i)))
      list_->item(i)->setCheckState(other->isDefault ? Qt::Checked : Qt::Unchecked);
  updating_ = false;
}

// Deleting and duplicating need a chosen package and a writable file; adding needs only the file.
// The Gate column shows only for complex packages. Close is left alone and stays usable in a
// read-only file.
void CPackageEditorDlg::UpdateStates() {
  PackageLibraryFile* file = CurrentFile();
  const bool writable = file && file->stamp.writable;
  const bool have = package_ != nullptr;
  // Without a package its fields go with their labels (labels alone read as a broken form).
  for (QWidget* w : std::initializer_list<QWidget*>{name_, component_, pinCount_}) form_->setRowVisible(w, have);
  for (QLineEdit* e : formats_) form_->setRowVisible(e, have);
  pins_->setVisible(have);
  for (QWidget* w : std::initializer_list<QWidget*>{name_, pinCount_, pins_}) w->setEnabled(writable);
  for (QLineEdit* e : formats_) e->setEnabled(writable);
  pins_->setColumnHidden(kGateColumn, !(have && package_->complex));
  auto button = [&](const char* name) { return findChild<QPushButton*>(name); };
  button("Delete")->setEnabled(have && writable);
  button("Duplicate")->setEnabled(have && writable);
  for (const char* name : {"Add", "Add Complex", "Find", "Info"}) button(name)->setEnabled(writable);
}

// Without a package the old texts remain, in rows that UpdateStates has hidden.
void CPackageEditorDlg::ShowFields() {
  updating_ = true;
  if (package_) {
    name_->setEditText(Utf8(package_->name));
    component_->setText(Utf8(package_->ComponentName()));
    pinCount_->setText(QString::number(package_->PinCount()));
    for (int f = 0; f < 4; ++f) formats_[f]->setText(Utf8(package_->formatNames[f]));
  }
  updating_ = false;
}

// Builds one table row of live widgets per pin. Their handlers capture the row number, not a pin
// address, and check it against the current package, since package and pin count can change while
// the widgets exist.
void CPackageEditorDlg::ShowPins() {
  updating_ = true;
  pins_->clearContents();
  const int count = package_ ? package_->PinCount() : 0;
  pins_->setRowCount(count);
  if (!package_) {
    updating_ = false;
    return;
  }
  PackageLibraryFile* file = CurrentFile();
  const bool writable = file && file->stamp.writable;
  QStringList pinNames;
  const int componentPins = LinkedPinCount(*package_);
  // The combo's order is the connection numbering: component pins, then otherNames, then NC#. With
  // 14 component pins and 2 other names, NC# is index 16, and a negative connection shows 17 - 1 =
  // 16. Without a linked component the combo stays empty.
  if (package_->component) {
    for (int i = 0; i < componentPins; ++i) pinNames << Utf8(GetPinName(*package_->component, i));
    for (const std::string& other : package_->otherNames) pinNames << Utf8(other);
    pinNames << "NC#";
  }
  QStringList rowLabels;
  for (int row = 0; row < count; ++row) {
    rowLabels << QString("Pin %1").arg(row + 1);
    PackagePin& pin = package_->pins[static_cast<std::size_t>(row)];
    auto* gate = new QComboBox;
    gate->setObjectName(QString("Gate%1").arg(row));
    gate->addItem("*");
    for (char c = 'A'; c <= 'Z'; ++c) gate->addItem(QString(QChar(c)));
    // Index 0 is * and A is 1, so C is 3. A gate of zero leaves the combo blank, and a character
    // not in the list falls back to *.
    gate->setCurrentIndex(pin.gate ? std::max(0, gate->findText(QString(QChar(pin.gate)))) : -1);
    gate->setEnabled(writable && pin.connection >= 0);
    auto* name = new QComboBox;
    name->setObjectName(QString("PinName%1").arg(row));
    name->addItems(pinNames);
    name->setCurrentIndex(pin.connection < 0 ? static_cast<int>(pinNames.size()) - 1 : pin.connection);
    auto* pad = new QLineEdit(Utf8(pin.pad));
    pad->setObjectName(QString("Pad%1").arg(row));
    pad->setMaxLength(kMaxPackageText);
    for (QWidget* w : std::initializer_list<QWidget*>{name, pad}) w->setEnabled(writable);
    pins_->setCellWidget(row, kGateColumn, gate);
    pins_->setCellWidget(row, kPinNameColumn, name);
    pins_->setCellWidget(row, kPadColumn, pad);
    connect(gate, &QComboBox::activated, this, [this, row, gate] {
      if (!package_ || row >= package_->PinCount()) return;
      const char c = gate->currentText().toLatin1().at(0);
      PackagePin& p = package_->pins[static_cast<std::size_t>(row)];
      if (p.gate != c) {
        p.gate = c;
        modified_ = true;
      }
    });
    connect(name, &QComboBox::activated, this, [this, row](int index) {
      if (!package_ || row >= package_->PinCount()) return;
      // A copy, because ConnectPackagePin may alter the pin in place and the comparison needs the
      // old values.
      PackagePin before = package_->pins[static_cast<std::size_t>(row)];
      ConnectPackagePin(*package_, row, index);
      const PackagePin& after = package_->pins[static_cast<std::size_t>(row)];
      if (after.connection != before.connection || after.gate != before.gate) modified_ = true;
      // The row's gate follows (a pin not connected has any gate); the combo stays put.
      if (auto* gate = qobject_cast<QComboBox*>(pins_->cellWidget(row, kGateColumn))) {
        gate->setCurrentIndex(after.gate ? std::max(0, gate->findText(QString(QChar(after.gate)))) : -1);
        PackageLibraryFile* f = CurrentFile();
        gate->setEnabled(f && f->stamp.writable && after.connection >= 0);
      }
    });
    connect(pad, &QLineEdit::textEdited, this, [this, row](const QString& text) {
      if (!package_ || row >= package_->PinCount()) return;
      PackagePin& p = package_->pins[static_cast<std::size_t>(row)];
      const std::string value = text.toStdString();
      // A change of case alone is stored but does not count as a modification; StoreFormat has the
      // same rule.
      if (!EqualNoCase(value, p.pad)) modified_ = true;
      p.pad = value;
    });
  }
  pins_->setVerticalHeaderLabels(rowLabels);
  updating_ = false;
}

// Runs at each keystroke and stores the trimmed text, while the field keeps what was typed.
void CPackageEditorDlg::StoreFormat(int format, const QString& text) {
  if (updating_ || !package_) return;
  const std::string value = text.trimmed().toStdString();
  if (!EqualNoCase(value, package_->formatNames[format])) modified_ = true;
  package_->formatNames[format] = value;
}

// Called on leaving the field and on choosing from the list, so a second call with the same name
// ends early. A name differing only in case counts as the same and is not stored.
void CPackageEditorDlg::StoreName() {
  if (updating_ || !package_) return;
  const std::string value = name_->currentText().trimmed().left(kMaxPackageText).toStdString();
  if (EqualNoCase(value, package_->name)) return;
  package_->name = value;
  modified_ = true;
  // The combo is refilled only for a name it does not hold yet. SelectPackage then renews the list
  // label and, if the tab key changed, the tabs.
  if (!value.empty() && name_->findText(Utf8(value), Qt::MatchFixedString) < 0) FillNameCombo();
  SelectPackage(package_);
}

// Zero is accepted; text that is no number, a negative count or an unchanged count just puts the
// stored number back.
void CPackageEditorDlg::StorePinCount() {
  if (updating_ || !package_) return;
  bool ok = false;
  const int count = pinCount_->text().trimmed().toInt(&ok);
  if (!ok || count < 0 || count == package_->PinCount()) {
    ShowFields();
    return;
  }
  const int before = package_->PinCount();
  SetPackagePinCount(*package_, count);
  // Only added pins get defaults: going from 8 to 14 passes the zero-based range 8 to 13.
  if (count > before) SetPackagePinDefaults(*package_, before, count - 1);
  modified_ = true;
  ShowPins();
}

// Asks through the caller's chooser, handing it searchText_, or else offers all component names in
// an input dialog. Null means nothing was chosen; a chosen name becomes the search text of the
// next question.
const ComponentDefinition* CPackageEditorDlg::ChooseComponent() {
  const ComponentDefinition* chosen = nullptr;
  if (chooser_) {
    chosen = chooser_(this, searchText_);
  } else {
    QStringList names;
    for (const ComponentLibraryFile& library : ComponentLibraries().g_componentLibraries)
      for (const ComponentDefinition& d : library.definitions) names << Utf8(d.name);
    names.sort(Qt::CaseInsensitive);
    bool ok = false;
    const QString name = QInputDialog::getItem(this, "Find Component", "Component", names, 0, false, &ok);
    if (ok) chosen = FindComponentByName(name.toStdString(), nullptr, false);
  }
  if (chosen) searchText_ = chosen->name;
  return chosen;
}

// Does nothing for a read-only file, a cancelled choice or a component without pins. SelectPackage
// does not touch the total, so the count is written here.
void CPackageEditorDlg::AddCommand(bool complex) {
  PackageLibraryFile* file = CurrentFile();
  if (!file || !file->stamp.writable) return;
  const ComponentDefinition* component = ChooseComponent();
  if (!component || GetComponentPinCount(*component) < 1) return;
  PackageDefinition& added = AddPackage(*file, *component, complex);
  modified_ = true;
  SelectPackage(&added);
  total_->setText(QString("Total Packages %1").arg(file->packages.size()));
}

// Copies the chosen package for a component asked from the user. An open info window first shows
// the source's component; SelectPackage then shows the copy's, when it is linked to one.
void CPackageEditorDlg::DuplicateCommand() {
  PackageLibraryFile* file = CurrentFile();
  if (!file || !package_ || !file->stamp.writable) return;
  PackageDefinition* before = package_;
  const ComponentDefinition* component = ChooseComponent();
  if (!component) return;
  PackageDefinition& copy = DuplicatePackage(*file, *before, *component);
  modified_ = true;
  if (CComponentInfoDlg* info = ComponentInfoWindow(); info && before->component)
    ShowComponentInfo(*info, *before->component);
  SelectPackage(&copy);
  total_->setText(QString("Total Packages %1").arg(file->packages.size()));
}

void CPackageEditorDlg::DeleteCommand() {
  PackageLibraryFile* file = CurrentFile();
  if (!file || !package_ || !file->stamp.writable || !list_->currentItem()) return;
  const int row = list_->currentRow();
  const int lines = list_->count();
  PackageDefinition* next = nullptr;
  // The neighbour is picked before the removal, while the rows still match the packages: the row
  // below, or the one above when the last line goes. Of three lines, deleting row 0 picks row 1,
  // and so does deleting row 2.
  if (lines >= 2) next = PackageOf(list_->item(row + 1 < lines ? row + 1 : row - 1));
  RemovePackage(*file, package_);
  package_ = nullptr;
  modified_ = true;
  // The tab held only this package, so the first one left in the file is shown, and SelectPackage
  // moves to its tab.
  if (!next && !file->packages.empty()) next = &file->packages.front();
  if (next) {
    SelectPackage(next);
  } else {
    BuildTabs();
    BuildList();
    UpdateStates();
    ShowPins();
  }
  total_->setText(QString("Total Packages %1").arg(file->packages.size()));
}

void CPackageEditorDlg::FindCommand() {
  FindPackageDialog dialog(this);
  if (dialog.exec() != QDialog::Accepted || !dialog.Chosen()) return;
  PackageDefinition* found = dialog.Chosen();
  g_lastPackageSearch = FormatPackageLabel(*found);
  const int index = FindPackageFileOfPackage(found);
  if (index != fileIndex_) {
    AskSaveChanges(fileIndex_, false);
    fileIndex_ = index;
    files_->setCurrentIndex(index);
  }
  SelectPackage(found);
}

// Opens the window if needed; from then on SelectPackage and OnListSelection keep it on the chosen
// package's component.
void CPackageEditorDlg::InfoCommand() {
  if (!package_ || !package_->component) return;
  ShowComponentInfo(*OpenComponentInfoWindow(this), *package_->component);
}

void CPackageEditorDlg::ChooseFile(int index) {
  if (updating_ || index == fileIndex_) return;
  AskSaveChanges(fileIndex_, false);
  auto& files = PackageLibraries().g_packageLibraries;
  // AskSaveChanges may have removed a file, so the index is clamped to what remains and the combo
  // is refilled.
  fileIndex_ = std::clamp(index, 0, std::max(0, static_cast<int>(files.size()) - 1));
  updating_ = true;
  files_->clear();
  for (const PackageLibraryFile& file : files) files_->addItem(Utf8(file.stamp.path));
  files_->setCurrentIndex(fileIndex_);
  updating_ = false;
  ShowCurrentFile();
}

// Returns 0 only when the user cancels and 1 when the caller may go on. With no changes, a bad
// index or a read-only file it asks nothing. After an answer other than Cancel package_ is null,
// because rereading or removal can destroy what it pointed to; a caller that stays open must show
// a file or package again.
int CPackageEditorDlg::AskSaveChanges(int fileIndex, bool withCancel) {
  auto& files = PackageLibraries().g_packageLibraries;
  if (!modified_ || fileIndex < 0 || fileIndex >= static_cast<int>(files.size())) return 1;
  PackageLibraryFile& file = files[static_cast<std::size_t>(fileIndex)];
  if (!file.stamp.writable) return 1;
  const int answer = ReportMessage("PSE", this, withCancel ? kStyleYesNoCancel : kStyleYesNo, kMsgSavePackageChanges,
                                   file.stamp.path.c_str());
  if (answer == kButtonCancel) return 0;
  if (answer == kButtonYes) {
    if (MessageId error = WritePackageFile(file)) ReportMessage("PE", this, error, file.stamp.path.c_str());
  } else if (file.startPath.empty()) {
    // A file added while the editor was open leaves the library again.
    RemovePackageLibraryFile(fileIndex);
    fileIndex_ = 0;
  } else {
    // The path is restored before reading, as a Save File As that failed leaves its new path in
    // the stamp. Rereading replaces the edits made in memory.
    file.stamp.path = file.startPath;
    if (ReadPackageFile(file) != kMsgOk) RemovePackageLibraryFile(fileIndex);
  }
  package_ = nullptr;
  modified_ = false;
  return 1;
}

// Only Cancel in the save question keeps the editor open. The shown file's index is stored
// clamped, since No can have removed a file, and the next opening starts from it.
bool CPackageEditorDlg::CloseEditor() {
  if (!AskSaveChanges(fileIndex_, true)) return false;
  auto& state = PackageLibraries();
  state.g_currentPackageLibrary =
      std::clamp(fileIndex_, 0, std::max(0, static_cast<int>(state.g_packageLibraries.size()) - 1));
  if (PackageLibraryFile* file = CurrentFile()) {
    // Warnings about the shown file do not hold up the closing and are left out while a demo
    // plays. The text goes through %s, so percent signs in it are not taken as formats.
    const std::string warnings = MissingComponentWarnings(*file);
    if (!warnings.empty() && !DemoPlaying()) ReportMessage("PsF", this, 'W', "%s", warnings.c_str());
  }
  if (CComponentInfoDlg* info = ComponentInfoWindow()) info->done(0);
  CloseDialog(kIdClose);
  return true;
}

void CPackageEditorDlg::OnCommand(int id) {
  switch (id) {
    case kCmdPackageAdd: AddCommand(false); break;
    case kCmdPackageAddComplex: AddCommand(true); break;
    case kCmdPackageDuplicate: DuplicateCommand(); break;
    case kCmdPackageDelete: DeleteCommand(); break;
    case kCmdPackageFind: FindCommand(); break;
    case kCmdPackageInfo: InfoCommand(); break;
    case kIdClose: CloseEditor(); break;
    case kCmdPackageNewFile:
    case kCmdPackageOpenFile:
    case kCmdPackageMergeFile:
    case kCmdPackageSaveFileAs:
    case kCmdPackageRemoveFile: FileCommand(id); break;
    default: break;
  }
}


// Puts the index back in range after files came or went: index 3 with three files becomes 2, and
// with none it becomes 0, for which CurrentFile gives null.
void CPackageEditorDlg::RefillFileCombo() {
  auto& files = PackageLibraries().g_packageLibraries;
  fileIndex_ = std::clamp(fileIndex_, 0, std::max(0, static_cast<int>(files.size()) - 1));
  updating_ = true;
  files_->clear();
  for (const PackageLibraryFile& file : files) files_->addItem(Utf8(file.stamp.path));
  files_->setCurrentIndex(fileIndex_);
  updating_ = false;
  for (QAction* a : fileActions_) a->setEnabled(!files.empty());
}

// Takes the path by value because the loop may replace it. An empty path, as from a cancelled
// prompt, changes nothing.
void CPackageEditorDlg::AddPackageFile(std::string path, bool open) {
  if (path.empty()) return;
  auto& files = PackageLibraries().g_packageLibraries;
  // The shown file's changes are settled before another file is shown.
  AskSaveChanges(fileIndex_, false);
  if (!open)
    for (int n = 1; FindPackageLibraryFile(path) >= 0; ++n) {
      // A new file of another name, in the user's data folder (the program's is read-only).
      path = "Package" + std::to_string(n) + ".pkg";
      // Must come before the loop's next test, which looks for the path among the loaded files:
      // with Package1.pkg of that folder loaded, n goes on to 2.
      MakeFullPath(path, kPathData);
    }
  // Asked before AddPackageLibraryFile, which would make the path known. A file already loaded is
  // not read again; it is just shown with its packages in memory.
  const bool known = FindPackageLibraryFile(path) >= 0;
  const int index = AddPackageLibraryFile(path);
  if (index < 0) return;
  PackageLibraryFile& file = files[static_cast<std::size_t>(index)];
  if (!known && open && ReadPackageFile(file) != kMsgOk) {
    // The entry of an unreadable file goes again, and fileIndex_ is left as it was.
    RemovePackageLibraryFile(index);
  } else {
    // A new file is not read here, so its writable flag is set from a test of the path.
    if (!known && !open) file.stamp.writable = CanWriteFile(path) ? 1 : 0;
    fileIndex_ = index;
  }
  RefillFileCombo();
  ShowCurrentFile();
}

// New and Open need no shown file; the other three commands leave at once without one.
void CPackageEditorDlg::FileCommand(int id) {
  auto& files = PackageLibraries().g_packageLibraries;
  PackageLibraryFile* file = CurrentFile();
  switch (id) {
    case kCmdPackageNewFile: AddPackageFile(PromptLibraryFileName(this, false, {}, kPackageFilter, "New Package File"), false); break;
    case kCmdPackageOpenFile: AddPackageFile(PromptLibraryFileName(this, true, {}, kPackageFilter, "Open Package File"), true); break;
    case kCmdPackageMergeFile: {
      if (!file || !file->stamp.writable) break;
      const std::string path = PromptLibraryFileName(this, true, {}, kPackageFilter, "Merge Package File");
      if (path.empty()) break;
      // The other file's packages are appended to the shown file.
      PackageLibraryFile merged;
      merged.stamp.path = path;
      // An unreadable or empty file ends the merge with the shown file untouched.
      if (ReadPackageFile(merged) != kMsgOk || merged.packages.empty()) break;
      // splice moves the packages over without copying them and leaves the temporary record empty;
      // the shown file on disk changes only when it is saved.
      file->packages.splice(file->packages.end(), merged.packages);
      modified_ = true;
      ShowCurrentFile();
      break;
    }
    case kCmdPackageSaveFileAs: {
      if (!file) break;
      const std::string path =
          PromptLibraryFileName(this, false, file->stamp.path, kPackageFilter, "Save Package File As");
      if (path.empty()) break;
      // The new path goes into the stamp before writing, because WritePackageFile is given only
      // the file record. startPath follows after a successful write, so until then it still holds
      // the path to go back to.
      file->stamp.path = path;
      file->stamp.modified = 0;
      file->stamp.writable = CanWriteFile(path) ? 1 : 0;
      if (MessageId error = WritePackageFile(*file)) {
        ReportMessage("PE", this, error, path.c_str());
        break;
      }
      file->startPath = path;
      modified_ = false;
      RefillFileCombo();
      break;
    }
    case kCmdPackageRemoveFile: {
      if (!file) break;
      const int index = fileIndex_;
      // Compared afterwards to see whether AskSaveChanges already removed the file. With three
      // files and a new one at index 2, No leaves two, and a second removal would use an index
      // that no longer fits.
      const std::size_t before = files.size();
      AskSaveChanges(index, false);
      // A new file left after No has already gone with its changes.
      if (files.size() == before) RemovePackageLibraryFile(index);
      fileIndex_ = 0;
      package_ = nullptr;
      RefillFileCombo();
      ShowCurrentFile();
      break;
    }
    default: break;
  }
}

// Returns once the editor is closed. Nothing is handed back, since the edits live in the shared
// package libraries.
void ShowPackageEditor(QWidget* parent, const ComponentChooser& chooser) {
  CPackageEditorDlg dialog(parent, chooser);
  dialog.DoModal();
}

}  // namespace qv
