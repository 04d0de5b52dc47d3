/*
 * Lets the user browse and edit the loaded component libraries in one modal dialog, with a tree of
 * files, groups and parts beside the fields and pin view of the selected item. The selection is
 * either definition_ or group_; UpdateControls shows it and StoreField writes an edited field
 * back. Edits go straight into the records in memory, and CloseEditor either saves the files or
 * reads them again to drop the changes. Parts of open circuits point into the same records, so
 * their component names are noted on opening and the pointers are looked up again when records
 * move or are reloaded.
 */
#include "libedit/ui/component_editor.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

#include "circuit/cct_doc.h"
#include "circuit/cir_sections_compdef.h"
#include "circuit/circuit_file.h"
#include "circuit/component_library_file.h"
#include "circuit/electrical_types.h"
#include "circuit/shape_library.h"
#include "circuit/ui/component_translate_dialog.h"
#include "core/document_list.h"
#include "core/report_message.h"
#include "core/text_utils.h"
#include "libedit/component_count_fields.h"
#include "libedit/component_pins.h"
#include "libedit/library_groups.h"
#include "libedit/package_edits.h"
#include "libedit/component_info_text.h"
#include "libedit/ui/component_info_window.h"
#include "libedit/ui/add_part_wizard.h"
#include "libedit/ui/import_wizard.h"
#include "libedit/ui/library_dialogs.h"
#include "libedit/ui/move_parts_dialog.h"
#include "libedit/ui/pin_placement_view.h"
#include "platform/control_ids.h"
#include "platform/drawn_icons.h"
#include "platform/qt_text.h"
#include "platform/window_hooks.h"

