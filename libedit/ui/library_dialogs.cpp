/*
 * Asks for the options of three library operations and carries them out: writing a parts list,
 * setting cost and power, and sorting a group. The parts list and sort dialogs only collect
 * choices; OK stores them in Kept(), and the Run function passes them on once the dialog has
 * closed, so Cancel changes nothing. The cost and power dialog does its work itself, once for each
 * Set, and stays open in between.
 */
#include "libedit/ui/library_dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

#include "circuit/component_library.h"
#include "circuit/electrical_types.h"
#include "core/report_message.h"
#include "core/text_utils.h"
#include "libedit/library_groups.h"
#include "libedit/parts_list.h"
#include "platform/control_ids.h"
#include "platform/dialog2.h"
#include "platform/file_filters.h"
#include "platform/file_prompts.h"
#include "platform/qt_text.h"

namespace qv {

namespace {

// Choices kept while the program runs.
struct KeptChoices {
  PartsListChoice partsList;
  SortChoice sort;
};
// The dialogs fill their controls from here and write back only in OnOK, so a cancelled dialog
// leaves the earlier choices for the next time.
KeptChoices& Kept() {
  static KeptChoices kept;
  return kept;
}

// Each button's id is its label's position, which is what checkedId() returns later: with "Tabs",
// "Semicolon", "Commas", "Spaces" and checked 2, "Commas" is on and its id is 2. The button group
// comes back through the reference and belongs to owner; the returned box has no parent until the
// caller puts it into a layout.
QGroupBox* RadioGroup(const char* title, std::initializer_list<const char*> labels, QButtonGroup*& group,
                      QWidget* owner, int checked) {
  auto* box = new QGroupBox(title);
  auto* layout = new QVBoxLayout(box);
  group = new QButtonGroup(owner);
  int i = 0;
  for (const char* label : labels) {
    auto* radio = new QRadioButton(label);
    radio->setObjectName(label);
    group->addButton(radio, i);
    layout->addWidget(radio);
    radio->setChecked(i == checked);
    ++i;
  }
  return box;
}

class CPartsListDlg : public CDialog2 {
 public:
  CPartsListDlg(QWidget* parent, const ComponentLibraryFile& library)
      : CDialog2(448, static_cast<PointValue*>(nullptr), parent) {
    setWindowTitle("Parts List");
    setObjectName("PartsList");
    const PartsListChoice& c = Kept().partsList;
    auto* layout = new QVBoxLayout(Body());
    auto* fileBox = new QGroupBox("File");
    auto* fileRow = new QHBoxLayout(fileBox);
    // Proposes a name beside the library: work/main.lib gives work/main.TXT.
    file = new QLineEdit(Utf8(std::filesystem::path(library.stamp.path).replace_extension("TXT").string()));
    file->setObjectName("File");
    SetControlId(file, 1152);
    fileRow->addWidget(file, 1);
    AddCommandButton(this, fileRow, 1151, "Browse");
    layout->addWidget(fileBox);
    auto* row = new QHBoxLayout;
    row->addWidget(RadioGroup("Show", {"All Parts", "Selected Group Only"}, show, this, c.selectedGroupOnly ? 1 : 0));
    // The enum value doubles as the radio position here and is cast back in OnOK, so the labels
    // must stand in the order of the enumerators. The same holds for the text qualifiers below.
    row->addWidget(RadioGroup("Delimiter", {"Tabs", "Semicolon", "Commas", "Spaces"}, delimiter, this,
                              static_cast<int>(c.delimiter)));
    row->addWidget(RadioGroup("Text Qualifier", {"Double Quotes \"", "Single Quotes '", "None"}, qualifier, this,
                              static_cast<int>(c.qualifier)));
    auto* save = new QGroupBox("Save");
    auto* saveLayout = new QVBoxLayout(save);
    // The names, the stored flags and the column indexes read in OnOK share one order. A new
    // column needs an entry in both arrays, a larger count and a line in OnOK.
    const char* names[] = {"Memo", "Definition", "Shape", "Cost", "Power"};
    const bool on[] = {c.memo, c.definition, c.shape, c.cost, c.power};
    for (int i = 0; i < 5; ++i) {
      columns[i] = new QCheckBox(names[i]);
      columns[i]->setObjectName(names[i]);
      columns[i]->setChecked(on[i]);
      saveLayout->addWidget(columns[i]);
    }
    row->addWidget(save);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    AddCommandButton(this, buttons, kIdOk, "OK")->setObjectName("OK");
    AddCommandButton(this, buttons, kIdCancel, "Cancel")->setObjectName("Cancel");
    layout->addLayout(buttons);
  }
  void OnCommand(int id) override {
    if (id == 1151) {
      // The save prompt opens in the folder of the name already given.
      std::string name = file->text().toStdString();
      PromptSaveFileName(this, std::filesystem::path(name).parent_path().string(), name, kAllFilesFilter, "Parts List");
      // An empty name leaves the field unchanged.
      if (!name.empty()) file->setText(QString::fromStdString(name));
    } else if (id == kIdOk) {
      OnOK();
    } else if (id == kIdCancel) {
      OnCancel();
    }
  }
  // Stores the options but not the file name, which RunPartsListDialog takes from the field after
  // the dialog has closed.
  void OnOK() override {
    PartsListChoice& c = Kept().partsList;
    c.selectedGroupOnly = show->checkedId() == 1;
    c.delimiter = static_cast<PartsListDelimiter>(delimiter->checkedId());
    c.qualifier = static_cast<PartsListQualifier>(qualifier->checkedId());
    c.memo = columns[0]->isChecked();
    c.definition = columns[1]->isChecked();
    c.shape = columns[2]->isChecked();
    c.cost = columns[3]->isChecked();
    c.power = columns[4]->isChecked();
    CloseDialog(kIdOk);
  }
  QLineEdit* file;
  QButtonGroup *show, *delimiter, *qualifier;
  QCheckBox* columns[5];
};

class CCompSetDlg : public CDialog2 {
 public:
  explicit CCompSetDlg(QWidget* parent) : CDialog2(313, static_cast<PointValue*>(nullptr), parent) {
    setWindowTitle("Set Cost and Power");
    setObjectName("SetCostAndPower");
    auto* layout = new QVBoxLayout(Body());
    auto* grid = new QHBoxLayout;
    costBox = new QCheckBox("Cost");
    costBox->setObjectName("CostBox");
    cost = new QLineEdit;
    cost->setObjectName("Cost");
    powerBox = new QCheckBox("Power");
    powerBox->setObjectName("PowerBox");
    power = new QLineEdit;
    power->setObjectName("Power");
    grid->addWidget(costBox);
    grid->addWidget(cost);
    grid->addWidget(powerBox);
    grid->addWidget(power);
    layout->addLayout(grid);
    onlyZero = new QCheckBox("Set Only Zero Values");
    onlyZero->setObjectName("OnlyZero");
    onlyZero->setChecked(true);
    layout->addWidget(onlyZero);
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(new QLabel("Definition"));
    types = new QComboBox;
    types->setObjectName("Definition");
    // Pairs each type's name with its row in the table. Sorting by name breaks the link between
    // list position and table row, so the row travels along as the item's data and Set reads it
    // from there. Row 0 and types without a name are not offered.
    std::vector<std::pair<std::string, int>> rows;
    for (int row = 1; row < kElectricalTypeCount; ++row)
      if (ElectricalTypeTable[row].typeName && *ElectricalTypeTable[row].typeName)
        rows.emplace_back(ElectricalTypeTable[row].typeName, row);
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return CompareNoCase(a.first, b.first) < 0; });
    for (const auto& [name, row] : rows) types->addItem(Utf8(name), row);
    // No type is chosen at first, which keeps Set disabled until the user picks one.
    types->setCurrentIndex(-1);
    typeRow->addWidget(types, 1);
    layout->addLayout(typeRow);
    // What the last Set did, so a Set that found nothing to change says so.
    result = new QLabel;
    result->setObjectName("Result");
    layout->addWidget(result);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    set = AddCommandButton(this, buttons, 1679, "Set");
    set->setObjectName("Set");
    set->setDefault(true);
    AddCommandButton(this, buttons, kIdClose, "Close")->setObjectName("Close");
    layout->addLayout(buttons);
    for (QCheckBox* box : {costBox, powerBox}) connect(box, &QCheckBox::toggled, this, [this] { Enable(); });
    connect(types, &QComboBox::currentIndexChanged, this, [this] { Enable(); });
    // The signals report only later changes, so the button's first state is set by hand. The
    // button must exist by now.
    Enable();
  }
  // Set needs a chosen type and at least one ticked box, since otherwise there is nothing to write
  // or nowhere to write it.
  void Enable() { set->setEnabled(types->currentIndex() >= 0 && (costBox->isChecked() || powerBox->isChecked())); }
  void OnCommand(int id) override {
    if (id == 1679) {
      // Repeats the button's condition because OnOK comes here directly, whether or not the button
      // is enabled.
      if (types->currentIndex() < 0 || !(costBox->isChecked() || powerBox->isChecked())) return;
      // A text that is no number sets 0.
      auto number = [](QLineEdit* e) {
        bool ok = false;
        const double v = e->text().trimmed().toDouble(&ok);
        return ok ? v : 0.0;
      };
      // An unticked box leaves its value empty, which differs from a ticked box with the value 0.
      std::optional<double> c, p;
      if (costBox->isChecked()) c = number(cost);
      if (powerBox->isChecked()) p = number(power);
      const int values = SetCostAndPower(types->currentData().toInt(), c, p, onlyZero->isChecked());
      // Once true it stays true, so a later Set that finds nothing does not hide an earlier change
      // from the caller.
      if (values > 0) changed = true;
      result->setText(values > 0 ? QString("%1 value(s) of %2 components set.").arg(values).arg(types->currentText())
                                 : QString("No %1 component had a value to set.").arg(types->currentText()));
    } else if (id == kIdClose || id == kIdCancel || id == kIdOk) {
      CloseDialog(kIdClose);
    }
  }
  // The default action is Set, not closing, so several types can be set one after another.
  void OnOK() override { OnCommand(1679); }
  // Values already set stay set; Cancel does the same as Close.
  void OnCancel() override { CloseDialog(kIdClose); }
  QCheckBox *costBox, *powerBox, *onlyZero;
  QLineEdit *cost, *power;
  QComboBox* types;
  QPushButton* set;
  QLabel* result;
  bool changed = false;
};

