#include "libedit/ui/shape_editor.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QToolBar>
#include <QVBoxLayout>

#include "circuit/component_library.h"
#include "circuit/shape_library.h"
#include "circuit/shape_library_file.h"
#include "core/analysis_kind.h"
#include "core/paths.h"
#include "core/report_message.h"
#include "core/text_utils.h"
#include "editor/box_copies.h"
#include "editor/ui/box_copy_dialogs.h"
#include "editor/shape_lists.h"
#include "libedit/ui/shape_area.h"
#include "platform/control_ids.h"
#include "platform/qt_text.h"

namespace qv {

namespace {

constexpr int kFileCombo = 12117, kNameEdit = 12101, kShapeList = 12104, kAreaId = 12107;
constexpr int kAdd = 12113, kDelete = 12114, kRevert = 12116, kCloseButton = 23;
constexpr int kZoomOut = 17505, kZoomIn = 17504, kGridSnap = 12110;
constexpr MessageId kMsgShapeNameUsed = 13381, kMsgSaveShapeChanges = 13382, kMsgDeleteShape = 13383,
                    kMsgShapeNameTaken = 13384;
constexpr int kStyleYesNoCancel = 3, kStyleYesNo = 4;

struct Tool {
  int command;
  int code;
  const char* name;
};
constexpr Tool kTools[] = {{kSelectTool, 0, "Select"},       {17568, kPrimLine, "Line"},
                           {17570, kPrimRectangle, "Rectangle"}, {17569, kPrimEllipse, "Ellipse"},
                           {17572, kPrimArc, "Arc"},          {17571, kPrimDiamond, "Diamond"},
                           {17593, kPrimText, "Text"},        {17588, kPrimPolyClosed, "POLY CLOSED"},
                           {17589, kPrimPolyOpen, "POLY OPEN"}};

// The editing commands of the tool bar, with their keys.
struct EditButton {
  int command;
  const char* name;
  const char* keys[2];
};
constexpr EditButton kEditButtons[] = {{kShapeUndoCommand, "Undo", {"Ctrl+Z", "Alt+Backspace"}},
                                       {kShapeCutCommand, "Cut", {"Ctrl+X", "Shift+Del"}},
                                       {kShapeCopyCommand, "Copy", {"Ctrl+C", "Ctrl+Ins"}},
                                       {kShapePasteCommand, "Paste", {"Ctrl+V", "Shift+Ins"}},
                                       {kShapeClearCommand, "Clear", {"Del", nullptr}},
                                       {kShapeSelectAllCommand, "Select All", {"Ctrl+A", nullptr}}};
constexpr EditButton kTurnButtons[] = {{kShapeFlipXCommand, "Flip X", {nullptr, nullptr}},
                                       {kShapeFlipYCommand, "Flip Y", {nullptr, nullptr}},
                                       {kShapeRotateCommand, "Rotate", {nullptr, nullptr}},
                                       {kShapeMirrorBoxCommand, "Mirror Box", {nullptr, nullptr}}};

// Whether some loaded component uses the shape.
bool ShapeIsUsed(const ShapeRecord* shape) {
  for (const ComponentLibraryFile& library : ComponentLibraries().g_componentLibraries)
    for (const ComponentDefinition& d : library.definitions)
      if (d.shape == shape) return true;
  return false;
}

}  // namespace

CShapeEditDlg::CShapeEditDlg(QWidget* parent) : CDialog2(kShapeEditorCommand, static_cast<PointValue*>(nullptr), parent) {
  setWindowTitle("Shape Editor");
  setObjectName("ShapeEditor");
  auto* outer = new QVBoxLayout(Body());
  tools_ = new QToolBar;
  auto* group = new QActionGroup(this);
  for (const Tool& t : kTools) {
    QAction* a = tools_->addAction(t.name);
    a->setObjectName(t.name);
    a->setCheckable(true);
    a->setChecked(t.code == 0);
    group->addAction(a);
    const int code = t.code;
    connect(a, &QAction::triggered, this, [this, code] {
      area_->SetTool(code);
      area_->setFocus();
    });
  }
  tools_->addSeparator();
  QAction* snap = tools_->addAction("Grid Snap");
  snap->setObjectName("Grid Snap");
  snap->setCheckable(true);
  snap->setChecked(true);
  connect(snap, &QAction::toggled, this, [this](bool on) { area_->SetSnap(on); });
  for (auto [id, label] : {std::pair{kZoomOut, "Zoom-Out"}, std::pair{kZoomIn, "Zoom-In"}}) {
    QAction* a = tools_->addAction(label);
    a->setObjectName(label);
    const int command = id;
    connect(a, &QAction::triggered, this, [this, command] { DispatchCommand(command); });
  }
  edits_ = new QToolBar;
  edits_->setObjectName("EditCommands");
  auto addButtons = [this](const auto& buttons) {
    for (const EditButton& b : buttons) {
      QAction* a = edits_->addAction(b.name);
      a->setObjectName(b.name);
      QList<QKeySequence> keys;
      for (const char* k : b.keys)
        if (k) keys.append(QKeySequence(k));
      a->setShortcuts(keys);
      const int command = b.command;
      connect(a, &QAction::triggered, this, [this, command] { DispatchCommand(command); });
      editActions_.push_back({command, a});
    }
  };
  addButtons(kEditButtons);
  edits_->addSeparator();
  addButtons(kTurnButtons);
  outer->addWidget(edits_);
  outer->addWidget(tools_);
  auto* row = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  files_ = new QComboBox;
  SetControlId(files_, kFileCombo);
  files_->setObjectName("ShapeFiles");
  left->addWidget(files_);
  name_ = new QLineEdit;
  name_->setMaxLength(49);
  name_->setObjectName("ShapeName");
  SetControlId(name_, kNameEdit);
  left->addWidget(name_);
  shapes_ = new QListWidget;
  shapes_->setObjectName("ShapeList");
  SetControlId(shapes_, kShapeList);
  left->addWidget(shapes_, 1);
  auto* textLabel = new QLabel("Text of new text objects");
  left->addWidget(textLabel);
  text_ = new QLineEdit("Text");
  text_->setObjectName("NewText");
  left->addWidget(text_);
  auto* buttons1 = new QHBoxLayout;
  AddCommandButton(this, buttons1, kAdd, "&Add")->setObjectName("Add");
  AddCommandButton(this, buttons1, kDelete, "&Delete")->setObjectName("Delete");
  left->addLayout(buttons1);
  auto* buttons2 = new QHBoxLayout;
  revert_ = AddCommandButton(this, buttons2, kRevert, "Revert");
  revert_->setObjectName("Revert");
  AddCommandButton(this, buttons2, kCloseButton, "&Close")->setObjectName("Close");
  left->addLayout(buttons2);
  row->addLayout(left);
  area_ = new ShapeArea(edited_);
  SetControlId(area_, kAreaId);
  area_->setMinimumSize(750 * 1, 500);
  auto* scroll = new QScrollArea;
  scroll->setWidget(area_);
  area_->resize(750 * 4 / 2, 750 * 4 / 2);
  area_->SetZoom(2);
  scroll->setWidgetResizable(false);
  row->addWidget(scroll, 1);
  outer->addLayout(row, 1);
  area_->onChanged = [this] { SetModified(true); };
  area_->onStatesChanged = [this] { UpdateCommandStates(); };
  connect(text_, &QLineEdit::textChanged, this, [this](const QString& t) { area_->SetText(t.toStdString()); });
  connect(name_, &QLineEdit::editingFinished, this, [this] { Rename(); });
  connect(shapes_, &QListWidget::currentRowChanged, this, [this](int) {
    if (filling_ || !shapes_->currentItem()) return;
    auto* shape = static_cast<ShapeRecord*>(shapes_->currentItem()->data(Qt::UserRole).value<void*>());
    if (shape != current_) ShowShape(shape);
  });
  connect(files_, &QComboBox::currentIndexChanged, this, [this](int n) {
    if (filling_ || n < 0 || n == library_) return;
    ConfirmChanges(false);
    library_ = n;
    ShapeLibraryFile* lib = Library();
    current_ = nullptr;
    FillShapeList();
    ShowShape(lib && !lib->shapes.empty() ? &lib->shapes.front() : nullptr);
  });
  setMinimumSize(960, 640);
}

CShapeEditDlg::~CShapeEditDlg() { FreeEditPrimitiveList(edited_); }

ShapeLibraryFile* CShapeEditDlg::Library() const {
  auto& libs = ShapeLibraries().g_shapeLibraries;
  return library_ >= 0 && library_ < static_cast<int>(libs.size()) ? &libs[static_cast<std::size_t>(library_)] : nullptr;
}

void CShapeEditDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  auto& libs = ShapeLibraries().g_shapeLibraries;
  if (libs.empty()) {
    const int n = AddShapeLibrary(ProgramFilePath("Standard.shp"));
    if (n >= 0) ReadShapeLibrary(libs[static_cast<std::size_t>(n)], libs[static_cast<std::size_t>(n)].stamp.path, true);
  }
  filling_ = true;
  files_->clear();
  for (const ShapeLibraryFile& lib : libs) files_->addItem(Utf8(lib.stamp.path));
  library_ = 0;
  files_->setCurrentIndex(library_);
  filling_ = false;
  FillShapeList();
  ShapeLibraryFile* lib = Library();
  ShowShape(lib && !lib->shapes.empty() ? &lib->shapes.front() : nullptr);
  area_->setFocus();
}