namespace qv {

namespace {

constexpr MessageId kMsgNameUsed = 13621, kMsgSaveChanges = 13626;
constexpr int kStyleYesNoCancel = 3;
// The kind tells what the pointer in a tree item is: a part item holds a ComponentDefinition,
// while file and group items both hold a ComponentGroup, the file's being its root group. Casting
// without looking at the kind would misread the record.
enum ItemKind { kItemFile = 0, kItemGroup = 1, kItemPart = 2 };
constexpr int kKindRole = Qt::UserRole, kPointerRole = Qt::UserRole + 1;

// The open editor, set when the dialog starts and cleared by its destructor.
CComponentEditorDlg* g_componentEditor = nullptr;
// What Copy took. It is a full copy outside the dialog, so it can be pasted into another file or
// after the editor has been reopened.
ComponentDefinition g_componentTemplate;
bool g_haveTemplate = false;

// The tool bar's commands: each shows the program's drawing of its key, with its label
// as the tip (and the label, should the drawing be missing).
struct Command {
  int id;
  const char* label;
  const char* icon;
};
// The label also becomes the action's object name, and SaveUndo finds its button by the name
// "Undo", so changing that label needs a change there too.
constexpr Command kToolBar[] = {{kCmdImportWizard, "Import Wizard", "compimp"},
                                {kCmdAddPartWizard, "Add Part Wizard", "addwizrd"},
                                {kCmdPartsList, "Parts List", "partlist"},
                                {kCmdAddPart, "Add Part", "addcomp"},
                                {kCmdAddGroup, "Add Group", "addgroup"},
                                {kCmdSetCostPower, "Set Cost and Power", "setcost"},
                                {kCmdCopyTemplate, "Copy", "copy"},
                                {kCmdPasteTemplate, "Paste", "paste"},
                                {kCmdDelete, "Delete", "clear"},
                                {kCmdMoveParts, "Move Parts", "compmove"},
                                {kCmdUndo, "Undo", "undo"},
                                {kCmdRedo, "Redo", "redo"},
                                {kCmdZoomIn, "Zoom In", "zoomin"},
                                {kCmdZoomOut, "Zoom Out", "zoomout"},
                                {kCmdInfo, "Info", "info"},
                                {kCmdSort, "Sort", "cmpsort"},
                                {kCmdTranslate, "Translate", "cmptrans"}};

struct FlagBox {
  std::uint16_t bit;
  const char* label;
};
// UpdateControls addresses the PART box as index 1 and the MODEL box as index 3, so these rows
// cannot be reordered on their own.
constexpr FlagBox kFlagBoxes[] = {{kMaskCopyNameToModel, "Assign Component Name to Model."},
                                  {kMaskShowPart, "Display PART Attribute."},
                                  {kMaskShowValue, "Display Value Attribute."},
                                  {kMaskShowModel, "Display MODEL Attribute."},
                                  {kMaskShowPinNames, "Display Pin Names"},
                                  {kMaskShowPinNumbers, "Display Pin Numbers"}};

// Tree labels: a group or file with the number of its components, a component with a
// note when its shape is missing or its memo says the shape needs checking.
std::string GroupLabel(const ComponentLibraryFile& library, const ComponentGroup& group) {
  // A group without a parent is the root of a file and is shown under the file's path.
  const std::string& name = group.parent ? group.name : library.stamp.path;
  return name + " (" + std::to_string(TotalPartCount(library, group)) + ")";
}

std::string PartLabel(const ComponentDefinition& d) {
  // The missing shape is tested first, so a part with both troubles shows only this note.
  if (!d.shape || EqualNoCase(d.shapeName, "Shape not Found")) return d.name + " [Needs Work]";
  if (EqualNoCase(d.memo, "Should check for right shape")) return d.name + " [" + d.memo + "]";
  return d.name;
}

// Calls visit for the parts of all open circuits that have a component. Other kinds of documents
// and elements without a component are passed over.
template <class Visit>
void ForEachOpenCircuitPart(Visit&& visit) {
  for (CDoc* d = g_documentList.head; d; d = d->docNext)
    if (auto* circuit = dynamic_cast<CCTDoc*>(d))
      for (CircuitElement& e : circuit->circuit.elements)
        if (e.definition) visit(e);
}

}  // namespace

CComponentEditorDlg::CComponentEditorDlg(QWidget* parent)
    : CDialog2(kComponentEditorCommand, static_cast<PointValue*>(nullptr), parent) {
  setWindowTitle("Component Editor");
  setObjectName("ComponentEditor");
  // The end position means that there is nothing to undo. It is set here so that the first
  // SaveUndo can compare against it.
  undoPosition_ = undo_.end();
  auto* outer = new QVBoxLayout(Body());
  toolBar_ = new QToolBar;
  toolBar_->setObjectName("ComponentEditorBar");
  toolBar_->setIconSize(QSize(16, 16));
  for (const Command& c : kToolBar) {
    QAction* a = toolBar_->addAction(c.label);
    a->setObjectName(c.label);
    a->setToolTip(c.label);
    SetDrawnIcon(*a, c.icon);
    const int id = c.id;
    if (id == kCmdInfo) a->setShortcut(QKeySequence("Ctrl+I"));
    connect(a, &QAction::triggered, this, [this, id] { DispatchCommand(id); });
  }
  outer->addWidget(toolBar_);
  auto* row = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  BuildFields(left);
  placement_ = new PinPlacementView;
  SetControlId(placement_, 12328);
  // The view calls these around its own edits. The undo step has to be taken before the change,
  // because it is a copy of the whole part as it was.
  placement_->beforeChange = [this] { SaveUndo(); };
  placement_->afterChange = [this] { modified_ = true; };
  placement_->pinsChanged = [this] { UpdateControls(); };
  auto* views = new QHBoxLayout;
  const char* viewLabels[3] = {"Pins", "Attribute Text Orientation 1", "Attribute Text Orientation 2"};
  for (int i = 0; i < 3; ++i) {
    viewButtons_[i] = new QRadioButton(viewLabels[i]);
    viewButtons_[i]->setObjectName(viewLabels[i]);
    // The three buttons have consecutive ids, and the index is also the view mode handed to the
    // pin view.
    SetControlId(viewButtons_[i], 12356 + i);
    views->addWidget(viewButtons_[i]);
    connect(viewButtons_[i], &QRadioButton::toggled, this, [this, i](bool on) {
      if (on) placement_->SetMode(i);
    });
  }
  // Done after the connections, so that checking the button also puts the view into the mode it
  // reports. The view must therefore exist already.
  viewButtons_[PinPlacementView::ViewMode()]->setChecked(true);
  left->addLayout(views);
  left->addWidget(placement_, 1);
  row->addLayout(left, 3);
  auto* right = new QVBoxLayout;
  tree_ = new ComponentTree;
  tree_->setObjectName("Tree");
  SetControlId(tree_, 12309);
  tree_->onDrop = [this](QTreeWidgetItem* s, QTreeWidgetItem* t, bool copy, bool into) { DropItem(s, t, copy, into); };
  // The status label is created a few lines below; the handler looks it up only when it is called.
  tree_->onStatus = [this](const QString& text) { status_->setText(text); };
  tree_->onDelete = [this] { DispatchCommand(kCmdDelete); };
  right->addWidget(tree_, 1);
  status_ = new QLabel;
  status_->setObjectName("Status");
  total_ = new QLabel;
  total_->setObjectName("Total");
  right->addWidget(total_);
  row->addLayout(right, 2);
  outer->addLayout(row, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(status_);
  buttons->addStretch(1);
  AddCommandButton(this, buttons, kIdOk, "OK")->setObjectName("OK");
  outer->addLayout(buttons);
  connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { OnTreeSelection(); });
  // Wide enough for every tool bar button (none goes into the overflow menu).
  resize(std::max(1020, toolBar_->sizeHint().width() + 40), 640);
}

// The test keeps a dialog from clearing the pointer when it belongs to another one.
CComponentEditorDlg::~CComponentEditorDlg() {
  if (g_componentEditor == this) g_componentEditor = nullptr;
}

// Builds the edit fields and flag boxes. The name field and the combo boxes are connected at the
// very end, because adding the first item to a combo box changes its current index and would
// otherwise call StoreField.
void CComponentEditorDlg::BuildFields(QLayout* into) {
  auto* form = new QFormLayout;
  fields_ = form;
  nameLabel_ = new QLabel("&Name");
  name_ = new QLineEdit;
  name_->setObjectName("Name");
  SetControlId(name_, 12301);
  nameLabel_->setBuddy(name_);
  form->addRow(nameLabel_, name_);
  shape_ = new QComboBox;
  shape_->setObjectName("Shape");
  SetControlId(shape_, 12302);
  form->addRow("&Shape", shape_);
  type_ = new QComboBox;
  type_->setObjectName("Definition");
  SetControlId(type_, 12303);
  form->addRow("Definition", type_);
  std::vector<std::pair<std::string, int>> types;
  // Row 0 and unnamed rows are left out. The row number is kept as the item's data, since the
  // sorted position says nothing about the type.
  for (int row = 1; row < kElectricalTypeCount; ++row)
    if (ElectricalTypeTable[row].typeName && *ElectricalTypeTable[row].typeName)
      types.emplace_back(ElectricalTypeTable[row].typeName, row);
  std::sort(types.begin(), types.end(), [](const auto& a, const auto& b) { return CompareNoCase(a.first, b.first) < 0; });
  for (const auto& [name, row] : types) type_->addItem(Utf8(name), row);
  // Makes one edit field with its label. The new pointer is copied into the handler, which passes
  // it on so that StoreField can tell the fields apart.
  auto edit = [&](QLineEdit*& field, const char* label, const char* object, int id) {
    field = new QLineEdit;
    field->setObjectName(object);
    SetControlId(field, id);
    form->addRow(label, field);
    connect(field, &QLineEdit::editingFinished, this, [this, f = field] { StoreField(f); });
  };
  edit(data1_, "Pins", "Data1", 12306);
  edit(data2_, "Outputs", "Data2", 12308);
  edit(cost_, "Cost", "Cost", 12344);
  edit(power_, "Power", "Power", 12346);
  palette_ = new QComboBox;
  palette_->setObjectName("Palette");
  palette_->addItem("None");
  for (int i = 1; i <= 9; ++i) palette_->addItem(QString::number(i));
  form->addRow("Palette", palette_);
  edit(memo_, "&Memo", "Memo", 12327);
  into->addItem(form);
  auto* boxes = new QVBoxLayout;
  for (std::size_t i = 0; i < std::size(kFlagBoxes); ++i) {
    flags_[i] = new QCheckBox(kFlagBoxes[i].label);
    flags_[i]->setObjectName(kFlagBoxes[i].label);
    boxes->addWidget(flags_[i]);
    connect(flags_[i], &QCheckBox::toggled, this, [this, i](bool on) {
      // Without this test, UpdateControls would record undo steps and mark the libraries as
      // changed merely by showing another part.
      if (updating_ || !definition_) return;
      SaveUndo();
      definition_->mask = static_cast<std::uint16_t>(on ? definition_->mask | kFlagBoxes[i].bit
                                                         : definition_->mask & ~kFlagBoxes[i].bit);
      modified_ = true;
      placement_->update();  // the Pins view shows the pin names as the box says
    });
  }
  into->addItem(boxes);
  connect(name_, &QLineEdit::editingFinished, this, [this] { StoreField(name_); });
  connect(shape_, &QComboBox::currentIndexChanged, this, [this] { StoreField(shape_); });
  connect(type_, &QComboBox::currentIndexChanged, this, [this] { StoreField(type_); });
  connect(palette_, &QComboBox::currentIndexChanged, this, [this] { StoreField(palette_); });
}

void CComponentEditorDlg::OnInitDialog() {
  g_componentEditor = this;
  // Parts of open circuits remember their components by name while the editor runs;
  // components they use cannot be deleted.
  ForEachOpenCircuitPart([&](CircuitElement& e) {
    // Keyed by the element's address, so the open circuits must not move or remove elements while
    // the editor runs.
    boundNames_[&e] = e.definition->name;
    // The part sees its component as const, so the record is found again in its library by address
    // before it can be marked.
    if (ComponentLibraryFile* library = FindLibraryOfComponent(e.definition))
      for (ComponentDefinition& d : library->definitions)
        if (&d == e.definition) d.mask |= kMaskInUse;
  });
  CDialog2::OnInitDialog();
  // The set removes names that occur in more than one library. It sorts by character code, so the
  // names are sorted again below without regard to case.
  std::set<std::string> names;
  for (const ShapeLibraryFile& library : ShapeLibraries().g_shapeLibraries)
    for (const ShapeRecord& s : library.shapes)
      if (s.name.find('.') == std::string::npos) names.insert(s.name);
  std::vector<std::string> sorted(names.begin(), names.end());
  std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) { return CompareNoCase(a, b) < 0; });
  // The shape box is already connected, and filling it changes its index. The flag keeps that from
  // being taken for an edit.
  updating_ = true;
  // Must stay the first item: the Add Part command takes item 1 as the first real shape.
  shape_->addItem("AutoMacro");
  for (const std::string& n : sorted) shape_->addItem(Utf8(n));
  updating_ = false;
  auto& libs = ComponentLibraries().g_componentLibraries;
  if (!libs.empty()) {
    // Picks the first part of the first file and stops. A file without parts starts with its root
    // group selected instead.
    for (ComponentDefinition& d : libs.front().definitions) {
      definition_ = &d;
      break;
    }
    if (!definition_ && libs.front().groupRoot) group_ = libs.front().groupRoot.get();
  }
  RebuildTree();
  UpdateControls();
}

