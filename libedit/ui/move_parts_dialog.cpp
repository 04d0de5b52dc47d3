/*
 * Moves components between groups through a list of parts on the left and a tree of groups on the
 * right. Rows and tree items carry the addresses of the library's own objects, so the dialog works
 * on the shared libraries and keeps no copy. Both selections feed UpdateMove, which enables the
 * button only for a usable target and at least one part. Moves and new groups mark the editor
 * modified at once, and closing takes nothing back.
 */
#include "libedit/ui/move_parts_dialog.h"

#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/report_message.h"
#include "core/state_registry.h"
#include "libedit/library_groups.h"
#include "libedit/ui/component_editor.h"
#include "platform/qt_text.h"

namespace qv {

namespace {

// Data under this role is an unowned address cast to void*: a ComponentDefinition in the list, a
// ComponentGroup in the tree. It must be cast back to the type its widget was filled with.
constexpr int kPointerRole = Qt::UserRole;

// Id of the last group moved to or added, kept between openings of the dialog so that FillTree can
// preselect it.
int g_lastMoveTargetGroupId = 0;
[[maybe_unused]] const bool g_lastMoveTargetRegistered =
    RegisterStateReset([] { g_lastMoveTargetGroupId = 0; });

// Accepts null, as a tree without a current item gives; PartOf needs a real row.
ComponentGroup* GroupOf(QTreeWidgetItem* item) {
  return item ? static_cast<ComponentGroup*>(item->data(0, kPointerRole).value<void*>()) : nullptr;
}
ComponentDefinition* PartOf(QTreeWidgetItem* item) {
  return static_cast<ComponentDefinition*>(item->data(0, kPointerRole).value<void*>());
}

class MovePartsDialog : public QDialog {
 public:
  MovePartsDialog(QWidget* parent, CComponentEditorDlg& editor) : QDialog(parent), editor_(editor) {
    setWindowTitle("Move Parts");
    setObjectName("MoveParts");
    auto* outer = new QVBoxLayout(this);
    auto* boxes = new QHBoxLayout;
    auto* fromBox = new QGroupBox("From:");
    auto* fromLayout = new QVBoxLayout(fromBox);
    from_ = new QTreeWidget;
    from_->setObjectName("From");
    from_->setColumnCount(2);
    from_->setHeaderLabels({"Name", "Memo"});
    from_->setRootIsDecorated(false);
    from_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    from_->setSelectionBehavior(QAbstractItemView::SelectRows);
    fromLayout->addWidget(from_);
    auto* toBox = new QGroupBox("To:");
    auto* toLayout = new QVBoxLayout(toBox);
    to_ = new QTreeWidget;
    to_->setObjectName("To");
    to_->setHeaderHidden(true);
    toLayout->addWidget(to_);
    boxes->addWidget(fromBox, 1);
    boxes->addWidget(toBox, 1);
    outer->addLayout(boxes, 1);
    auto* buttons = new QHBoxLayout;
    move_ = new QPushButton("Move");
    move_->setObjectName("Move");
    auto* addGroup = new QPushButton("Add Group");
    addGroup->setObjectName("Add Group");
    auto* close = new QPushButton("Close");
    close->setObjectName("Close");
    buttons->addStretch(1);
    for (QPushButton* b : {move_, addGroup, close}) buttons->addWidget(b);
    outer->addLayout(buttons);
    connect(move_, &QPushButton::clicked, this, [this] { Move(); });
    connect(addGroup, &QPushButton::clicked, this, [this] { AddGroupToTarget(); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(from_, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateMove(); });
    connect(to_, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateMove(); });
    FillList();
    FillTree();
    resize(640, 420);
    from_->setColumnWidth(0, 150);
  }
  bool Moved() const { return moved_; }

 private:
  // Lists the parts of the current component's group or, without a component, of the current
  // group. With neither, the id compared is -1.
  void FillList() {
    ComponentDefinition* current = editor_.CurrentDefinition();
    ComponentLibraryFile* library = editor_.CurrentLibrary();
    if (!library) return;
    const int groupId = current ? current->groupId : editor_.CurrentGroup() ? editor_.CurrentGroup()->id : -1;
    for (ComponentDefinition& d : library->definitions) {
      if (d.groupId != groupId) continue;
      auto* row = new QTreeWidgetItem(from_, {Utf8(d.name), Utf8(d.memo)});
      row->setData(0, kPointerRole, QVariant::fromValue(static_cast<void*>(&d)));
      if (&d == current) from_->setCurrentItem(row);
    }
  }

