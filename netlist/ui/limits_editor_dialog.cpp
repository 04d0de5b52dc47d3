/*
 * Edits the lower and upper limits of one model type at a time, directly in the table that
 * ModelLimitsTable returns. Choosing a type or moving the scroll bar refills a fixed set of rows,
 * and row r stands for parameter scroll value + r. A limit enters the table when its field loses
 * the focus, so the table changes long before OK. OK then writes the table to the user file, while
 * Cancel puts back the copy taken at opening. While filling_ is set, signals raised by the code's
 * own updates are ignored.
 */
#include "netlist/ui/limits_editor_dialog.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "core/number_eval.h"
#include "core/text_utils.h"
#include "devices/model_type_table.h"
#include "platform/control_ids.h"
#include "platform/dialog_controls.h"
#include "platform/qt_text.h"

namespace qv {
namespace {

// Holds a row of the type list, not a type number. OnInitDialog clamps it to the rows present.
int g_rememberedLine = 0;  // the next opening selects the same type

// Counts only the named parameters. A type without a table entry gives 0, which leaves every row
// blank and disabled.
int ParameterCount(int type) {
  const ModelTypeEntry* entry = GetModelTypeEntry(type);
  return entry ? entry->namedCount : 0;
}

// A default value as its parameter's type shows it.
std::string DefaultText(int type, int parameter) {
  const ModelParameterEntry* p = GetModelParameterEntry(type, parameter);
  if (!p) return "";
  if (p->valueType == kModelValueText) return p->defaultText ? p->defaultText : "";
  if (p->valueType == kModelValueState) {
    // A state default is held as a character code: 49 shows as "1", while 0 or a code above 255
    // shows as empty text.
    const int c = static_cast<int>(p->defaultValue);
    return c > 0 && c < 256 ? std::string(1, static_cast<char>(c)) : std::string();
  }
  return FormatParameterValue(p->defaultValue);
}

// Only real-valued parameters can carry a numeric limit; StoreLimit turns whatever is typed for
// the others into "none".
bool IsNumeric(int type, int parameter) {
  const ModelParameterEntry* p = GetModelParameterEntry(type, parameter);
  return p && p->valueType == kModelValueReal;
}

}  // namespace

// Types outside the BSIM cases fall back to their section name. OnInitDialog tests that section
// name, not this result, to decide whether a type is listed.
std::string LimitsTypeDisplayName(int type) {
  switch (type) {
    case kModelBsim1N: return "NMOS LEVEL 4 (BSIM 1)";
    case kModelBsim1P: return "PMOS LEVEL 4 (BSIM 1)";
    case kModelBsim2N: return "NMOS LEVEL 5 (BSIM 2)";
    case kModelBsim2P: return "PMOS LEVEL 5 (BSIM 2)";
    case kModelBsim3N: return "NMOS LEVEL 8 (BSIM 3)";
    case kModelBsim3P: return "PMOS LEVEL 8 (BSIM 3)";
    default: return ModelLimitsSectionName(type);
  }
}

// Builds the controls only; the list and the rows stay empty until OnInitDialog fills them.
CLimitsEditorDlg::CLimitsEditorDlg(QWidget* parent)
    : CDialog2(kLimitsEditorCommand, static_cast<PointValue*>(nullptr), parent) {
  setWindowTitle("Model Parameter Limits Editor");
  auto* layout = new QHBoxLayout(Body());
  auto* typesBox = new QGroupBox("Types", Body());
  auto* typesLayout = new QVBoxLayout(typesBox);
  types_ = new QListWidget(typesBox);
  SetControlId(types_, kLimitsTypeList);
  types_->setMinimumWidth(200);
  typesLayout->addWidget(types_);
  layout->addWidget(typesBox);

  auto* parameterBox = new QGroupBox("Parameter", Body());
  auto* grid = new QGridLayout(parameterBox);
  grid->addWidget(new QLabel("Default", parameterBox), 0, 1);
  grid->addWidget(new QLabel("Min", parameterBox), 0, 2);
  grid->addWidget(new QLabel("Max", parameterBox), 0, 3);
  for (int row = 0; row < kLimitsRows; ++row) {
    names_[row] = new QLabel(parameterBox);
    defaults_[row] = new QLabel(parameterBox);
    mins_[row] = new QLineEdit(parameterBox);
    maxes_[row] = new QLineEdit(parameterBox);
    names_[row]->setMinimumWidth(90);
    defaults_[row]->setMinimumWidth(150);
    for (QLineEdit* edit : {mins_[row], maxes_[row]}) {
      edit->setMaxLength(50);
      KeepRoomForNumber(edit);
      // Losing the focus reaches eventFilter through this, which is how a typed limit gets stored.
      edit->installEventFilter(this);
    }
    // Each group of ids has room for exactly eight rows: the names use 20602 to 20609 and the
    // defaults start at 20610. More rows would make the ids overlap.
    SetControlId(names_[row], kLimitsFirstName + row);
    SetControlId(defaults_[row], kLimitsFirstDefault + row);
    SetControlId(mins_[row], kLimitsFirstMin + row);
    SetControlId(maxes_[row], kLimitsFirstMax + row);
    grid->addWidget(names_[row], row + 1, 0);
    grid->addWidget(defaults_[row], row + 1, 1);
    grid->addWidget(mins_[row], row + 1, 2);
    grid->addWidget(maxes_[row], row + 1, 3);
  }
  scroll_ = new QScrollBar(Qt::Vertical, parameterBox);
  SetControlId(scroll_, kLimitsScroll);
  grid->addWidget(scroll_, 1, 4, kLimitsRows, 1);
  layout->addWidget(parameterBox, 1);

  auto* buttons = new QVBoxLayout;
  AddCommandButton(this, buttons, kIdOk, "&Ok");
  AddCommandButton(this, buttons, kIdCancel, "&Cancel");
  AddCommandButton(this, buttons, kLimitsDefaultButton, "&Default");
  AddCommandButton(this, buttons, kIdHelp, "&Help...");
  buttons->addStretch(1);
  layout->addLayout(buttons);

  connect(types_, &QListWidget::currentRowChanged, this, [this] {
    if (!filling_) SelectModelType();
  });
  connect(scroll_, &QScrollBar::valueChanged, this, [this](int position) {
    if (!filling_) ScrollLimitRows(position);
  });
}

void CLimitsEditorDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  // The copy has to be taken before any edit can be stored, because OnCancel restores the whole
  // table from it.
  backup_ = ModelLimitsTable();
  // Filling the list and choosing a row can raise currentRowChanged. The flag holds that back so
  // that the single call at the end does the work, even when the remembered row is already
  // current.
  filling_ = true;
  for (int type = 0; type < kModelStatementTypes; ++type) {
    if (ModelLimitsSectionName(type).empty()) continue;
    auto* item = new QListWidgetItem(Utf8(LimitsTypeDisplayName(type)), types_);
    // Types without a section are skipped, so a list row is not a type number; the item carries
    // the number itself.
    item->setData(Qt::UserRole, type);
  }
  types_->setCurrentRow(std::clamp(g_rememberedLine, 0, types_->count() - 1));
  filling_ = false;
  SelectModelType();
}