// The selected part decides, since group_ is null while a part is selected.
ComponentLibraryFile* CComponentEditorDlg::CurrentLibrary() const {
  if (definition_) return FindLibraryOfComponent(definition_);
  return FindLibraryOfGroup(group_);
}

// Adds the subgroups of a group, going down into each before listing its parts, so subgroups stand
// above parts. The parts of the group passed in are not added, which is why RebuildTree lists the
// root's parts itself.
void CComponentEditorDlg::AddTreeGroup(QTreeWidgetItem* parent, ComponentLibraryFile& library, ComponentGroup& group) {
  for (auto& child : group.children) {
    auto* item = new QTreeWidgetItem(parent);
    item->setText(0, Utf8(GroupLabel(library, *child)));
    item->setData(0, kKindRole, kItemGroup);
    item->setData(0, kPointerRole, QVariant::fromValue(static_cast<void*>(child.get())));
    AddTreeGroup(item, library, *child);
    for (ComponentDefinition& d : library.definitions) {
      if (d.groupId != child->id) continue;
      auto* part = new QTreeWidgetItem(item);
      part->setText(0, Utf8(PartLabel(d)));
      part->setData(0, kKindRole, kItemPart);
      part->setData(0, kPointerRole, QVariant::fromValue(static_cast<void*>(&d)));
    }
  }
}

