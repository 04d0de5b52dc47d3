/*
 * Edits a shape's primitives in place: one is chosen at a time, and its coordinates show through a
 * window of up to eight rows. Typed text waits in the field marked by pending_ until ApplyPending
 * stores it in the primitive, and Commit finishes the stored coordinates before another primitive
 * is chosen or the dialog closes. filling_ mutes the list and scroll bar handlers while code
 * changes those widgets. Edits that take effect set changed_ and call redraw_.
 */
#include "libedit/ui/object_editor.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "circuit/shape_library.h"
#include "core/report_message.h"
#include "libedit/object_editor_fields.h"
#include "libedit/shape_edit_steps.h"
#include "libedit/ui/shape_area.h"
#include "libedit/ui/shape_side_dialogs.h"
#include "libedit/ui/shape_tool_labels.h"
#include "libedit/ui/new_shape_text.h"
#include "platform/control_ids.h"
#include "platform/qt_text.h"
#include "platform/small_dialogs.h"

namespace qv {

namespace {

constexpr int kObjectFirstKind = 12214;  // the picture column; one button per row here
// Smaller than the eight visible rows, so a page step keeps some in view: with enough rows, going
// from first row 0 to 5 leaves rows 5 to 7 visible.
constexpr int kPageRows = 5;
// Indexed by line kind, so the order must follow the kMark values and the table must reach
// kMarkLine, the last kind the menu offers.
constexpr const char* kKindNames[] = {"None", "Clock", "Inv", "InvClock", "Line"};

// The tool bar: every primitive the list can take, then the two fill styles.
constexpr int kObjectTools[] = {17570, 17571, 17569, 17572, 17592, 17568, 17588, 17589, 17590, 17593, 17594,
                                17595, 17596, 17597, 17598, 17599, 17600, 17601, 17602, 17603, 17604, 17605, 17606};

const char* ToolName(int command) {
  for (const ShapePrimitiveRow& row : ShapePrimitiveTable)
    if (row.toolCommand == command) return row.name;
  return "";
}

// A pin line's picture: the line leaving the block's edge (at the right of the picture)
// with its clock wedge or inversion circle.
QIcon LineKindPicture(int kind) {
  QPixmap pixmap(28, 14);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 1.2));
  const bool inverted = kind == kMarkInv || kind == kMarkInvClock;
  const bool clock = kind == kMarkClock || kind == kMarkInvClock;
  // An inverted line stops at x 15, where the circle begins: centre 18 less radius 3. The circle
  // ends at 21, on the block's edge.
  if (kind != kMarkNone) p.drawLine(QPointF(1, 7), QPointF(inverted ? 15 : 21, 7));
  if (inverted) p.drawEllipse(QPointF(18, 7), 3, 3);
  if (clock) p.drawPolyline(QPolygonF({QPointF(21, 2), QPointF(27, 7), QPointF(21, 12)}));
  if (kind != kMarkNone) p.drawLine(QPointF(21, 0), QPointF(21, 14));
  return QIcon(pixmap);
}

}  // namespace

