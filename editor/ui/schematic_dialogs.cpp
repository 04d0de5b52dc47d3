/*
 * Builds the schematic's modal dialogs in code and, after OK, hands the choices to the editing
 * operations; the flag dialog only returns the chosen record. Each dialog lives on the stack and
 * runs to its end inside its function, so the handlers can refer to local variables. In the wire
 * dialog the handlers write names, colour and change marks into a model, the remaining controls
 * are read after OK, and ApplyWireDialog then takes the model to the document.
 */
#include "editor/ui/schematic_dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "circuit/cir_doc.h"
#include "editor/page_operations.h"
#include "editor/part_renaming.h"
#include "editor/schematic_services.h"
#include "editor/ui/schematic_view.h"
#include "core/color_table.h"
#include "platform/color_table.h"
#include "platform/small_dialogs.h"

namespace qv {
namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// Returns a reference to one static value, so the same call serves to read and to set it. It
// starts as left to right.
bool& RenameTopToBottom() {
  static bool topToBottom = false;
  return topToBottom;
}

// Also returns null when there are no flags, in which case no dialog appears, and when OK is
// pressed with nothing selected. The result is the record itself, not a copy.
GridTextRecord* RunGoToFlagDialog(CCirView& view) {
  const std::vector<GridTextRecord*> flags = FlagTexts(view.Doc());
  if (flags.empty()) return nullptr;
  QDialog dialog(&view);
  dialog.setObjectName("SelectFlag");
  dialog.setWindowTitle("Select Flag");
  auto* layout = new QVBoxLayout(&dialog);
  auto* list = new QListWidget(&dialog);
  list->setObjectName("Flags");
  list->setProperty("qvControlId", 17319);
  list->setSortingEnabled(true);
  for (GridTextRecord* flag : flags) {
    auto* item = new QListWidgetItem(Text(flag->text), list);
    // Each item carries its record's pointer, so sorting the list cannot part a text from its
    // flag, even when two flags have the same text.
    item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(flag)));
  }
  list->sortItems();
  layout->addWidget(list);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
  // In Qt the current item need not be selected, so both are checked.
  if (dialog.exec() != QDialog::Accepted || !list->currentItem() || !list->currentItem()->isSelected()) return nullptr;
  return static_cast<GridTextRecord*>(list->currentItem()->data(Qt::UserRole).value<void*>());
}

void RunDeletePagesDialog(CCirView& view) {
  CCirDoc& doc = view.Doc();
  const std::vector<int> pages = DeletablePages(doc);
  if (pages.empty()) return;
  CSelectListDlg dialog(12208, &view);
  dialog.caption = "Delete Page";
  dialog.flags = 1;
  dialog.initialSelection = 0;
  // Row i of the list stands for pages[i]. With pages 0, 2 and 3 deletable and page 2 in the
  // active pane, row 1 is preselected; if the active page is not in the list, row 0 stays.
  for (std::size_t i = 0; i < pages.size(); ++i) {
    dialog.items.emplace_back(doc.circuit.pages[static_cast<std::size_t>(pages[i])].name);
    if (pages[i] == view.PanePage(view.ActivePane())) dialog.initialSelection = static_cast<int>(i);
  }
  if (dialog.DoModal() != kIdOk || dialog.selected.empty()) return;
  std::vector<int> chosen;
  // Translates rows back to page numbers: rows 0 and 2 of that example give pages 0 and 3. Rows
  // outside the list are dropped.
  for (int row : dialog.selected)
    if (row >= 0 && row < static_cast<int>(pages.size())) chosen.push_back(pages[static_cast<std::size_t>(row)]);
  DeleteChosenPages(doc, chosen);
}

void RunRenameComponentsDialog(CCirView& view) {
  QDialog dialog(&view);
  dialog.setObjectName("RenameComponents");
  dialog.setWindowTitle("Rename Components");
  auto* layout = new QVBoxLayout(&dialog);
  // Radio buttons with the same parent exclude each other, so checking one is enough and reading
  // one tells the state of both.
  auto* leftToRight = new QRadioButton("Left to Right", &dialog);
  auto* topToBottom = new QRadioButton("Top to Bottom", &dialog);
  leftToRight->setProperty("qvControlId", 1570);
  topToBottom->setProperty("qvControlId", 1571);
  (RenameTopToBottom() ? topToBottom : leftToRight)->setChecked(true);
  layout->addWidget(leftToRight);
  layout->addWidget(topToBottom);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  if (dialog.exec() != QDialog::Accepted) return;
  // Stored only after OK, so a cancelled dialog leaves the remembered order alone.
  RenameTopToBottom() = topToBottom->isChecked();
  RenameComponents(view.Doc(), RenameTopToBottom());
}