// Builds the whole tree from the libraries again, keeping the open branches and the selection.
// Call it after any change to names, groups or parts, since the items hold plain pointers to the
// records.
void CComponentEditorDlg::RebuildTree() {
  updating_ = true;
  // Branches are remembered by the address of their record. The addresses are only compared and
  // never followed, so records that have been removed in the meantime do no harm here.
  std::set<void*> expanded;
  for (QTreeWidgetItemIterator it(tree_); *it; ++it)
    if ((*it)->isExpanded()) expanded.insert((*it)->data(0, kPointerRole).value<void*>());
  tree_->clear();
  QTreeWidgetItem* select = nullptr;
  for (ComponentLibraryFile& library : ComponentLibraries().g_componentLibraries) {
    // A file without groups gets an empty root, so that its tree item has a group to point at.
    if (!library.groupRoot) library.groupRoot = std::make_unique<ComponentGroup>();
    auto* root = new QTreeWidgetItem(tree_);
    root->setText(0, Utf8(GroupLabel(library, *library.groupRoot)));
    root->setData(0, kKindRole, kItemFile);
    root->setData(0, kPointerRole, QVariant::fromValue(static_cast<void*>(library.groupRoot.get())));
    AddTreeGroup(root, library, *library.groupRoot);
    // Components directly in a file's root (older files) are listed under it.
    for (ComponentDefinition& d : library.definitions) {
      // A part is skipped here when its group exists, as AddTreeGroup has listed it. Group id -1,
      // or an id that no group has, puts it directly under the file, so no part is missing from
      // the tree.
      if (FindGroupById(*library.groupRoot, d.groupId) && d.groupId != -1) continue;
      auto* part = new QTreeWidgetItem(root);
      part->setText(0, Utf8(PartLabel(d)));
      part->setData(0, kKindRole, kItemPart);
      part->setData(0, kPointerRole, QVariant::fromValue(static_cast<void*>(&d)));
    }
  }
  for (QTreeWidgetItemIterator it(tree_); *it; ++it) {
    void* p = (*it)->data(0, kPointerRole).value<void*>();
    if (expanded.count(p)) (*it)->setExpanded(true);
    if ((definition_ && p == definition_) || (!definition_ && group_ && p == group_)) select = *it;
  }
  if (select) {
    for (QTreeWidgetItem* up = select->parent(); up; up = up->parent()) up->setExpanded(true);
    // The updating flag is still set, so this does not reach OnTreeSelection, which would throw
    // away the undo steps each time an edit rebuilds the tree.
    tree_->setCurrentItem(select);
    tree_->scrollToItem(select);
  }
  updating_ = false;
  UpdateTotal();
}

// Translates a tree item into the records it stands for. Either the part or the group is filled
// in, and a null item gives an empty result.
LibraryTreeItem CComponentEditorDlg::ItemOf(QTreeWidgetItem* item) const {
  LibraryTreeItem out;
  if (!item) return out;
  void* p = item->data(0, kPointerRole).value<void*>();
  if (item->data(0, kKindRole).toInt() == kItemPart) {
    out.definition = static_cast<ComponentDefinition*>(p);
    out.library = FindLibraryOfComponent(out.definition);
  } else {
    out.group = static_cast<ComponentGroup*>(p);
    out.library = FindLibraryOfGroup(out.group);
  }
  return out;
}

void CComponentEditorDlg::DropItem(QTreeWidgetItem* source, QTreeWidgetItem* target, bool copy, bool into) {
  // A drop can move or remove the part that the steps belong to.
  ClearUndo();
  if (!source || !target) return;
  const LibraryDropResult result = DropLibraryItem(ItemOf(source), ItemOf(target), copy, into);
  if (!result.changed) return;
  // The items' records may be gone (a move out of a file): the tree is rebuilt from the
  // result before anything reads an item again.
  definition_ = result.definition;
  group_ = result.definition ? nullptr : result.group;
  modified_ = true;
  // Done before the display is refreshed, since a move between files can leave parts of open
  // circuits pointing at the old record.
  RebindOpenParts();
  RebuildTree();
  UpdateControls();
}

// Shows the selected part, or the file when its root is selected. Any other group gets an empty
// text, so the window does not keep showing the previous item.
void CComponentEditorDlg::ShowInfo() {
  CComponentInfoDlg* window = OpenComponentInfoWindow(this);
  if (definition_) {
    ShowComponentInfo(*window, *definition_);
  } else if (group_ && !group_->parent) {
    if (ComponentLibraryFile* library = CurrentLibrary()) window->Show(LibraryFileInfo(*library));
  } else {
    ComponentInfoText empty;
    empty.caption.clear();
    window->Show(empty);
  }
}

void CComponentEditorDlg::MovePartsCommand() {
  // Taking the focus away ends an edit in progress, so the field is stored before the dialog
  // opens. The undo step this may record is then cleared with the rest.
  tree_->setFocus();
  ClearUndo();
  if (RunMovePartsDialog(this, *this)) RebuildTree();
  UpdateControls();
}