class CSortDlg : public CDialog2 {
 public:
  explicit CSortDlg(QWidget* parent) : CDialog2(127, static_cast<PointValue*>(nullptr), parent) {
    setWindowTitle("Sort");
    setObjectName("Sort");
    const SortChoice& c = Kept().sort;
    auto* layout = new QVBoxLayout(Body());
    auto* row = new QHBoxLayout;
    // Position 1 stands for natural here, while in the next group position 0 stands for localOnly,
    // so the two conditions run in opposite directions. With localOnly false, "Group And Children"
    // at position 1 is on. OnOK must read them back the same way.
    row->addWidget(RadioGroup("Sort By:", {"Alphanumeric", "Alphanumeric Plus"}, by, this, c.natural ? 1 : 0));
    row->addWidget(RadioGroup("Sort What:", {"Local Group Only", "Group And Children"}, what, this, c.localOnly ? 0 : 1));
    auto* which = new QGroupBox("Which:");
    auto* whichLayout = new QVBoxLayout(which);
    parts = new QCheckBox("Part Names");
    parts->setObjectName("Part Names");
    parts->setChecked(c.partNames);
    groups = new QCheckBox("Group Names");
    groups->setObjectName("Group Names");
    groups->setChecked(c.groupNames);
    whichLayout->addWidget(parts);
    whichLayout->addWidget(groups);
    row->addWidget(which);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    AddCommandButton(this, buttons, kIdOk, "OK")->setObjectName("OK");
    AddCommandButton(this, buttons, kIdCancel, "Cancel")->setObjectName("Cancel");
    layout->addLayout(buttons);
  }
  void OnCommand(int id) override {
    if (id == kIdOk) OnOK();
    else if (id == kIdCancel) OnCancel();
  }
  void OnOK() override {
    SortChoice& c = Kept().sort;
    c.natural = by->checkedId() == 1;
    c.localOnly = what->checkedId() == 0;
    c.partNames = parts->isChecked();
    c.groupNames = groups->isChecked();
    CloseDialog(kIdOk);
  }
  QButtonGroup *by, *what;
  QCheckBox *parts, *groups;
};

}  // namespace

