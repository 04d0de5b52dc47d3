/*
 * Applies one attribute action to many parts, narrowing the choice from list to list: the types
 * decide the components, and the components with the action decide the names. Signals drive this
 * chain, and FillComponents ends by calling FillNames. Items of the first three lists carry a
 * code, type or index in Qt::UserRole, because sorting makes row numbers unreliable. The component
 * indices point into listed_, whose parts must stay in place while the dialog is open.
 */
#include "editor/ui/change_attribute_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/electrical_types.h"
#include "editor/change_attribute.h"
#include "editor/schematic_view_link.h"
#include "editor/ui/schematic_view.h"
#include "platform/qt_text.h"

namespace qv {
namespace {

QListWidget* List(QWidget* parent, const char* name, bool multi) {
  auto* list = new QListWidget(parent);
  list->setObjectName(name);
  if (multi) list->setSelectionMode(QAbstractItemView::MultiSelection);
  return list;
}

// "Select All" and "Clear All" under a list.
QHBoxLayout* SelectButtons(QWidget* parent, QListWidget* list, const char* name, std::function<void()> changed) {
  auto* row = new QHBoxLayout;
  auto* all = new QPushButton("Select All", parent);
  all->setObjectName(QString(name) + "All");
  auto* none = new QPushButton("Clear All", parent);
  none->setObjectName(QString(name) + "None");
  for (QPushButton* b : {all, none}) {
    // Leaves Enter in a line edit to Apply, the first remaining button that accepts it.
    b->setAutoDefault(false);
    row->addWidget(b);
  }
  QObject::connect(all, &QPushButton::clicked, parent, [list, changed] {
    list->selectAll();
    // The names list passes nullptr, which makes an empty function, and calling that would throw.
    if (changed) changed();
  });
  QObject::connect(none, &QPushButton::clicked, parent, [list] { list->clearSelection(); });
  return row;
}

}  // namespace

CChangeAttributeDlg::CChangeAttributeDlg(QWidget* parent, CCirDoc& document) : QDialog(parent), doc_(document) {
  setObjectName("ChangeAttribute");
  setWindowTitle("Change Attribute");
  auto* layout = new QGridLayout(this);
  actions_ = List(this, "Action", false);
  types_ = List(this, "Type", true);
  components_ = List(this, "Component", true);
  names_ = List(this, "Name", true);
  types_->setSortingEnabled(true);
  components_->setSortingEnabled(true);
  names_->setSortingEnabled(true);
  addName_ = new QLineEdit(this);
  addName_->setObjectName("AddName");
  value_ = new QLineEdit(this);
  value_->setObjectName("Value");
  const char* titles[] = {"Action", "Type", "Component", "Name"};
  // titles[i] heads lists[i] in grid column i, so both arrays must keep the same order. The button
  // rows below count on it too: Type, Component and Name are columns 1 to 3.
  QListWidget* lists[] = {actions_, types_, components_, names_};
  for (int i = 0; i < 4; ++i) {
    layout->addWidget(new QLabel(titles[i], this), 0, i);
    layout->addWidget(lists[i], 1, i);
  }
  layout->addLayout(SelectButtons(this, types_, "Type", [this] { FillComponents(); }), 2, 1);
  layout->addLayout(SelectButtons(this, components_, "Component", [this] { FillNames(); }), 2, 2);
  layout->addLayout(SelectButtons(this, names_, "Name", nullptr), 2, 3);
  layout->addWidget(addName_, 3, 3);
  layout->addWidget(new QLabel("Value", this), 4, 0);
  layout->addWidget(value_, 4, 1, 1, 3);
  auto* buttons = new QHBoxLayout;
  auto* apply = new QPushButton("&Apply", this);
  apply->setObjectName("Apply");
  auto* close = new QPushButton("&Close", this);
  close->setObjectName("Close");
  buttons->addStretch();
  buttons->addWidget(apply);
  buttons->addWidget(close);
  layout->addLayout(buttons, 5, 0, 1, 4);
  connect(apply, &QPushButton::clicked, this, [this] { Apply(); });
  connect(close, &QPushButton::clicked, this, &QDialog::reject);

  for (const ChangeAttributeAction& a : ChangeAttributeActions()) {
    auto* item = new QListWidgetItem(a.name, actions_);
    item->setData(Qt::UserRole, a.code);
  }
  for (int type : ChangeAttributeTypes(doc_)) {
    // The type is used directly as an index into ElectricalTypeTable, so ChangeAttributeTypes must
    // return valid indices.
    auto* item = new QListWidgetItem(Utf8(ElectricalTypeTable[type].typeName), types_);
    item->setData(Qt::UserRole, type);
  }
  // Connected after the action and type lists are filled, so filling them triggers no refill.
  // Selecting row 0 below then runs FillNames for the first time.
  connect(actions_, &QListWidget::currentRowChanged, this, [this] { FillNames(); });
  connect(types_, &QListWidget::itemSelectionChanged, this, [this] { FillComponents(); });
  connect(components_, &QListWidget::itemSelectionChanged, this, [this] { FillNames(); });
  actions_->setCurrentRow(0);
  FillComponents();
}

int CChangeAttributeDlg::Action() const {
  const QListWidgetItem* item = actions_->currentItem();
  // With no current row the action counts as kChangeAdd, which needs no selected name.
  return item ? item->data(Qt::UserRole).toInt() : kChangeAdd;
}

void CChangeAttributeDlg::FillComponents() {
  std::vector<int> types;
  for (const QListWidgetItem* item : types_->selectedItems()) types.push_back(item->data(Qt::UserRole).toInt());
  listed_ = PartsOfTypes(doc_, types);
  // listed_ is already the new set while the old items still carry old indices. A selection signal
  // from clear() would run FillNames in between: if listed_ shrank from five parts to two, an old
  // index 4 would lie past its end.
  components_->blockSignals(true);
  components_->clear();
  for (std::size_t i = 0; i < listed_.size(); ++i) {
    auto* item = new QListWidgetItem(Utf8(GetAttributeValue(listed_[i], kAttrPart)), components_);
    // Sorting moves the item but not this index: for parts R2 and C1, C1 is shown first and still
    // carries 1.
    item->setData(Qt::UserRole, static_cast<int>(i));
  }
  components_->blockSignals(false);
  FillNames();
}

std::vector<CircuitElement*> CChangeAttributeDlg::ChosenParts() const {
  std::vector<CircuitElement*> parts;
  for (const QListWidgetItem* item : components_->selectedItems())
    parts.push_back(listed_[static_cast<std::size_t>(item->data(Qt::UserRole).toInt())]);
  return parts;
}

void CChangeAttributeDlg::FillNames() {
  const int action = Action();
  const bool add = action == kChangeAdd;
  // Adding takes a typed name, while the other actions pick from the list. The value field is open
  // only for adding and for kChangeValue.
  names_->setEnabled(!add);
  addName_->setEnabled(add);
  value_->setEnabled(add || action == kChangeValue);
  // Moving between the Item actions, or among the Name/Value actions, keeps the list.
  auto group = [](int a) {
    // The range test needs the codes from kChangeShowName to kChangeHideValue to be consecutive.
    // Group 0 covers the rest and does not keep the list.
    return a == kChangeShowItem || a == kChangeHideItem ? 1 : (a >= kChangeShowName && a <= kChangeHideValue ? 2 : 0);
  };
  // Going from kChangeShowItem to kChangeHideItem stays in group 1, so the list and its selected
  // names survive; going on to kChangeShowName changes to group 2 and refills. The sender test
  // matters because changed components need new names even under the same action.
  const bool keep = lastAction_ >= 0 && group(action) != 0 && group(action) == group(lastAction_) &&
                    sender() == actions_;
  // Stored before the early return, so the next call compares with the action just chosen.
  lastAction_ = action;
  if (keep) return;
  names_->clear();
  for (const std::string& name : ChangeAttributeNames(ChosenParts(), action)) names_->addItem(Utf8(name));
}

bool CChangeAttributeDlg::Apply() {
  const std::vector<CircuitElement*> parts = ChosenParts();
  std::vector<std::string> names;
  for (const QListWidgetItem* item : names_->selectedItems()) names.push_back(item->text().toStdString());
  const int action = Action();
  // Nothing is applied without a part, or without a name: a typed one for adding, at least one
  // selected for the other actions.
  if (parts.empty() || (action == kChangeAdd ? addName_->text().isEmpty() : names.empty())) return false;
  ApplyChangeAttribute(doc_, parts, action, names, addName_->text().toStdString(), value_->text().toStdString());
  // With a parent that is not a CCirView, or with none, the cast gives null and the redraw is
  // skipped.
  if (auto* view = dynamic_cast<CCirView*>(parentWidget())) view->UpdateView(kViewUpdateFull | kViewUpdateNodeCheck);
  return true;
}

bool RunChangeAttributeDialog(QWidget* parent, CCirDoc& document) {
  CChangeAttributeDlg dialog(parent, document);
  dialog.exec();
  // Apply leaves the dialog open and Close rejects it, so the result of exec() tells nothing about
  // changes made.
  return true;
}

}  // namespace qv