void CComponentEditorDlg::UpdateTotal() {
  std::size_t n = 0;
  for (const ComponentLibraryFile& library : ComponentLibraries().g_componentLibraries) n += library.definitions.size();
  total_->setText("Total Components " + QString::number(n));
}

void CComponentEditorDlg::OnTreeSelection() {
  // Changes of the current item made by RebuildTree are not the user's choice.
  if (updating_) return;
  QTreeWidgetItem* item = tree_->currentItem();
  if (!item) return;
  // The steps are copies of the part selected before; undoing one now would write that part's data
  // into another.
  ClearUndo();
  void* p = item->data(0, kPointerRole).value<void*>();
  if (item->data(0, kKindRole).toInt() == kItemPart) {
    definition_ = static_cast<ComponentDefinition*>(p);
    group_ = nullptr;
  } else {
    definition_ = nullptr;
    group_ = static_cast<ComponentGroup*>(p);
  }
  UpdateControls();
  // An info window that is already open follows the selection, but selecting does not open one.
  if (ComponentInfoWindow()) ShowInfo();
}

// Selects a part from code. The pointers are set before RebuildTree, which looks for them to find
// the item to select and to open the branches above it.
void CComponentEditorDlg::SelectDefinition(ComponentDefinition* definition) {
  ClearUndo();
  definition_ = definition;
  group_ = nullptr;
  RebuildTree();
  UpdateControls();
  if (ComponentInfoWindow()) ShowInfo();
}

void CComponentEditorDlg::SelectGroup(ComponentGroup* group) {
  ClearUndo();
  definition_ = nullptr;
  group_ = group;
  RebuildTree();
  UpdateControls();
  if (ComponentInfoWindow()) ShowInfo();
}

void CComponentEditorDlg::SetFormRowVisible(QWidget* field, bool visible) {
  field->setVisible(visible);
  if (QWidget* label = fields_ ? fields_->labelForField(field) : nullptr) label->setVisible(visible);
}

// Labels and fills the two number fields, whose meaning depends on the type. A field the type does
// not use is hidden with its label, and one may be shown but read-only.
void CComponentEditorDlg::ShowCountFields(const ComponentDefinition& definition, bool editable) {
  const ComponentCountFields counts = CountFieldsOf(definition);
  const std::pair<QLineEdit*, const CountField*> rows[] = {{data1_, &counts.first}, {data2_, &counts.second}};
  for (const auto& [edit, field] : rows) {
    SetFormRowVisible(edit, field->shown);
    if (auto* label = qobject_cast<QLabel*>(fields_->labelForField(edit))) label->setText(Utf8(field->label));
    edit->setText(Utf8(field->text));
    edit->setReadOnly(field->readOnly);
    edit->setEnabled(editable && field->shown);
  }
}

// Brings the fields and the pin view in line with the selection. It may be called at any time, as
// the updating flag keeps the controls' signals from storing anything.
void CComponentEditorDlg::UpdateControls() {
  updating_ = true;
  ComponentDefinition* d = definition_;
  const ComponentLibraryFile* library = CurrentLibrary();
  // With nothing selected, or in a file that cannot be written, the fields show their contents but
  // cannot be changed.
  const bool editable = library && library->stamp.writable;
  // The own-pin digital types count their inputs and outputs from the pin kinds.
  if (d && editable) CountInputsOutputs(*d);
  nameLabel_->setText(d ? "&Name" : (group_ && !group_->parent) ? "&File" : "&Group");
  if (d) {
    name_->setText(Utf8(d->name));
  } else if (group_) {
    name_->setText(Utf8(group_->parent ? group_->name : (library ? library->stamp.path : std::string())));
  } else {
    name_->clear();
  }
  // A file's root shows its path, which is not a name to edit here.
  name_->setEnabled((d || (group_ && group_->parent)) && editable);
  for (QWidget* w : std::initializer_list<QWidget*>{shape_, type_, data1_, data2_, cost_, power_, memo_, palette_})
    w->setEnabled(d && editable);
  for (QCheckBox* box : flags_) box->setEnabled(d && editable);
  if (d) {
    // The automatic shape is recognised by the address of its one record, not by the name stored
    // in the part.
    const std::string shapeName = d->shape == &g_autoMacroShape ? std::string("AutoMacro") : d->shapeName;
    // The search ignores case. A shape that is not in the list gives -1, which leaves the box
    // blank.
    shape_->setCurrentIndex(shape_->findText(Utf8(shapeName), Qt::MatchFixedString));
    type_->setCurrentIndex(type_->findData(d->type));
    ShowCountFields(*d, editable);
    cost_->setText(QString::number(d->cost, 'g', 12));
    power_->setText(QString::number(d->power, 'g', 12));
    memo_->setText(Utf8(d->memo));
    palette_->setCurrentIndex(d->mask & kMaskPaletteBits);
    for (std::size_t i = 0; i < std::size(kFlagBoxes); ++i) flags_[i]->setChecked((d->mask & kFlagBoxes[i].bit) != 0);
  } else {
    for (QLineEdit* e : {data1_, data2_, cost_, power_, memo_}) e->clear();
    // A type shown before may have hidden these rows.
    for (QLineEdit* e : {data1_, data2_}) SetFormRowVisible(e, true);
    shape_->setCurrentIndex(-1);
    type_->setCurrentIndex(-1);
    palette_->setCurrentIndex(-1);
    for (QCheckBox* box : flags_) box->setChecked(false);
  }
  if (d) {
    // The PART box only for types that show a part name, the MODEL box only for types
    // with a model; a box that does not apply keeps its flag clear.
    if (editable) {
      if (!ElectricalTypeShowsPartAttribute(d->type)) d->mask = static_cast<std::uint16_t>(d->mask & ~kMaskShowPart);
      if (!ElectricalTypeHasModel(d->type)) d->mask = static_cast<std::uint16_t>(d->mask & ~kMaskShowModel);
    }
    flags_[1]->setEnabled(editable && ElectricalTypeShowsPartAttribute(d->type));
    flags_[3]->setEnabled(editable && ElectricalTypeHasModel(d->type));
    flags_[1]->setChecked(d->mask & kMaskShowPart);
    flags_[3]->setChecked(d->mask & kMaskShowModel);
  }
  placement_->SetEditable(editable);
  placement_->SetDefinition(d);
  updating_ = false;
}

