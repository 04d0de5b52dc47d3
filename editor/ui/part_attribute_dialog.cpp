#include "editor/ui/part_attribute_dialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <vector>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/electrical_types.h"
#include "editor/element_geometry.h"
#include "platform/qt_text.h"

namespace qv {

bool RunPartAttributeDialog(QWidget* parent, CCirDoc& document, CircuitElement& part) {
  QDialog dialog(parent);
  dialog.setObjectName("PartAttributes");
  const std::string name = GetAttributeValue(&part, kAttrPart);
  const std::string component = part.definition ? part.definition->name : std::string();
  dialog.setWindowTitle(Utf8(component + (name.empty() ? "" : ": " + name)));
  auto* layout = new QVBoxLayout(&dialog);
  auto* form = new QFormLayout;
  layout->addLayout(form);
  struct Row {
    AttributeRecord* attribute;
    QLineEdit* edit;
  };
  std::vector<Row> rows;
  const int type = part.ElectricalType();
  const int mainKey = IsValidElectricalType(type) ? ElectricalTypeTable[type].defaultAttributes[0] : 0;
  QLineEdit* focus = nullptr;
  for (AttributeRecord& a : part.attributes) {
    const char* key = GetAttributeKeyName(a);
    auto* edit = new QLineEdit(Utf8(a.value), &dialog);
    edit->setObjectName(Utf8(key ? key : ""));
    form->addRow(new QLabel(Utf8(key ? key : ""), &dialog), edit);
    rows.push_back(Row{&a, edit});
    if (a.keyId == mainKey && mainKey) focus = edit;
  }
  if (!focus && !rows.empty()) focus = rows.front().edit;
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  if (focus) {
    focus->setFocus();
    focus->selectAll();
  }
  if (dialog.exec() != QDialog::Accepted) return false;
  bool changed = false;
  for (const Row& row : rows) {
    const std::string value = row.edit->text().toStdString();
    if (value == row.attribute->value) continue;
    SetAttributeNodeValue(*row.attribute, value);
    changed = true;
  }
  if (changed) {
    MarkElementStale(part);
    document.circuit.renumberNeeded = true;
  }
  return true;
}

}  // namespace qv