// Returns true only when the list was written; a cancelled dialog and a failed write both give
// false, the latter after a message.
bool RunPartsListDialog(QWidget* parent, ComponentLibraryFile& library, ComponentGroup* group,
                        const std::function<void(const std::string&)>& openText) {
  CPartsListDlg dialog(parent, library);
  if (dialog.DoModal() != kIdOk) return false;
  const std::string path = dialog.file->text().trimmed().toStdString();
  const MessageId result = WritePartsList(path, library, group, Kept().partsList);
  if (result != kMsgOk) {
    ReportMessage("E", result, path.c_str());
    return false;
  }
  // This form of file_size throws if the file is missing, so it may run only after a successful
  // write. An empty list is not opened, and openText may itself be empty.
  if (openText && std::filesystem::file_size(path) > 0) openText(path);
  return true;
}

bool RunSetCostAndPowerDialog(QWidget* parent) {
  CCompSetDlg dialog(parent);
  dialog.DoModal();
  // The button that closed the dialog says nothing here, since each Set has already taken effect;
  // the flag tells whether any value was changed.
  return dialog.changed;
}

// True means that OK was pressed and the sort ran, not that the order is different from before.
bool RunSortDialog(QWidget* parent, ComponentLibraryFile& library, ComponentGroup& group) {
  CSortDlg dialog(parent);
  if (dialog.DoModal() != kIdOk) return false;
  SortGroup(library, group, Kept().sort);
  return true;
}

}  // namespace qv
