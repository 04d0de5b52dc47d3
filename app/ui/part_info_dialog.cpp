/*
 * Builds a modal window from a PartInformation record: a form of labelled values, a group for a
 * missing model when there is one, and a table of pins. Each helper makes one widget under the
 * parent it is given and returns it for the caller to lay out. Qt's parent ownership then frees
 * the whole tree when the dialog, a local variable, goes out of scope. The record is only read.
 */
#include "app/ui/part_info_dialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/qt_text.h"

namespace qv {
namespace {

// The text can be selected with the mouse so that a name or value can be copied out. The object
// name lets the label be found again with findChild.
QLabel* ValueLabel(QWidget* parent, const std::string& text, const QString& objectName) {
  auto* label = new QLabel(Utf8(text), parent);
  label->setObjectName(objectName);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

// Where the model was looked for, under the message that says it is missing.
QGroupBox* ModelGroup(QWidget* parent, const PartInformation& information) {
  auto* group = new QGroupBox("Model", parent);
  auto* layout = new QVBoxLayout(group);
  auto* message = ValueLabel(group, information.missingModel, "missingModel");
  message->setWordWrap(true);
  layout->addWidget(message);
  layout->addWidget(new QLabel("Looked for in:", group));
  auto* places = new QListWidget(group);
  places->setObjectName("searched");
  places->setSelectionMode(QAbstractItemView::NoSelection);
  places->setFocusPolicy(Qt::NoFocus);
  for (const std::string& place : information.searched) places->addItem(Utf8(place));
  // Caps the list at about five rows, and longer lists scroll. The items must already be in, since
  // the height is measured on the first one: 18 pixel rows and a 1 pixel frame give 18 * 5 + 2 + 4
  // = 96.
  places->setMaximumHeight(places->sizeHintForRow(0) * 5 + 2 * places->frameWidth() + 4);
  layout->addWidget(places);
  return group;
}

QTableWidget* PinTable(QWidget* parent, const PartInformation& information) {
  auto* table = new QTableWidget(static_cast<int>(information.pins.size()), 2, parent);
  table->setObjectName("pins");
  table->setHorizontalHeaderLabels({"Pin", "Node"});
  table->verticalHeader()->hide();
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionMode(QAbstractItemView::NoSelection);
  table->setFocusPolicy(Qt::NoFocus);
  table->horizontalHeader()->setStretchLastSection(true);
  // The table takes ownership of the items set into it.
  for (int row = 0; row < table->rowCount(); ++row) {
    const auto& [pin, node] = information.pins[static_cast<std::size_t>(row)];
    table->setItem(row, 0, new QTableWidgetItem(Utf8(pin)));
    table->setItem(row, 1, new QTableWidgetItem(Utf8(node)));
  }
  table->resizeColumnToContents(0);
  // At most eight rows show without scrolling: 20 pins get the height of 8 rows, 3 pins the height
  // of 3.
  const int rows = std::min(table->rowCount(), 8);
  table->setMaximumHeight(table->horizontalHeader()->height() + rows * table->verticalHeader()->defaultSectionSize() +
                          2 * table->frameWidth() + 2);
  return table;
}

}  // namespace

void ShowPartInformationDialog(QWidget* parent, const PartInformation& information) {
  QDialog dialog(parent);
  dialog.setObjectName("partInformationDialog");
  dialog.setWindowTitle(Utf8(information.partName));
  auto* layout = new QVBoxLayout(&dialog);
  auto* form = new QFormLayout;
  form->addRow("Component:", ValueLabel(&dialog, information.component, "component"));
  form->addRow("Type:", ValueLabel(&dialog, information.typeName, "type"));
  for (const auto& [name, value] : information.attributes)
    form->addRow(Utf8(name + ":"), ValueLabel(&dialog, value, Utf8("attribute " + name)));
  layout->addLayout(form);
  // An empty message means the part's kind names no model, so the group is left out altogether.
  if (!information.missingModel.empty()) layout->addWidget(ModelGroup(&dialog, information));
  layout->addWidget(new QLabel("Pins:", &dialog));
  layout->addWidget(PinTable(&dialog, information));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  layout->addWidget(buttons);
  // Wide enough for a library's full path on most screens.
  dialog.setMinimumWidth(std::min(640, std::max(360, dialog.fontMetrics().averageCharWidth() * 80)));
  // Blocks in a nested event loop until the window closes, so the reference to the caller's record
  // is not used after this function returns.
  dialog.exec();
}

}  // namespace qv