// Gives -1 when no item is current.
int CLimitsEditorDlg::SelectedType() const {
  const QListWidgetItem* item = types_->currentItem();
  return item ? item->data(Qt::UserRole).toInt() : -1;
}

// Enabling rows once per type is enough: with more than eight parameters every row is used at any
// scroll position, and with fewer the list cannot scroll.
void CLimitsEditorDlg::SelectModelType() {
  const int type = SelectedType();
  if (type < 0) return;
  g_rememberedLine = types_->currentRow();
  const int count = ParameterCount(type);
  for (int row = 0; row < kLimitsRows; ++row) {
    const bool used = row < count;
    for (QWidget* w : {static_cast<QWidget*>(names_[row]), static_cast<QWidget*>(defaults_[row]),
                       static_cast<QWidget*>(mins_[row]), static_cast<QWidget*>(maxes_[row])})
      w->setEnabled(used);
  }
  filling_ = true;
  // The last position still fills all rows: 20 parameters give a range of 0 to 12, and position 12
  // shows parameters 12 to 19.
  scroll_->setRange(0, std::max(0, count - kLimitsRows));
  scroll_->setPageStep(kLimitsRows);
  scroll_->setValue(0);
  filling_ = false;
  FillLimitRows();
}

// Rereads every visible row from the table, so text typed but not yet stored is replaced.
void CLimitsEditorDlg::FillLimitRows() {
  const int type = SelectedType();
  if (type < 0) return;
  const int count = ParameterCount(type);
  const int first = scroll_->value();
  filling_ = true;
  for (int row = 0; row < kLimitsRows; ++row) {
    const int parameter = first + row;
    const bool used = parameter < count;
    names_[row]->setText(used ? Utf8(GetModelParameterName(type, parameter)) : QString());
    defaults_[row]->setText(used ? Utf8(DefaultText(type, parameter)) : QString());
    mins_[row]->setText(used ? Utf8(FormatLimitValue(type, parameter, false)) : QString());
    maxes_[row]->setText(used ? Utf8(FormatLimitValue(type, parameter, true)) : QString());
  }
  filling_ = false;
}