void CShapeEditDlg::FillShapeList() {
  filling_ = true;
  shapes_->clear();
  if (ShapeLibraryFile* lib = Library()) {
    for (ShapeRecord& shape : lib->shapes) {
      const std::string label = ShapeIsUsed(&shape) ? shape.name : shape.name + " (not used)";
      auto* item = new QListWidgetItem(Utf8(label));
      item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(&shape)));
      shapes_->addItem(item);
    }
  }
  shapes_->sortItems();
  filling_ = false;
}

void CShapeEditDlg::StoreEdits() {
  if (!modified_ || !current_) return;
  BuildShapeFromPrimitives(*current_, edited_, true);
  LoadShapePrimitives(edited_, *current_, GridPoint{kShapeOrigin, kShapeOrigin}, 0);
  libraryChanged_ = true;
  SetModified(false);
}

void CShapeEditDlg::ShowShape(ShapeRecord* shape) {
  if (modified_ && current_) {
    BuildShapeFromPrimitives(*current_, edited_, true);
    libraryChanged_ = true;
  }
  FreeEditPrimitiveList(edited_);
  current_ = shape;
  area_->Reset();
  SetModified(false);
  name_->setEnabled(shape != nullptr);
  name_->setText(shape ? Utf8(shape->name) : QString());
  if (shape) {
    revertPrimitives_ = shape->primitives;
    revertName_ = shape->name;
    LoadShapePrimitives(edited_, *shape, GridPoint{kShapeOrigin, kShapeOrigin}, 0);
    filling_ = true;
    for (int row = 0; row < shapes_->count(); ++row)
      if (shapes_->item(row)->data(Qt::UserRole).value<void*>() == shape) shapes_->setCurrentRow(row);
    filling_ = false;
  }
  area_->update();
}