CObjectEditorDlg::CObjectEditorDlg(ShapeEditList& list, ShapeEditPrimitive* first, ShapeLibraryFile* library,
                                   const ShapeRecord* current, std::function<void()> redraw, QWidget* parent)
    : CDialog2(kObjectEditorTemplate, static_cast<PointValue*>(nullptr), parent),
      list_(list),
      library_(library),
      current_(current),
      redraw_(std::move(redraw)),
      edited_(first) {
  setObjectName("ObjectEditor");
  setWindowTitle("Object Editor");
  auto* outer = new QHBoxLayout(Body());
  auto* tools = new QToolBar(Body());
  tools->setObjectName("ObjectTools");
  tools->setOrientation(Qt::Vertical);
  tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
  auto addTool = [this, tools](int command, const char* name) {
    QAction* a = tools->addAction(ShapeToolButtonText(command, name));
    a->setObjectName(name);
    a->setToolTip(name);
    connect(a, &QAction::triggered, this, [this, command] { DispatchCommand(command); });
  };
  for (int command : kObjectTools) addTool(command, ToolName(command));
  tools->addSeparator();
  addTool(kShapeOutlineCommand, "Outline");
  addTool(kShapeSolidCommand, "Solid");
  outer->addWidget(tools);
  auto* middle = new QVBoxLayout;
  middle->addWidget(new QLabel("OBJECTS"));
  objects_ = new QListWidget(Body());
  objects_->setObjectName("Objects");
  SetControlId(objects_, kObjectList);
  middle->addWidget(objects_, 1);
  outer->addLayout(middle, 1);
  auto* right = new QVBoxLayout;
  auto* frameRow = new QHBoxLayout;
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel("X"), 0, 2);
  grid->addWidget(new QLabel("Y"), 0, 3);
  // One menu serves all rows; kindRow_, set just before the popup, tells its actions which row was
  // clicked.
  kindMenu_ = new QMenu(this);
  kindMenu_->setObjectName("LineKinds");
  for (int k = 0; k <= kMarkLine; ++k) {
    QAction* a = kindMenu_->addAction(LineKindPicture(k), kKindNames[k]);
    a->setObjectName(kKindNames[k]);
    connect(a, &QAction::triggered, this, [this, k] { ChooseLineKind(kindRow_, k); });
  }
  for (int i = 0; i < kObjectRows; ++i) {
    labels_[i] = new QLabel(Body());
    SetControlId(labels_[i], kObjectFirstLabel + i);
    kinds_[i] = new QToolButton(Body());
    kinds_[i]->setObjectName(QString("Kind%1").arg(i + 1));
    SetControlId(kinds_[i], kObjectFirstKind);
    kinds_[i]->setIconSize(QSize(28, 14));
    connect(kinds_[i], &QToolButton::clicked, this, [this, i] {
      ApplyPending();
      kindRow_ = i;
      kindMenu_->popup(kinds_[i]->mapToGlobal(kinds_[i]->rect().center()));
    });
    grid->addWidget(labels_[i], i + 1, 0);
    grid->addWidget(kinds_[i], i + 1, 1);
    for (int axis = 0; axis < 2; ++axis) {
      // Fields are stored in pairs, X at even and Y at odd indices: row 2's Y is field 5, and
      // ApplyPending gets back 5 / 2 = 2 and 5 % 2 = 1.
      const int f = 2 * i + axis;
      auto* edit = new QLineEdit(Body());
      edit->setObjectName(QString("%1%2").arg(axis == 0 ? "X" : "Y").arg(i + 1));
      SetControlId(edit, kObjectFirstX + f);
      edit->setMaximumWidth(80);
      // textEdited comes only from typing, not from setText, so FillFields marks no field pending.
      // Typing in another field first applies the one left waiting.
      connect(edit, &QLineEdit::textEdited, this, [this, f] {
        if (pending_ != f) ApplyPending();
        pending_ = f;
      });
      connect(edit, &QLineEdit::editingFinished, this, [this] { ApplyPending(); });
      fields_[f] = edit;
      grid->addWidget(edit, i + 1, 2 + axis);
    }
  }
  frameRow->addLayout(grid);
  scroll_ = new QScrollBar(Qt::Vertical, Body());
  scroll_->setObjectName("Rows");
  SetControlId(scroll_, kObjectScrollBar);
  scroll_->setSingleStep(1);
  scroll_->setPageStep(kPageRows);
  connect(scroll_, &QScrollBar::valueChanged, this, [this](int v) {
    if (!filling_) Scroll(v);
  });
  frameRow->addWidget(scroll_);
  right->addLayout(frameRow);
  right->addStretch(1);
  AddCommandButton(this, right, kObjectDelete, "&Delete")->setObjectName("Delete");
  AddCommandButton(this, right, kObjectClose, "&Close")->setObjectName("Close");
  AddCommandButton(this, right, kIdHelp, "&Help...")->setObjectName("Help");
  outer->addLayout(right);
  setMinimumHeight(640);
  connect(objects_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
    if (filling_ || !item) return;
    Select(static_cast<ShapeEditPrimitive*>(item->data(Qt::UserRole).value<void*>()));
  });
}

CObjectEditorDlg::~CObjectEditorDlg() = default;

// The item keeps the node's address, so it must go whenever its node is removed from the list.
void CObjectEditorDlg::AddListItem(ShapeEditPrimitive& node) {
  const std::string name = PrimitiveDisplayName(node.code, node.included ? node.included->name : std::string());
  auto* item = new QListWidgetItem(Utf8(name), objects_);
  item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(&node)));
}

void CObjectEditorDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  // New primitives come outlined while the dialog is open; the chosen style shows the
  // chosen primitive's fill.
  savedFill_ = ShapeFillStyle();
  ShapeFillStyle() = kShapeOutlineCommand;
  filling_ = true;
  objects_->clear();
  for (ShapeEditPrimitive& node : list_) AddListItem(node);
  filling_ = false;
  // The constructor only parked the first primitive in edited_; clearing it lets Select start with
  // nothing to apply or commit.
  ShapeEditPrimitive* first = edited_;
  edited_ = nullptr;
  Select(first);
}