void CLimitsEditorDlg::ScrollLimitRows(int position) {
  const int type = SelectedType();
  const int top = std::max(0, ParameterCount(type) - kLimitsRows);
  position = std::clamp(position, 0, top);
  // Without the flag, setValue would raise valueChanged and call this method again.
  filling_ = true;
  scroll_->setValue(position);
  filling_ = false;
  FillLimitRows();
}

// The row is resolved through the current scroll position, so the limit must be stored while its
// parameter is still the one shown in that row.
void CLimitsEditorDlg::StoreLimit(int row, bool upper) {
  const int type = SelectedType();
  const int parameter = scroll_->value() + row;
  if (type < 0 || parameter >= ParameterCount(type)) return;
  auto& limits = ModelLimitsTable()[static_cast<std::size_t>(type)];
  // The limits of a type are a separate vector that may be shorter than its list of named
  // parameters.
  if (static_cast<std::size_t>(parameter) >= limits.size()) return;
  ParameterLimit& limit = limits[static_cast<std::size_t>(parameter)];
  std::string text = (upper ? maxes_[row] : mins_[row])->text().left(50).toStdString();
  TrimSpace(text);
  // Empty text, "none" in any letter case, or a parameter that is not a real number means no
  // limit; the number is then stored as 0 and the flag tells it apart from a true limit of 0.
  const bool none = text.empty() || EqualNoCase(text, "none") || !IsNumeric(type, parameter);
  const double value = none ? 0.0 : EvaluateNumberTextOrZero(text.c_str());
  (upper ? limit.maxNone : limit.minNone) = none;
  (upper ? limit.max : limit.min) = value;
  // Refilling shows the limit as it was understood, in the table's own format.
  FillLimitRows();
}

// Changes the table at once but leaves backup_ alone, so Cancel still returns to the limits from
// the opening.
void CLimitsEditorDlg::RestoreDefaultLimits() {
  ReadLimitsFile(0);
  FillLimitRows();
}

void CLimitsEditorDlg::OnCommand(int id) {
  if (id == kLimitsDefaultButton) RestoreDefaultLimits();
}

void CLimitsEditorDlg::OnOK() {
  // The edit that has the focus is stored before the table is written.
  for (int row = 0; row < kLimitsRows; ++row) {
    // Enter can trigger OK while the cursor is still in an edit, in which case no FocusOut has
    // stored its text yet.
    if (mins_[row]->hasFocus()) StoreLimit(row, false);
    if (maxes_[row]->hasFocus()) StoreLimit(row, true);
  }
  WriteUserLimitsFile();
  CDialog2::OnOK();
}

void CLimitsEditorDlg::OnCancel() {
  // Also undoes limits that were already stored when their fields lost the focus.
  ModelLimitsTable() = backup_;
  CDialog2::OnCancel();
}

// An edit's limit is stored when it loses the focus.
bool CLimitsEditorDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut && !filling_)
    for (int row = 0; row < kLimitsRows; ++row) {
      if (watched == mins_[row]) StoreLimit(row, false);
      if (watched == maxes_[row]) StoreLimit(row, true);
    }
  // The event is passed on in every case, since the edit still needs its own focus handling.
  return CDialog2::eventFilter(watched, event);
}

void RunLimitsEditor(QWidget* parent) {
  CLimitsEditorDlg dialog(parent);
  dialog.DoModal();
}

}  // namespace qv