// Writes one edited field into the selected record. The branches compare with the stored value
// first, because leaving a field without changing it also ends up here and must not count as an
// edit.
void CComponentEditorDlg::StoreField(QWidget* field) {
  if (updating_) return;
  ComponentLibraryFile* library = CurrentLibrary();
  if (!library || !library->stamp.writable) return;
  // With a group selected only its name can be stored; a file's root is left alone.
  if (field == name_ && !definition_ && group_) {
    const std::string text = name_->text().trimmed().toStdString();
    if (group_->parent && !text.empty() && text != group_->name) {
      group_->name = text;
      modified_ = true;
      RebuildTree();
    }
    return;
  }
  ComponentDefinition* d = definition_;
  if (!d) return;
  if (field == name_) {
    const std::string text = name_->text().trimmed().toStdString();
    // Refreshing puts the stored name back in place of an empty entry or one that differs only by
    // spaces around it.
    if (text.empty() || text == d->name) {
      UpdateControls();
      return;
    }
    if (FindComponentByName(text, d, false)) {
      // The old name goes back before the message appears. The message takes the focus, which can
      // finish the editing again, and the second call then finds an unchanged name.
      name_->setText(Utf8(d->name));
      ReportMessage("PE", this, kMsgNameUsed);
      name_->setFocus();
      return;
    }
    SaveUndo();
    d->name = text;
    modified_ = true;
    // The name is part of the tree label.
    RebuildTree();
    if (ComponentInfoWindow()) ShowInfo();
    return;
  }
  if (field == shape_) {
    const std::string name = shape_->currentText().toStdString();
    const ShapeRecord* shape = FindShapeByName(name);
    // A name without a shape record is ignored, as is the shape the part already has.
    if (!shape || shape == d->shape) return;
    SaveUndo();
    SetComponentShape(*d, shape);
    modified_ = true;
    RebuildTree();
  } else if (field == type_) {
    const int type = type_->currentData().toInt();
    if (type == d->type) return;
    SaveUndo();
    // A new electrical type starts from an empty pin layout that fits the type, placed
    // like another component of the same type, pin count and shape.
    d->type = type;
    // The two numbers mean different things for different types, so the old ones cannot be carried
    // over.
    d->data1 = d->data2 = 0;
    // When HasUserPins holds for the new type, the present pins are kept and go into the fitting
    // below.
    if (!HasUserPins(type)) d->pins.clear();
    FitDefinitionPinCount(*d, true);
    // Follows the fitting because the match depends on the pin count.
    ShareMatchingPins(*d);
    modified_ = true;
    UpdateControls();
  } else if (field == data1_ || field == data2_) {
    // A read-only field shows a calculated number, so leaving it must store nothing.
    if (static_cast<QLineEdit*>(field)->isReadOnly()) return;
    bool ok = false;
    const int value = static_cast<QLineEdit*>(field)->text().toInt(&ok);
    std::int16_t& target = field == data1_ ? d->data1 : d->data2;
    // An entry that is not a number is replaced by the stored one.
    if (!ok || value == target) {
      UpdateControls();
      return;
    }
    SaveUndo();
    const std::int16_t old = target;
    target = static_cast<std::int16_t>(value);
    // The new value is put into the part first, so that the pin count can be worked out from it. A
    // negative count means the value does not suit the type, and the old one is put back.
    if (GetComponentPinCount(*d) < 0) {
      target = old;
      UpdateControls();
      return;
    }
    FitDefinitionPinCount(*d, false);
    modified_ = true;
    UpdateControls();
  } else if (field == cost_ || field == power_) {
    bool ok = false;
    const double value = static_cast<QLineEdit*>(field)->text().toDouble(&ok);
    double& target = field == cost_ ? d->cost : d->power;
    if (ok && value != target) {
      SaveUndo();
      target = value;
      modified_ = true;
    }
  } else if (field == memo_) {
    const std::string text = memo_->text().toStdString();
    if (text != d->memo) {
      SaveUndo();
      d->memo = text;
      modified_ = true;
    }
  } else if (field == palette_) {
    // No selection counts as None, which is palette 0.
    const int palette = std::max(0, palette_->currentIndex());
    if (palette != (d->mask & kMaskPaletteBits)) {
      d->mask = static_cast<std::uint16_t>((d->mask & ~kMaskPaletteBits) | palette);
      modified_ = true;
    }
  }
}