void CShapeEditDlg::SetModified(bool on) {
  modified_ = on;
  revert_->setEnabled(on);
}

ShapeRecord* CShapeEditDlg::AddNewShape(const std::string& wanted) {
  ShapeLibraryFile* lib = Library();
  if (!lib) return nullptr;
  const std::string name = wanted.empty() ? std::string("NEW") : wanted;
  if (FindShapeInLibrary(*lib, name)) {
    ReportMessage("PE", this, kMsgShapeNameTaken, name.c_str());
    return nullptr;
  }
  ShapeRecord& shape = lib->shapes.emplace_back();
  shape.name = name;
  libraryChanged_ = true;
  FillShapeList();
  ShowShape(&shape);
  return &shape;
}

void CShapeEditDlg::Rename() {
  if (!current_) return;
  const std::string text = name_->text().trimmed().toStdString();
  if (text.empty() || text == current_->name) {
    name_->setText(Utf8(current_->name));
    return;
  }
  ShapeLibraryFile* lib = Library();
  for (const ShapeRecord& other : lib->shapes) {
    if (&other != current_ && EqualNoCase(other.name, text)) {
      name_->setText(Utf8(current_->name));
      ReportMessage("PE", this, kMsgShapeNameUsed);
      return;
    }
  }
  current_->name = text;
  // Components keep naming their shape by name in the file.
  for (ComponentLibraryFile& library : ComponentLibraries().g_componentLibraries)
    for (ComponentDefinition& d : library.definitions)
      if (d.shape == current_) d.shapeName = text;
  libraryChanged_ = true;
  FillShapeList();
  ShowShape(current_);
}

