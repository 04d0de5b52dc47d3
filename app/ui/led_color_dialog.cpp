/*
 * Edits the program-wide list of LED colour types and gives the chosen one to a part. A row of the
 * list box is also the index of its entry in LedColorTypes(), so each change to the vector is
 * followed by Refill. Adding and editing run the item dialog on a local entry that reaches the
 * vector after OK, while deleting and resetting act at once. The attribute dialog gets here
 * through a function pointer that InstallLedColorDialog sets or clears.
 */
#include "app/ui/led_color_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "editor/ui/attribute_plot_link.h"
#include "editor/ui/part_attribute_dialog.h"
#include "platform/color_chooser.h"
#include "platform/color_table.h"
#include "platform/control_ids.h"
#include "platform/dialog2.h"
#include "platform/property_sheet.h"

namespace qv {
namespace {

// Push buttons in a QDialog are auto-default from the start, so the one with the focus would take
// Enter. Switching that off leaves Enter to the button made default explicitly.
QPushButton* LedButton(const char* text, int id, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  SetControlId(button, id);
  button->setAutoDefault(false);
  return button;
}

// Commas are dropped, not turned into decimal points: "2,000" becomes "2000" and "1,5" becomes
// "15".
std::string WithoutCommas(const QString& text) {
  std::string plain = text.toStdString();
  std::erase(plain, ',');
  return plain;
}

}  // namespace

CLEDColorDlg::CLEDColorDlg(QWidget* parent, CircuitModel& document, CircuitElement& part)
    : QDialog(parent), document_(document), part_(part) {
  setWindowTitle("LED Color");
  auto* layout = new QHBoxLayout(this);
  list_ = new QListWidget(this);
  SetControlId(list_, kLedList);
  list_->setMinimumWidth(200);
  layout->addWidget(list_);
  auto* column = new QVBoxLayout;
  layout->addLayout(column);
  QPushButton* ok = LedButton("OK", kIdOk, this);
  ok->setDefault(true);
  QPushButton* cancel = LedButton("Cancel", kIdCancel, this);
  QPushButton* add = LedButton("Add", kLedAdd, this);
  QPushButton* remove = LedButton("Delete", kLedDelete, this);
  QPushButton* edit = LedButton("Edit", kLedEdit, this);
  QPushButton* byDefault = LedButton("Default", kCommandLoadDefaults, this);
  for (QPushButton* b : {ok, cancel, add, remove, edit, byDefault}) column->addWidget(b);
  column->addStretch();
  connect(ok, &QPushButton::clicked, this, &CLEDColorDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &CLEDColorDlg::reject);
  connect(add, &QPushButton::clicked, this, [this] { AddEntry(); });
  connect(remove, &QPushButton::clicked, this, [this] { DeleteEntry(); });
  connect(edit, &QPushButton::clicked, this, [this] { EditEntry(); });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { EditEntry(); });
  // The reset takes effect at once, without a question. The selected row number is kept when the
  // default list is long enough for it.
  connect(byDefault, &QPushButton::clicked, this, [this] {
    ResetLedColorTypes();
    Refill(list_->currentRow());
  });
  // The dialog opens on the line of the part's own type.
  Refill(FindOrAddLedColorType(&part_));
}

void CLEDColorDlg::Refill(int select) {
  list_->clear();
  for (const LedColorType& type : LedColorTypes()) list_->addItem(QString::fromStdString(LedTypeText(type)));
  // With three entries and the last one (row 2) deleted, two remain; 2 is out of range and row 0
  // is selected. An empty list gets -1, no selection, which the other methods check for.
  list_->setCurrentRow(select >= 0 && select < list_->count() ? select : list_->count() > 0 ? 0 : -1);
}

// The entry is a local one, so cancelling the item dialog leaves the list untouched.
void CLEDColorDlg::AddEntry() {
  LedColorType entry;
  CLEDColorItemDlg item(this, entry);
  if (RunCountedModal(item) != QDialog::Accepted) return;
  std::vector<LedColorType>& types = LedColorTypes();
  types.push_back(MakeLedColorType(entry.name, entry.onVoltage, entry.onCurrent, entry.colorIndex));
  // The new entry went to the end, so the last index selects it.
  Refill(static_cast<int>(types.size()) - 1);
}

void CLEDColorDlg::DeleteEntry() {
  const int row = list_->currentRow();
  std::vector<LedColorType>& types = LedColorTypes();
  // The row is -1 when nothing is selected, and the vector must not be indexed with that.
  if (row < 0 || row >= static_cast<int>(types.size())) return;
  types.erase(types.begin() + row);
  // The same row number now stands for the entry that followed the deleted one.
  Refill(row);
}