// Keeps a copy of the selected part as it is now, so it must be called before the change. The
// position then stands on this newest step, the one Undo will use first.
void CComponentEditorDlg::SaveUndo() {
  if (!definition_) return;
  // A new step drops the steps after the current position.
  undo_.erase(undoPosition_ == undo_.end() ? undo_.end() : std::next(undoPosition_), undo_.end());
  undo_.push_back(*definition_);
  undoPosition_ = std::prev(undo_.end());
  if (QAction* a = toolBar_->findChild<QAction*>("Undo")) a->setEnabled(true);
}

// The position is reset together with the list, because clearing leaves the old one pointing at a
// removed step.
void CComponentEditorDlg::ClearUndo() {
  undo_.clear();
  undoPosition_ = undo_.end();
}

// Undo and redo both swap the part with a step, so the list always holds the states the part is
// not in. With steps A and B recorded and the part now at C, Undo gives B and leaves A, C with the
// position on A; Redo moves on to the second step and swaps C back in.
void CComponentEditorDlg::Undo(bool redo) {
  if (!definition_ || undo_.empty()) return;
  if (redo) {
    // The end position means that all steps are undone, so redoing begins with the first.
    auto next = undoPosition_ == undo_.end() ? undo_.begin() : std::next(undoPosition_);
    if (next == undo_.end()) return;
    undoPosition_ = next;
    std::swap(*definition_, *undoPosition_);
  } else {
    if (undoPosition_ == undo_.end()) return;
    std::swap(*definition_, *undoPosition_);
    // After the first step is undone the position becomes the end, and a further Undo does
    // nothing.
    undoPosition_ = undoPosition_ == undo_.begin() ? undo_.end() : std::prev(undoPosition_);
  }
  modified_ = true;
  RebuildTree();
  UpdateControls();
}

void CComponentEditorDlg::AddGroupCommand() {
  ClearUndo();
  ComponentLibraryFile* library = CurrentLibrary();
  ComponentGroup* parent = group_;
  // With a part selected, the new group goes inside the part's group. A part whose group cannot be
  // found leaves no parent, and the command ends.
  if (definition_ && library && library->groupRoot) parent = FindGroupById(*library->groupRoot, definition_->groupId);
  if (!library || !parent || !library->stamp.writable) return;
  bool ok = false;
  const QString name = QInputDialog::getText(this, "Add Group", "Enter a Group Name", QLineEdit::Normal, QString(), &ok);
  if (!ok || name.trimmed().isEmpty()) return;
  ComponentGroup* added = AddGroup(*library, *parent, name.trimmed().toStdString());
  if (!added) return;
  modified_ = true;
  SelectGroup(added);
}

// Removes the selected part or group, then selects the part's group or the group's parent. A
// file's root cannot be deleted this way.
void CComponentEditorDlg::DeleteCommand() {
  ClearUndo();
  ComponentLibraryFile* library = CurrentLibrary();
  if (!library || !library->stamp.writable) return;
  if (definition_) {
    // Read before the removal, since the record is gone afterwards.
    const std::int16_t groupId = definition_->groupId;
    // The removal can be refused, for instance for a component in use. The selection then stays as
    // it was.
    const MessageId result = RemoveComponent(*library, *definition_);
    if (result != kMsgOk) {
      ReportMessage("PE", this, result);
      return;
    }
    definition_ = nullptr;
    group_ = library->groupRoot ? FindGroupById(*library->groupRoot, groupId) : nullptr;
  } else if (group_ && group_->parent) {
    ComponentGroup* parent = group_->parent;
    const MessageId result = RemoveGroup(*library, *group_);
    if (result != kMsgOk) {
      ReportMessage("PE", this, result);
      return;
    }
    group_ = parent;
  } else {
    return;
  }
  modified_ = true;
  RebuildTree();
  UpdateControls();
}

