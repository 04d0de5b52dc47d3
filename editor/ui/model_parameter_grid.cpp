/*
 * Shows a few rows of a model's parameters at a time in a fixed set of edit fields and stores
 * typed text back into the model. Scrolling creates no widgets: it changes firstRow_, and Refill
 * writes the parameters now in view into the same fields, so field k stands for parameter
 * firstRow_ * 3 + k. A new model, line form, row or stored value ends in a Refill. While filling_
 * is set, signals raised by the grid's own changes are not taken for user edits.
 */
#include "editor/ui/model_parameter_grid.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

#include "core/text_utils.h"
#include "devices/model_type_table.h"
#include "platform/control_ids.h"
#include "platform/qt_text.h"

namespace qv {

ModelParameterGrid::ModelParameterGrid(QWidget* parent, int fields) : QWidget(parent) {
  setObjectName("ModelParameters");
  // Rounds down to whole rows and keeps at least one: 10 gives 9, and 2 gives 0, which is raised
  // to 3. Both bounds are multiples of three, so Rows() is exact and not zero.
  fields = std::clamp(fields / 3 * 3, 3, 60);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  auto* forms = new QHBoxLayout;
  column->addLayout(forms);
  firstForm_ = new QRadioButton(this);
  firstForm_->setObjectName("FirstLineForm");
  secondForm_ = new QRadioButton(this);
  secondForm_->setObjectName("SecondLineForm");
  forms->addWidget(firstForm_);
  forms->addWidget(secondForm_);
  forms->addStretch();
  for (QRadioButton* radio : {firstForm_, secondForm_})
    connect(radio, &QRadioButton::toggled, this, [this, radio](bool on) {
      // Switching forms toggles both buttons, one on and one off; only the one turned on is acted
      // on.
      if (filling_ || !on || !model_) return;
      ChooseLineForm(*model_, radio == firstForm_ ? 1 : 2);
      Refill();
      if (onEdited) onEdited();
    });
  auto* outer = new QHBoxLayout;
  column->addLayout(outer);
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(3);
  outer->addLayout(grid, 1);
  for (int k = 0; k < fields; ++k) {
    auto* label = new QLabel(this);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(52);
    auto* field = new QLineEdit(this);
    field->setObjectName(QString("ModelParameter%1").arg(k));
    SetControlId(field, kParameterGridFirstField + k);
    field->setMinimumWidth(90);
    field->installEventFilter(this);
    connect(field, &QLineEdit::editingFinished, this, [this, k] { StoreField(k); });
    // Each parameter takes two grid columns, label then field: k = 7 lands in row 2, columns 2 and
    // 3.
    grid->addWidget(label, k / 3, (k % 3) * 2);
    grid->addWidget(field, k / 3, (k % 3) * 2 + 1);
    labels_.push_back(label);
    fields_.push_back(field);
  }
  scroll_ = new QScrollBar(Qt::Vertical, this);
  scroll_->setObjectName("ModelParameterScroll");
  SetControlId(scroll_, kParameterGridScroll);
  outer->addWidget(scroll_);
  connect(scroll_, &QScrollBar::valueChanged, this, [this](int row) {
    if (!filling_) ScrollToRow(row);
  });
  // Comes last because Refill uses the radio buttons, the fields and the scroll bar made above.
  Show(nullptr);
}

// Rounded up, so a partly filled last row counts: 10 parameters need 4 rows.
int ModelParameterGrid::ParameterRows() const { return model_ ? (ParameterCount(*model_) + 2) / 3 : 0; }

void ModelParameterGrid::Show(PartModelParameters* model) {
  // Compared before model_ is replaced. The old model's type is read here, so that model must
  // still exist when another is shown; Show(nullptr) does not touch it.
  const bool sameType = model && model_ && model->type == model_->type;
  model_ = model;
  if (!sameType) firstRow_ = 0;
  Refill();
}

void ModelParameterGrid::Refill() {
  // The range, value and checked state set below emit signals, and hiding the focused field
  // finishes its editing. Without this flag they would call back into ScrollToRow, ChooseLineForm
  // or StoreField.
  filling_ = true;
  const int maxRow = std::max(0, ParameterRows() - Rows());
  // The parameter count may have shrunk since the last fill. With 9 fields and 20 parameters there
  // are 7 rows, 3 of them in view, so the first row may be 0 to 4.
  firstRow_ = std::clamp(firstRow_, 0, maxRow);
  scroll_->setRange(0, maxRow);
  scroll_->setPageStep(Rows());
  scroll_->setValue(firstRow_);
  scroll_->setVisible(maxRow > 0);
  const int type = model_ ? model_->type : -1;
  const bool forms = HasLineForms(type);
  firstForm_->setVisible(forms);
  secondForm_->setVisible(forms);
  if (forms) {
    const bool line = type == kModelTline;
    firstForm_->setText(line ? "Ideal" : "Smooth Transistion");
    secondForm_->setText(line ? "Lossy" : "Hysteresis");
    SetControlId(firstForm_, line ? 3012 : 3115);
    SetControlId(secondForm_, line ? 3011 : 3116);
    firstForm_->setChecked(model_->lineForm != 2);
    secondForm_->setChecked(model_->lineForm == 2);
  }
  for (std::size_t k = 0; k < fields_.size(); ++k) {
    const int parameter = FirstShownParameter() + static_cast<int>(k);
    const bool exists = model_ && parameter < ParameterCount(*model_);
    QLineEdit* field = fields_[k];
    QLabel* label = labels_[k];
    // The label is emptied but stays in the layout, while the field is hidden.
    if (!exists) {
      label->clear();
      label->setToolTip({});
      field->clear();
      field->setToolTip({});
      field->setVisible(false);
      continue;
    }
    field->setVisible(true);
    // Only the parameters of the chosen line form can be typed.
    field->setEnabled(ParameterInLineForm(type, parameter, model_->lineForm));
    const std::string name = ParameterName(*model_, parameter);
    const ModelParameterEntry* entry = GetModelParameterEntry(model_->type, parameter);
    // The tool tip says what the parameter is and what it is when the model leaves it out.
    std::string tip = name;
    if (entry && entry->description && *entry->description) tip += "  " + std::string(entry->description);
    tip += "\nDefault: " + ParameterDefaultText(*model_, parameter);
    label->setText(Utf8(name));
    label->setToolTip(Utf8(tip));
    field->setAccessibleName(Utf8(name));
    field->setToolTip(Utf8(tip));
    field->setText(Utf8(ParameterCellText(*model_, parameter)));
    // A value longer than the field shows its beginning, not its end.
    field->setCursorPosition(0);
  }
  filling_ = false;
}

void ModelParameterGrid::ScrollToRow(int row) {
  firstRow_ = std::clamp(row, 0, std::max(0, ParameterRows() - Rows()));
  Refill();
}

void ModelParameterGrid::StoreField(int field) {
  if (filling_ || !model_) return;
  const int parameter = FirstShownParameter() + field;
  // Fields after the last parameter have nothing to store into.
  if (parameter >= ParameterCount(*model_)) return;
  // The level question takes the keyboard, which finishes the field a second time.
  filling_ = true;
  int level = 0;
  const CellStore result =
      StoreParameterCellText(*model_, parameter, fields_[static_cast<std::size_t>(field)]->text().toStdString(), &level);
  bool stored = result == CellStore::kStored;
  // A level change goes through ChangeModelLevel, and only when confirmLevelChange is set and
  // answers true; with no callback it counts as refused.
  if (result == CellStore::kLevelChange && confirmLevelChange && confirmLevelChange(level))
    stored = ChangeModelLevel(*model_, level);
  filling_ = false;
  // A refused value shows the held one again; a stored one in the program's own form.
  Refill();
  if (stored && onEdited) onEdited();
}

void ModelParameterGrid::StoreFocusedField() {
  for (std::size_t k = 0; k < fields_.size(); ++k)
    if (fields_[k]->hasFocus()) StoreField(static_cast<int>(k));
}

// Returning true keeps the event from the field; false lets the field handle it as usual, so
// ordinary typing passes through.
bool ModelParameterGrid::eventFilter(QObject* watched, QEvent* event) {
  const auto found = std::find(fields_.begin(), fields_.end(), watched);
  if (found == fields_.end()) return QWidget::eventFilter(watched, event);
  const int field = static_cast<int>(found - fields_.begin());
  if (event->type() == QEvent::Wheel) {
    ScrollToRow(firstRow_ + (static_cast<QWheelEvent*>(event)->angleDelta().y() > 0 ? -1 : 1));
    return true;
  }
  if (event->type() != QEvent::KeyPress) return false;
  const int key = static_cast<QKeyEvent*>(event)->key();
  if (key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
    // Stored before scrolling, because afterwards the same field stands for another parameter and
    // its text has been replaced.
    StoreField(field);
    ScrollToRow(firstRow_ + (key == Qt::Key_PageUp ? -Rows() : Rows()));
    return true;
  }
  if (key != Qt::Key_Up && key != Qt::Key_Down) return false;
  // One row up or down; at the top or bottom edge the grid scrolls by a row.
  StoreField(field);
  // Worked out after the store, since a changed level can alter the count and the first row. With
  // 9 fields, first row 2 and field 7, Down aims at 6 + 7 + 3 = 16. That is past the last shown,
  // 14, so the grid scrolls to row 3 and the focus goes to 16 - 9 = field 7 again.
  const int target = FirstShownParameter() + field + (key == Qt::Key_Up ? -3 : 3);
  // Beyond the first or last parameter the key is used up and the focus stays.
  if (!model_ || target < 0 || target >= ParameterCount(*model_)) return true;
  if (target < FirstShownParameter()) ScrollToRow(firstRow_ - 1);
  else if (target >= FirstShownParameter() + static_cast<int>(fields_.size())) ScrollToRow(firstRow_ + 1);
  fields_[static_cast<std::size_t>(target - FirstShownParameter())]->setFocus();
  return true;
}

}  // namespace qv