void CLEDColorDlg::EditEntry() {
  const int row = list_->currentRow();
  std::vector<LedColorType>& types = LedColorTypes();
  if (row < 0 || row >= static_cast<int>(types.size())) return;
  // The item dialog writes a picked colour into its entry before its own OK. Working on a copy is
  // what lets Cancel take that back.
  LedColorType copy = types[static_cast<std::size_t>(row)];
  CLEDColorItemDlg item(this, copy);
  if (RunCountedModal(item) != QDialog::Accepted) return;
  types[static_cast<std::size_t>(row)] = copy;
  Refill(row);
}

// The part is changed before the base class closes the dialog. With no row selected the part stays
// as it is, yet the dialog still ends as accepted and RunLedColorDialog returns true.
void CLEDColorDlg::accept() {
  const int row = list_->currentRow();
  const std::vector<LedColorType>& types = LedColorTypes();
  if (row >= 0 && row < static_cast<int>(types.size()))
    ApplyLedColorType(document_, part_, types[static_cast<std::size_t>(row)]);
  QDialog::accept();
}

// The entry is held by reference and written to, so the caller's object must outlive the dialog.
CLEDColorItemDlg::CLEDColorItemDlg(QWidget* parent, LedColorType& entry) : QDialog(parent), entry_(entry) {
  setWindowTitle("LED Color Item");
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  layout->addLayout(form);
  name_ = new QLineEdit(QString::fromStdString(entry.name), this);
  onVoltage_ = new QLineEdit(QString::fromStdString(entry.onVoltage), this);
  onCurrent_ = new QLineEdit(QString::fromStdString(entry.onCurrent), this);
  SetControlId(name_, kLedItemName);
  SetControlId(onVoltage_, kLedItemOnVoltage);
  SetControlId(onCurrent_, kLedItemOnCurrent);
  colour_ = LedButton("", kLedItemColor, this);
  colour_->setFixedSize(60, 22);
  form->addRow("Color Name", name_);
  form->addRow("VOn", onVoltage_);
  form->addRow("IOn", onCurrent_);
  form->addRow("Color", colour_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  SetControlId(buttons->button(QDialogButtonBox::Ok), kIdOk);
  SetControlId(buttons->button(QDialogButtonBox::Cancel), kIdCancel);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &CLEDColorItemDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CLEDColorItemDlg::reject);
  connect(colour_, &QPushButton::clicked, this, [this] {
    // The lit colour from the 64 colours ("No Color" is no choice for a lit LED).
    QDialog picker(this);
    picker.setWindowTitle("Color");
    auto* pickerLayout = new QVBoxLayout(&picker);
    auto* chooser = new ColorChooser(1700, false, &picker);
    chooser->SetValue(entry_.colorIndex);
    pickerLayout->addWidget(chooser);
    auto* pickerButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &picker);
    connect(pickerButtons, &QDialogButtonBox::accepted, &picker, &QDialog::accept);
    connect(pickerButtons, &QDialogButtonBox::rejected, &picker, &QDialog::reject);
    pickerLayout->addWidget(pickerButtons);
    // Cancel in the picker leaves both the entry and the button as they were.
    if (RunCountedModal(picker) != QDialog::Accepted) return;
    entry_.colorIndex = chooser->Value();
    ShowColour();
  });
  ShowColour();
}

// The button has no text; its background shows the entry's colour. It must be called again after
// each change of colorIndex.
void CLEDColorItemDlg::ShowColour() {
  colour_->setStyleSheet(QString("background-color: %1").arg(ColorTable::Get().Color(entry_.colorIndex).name()));
}

// The three texts reach the entry here; the colour is already in it. The texts are stored as typed
// apart from the commas, with no check that they are numbers.
void CLEDColorItemDlg::accept() {
  entry_.name = WithoutCommas(name_->text());
  entry_.onVoltage = WithoutCommas(onVoltage_->text());
  entry_.onCurrent = WithoutCommas(onCurrent_->text());
  QDialog::accept();
}

bool RunLedColorDialog(QWidget* parent, CircuitModel& document, CircuitElement& part) {
  CLEDColorDlg dialog(parent, document, part);
  return RunCountedModal(dialog) == QDialog::Accepted;
}

void InstallLedColorDialog(bool install) {
  // The link is cleared first, so a call with false removes the dialog and a repeated call with
  // true does no harm.
  AttributePlotLinkOf().ledColor = nullptr;
  if (install)
    AttributePlotLinkOf().ledColor = [](CAttributeDlg& dialog) {
      // The part given is the attribute dialog's working copy, so the chosen type is written there
      // and not into the circuit's own element.
      return RunLedColorDialog(&dialog, dialog.Edit().Document().circuit, dialog.Edit().Copy());
    };
}

}  // namespace qv