void CShapeEditDlg::DeleteShape() {
  ShapeLibraryFile* lib = Library();
  if (!lib || !current_) return;
  if (ReportMessage("PSE", this, kStyleYesNo, kMsgDeleteShape) != kButtonYes) return;
  for (ComponentLibraryFile& library : ComponentLibraries().g_componentLibraries)
    for (ComponentDefinition& d : library.definitions)
      if (d.shape == current_) d.shape = nullptr;
  FreeEditPrimitiveList(edited_);
  const ShapeRecord* gone = current_;
  current_ = nullptr;
  lib->shapes.remove_if([&](const ShapeRecord& s) { return &s == gone; });
  libraryChanged_ = true;
  SetModified(false);
  FillShapeList();
  ShowShape(lib->shapes.empty() ? nullptr : &lib->shapes.front());
}

void CShapeEditDlg::Revert() {
  if (!current_) return;
  FreeEditPrimitiveList(edited_);
  current_->primitives = revertPrimitives_;
  current_->name = revertName_;
  SetModified(false);
  ShowShape(current_);
}

bool CShapeEditDlg::ConfirmChanges(bool allowCancel) {
  ShapeLibraryFile* lib = Library();
  if (!lib || (!libraryChanged_ && !modified_) || !lib->stamp.writable) return true;
  const int answer = ReportMessage("PSE", this, allowCancel ? kStyleYesNoCancel : kStyleYesNo, kMsgSaveShapeChanges,
                                   lib->stamp.path.c_str());
  if (answer == kButtonCancel && allowCancel) return false;
  StoreEdits();
  if (answer == kButtonYes) {
    WriteShapeLibrary(*lib, kShapeLibraryVersion);
  } else {
    const std::string shown = current_ ? current_->name : std::string();
    FreeEditPrimitiveList(edited_);
    current_ = nullptr;
    ReadShapeLibrary(*lib, lib->stamp.path, true);
    // Components find their shapes again by name.
    for (ComponentLibraryFile& library : ComponentLibraries().g_componentLibraries)
      for (ComponentDefinition& d : library.definitions)
        if (!d.shapeName.empty()) d.shape = FindShapeByName(d.shapeName);
    current_ = FindShapeInLibrary(*lib, shown);
  }
  libraryChanged_ = false;
  SetModified(false);
  return true;
}

void CShapeEditDlg::Close() {
  if (!ConfirmChanges(true)) return;
  FreeEditPrimitiveList(edited_);
  CloseDialog(kIdOk);
}

void CShapeEditDlg::OnCommand(int id) {
  switch (id) {
    case kAdd: {
      bool ok = false;
      const QString name = QInputDialog::getText(this, "New Shape Name", "Name", QLineEdit::Normal, QString(), &ok);
      if (ok) AddNewShape(name.trimmed().toStdString());
      break;
    }
    case kDelete: DeleteShape(); break;
    case kRevert: Revert(); break;
    case kCloseButton: Close(); break;
    case kShapeMirrorBoxCommand: {
      if (!area_->HasSelection()) break;
      CMirrorBox box(this);
      if (box.DoModal() == kIdOk) area_->MirrorSelection(BoxCopyDialogSettings().reflection != kReflectionVertical);
      break;
    }
    case kZoomIn: area_->SetZoom(area_->Zoom() * 2); area_->resize(static_cast<int>(750 * area_->Zoom()), static_cast<int>(750 * area_->Zoom())); break;
    case kZoomOut: area_->SetZoom(area_->Zoom() / 2); area_->resize(static_cast<int>(750 * area_->Zoom()), static_cast<int>(750 * area_->Zoom())); break;
    default:
      if (current_) area_->EditCommand(id);
      break;
  }
  UpdateCommandStates();
  area_->setFocus();
}

void CShapeEditDlg::UpdateCommandStates() {
  const bool selection = current_ && area_->HasSelection();
  for (const auto& [command, action] : editActions_) {
    bool on = selection;
    if (command == kShapePasteCommand) on = current_ && !ShapeClipboard().empty();
    if (command == kShapeUndoCommand) on = current_ && area_->Undo().kind != kShapeUndoNone;
    if (command == kShapeSelectAllCommand) on = current_ && !edited_.empty();
    action->setEnabled(on);
  }
}

void OpenShapeEditor(QWidget* parent) {
  if (CurrentAnalysis().g_analysisKind != kNoAnalysis) return;
  CShapeEditDlg dialog(parent);
  dialog.DoModal();
}

}  // namespace qv