  // Recurses depth first and shares select by reference through all levels and files, so the first
  // group with the remembered id stays chosen. Roots are added by FillTree and are not compared.
  void AddGroups(QTreeWidgetItem* parent, ComponentGroup& group, QTreeWidgetItem*& select) {
    for (auto& child : group.children) {
      auto* item = new QTreeWidgetItem(parent, {Utf8(child->name)});
      item->setData(0, kPointerRole, QVariant::fromValue(static_cast<void*>(child.get())));
      if (!select && child->id == g_lastMoveTargetGroupId) select = item;
      AddGroups(item, *child, select);
    }
  }

  // Rebuilds the whole tree. A group passed in select wins over the remembered id, because its
  // item is looked up by address once all items exist.
  void FillTree(ComponentGroup* select = nullptr) {
    to_->clear();
    QTreeWidgetItem* chosen = nullptr;
    for (ComponentLibraryFile& library : ComponentLibraries().g_componentLibraries) {
      if (!library.groupRoot) continue;
      auto* root = new QTreeWidgetItem(to_, {Utf8(library.stamp.path)});
      root->setData(0, kPointerRole, QVariant::fromValue(static_cast<void*>(library.groupRoot.get())));
      AddGroups(root, *library.groupRoot, chosen);
    }
    if (select)
      for (QTreeWidgetItemIterator it(to_); *it; ++it)
        if (GroupOf(*it) == select) chosen = *it;
    if (chosen) {
      to_->setCurrentItem(chosen);
      to_->scrollToItem(chosen);
    }
    UpdateMove();
  }

  // The selected test is needed because an item can stay current after its selection is removed.
  ComponentGroup* Target() const {
    QTreeWidgetItem* item = to_->currentItem();
    if (!item || !item->isSelected()) return nullptr;
    ComponentGroup* g = GroupOf(item);
    return g && g->parent ? g : nullptr;  // a file's root holds no parts
  }

  void UpdateMove() { move_->setEnabled(Target() && !from_->selectedItems().isEmpty()); }

  // Moves every selected row to one target, whose file is resolved once before the loop.
  // selectedItems returns its own list, so deleting a row inside the loop does not disturb the
  // iteration.
  void Move() {
    ComponentGroup* target = Target();
    if (!target) return;
    ComponentLibraryFile* to = FindLibraryOfGroup(target);
    if (!to) return;
    for (QTreeWidgetItem* row : from_->selectedItems()) {
      ComponentDefinition* d = PartOf(row);
      ComponentLibraryFile* from = FindLibraryOfComponent(d);
      if (!from) continue;
      // The component may leave its file: the editor holds its group, not the component.
      editor_.SetCurrent(nullptr, from->groupRoot ? FindGroupById(*from->groupRoot, d->groupId) : nullptr);
      MovePartToGroup(*from, *d, *to, target->id, false);
      editor_.SetModified();
      g_lastMoveTargetGroupId = target->id;
      moved_ = true;
      delete row;
    }
    UpdateMove();
  }

  // Works from the current tree item rather than Target, so a file's root is accepted as parent
  // and a top-level group can be made. A blank name or a cancelled prompt changes nothing.
  void AddGroupToTarget() {
    ComponentGroup* parent = GroupOf(to_->currentItem());
    ComponentLibraryFile* library = FindLibraryOfGroup(parent);
    if (!parent || !library) return;
    bool ok = false;
    const QString name =
        QInputDialog::getText(this, "Add Group", "Enter a Group Name", QLineEdit::Normal, QString(), &ok);
    if (!ok || name.trimmed().isEmpty()) return;
    ComponentGroup* added = AddGroup(*library, *parent, name.trimmed().toStdString());
    if (!added) return;
    editor_.SetModified();
    g_lastMoveTargetGroupId = added->id;
    moved_ = true;
    FillTree(added);
  }

  CComponentEditorDlg& editor_;
  QTreeWidget* from_ = nullptr;
  QTreeWidget* to_ = nullptr;
  QPushButton* move_ = nullptr;
  bool moved_ = false;
};

}  // namespace

// The result comes from the flag and not from the exit code, so Escape after a move still reports
// true.
bool RunMovePartsDialog(QWidget* parent, CComponentEditorDlg& editor) {
  MovePartsDialog dialog(parent, editor);
  dialog.exec();
  return dialog.Moved();
}

}  // namespace qv