// Runs one command on the selection. A command that does not apply just breaks out, so the
// rebinding at the end still takes place.
void CComponentEditorDlg::OnCommand(int id) {
  ComponentLibraryFile* library = CurrentLibrary();
  switch (id) {
    case kCmdAddPart: {
      ClearUndo();
      if (!library || !library->stamp.writable) break;
      int groupId = definition_ ? definition_->groupId : group_ ? group_->id : -1;
      if (!definition_ && (!group_ || !group_->parent)) break;  // parts live in groups
      ComponentDefinition* added = AddNewPart(*library, definition_, groupId);
      // A new part starts as a two-pin subcircuit block of the first listed shape.
      added->type = kTypeSubckt;
      // Item 0 is AutoMacro, so item 1 is the first shape of the list; with no shapes loaded the
      // part keeps what it has.
      if (shape_->count() > 1) SetComponentShape(*added, FindShapeByName(shape_->itemText(1).toStdString()));
      SetDefinitionPinCount(*added, 2);
      // The pins are named "1" and "2".
      for (int i = 0; i < 2; ++i) SetDefinitionPin(*added, i, 'a', std::to_string(i + 1), "");
      modified_ = true;
      SelectDefinition(added);
      break;
    }
    case kCmdAddGroup: AddGroupCommand(); break;
    case kCmdInfo: ShowInfo(); break;
    case kCmdMoveParts:
      if ((definition_ || (group_ && group_->parent)) && library && library->stamp.writable) MovePartsCommand();
      break;
    case kCmdDelete: DeleteCommand(); break;
    case kCmdCopyTemplate:
      if (definition_) {
        g_componentTemplate = *definition_;
        // The mark belongs to the copied record, which an open circuit uses. Nothing uses the copy
        // yet.
        g_componentTemplate.mask = static_cast<std::uint16_t>(g_componentTemplate.mask & ~kMaskInUse);
        g_haveTemplate = true;
      }
      break;
    case kCmdPasteTemplate:
      if (g_haveTemplate && library && library->stamp.writable && (definition_ || (group_ && group_->parent))) {
        ClearUndo();
        ComponentDefinition* added = AddNewPart(*library, definition_, definition_ ? definition_->groupId : group_->id);
        CopyTemplate(*added, g_componentTemplate);
        modified_ = true;
        SelectDefinition(added);
      }
      break;
    case kCmdUndo: Undo(false); break;
    case kCmdRedo: Undo(true); break;
    case kCmdZoomIn: placement_->ZoomIn(); break;
    case kCmdZoomOut: placement_->ZoomOut(); break;
    case kCmdAddPartWizard:
      // The wizard clears the undo steps, marks the change and selects the new part itself.
      RunAddPartWizard(this, *this);
      break;
    case kCmdImportWizard:
      ClearUndo();
      if (RunImportWizard(this, *this)) {
        modified_ = true;
        RebuildTree();
      }
      break;
    case kCmdPartsList:
      if (library) {
        // With a part selected, group_ is null and the dialog gets the part's group instead.
        ComponentGroup* group = group_;
        if (definition_ && library->groupRoot) group = FindGroupById(*library->groupRoot, definition_->groupId);
        RunPartsListDialog(this, *library, group, openText);
      }
      break;
    case kCmdSetCostPower:
      if (RunSetCostAndPowerDialog(this)) {
        modified_ = true;
        UpdateControls();
      }
      break;
    case kCmdSort:
      if (library && library->groupRoot) {
        ComponentGroup* group = group_;
        if (definition_) group = FindGroupById(*library->groupRoot, definition_->groupId);
        if (group && RunSortDialog(this, *library, *group)) {
          // The rebuilt tree shows the new order; the steps from before the sort are dropped.
          ClearUndo();
          modified_ = true;
          RebuildTree();
        }
      }
      break;
    case kCmdTranslate:
      // The library is written under another name in an older version; the one in
      // memory and its own file stay as they are.
      if (library) RunTranslateComponentLibrary(*library, this);
      break;
    case kIdOk: CloseEditor(); break;
    default: break;
  }
  // Cheap when nothing has moved, as parts whose component is still in a library are skipped.
  // After a successful close the list of names is empty and nothing is done.
  RebindOpenParts();
}

// Parts of open circuits whose component moved to another file follow it by name at
// once, so that no part keeps pointing at a removed record.
void CComponentEditorDlg::RebindOpenParts() {
  for (auto& [element, name] : boundNames_) {
    if (FindLibraryOfComponent(element->definition)) continue;
    const ComponentDefinition* found = FindComponentByName(name, nullptr, true);
    // The placeholder keeps the pointer valid for a part whose component is gone.
    element->definition = found ? found : &NotFoundComponent();
  }
}

// Ends the editing session; false when the user cancels, with the editor left open and nothing
// changed. The libraries are settled first and the pointers into them afterwards, since reading a
// file again replaces its records.
bool CComponentEditorDlg::CloseEditor() {
  // Ends an edit in progress, so a value just typed is stored and counts when the changes are
  // tested below.
  setFocus();
  if (modified_) {
    // A playing demo is not stopped by a question; its changes are dropped.
    const int answer = DemoPlaying() ? kButtonNo : ReportMessage("PSE", this, kStyleYesNoCancel, kMsgSaveChanges);
    if (answer == kButtonCancel) return false;
    if (answer == kButtonYes) {
      SaveAllComponentLibraries();
    } else {
      // Dropping the changes means reading the files again. A library without a path has no file
      // to read and is passed over.
      for (ComponentLibraryFile& library : ComponentLibraries().g_componentLibraries)
        if (!library.stamp.path.empty()) ReadComponentLibrary(library, library.stamp.path, true);
    }
  }
  for (ComponentLibraryFile& library : ComponentLibraries().g_componentLibraries)
    for (ComponentDefinition& d : library.definitions) d.mask = static_cast<std::uint16_t>(d.mask & ~kMaskInUse);
  // Parts go back to their components by name; a part whose name is gone takes the
  // placeholder.
  for (auto& [element, name] : boundNames_) {
    // Unlike RebindOpenParts, this looks up each part again without testing the old pointer,
    // because after a reload an old address proves nothing.
    const ComponentDefinition* found = FindComponentByName(name, nullptr, true);
    element->definition = found ? found : &NotFoundComponent();
  }
  boundNames_.clear();
  // Packages point at components, which may have moved or been read again.
  ReloadPackageLibraries();
  if (CComponentInfoDlg* info = ComponentInfoWindow()) info->done(0);
  // The selection and the undo steps may refer to records that the reload has replaced.
  definition_ = nullptr;
  group_ = nullptr;
  ClearUndo();
  CloseDialog(kIdOk);
  return true;
}

// Runs the editor until it is closed. The callback is handed on to the parts list dialog, and must
// be set before DoModal, which returns only at the end.
void ShowComponentEditor(QWidget* parent, const std::function<void(const std::string&)>& openText) {
  CComponentEditorDlg dialog(parent);
  dialog.openText = openText;
  dialog.DoModal();
}

}  // namespace qv