// The old primitive is settled first, because ApplyPending and Commit work on edited_ and the
// field positions depend on first_. Null is allowed and hides all rows.
void CObjectEditorDlg::Select(ShapeEditPrimitive* node) {
  ApplyPending();
  Commit();
  edited_ = node;
  filling_ = true;
  for (int i = 0; i < objects_->count(); ++i)
    if (objects_->item(i)->data(Qt::UserRole).value<void*>() == node) objects_->setCurrentRow(i);
  filling_ = false;
  first_ = 0;
  // With 11 rows, 8 are visible and the scroll bar runs from 0 to 3; with 8 or fewer the range is
  // 0 to 0 and the bar is disabled.
  const int rows = node ? ObjectFieldRows(*node) : 0;
  const int visible = std::min(rows, kObjectRows);
  filling_ = true;
  scroll_->setRange(0, std::max(0, rows - visible));
  scroll_->setValue(0);
  scroll_->setEnabled(rows > visible);
  filling_ = false;
  const bool block = node && node->code == kPrimBlock;
  for (int i = 0; i < kObjectRows; ++i) {
    fields_[2 * i]->setVisible(i < visible);
    fields_[2 * i + 1]->setVisible(i < visible);
    labels_[i]->setVisible(block && i < visible);
    kinds_[i]->setVisible(block && i < visible);
  }
  FillFields();
  if (node) ShapeFillStyle() = node->flags & kPrimFilled ? kShapeSolidCommand : kShapeOutlineCommand;
  if (visible > 0) {
    fields_[0]->setFocus();
    fields_[0]->selectAll();
  }
}

// Shows the rows from first_ on and blanks a field that has no value. Labels count from 1, so with
// first_ 3 the top label reads 4.
void CObjectEditorDlg::FillFields() {
  if (!edited_) return;
  for (int i = 0; i < kObjectRows; ++i) {
    const int row = first_ + i;
    for (int axis = 0; axis < 2; ++axis) {
      const std::optional<int> v = ObjectFieldValue(*edited_, row, axis);
      fields_[2 * i + axis]->setText(v ? QString::number(*v) : QString());
    }
    if (edited_->code == kPrimBlock) {
      labels_[i]->setText(QString::number(row + 1));
      kinds_[i]->setIcon(LineKindPicture(BlockLineKind(*edited_, row)));
      // The clamp keeps a kind outside 0 to 4 from reading past the name table.
      kinds_[i]->setToolTip(kKindNames[std::clamp(BlockLineKind(*edited_, row), 0, 4)]);
    }
  }
}

void CObjectEditorDlg::ApplyPending() {
  const int f = pending_;
  // Cleared before anything else, so a nested call, for instance from editingFinished when the
  // message box takes the focus, finds nothing left to apply.
  pending_ = -1;
  if (f < 0 || !edited_) return;
  // The field index is relative to the scroll position: field 5 with first_ 3 means row 3 + 2 = 5
  // and axis 1, the Y value.
  const int row = first_ + f / 2, axis = f % 2;
  bool ok = false;
  const int value = fields_[f]->text().trimmed().toInt(&ok);
  if (!ok) {
    ReportMessage("PF", this, "Invalid number or out of bounds");
  } else if (SetObjectField(*edited_, row, axis, value) == FieldEdit::kStored) {
    coordinatesChanged_ = changed_ = true;
    redraw_();
  }
  // The box shows what is stored; a refused value disappears.
  const std::optional<int> stored = ObjectFieldValue(*edited_, row, axis);
  fields_[f]->setText(stored ? QString::number(*stored) : QString());
}

// Runs CommitObjectFields once for a series of stored coordinates rather than at every field.
// Clearing the flag makes further calls do nothing until another value is stored.
void CObjectEditorDlg::Commit() {
  if (!coordinatesChanged_ || !edited_) return;
  coordinatesChanged_ = false;
  CommitObjectFields(*edited_);
  redraw_();
}

void CObjectEditorDlg::Scroll(int first) {
  // Must precede the change of first_, or the typed value would land in a different row.
  ApplyPending();
  first_ = std::clamp(first, 0, scroll_->maximum());
  FillFields();
}