void RunWireDialog(CCirView& view, CircuitElement& wire, GridPoint clicked) {
  WireDialogModel model = MakeWireDialogModel(view.Doc(), wire, clicked);
  QDialog dialog(&view);
  dialog.setObjectName("Wire");
  dialog.setWindowTitle("Wire");
  auto* layout = new QVBoxLayout(&dialog);
  auto* names = new QGroupBox("Node Name(s)", &dialog);
  auto* namesLayout = new QVBoxLayout(names);
  auto* edit = new QLineEdit(names);
  edit->setProperty("qvControlId", 3303);
  auto* list = new QListWidget(names);
  list->setProperty("qvControlId", 3302);
  for (const WireDialogItem& item : model.items) list->addItem(Text(item.text));
  namesLayout->addWidget(edit);
  namesLayout->addWidget(list);
  layout->addWidget(names);
  auto* width = new QComboBox(&dialog);
  width->setProperty("qvControlId", 3301);
  for (int w = 1; w <= 10; ++w) width->addItem(QString::number(w));
  // The list offers widths 1 to 10 at indexes 0 to 9. A weight of 0 shows as 1 and one of 14 as
  // 10.
  width->setCurrentIndex(std::clamp(model.weight, 1, 10) - 1);
  auto* widthBox = new QGroupBox("Width", &dialog);
  (new QVBoxLayout(widthBox))->addWidget(width);
  layout->addWidget(widthBox);
  auto* color = new QPushButton("Color", &dialog);
  color->setProperty("qvControlId", 3304);
  layout->addWidget(color);
  auto* entire = new QCheckBox("Change Entire Node", &dialog);
  entire->setProperty("qvControlId", 3305);
  entire->setChecked(true);
  layout->addWidget(entire);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  layout->addWidget(buttons);
  // Brings the edit field in line with the chosen row: kind 0 cannot be edited, kind 1 starts with
  // its grid text, and other kinds start blank.
  auto selectItem = [&](int row) {
    if (row < 0 || row >= static_cast<int>(model.items.size())) return;
    const WireDialogItem& item = model.items[static_cast<std::size_t>(row)];
    edit->setEnabled(item.kind != 0);
    edit->setText(item.kind == 1 ? Text(item.gridText->text) : QString());
  };
  QObject::connect(list, &QListWidget::currentRowChanged, &dialog, selectItem);
  // textEdited fires for typing only, not for setText, so filling the field in selectItem does not
  // write back into the model.
  QObject::connect(edit, &QLineEdit::textEdited, &dialog, [&](const QString& text) {
    const int row = list->currentRow();
    if (row < 0 || row >= static_cast<int>(model.items.size())) return;
    WireDialogItem& item = model.items[static_cast<std::size_t>(row)];
    if (item.kind == 0) return;
    const std::string typed = text.toStdString();
    // Clearing the field puts the row back to its grid text, or to the add entry if it has none.
    item.text = typed.empty() ? (item.kind == 1 ? item.gridText->text : " <add new>") : typed;
    list->item(row)->setText(Text(item.text));
  });
  // Connected after the width was preset, so only a later change sets the mark.
  QObject::connect(width, &QComboBox::currentIndexChanged, &dialog, [&] { model.widthChanged = true; });
  QObject::connect(color, &QPushButton::clicked, &dialog, [&] {
    const QColor initial = ColorTable::Get().Color(model.color == kDefaultColour ? 0 : model.color);
    const QColor chosen = QColorDialog::getColor(initial, &dialog, "Color");
    // The colour dialog returns an invalid colour on Cancel; the model then stays as it is.
    if (!chosen.isValid()) return;
    // The model holds a table index, so the picked colour is replaced by the nearest one in the
    // table.
    model.color = FindNearestColorIndex(Rgb(chosen.red(), chosen.green(), chosen.blue()));
    model.colorChanged = true;
  });
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  // Must follow the connections above: it triggers selectItem, which sets up the edit field for
  // the first row.
  list->setCurrentRow(0);
  edit->setFocus();
  if (dialog.exec() != QDialog::Accepted) return;
  // Index 0 is width 1. The weight is filled in even if the user left the width alone;
  // widthChanged tells the two cases apart.
  model.weight = width->currentIndex() + 1;
  model.changeEntireNode = entire->isChecked();
  ApplyWireDialog(view.Doc(), model);
}

}  // namespace qv