// Gathers a starting payload for the tool's primitive and leaves the list untouched when a prompt
// is cancelled or no payload results. Otherwise the new primitive is chosen, which also settles
// the one edited before.
void CObjectEditorDlg::AddObject(int command) {
  std::optional<PrimitivePayload> payload;
  int code = ToolCommandCode(command);
  if (command == 17590) {
    if (!library_) return;
    CChooseRootShapeDlg choose(*library_, this);
    // A shape may not include itself, so choosing the edited shape counts as a cancel.
    if (choose.DoModal() != kIdOk || !choose.chosen || choose.chosen == current_) return;
    code = kPrimIncludedShape;
    payload = MakeIncludePayload(20, 20, 0, choose.chosen->name);
  } else if (code == kPrimText) {
    // Asked for as the Text tool asks, placed at (10, 10).
    const std::string text = AskNewShapeText(this);
    if (text.empty()) return;
    payload = MakeTextPayload(ShapeTextFont(), GridPoint{10, 10}, text);
  } else if (code == kPrimPolyClosed || code == kPrimPolyOpen) {
    CPointCountDlg count(this);
    if (count.DoModal() != kIdOk) return;
    payload = DefaultObjectPayload(command, count.count);
  } else {
    payload = DefaultObjectPayload(command);
  }
  if (!payload) return;
  ShapeEditPrimitive* added = AddEditPrimitive(list_, *payload, 0, 0, code, 0, 0);
  if (!added) return;
  changed_ = true;
  filling_ = true;
  AddListItem(*added);
  filling_ = false;
  Select(added);
  redraw_();
}

void CObjectEditorDlg::DeleteObject() {
  if (!edited_) return;
  // Pending text and uncommitted coordinates are dropped with the primitive, and edited_ is
  // cleared before the removal, so the later Select cannot write to a removed node.
  pending_ = -1;
  coordinatesChanged_ = false;
  const int row = objects_->currentRow();
  ShapeEditPrimitive* gone = edited_;
  edited_ = nullptr;
  RemoveEditPrimitive(list_, *gone);
  filling_ = true;
  delete objects_->takeItem(row);
  filling_ = false;
  changed_ = true;
  redraw_();
  // The primitive before it, or the first one, is chosen next.
  const int next = objects_->count() == 0 ? -1 : std::max(0, row - 1);
  Select(next < 0 ? nullptr : static_cast<ShapeEditPrimitive*>(objects_->item(next)->data(Qt::UserRole).value<void*>()));
}

void CObjectEditorDlg::SetFill(int command) {
  // Set even when no primitive is chosen or the chosen one takes no fill; only the flag change
  // below depends on the primitive.
  ShapeFillStyle() = command;
  if (!edited_ || !TakesFillStyle(edited_->code)) return;
  const std::uint16_t flags = command == kShapeSolidCommand ? static_cast<std::uint16_t>(edited_->flags | kPrimFilled)
                                                            : static_cast<std::uint16_t>(edited_->flags & ~kPrimFilled);
  if (flags == edited_->flags) return;
  edited_->flags = flags;
  changed_ = true;
  redraw_();
}

// The row counts from the top of the visible window, so first_ is added to reach the pin line. A
// refused kind changes nothing.
void CObjectEditorDlg::ChooseLineKind(int row, int kind) {
  if (!edited_ || !SetBlockLineKind(*edited_, first_ + row, kind)) return;
  changed_ = true;
  FillFields();
  redraw_();
}

// Keeps the dialog open; Close is the only method here that ends it.
void CObjectEditorDlg::OnOK() { ApplyPending(); }

// Waiting values go in before changed_ is read, as ApplyPending may set it. The fill style that
// OnInitDialog replaced is put back here, for the Close button and for cancelling alike.
void CObjectEditorDlg::Close() {
  ApplyPending();
  Commit();
  ShapeFillStyle() = savedFill_;
  CloseDialog(changed_ ? kIdOk : kIdCancel);
}

void CObjectEditorDlg::OnCommand(int id) {
  // Applied first, so a command acts on coordinates that include the text still being typed.
  ApplyPending();
  switch (id) {
    case kObjectDelete: DeleteObject(); break;
    case kObjectClose: Close(); break;
    case kShapeOutlineCommand:
    case kShapeSolidCommand: SetFill(id); break;
    default:
      if (ToolCommandCode(id) != 0 || id == 17590) AddObject(id);
      break;
  }
}

bool RunObjectEditor(ShapeEditList& list, ShapeEditPrimitive* first, ShapeLibraryFile* library,
                     const ShapeRecord* current, std::function<void()> redraw, QWidget* parent) {
  CObjectEditorDlg dialog(list, first, library, current, std::move(redraw), parent);
  dialog.DoModal();
  return dialog.Changed();
}

}  // namespace qv
