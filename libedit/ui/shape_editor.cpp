/*
 * Runs the modal dialog that edits the shapes of the loaded shape libraries. The dialog keeps one
 * shape unpacked in edited_, a list it shares with the drawing area, which changes it and reports
 * back through callbacks. ShowShape packs pending edits into the old record before it loads the
 * next one, and ConfirmChanges later writes the library to its file or reads it back. Buttons,
 * tool bars and shortcuts mostly meet in OnCommand, which passes the commands it does not know to
 * the area. modified_ means that edited_ is ahead of the record, libraryChanged_ that the records
 * are ahead of the file. Shape records are identified by address, so pointers to them must be
 * cleared or looked up again whenever records are removed or reread.
 */
#include "libedit/ui/shape_editor.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <tuple>
#include <cstdlib>

#include "circuit/component_library.h"
#include "circuit/shape_library.h"
#include "circuit/shape_library_file.h"
#include "core/analysis_kind.h"
#include "core/font_records.h"
#include "core/key_writers.h"
#include "core/paths.h"
#include "core/report_message.h"
#include "core/state_registry.h"
#include "core/text_utils.h"
#include "editor/box_copies.h"
#include "editor/ui/box_copy_dialogs.h"
#include "editor/shape_lists.h"
#include "libedit/object_editor_fields.h"
#include "libedit/ui/object_editor.h"
#include "libedit/ui/shape_area.h"
#include "libedit/ui/shape_side_dialogs.h"
#include "libedit/ui/shape_tool_labels.h"
#include "libedit/ui/translate_shape_dialog.h"
#include "platform/small_dialogs.h"
#include "libedit/ui/library_file_prompt.h"
#include "libedit/ui/new_shape_text.h"
#include "platform/control_ids.h"
#include "platform/drawn_icons.h"
#include "platform/file_filters.h"
#include "platform/qt_text.h"

namespace qv {

namespace {

constexpr int kFileCombo = 12117, kNameEdit = 12101, kShapeList = 12104, kAreaId = 12107;
constexpr int kAdd = 12113, kDelete = 12114, kRevert = 12116, kCloseButton = 23;
constexpr int kZoomOut = 17505, kZoomIn = 17504, kGridSnap = 12110, kGridDisplay = 17420;
constexpr MessageId kMsgShapeNameUsed = 13381, kMsgSaveShapeChanges = 13382, kMsgDeleteShape = 13383,
                    kMsgShapeNameTaken = 13384;
constexpr int kStyleYesNoCancel = 3, kStyleYesNo = 4;

// The drawing tools in the order of the primitive table, with the tool that places an
// included shape.
// Every button shows the program's drawing of its key (the text is its tip).
struct Tool {
  // Serves just to recognise the Select tool when shortcuts are given out; the area itself is told
  // the code.
  int command;
  int code;
  const char* name;
  const char* icon;
};
// Select is the one entry with code 0, which the constructor uses to check it as the starting
// tool.
constexpr Tool kTools[] = {{kSelectTool, 0, "Select", "select"},
                           {17591, kPanTool, "Pan", "pan"},
                           {17570, kPrimRectangle, "Rectangle", "rect"},
                           {17571, kPrimDiamond, "Diamond", "diam"},
                           {17569, kPrimEllipse, "Ellipse", "ellipse"},
                           {17572, kPrimArc, "Arc", "arc"},
                           {17592, kPrimBlock, "Block", "dip"},
                           {17568, kPrimLine, "Line", "line"},
                           {17588, kPrimPolyClosed, "POLY CLOSED", "polyclos"},
                           {17589, kPrimPolyOpen, "POLY OPEN", "polyopen"},
                           {17590, kRootTool, "Root", "root"},
                           {17593, kPrimText, "Text", "shtext"}};
// The animated and other primitives, on a row of their own.
struct MoreTool {
  // The primitive code and the name are not kept here: the constructor looks both up from this
  // command.
  int command;
  const char* icon;
};
constexpr MoreTool kMoreTools[] = {{17594, "seven"},   {17595, "led"},      {17596, "switch"}, {17597, "spst"},
                                   {17598, "spdt"},    {17599, "dpst"},     {17600, "traffic"}, {17601, "meter"},
                                   {17602, "analgbar"}, {17603, "relay"},   {17604, "analgled"}, {17605, "motor"},
                                   {17606, "currents"}};

constexpr int kEditorButton = 12115, kNewFile = 12118, kOpenFile = 12119, kRemoveFile = 12120, kSaveFileAs = 12121,
              kTranslate = 12122;
constexpr int kTextTemplate = 3105;
constexpr int kFontCommand = 17452;
// Offsets into a text primitive's payload. The font starts at byte 16 with a 16-bit height, then
// come the face index at 18, the style at 20 and the colour at 21; the face name fills the 32
// bytes from 22 to 53.
constexpr std::size_t kTextFontAt = 16, kTextFaceAt = 22, kTextFaceSize = 32;
constexpr MessageId kMsgRootShapeUsed = 13385, kMsgRemoveShapeFile = 13386;

// The editing commands of the tool bar, with their keys.
struct EditButton {
  int command;
  const char* name;
  const char* icon;
  // Up to two shortcuts; a null entry stands for none and is skipped when the action is made.
  const char* keys[2];
};
constexpr EditButton kEditButtons[] = {{kShapeUndoCommand, "Undo", "undo", {"Ctrl+Z", "Alt+Backspace"}},
                                       {kShapeCutCommand, "Cut", "cut", {"Ctrl+X", "Shift+Del"}},
                                       {kShapeCopyCommand, "Copy", "copy", {"Ctrl+C", "Ctrl+Ins"}},
                                       {kShapePasteCommand, "Paste", "paste", {"Ctrl+V", "Shift+Ins"}},
                                       {kShapeClearCommand, "Clear", "clear", {"Del", nullptr}},
                                       {kShapeSelectAllCommand, "Select All", "selectal", {"Ctrl+A", nullptr}}};
constexpr EditButton kFileButtons[] = {{kNewFile, "New File", "new", {"Ctrl+N", nullptr}},
                                       {kOpenFile, "Open File", "openfile", {"Ctrl+O", nullptr}},
                                       {kSaveFileAs, "Save File As", "savefile", {nullptr, nullptr}},
                                       {kTranslate, "Translate", "cmptrans", {nullptr, nullptr}},
                                       {kRemoveFile, "Remove File", "shremove", {nullptr, nullptr}}};
constexpr EditButton kStackButtons[] = {{kShapeBringToFrontCommand, "Bring to Front", "tofront", {nullptr, nullptr}},
                                        {kShapeSendToBackCommand, "Send to Back", "toback", {nullptr, nullptr}},
                                        {kShapeNextObjectCommand, "Next Object", "selnext", {nullptr, nullptr}},
                                        {kShapeOutlineCommand, "Outline", "trans", {nullptr, nullptr}},
                                        {kShapeSolidCommand, "Solid", "solid", {nullptr, nullptr}},
                                        {kFontCommand, "Font", "font", {nullptr, nullptr}}};
constexpr EditButton kTurnButtons[] = {{kShapeFlipXCommand, "Flip X", "filpx", {nullptr, nullptr}},
                                       {kShapeFlipYCommand, "Flip Y", "flipy", {nullptr, nullptr}},
                                       {kShapeRotateCommand, "Rotate", "rotate", {nullptr, nullptr}},
                                       {kShapeMirrorBoxCommand, "Mirror Box", "mirror", {nullptr, nullptr}}};

// Whether some loaded component uses the shape.
bool ShapeIsUsed(const ShapeRecord* shape) {
  // Compares addresses, not names, so an equally named shape of another library does not count as
  // this one.
  for (const ComponentLibraryFile& library : ComponentLibraries().g_componentLibraries)
    for (const ComponentDefinition& d : library.definitions)
      if (d.shape == shape) return true;
  return false;
}

// Shape names and library paths compare ignoring case.
std::string ToUpper(std::string text) {
  // The cast to unsigned char is needed because toupper is undefined for negative values, which
  // bytes above 127 would give where char is signed.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The names (upper case) of the shapes that shapes of the library include.
std::set<std::string> IncludedShapeNames(const ShapeLibraryFile& library) {
  // The names are gathered in one pass so that FillShapeList can test each shape against the set
  // instead of unpacking the whole library again per shape.
  std::set<std::string> names;
  for (const ShapeRecord& other : library.shapes) {
    // A shape whose primitives cannot be unpacked adds no names. For the others the payload size
    // is checked first, because the included name is read from byte 16 of the record as a
    // null-terminated string.
    const auto primitives = UnpackPrimitives(other.primitives);
    if (!primitives) continue;
    for (const PackedPrimitive& p : *primitives)
      if (p.code == kPrimIncludedShape && p.payload.size() >= kIncludeRecordSize)
        names.insert(ToUpper(reinterpret_cast<const char*>(p.payload.data() + 16)));
  }
  return names;
}

bool IsShapeUsedAsRoot(const ShapeLibraryFile& library, const ShapeRecord& shape) {
  // The match is by name and within this library only, because an included shape is stored as a
  // name and not as a pointer.
  return IncludedShapeNames(library).count(ToUpper(shape.name)) > 0;
}

// What the editor shows again when it reopens: the library, and each library's last shape.
struct ShapeEditorMemory {
  int library = 0;
  std::map<std::string, std::string> lastShape;  // by upper-case library path
};
ShapeEditorMemory g_shapeEditorMemory;
// The variable exists so that its initialiser registers the reset at program start; the reset puts
// the memory back to library 0 with no remembered shapes.
[[maybe_unused]] const bool g_shapeEditorMemoryRegistered =
    RegisterStateReset([] { g_shapeEditorMemory = ShapeEditorMemory{}; });

// The library's last shown shape, else its first.
ShapeRecord* LastShapeOf(ShapeLibraryFile& library) {
  // The remembered name may since have been renamed or deleted, so a failed search falls through
  // to the first shape. The result is null for a library without shapes, which ShowShape accepts.
  const auto it = g_shapeEditorMemory.lastShape.find(ToUpper(library.stamp.path));
  if (it != g_shapeEditorMemory.lastShape.end())
    if (ShapeRecord* shape = FindShapeInLibrary(library, it->second)) return shape;
  return library.shapes.empty() ? nullptr : &library.shapes.front();
}

}  // namespace

// Builds the widgets and connects them. The tool bars are made before area_ exists, which works
// because their handlers read area_ when they run and nothing here triggers them during
// construction.
CShapeEditDlg::CShapeEditDlg(QWidget* parent) : CDialog2(kShapeEditorCommand, static_cast<PointValue*>(nullptr), parent) {
  setWindowTitle("Shape Editor");
  setObjectName("ShapeEditor");
  auto* outer = new QVBoxLayout(Body());
  tools_ = new QToolBar;
  tools_->setObjectName("DrawingTools");
  // One group spans both tool bars, so choosing a tool in either row unchecks the tool chosen in
  // the other.
  auto* group = new QActionGroup(this);
  for (const Tool& t : kTools) {
    QAction* a = tools_->addAction(t.name);
    a->setObjectName(t.name);
    a->setToolTip(t.name);
    SetDrawnIcon(*a, t.icon);
    a->setCheckable(true);
    // setChecked does not emit triggered, so the handler connected below is not run for the
    // starting tool; the area starts with tool 0 by itself.
    a->setChecked(t.code == 0);
    group->addAction(a);
    const int code = t.code;
    connect(a, &QAction::triggered, this, [this, code] {
      area_->SetTool(code);
      area_->setFocus();
    });
    if (t.command == kSelectTool) a->setShortcut(QKeySequence("Ctrl+E"));
  }
  more_ = new QToolBar;
  more_->setObjectName("MoreTools");
  for (const MoreTool& tool : kMoreTools) {
    const int command = tool.command;
    // The table row with the same command supplies the name; the name stays empty if no row has
    // it.
    const int code = ToolCommandCode(command);
    const char* name = "";
    for (const ShapePrimitiveRow& row : ShapePrimitiveTable)
      if (row.toolCommand == command) name = row.name;
    QAction* a = more_->addAction(ShapeToolButtonText(command, name));
    a->setObjectName(name);
    a->setToolTip(name);
    SetDrawnIcon(*a, tool.icon);
    a->setCheckable(true);
    group->addAction(a);
    connect(a, &QAction::triggered, this, [this, code] {
      area_->SetTool(code);
      area_->setFocus();
    });
  }
  // The view's buttons (grid, snap and zoom) follow the tools.
  tools_->addSeparator();
  grid_ = tools_->addAction("Grid");
  grid_->setObjectName("Grid");
  grid_->setToolTip("Grid display");
  SetDrawnIcon(*grid_, "grid");
  grid_->setCheckable(true);
  // Connected to triggered and not to toggled: UpdateCommandStates sets the check mark from code,
  // and that must not count as the user switching the grid.
  connect(grid_, &QAction::triggered, this, [this](bool on) {
    area_->SetGridShown(on);
    area_->setFocus();
  });
  QAction* snap = tools_->addAction("Grid Snap");
  snap->setObjectName("Grid Snap");
  snap->setToolTip("Grid Snap");
  SetDrawnIcon(*snap, "gridlock");
  snap->setCheckable(true);
  // Must come before the connect below. Checking the action emits toggled, and a connected handler
  // would use area_ before it is created.
  snap->setChecked(true);
  connect(snap, &QAction::toggled, this, [this](bool on) { area_->SetSnap(on); });
  for (auto [id, label, icon] : {std::tuple{kZoomOut, "Zoom-Out", "zoomout"}, std::tuple{kZoomIn, "Zoom-In", "zoomin"}}) {
    QAction* a = tools_->addAction(label);
    a->setObjectName(label);
    a->setToolTip(label);
    SetDrawnIcon(*a, icon);
    // Copied into a plain variable because a lambda cannot capture a structured binding before
    // C++20.
    const int command = id;
    connect(a, &QAction::triggered, this, [this, command] { DispatchCommand(command); });
  }
  edits_ = new QToolBar;
  edits_->setObjectName("EditCommands");
  auto* arrange = new QToolBar;
  arrange->setObjectName("ArrangeCommands");
  // Takes the button tables by auto reference because they are arrays of different lengths.
  auto addButtons = [this](QToolBar* bar, const auto& buttons) {
    for (const EditButton& b : buttons) {
      QAction* a = bar->addAction(b.name);
      a->setObjectName(b.name);
      a->setToolTip(b.name);
      SetDrawnIcon(*a, b.icon);
      QList<QKeySequence> keys;
      for (const char* k : b.keys)
        if (k) keys.append(QKeySequence(k));
      a->setShortcuts(keys);
      const int command = b.command;
      connect(a, &QAction::triggered, this, [this, command] { DispatchCommand(command); });
      // Kept so that UpdateCommandStates can enable or disable the action by its command; an
      // action left out of this list would stay enabled.
      editActions_.push_back({command, a});
    }
  };
  addButtons(edits_, kFileButtons);
  edits_->addSeparator();
  addButtons(edits_, kEditButtons);
  addButtons(arrange, kStackButtons);
  arrange->addSeparator();
  addButtons(arrange, kTurnButtons);
  // The drawings are made on a 16-pixel grid: shown at that size they stay sharp.
  for (QToolBar* bar : {edits_, arrange, tools_, more_}) bar->setIconSize(QSize(16, 16));
  outer->addWidget(edits_);
  outer->addWidget(arrange);
  outer->addWidget(tools_);
  outer->addWidget(more_);
  auto* row = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  files_ = new QComboBox;
  SetControlId(files_, kFileCombo);
  files_->setObjectName("ShapeFiles");
  left->addWidget(files_);
  name_ = new QLineEdit;
  // The same limit of 49 characters that AskNewShape applies to a new name.
  name_->setMaxLength(49);
  name_->setObjectName("ShapeName");
  SetControlId(name_, kNameEdit);
  left->addWidget(name_);
  shapes_ = new QListWidget;
  shapes_->setObjectName("ShapeList");
  SetControlId(shapes_, kShapeList);
  left->addWidget(shapes_, 1);
  auto* buttons1 = new QHBoxLayout;
  AddCommandButton(this, buttons1, kAdd, "&Add")->setObjectName("Add");
  AddCommandButton(this, buttons1, kDelete, "&Delete")->setObjectName("Delete");
  left->addLayout(buttons1);
  auto* buttons2 = new QHBoxLayout;
  revert_ = AddCommandButton(this, buttons2, kRevert, "Revert");
  revert_->setObjectName("Revert");
  AddCommandButton(this, buttons2, kEditorButton, "Editor...")->setObjectName("Editor...");
  left->addLayout(buttons2);
  auto* buttons3 = new QHBoxLayout;
  AddCommandButton(this, buttons3, kCloseButton, "&Close")->setObjectName("Close");
  AddCommandButton(this, buttons3, kIdHelp, "&Help...")->setObjectName("Help");
  left->addLayout(buttons3);
  row->addLayout(left);
  // The area holds a reference to edited_, so the dialog must refill that same list and then
  // repaint, never swap in another one.
  area_ = new ShapeArea(edited_);
  SetControlId(area_, kAreaId);
  area_->setMinimumSize(750 * 1, 500);
  auto* scroll = new QScrollArea;
  scroll->setWidget(area_);
  // The area measures 750 units at the current zoom: 750 * 4 / 2 is 1500 pixels, which fits the
  // zoom of 2 set next. The zoom commands in OnCommand keep the same relation.
  area_->resize(750 * 4 / 2, 750 * 4 / 2);
  area_->SetZoom(2);
  // With a resizable widget the scroll area would stretch the drawing to the viewport and override
  // the size computed from the zoom.
  scroll->setWidgetResizable(false);
  row->addWidget(scroll, 1);
  // Space switches to Select, and from Select back to the tool used before it; Ctrl+Home
  // and Ctrl+End scroll to the drawing's top-left and bottom-right.
  auto* toggle = new QAction(this);
  toggle->setObjectName("Select Toggle");
  toggle->setShortcut(QKeySequence(Qt::Key_Space));
  addAction(toggle);
  connect(toggle, &QAction::triggered, this, [this, group] {
    QAction* select = findChild<QAction*>("Select");
    QAction* now = group->checkedAction();
    // On Select with no earlier tool remembered, next is null and Space does nothing.
    QAction* next = now != select ? select : previousTool_.data();
    if (now != select) previousTool_ = now;
    // Triggered rather than just checked, since the triggered handler is what passes the tool's
    // code to the area.
    if (next) next->trigger();
  });
  // Panning scrolls the view; it tells whether it moved.
  area_->onScroll = [scroll](int dx, int dy) {
    // A scroll bar clamps the value it is given to its range, so comparing the values before and
    // after tells whether the view really moved. At the right and bottom edge a further pan that
    // way returns false.
    QScrollBar* h = scroll->horizontalScrollBar();
    QScrollBar* v = scroll->verticalScrollBar();
    const int x = h->value(), y = v->value();
    h->setValue(x + dx);
    v->setValue(y + dy);
    return h->value() != x || v->value() != y;
  };
  for (auto [key, toEnd] : {std::pair{"Ctrl+Home", false}, std::pair{"Ctrl+End", true}}) {
    auto* jump = new QAction(this);
    jump->setShortcut(QKeySequence(key));
    addAction(jump);
    const bool end = toEnd;
    connect(jump, &QAction::triggered, this, [scroll, end] {
      scroll->horizontalScrollBar()->setValue(end ? scroll->horizontalScrollBar()->maximum() : 0);
      scroll->verticalScrollBar()->setValue(end ? scroll->verticalScrollBar()->maximum() : 0);
    });
  }
  outer->addLayout(row, 1);
  area_->onChanged = [this] { SetModified(true); };
  area_->onChooseIncludedShape = [this] { return ChooseIncludedShape(); };
  // Texts have their own prompt because an edit changes the length of the payload and the measured
  // box; other primitives open the object editor positioned on the node.
  area_->onEditPrimitive = [this](ShapeEditPrimitive& node) {
    if (node.code == kPrimText)
      EditText(node);
    else
      RunObjectEditorOn(&node);
  };
  area_->onStatesChanged = [this] { UpdateCommandStates(); };
  area_->onPlaceText = [this](GridPoint at) { PlaceText(at); };
  // editingFinished also comes when the field merely loses the focus, so Rename has to cope with
  // an unchanged name.
  connect(name_, &QLineEdit::editingFinished, this, [this] { Rename(); });
  connect(shapes_, &QListWidget::currentRowChanged, this, [this](int) {
    // filling_ is set while code refills the list or moves its selection; without the test those
    // changes would load shapes as if the user had clicked them.
    if (filling_ || !shapes_->currentItem()) return;
    auto* shape = static_cast<ShapeRecord*>(shapes_->currentItem()->data(Qt::UserRole).value<void*>());
    if (shape != current_) ShowShape(shape);
  });
  connect(files_, &QComboBox::currentIndexChanged, this, [this](int n) {
    // Refilling the combo box also changes its index, hence the filling_ test.
    if (filling_ || n < 0 || n == library_) return;
    // Both calls work on Library() and current_, which still mean the old library here;
    // ShowLibrary replaces them, so it has to come last.
    RememberShown();
    ConfirmChanges(false);
    ShowLibrary(n);
  });
  setMinimumSize(1010, 640);
}

// Close has emptied the list already in the usual case, so freeing an empty list must stay
// harmless.
CShapeEditDlg::~CShapeEditDlg() { FreeEditPrimitiveList(edited_); }

ShapeLibraryFile* CShapeEditDlg::Library() const {
  auto& libs = ShapeLibraries().g_shapeLibraries;
  // Null when library_ is out of range, as with no libraries loaded. Callers fetch the pointer
  // again rather than keep it, because adding or removing a library can move the entries.
  return library_ >= 0 && library_ < static_cast<int>(libs.size()) ? &libs[static_cast<std::size_t>(library_)] : nullptr;
}

void CShapeEditDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  // New texts start in 8 points until a font is chosen.
  if (ShapeTextFont().height == 0) {
    SetDefaultFont(ShapeTextFont());
    ShapeTextFont().height = static_cast<std::int16_t>(PointSizeToFontHeight(8));
  }
  auto& libs = ShapeLibraries().g_shapeLibraries;
  // With nothing loaded, the program's own Standard.shp is added and read, so that the editor
  // normally opens with something to show.
  if (libs.empty()) {
    const int n = AddShapeLibrary(ProgramFilePath("Standard.shp"));
    if (n >= 0) ReadShapeLibrary(libs[static_cast<std::size_t>(n)], libs[static_cast<std::size_t>(n)].stamp.path, true);
  }
  // The remembered index can be too high by now: 3 with two libraries left becomes 1. The inner
  // max keeps the upper bound at 0 when there are none, since clamp needs its bounds in order;
  // Library() then gives null.
  library_ = std::clamp(g_shapeEditorMemory.library, 0, std::max(0, static_cast<int>(libs.size()) - 1));
  FillFileCombo();
  FillShapeList();
  ShapeLibraryFile* lib = Library();
  ShowShape(lib ? LastShapeOf(*lib) : nullptr);
  area_->setFocus();
}

void CShapeEditDlg::RememberShown() {
  // The shape is remembered by name, not by address, because the records may be reread or freed
  // before the editor opens again.
  g_shapeEditorMemory.library = library_;
  if (ShapeLibraryFile* lib = Library(); lib && current_)
    g_shapeEditorMemory.lastShape[ToUpper(lib->stamp.path)] = current_->name;
}

void CShapeEditDlg::FillFileCombo() {
  auto& libs = ShapeLibraries().g_shapeLibraries;
  // Clearing and filling the box changes its current index, and the handler must not take that for
  // a choice of the user.
  filling_ = true;
  files_->clear();
  for (const ShapeLibraryFile& lib : libs) files_->addItem(Utf8(lib.stamp.path));
  files_->setCurrentIndex(library_);
  filling_ = false;
}

// Drops the drawing without storing it, so callers settle pending changes first, through
// ConfirmChanges or by discarding them on purpose.
void CShapeEditDlg::ShowLibrary(int n) {
  library_ = n;
  // Cleared before ShowShape runs. With modified_ still set, ShowShape would otherwise pack the
  // emptied list into the old record.
  current_ = nullptr;
  FreeEditPrimitiveList(edited_);
  FillFileCombo();
  FillShapeList();
  ShapeLibraryFile* lib = Library();
  // A file without shapes gets a blank one to draw on.
  if (lib && lib->shapes.empty() && lib->stamp.writable) {
    // AddNewShape fills the list and shows the shape itself, so nothing is left to do here. It
    // also marks the library as changed.
    AddNewShape("Blank");
    return;
  }
  ShowShape(lib ? LastShapeOf(*lib) : nullptr);
}

void CShapeEditDlg::FillShapeList() {
  filling_ = true;
  shapes_->clear();
  if (ShapeLibraryFile* lib = Library()) {
    // A shape is used by a component or by another shape that includes it.
    const std::set<std::string> included = IncludedShapeNames(*lib);
    for (ShapeRecord& shape : lib->shapes) {
      const bool used = ShapeIsUsed(&shape) || included.count(ToUpper(shape.name)) > 0;
      const std::string label = used ? shape.name : shape.name + " (not used)";
      auto* item = new QListWidgetItem(Utf8(label));
      // The record's address is the item's identity: the label may carry the "not used" suffix,
      // and after sorting the row numbers no longer follow the library's order.
      item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(&shape)));
      shapes_->addItem(item);
    }
  }
  shapes_->sortItems();
  filling_ = false;
}

void CShapeEditDlg::StoreEdits() {
  // Does nothing without pending edits, so it can be called before any step that needs the records
  // up to date.
  if (!modified_ || !current_) return;
  BuildShapeFromPrimitives(*current_, edited_, true);
  // The drawing is loaded again from the packed record, at the usual origin of (32, 32), so that
  // the area continues from exactly what was stored.
  LoadShapePrimitives(edited_, *current_, GridPoint{kShapeOrigin, kShapeOrigin}, 0);
  libraryChanged_ = true;
  SetModified(false);
}

void CShapeEditDlg::ShowShape(ShapeRecord* shape) {
  // Runs while current_ is still the old shape, so switching shapes keeps its edits in memory.
  // Callers that want them discarded clear modified_ or current_ beforehand.
  if (modified_ && current_) {
    BuildShapeFromPrimitives(*current_, edited_, true);
    libraryChanged_ = true;
  }
  FreeEditPrimitiveList(edited_);
  current_ = shape;
  // The area's undo step and unfinished polygon belong to the primitives just freed, so they go
  // too.
  area_->Reset();
  SetModified(false);
  name_->setEnabled(shape != nullptr);
  name_->setText(shape ? Utf8(shape->name) : QString());
  if (shape) {
    // The state Revert returns to is that of this moment, not that of the file. It is taken anew
    // on each showing, even when the same shape is shown again.
    revertPrimitives_ = shape->primitives;
    revertName_ = shape->name;
    LoadShapePrimitives(edited_, *shape, GridPoint{kShapeOrigin, kShapeOrigin}, 0);
    // Selecting the row would otherwise call back into ShowShape through the list's handler.
    filling_ = true;
    for (int row = 0; row < shapes_->count(); ++row)
      if (shapes_->item(row)->data(Qt::UserRole).value<void*>() == shape) shapes_->setCurrentRow(row);
    filling_ = false;
  }
  area_->update();
}

void CShapeEditDlg::SetModified(bool on) {
  // Concerns just the drawing against its record. Code that packs the drawing sets libraryChanged_
  // before it clears this flag, or the question about saving would not come.
  modified_ = on;
  revert_->setEnabled(on);
}

ShapeRecord* CShapeEditDlg::AddNewShape(const std::string& wanted) {
  ShapeLibraryFile* lib = Library();
  if (!lib) return nullptr;
  const std::string name = wanted.empty() ? std::string("NEW") : wanted;
  // Null tells AskNewShape to ask again, so the user is told here why the name was refused.
  if (FindShapeInLibrary(*lib, name)) {
    ReportMessage("PE", this, kMsgShapeNameTaken, name.c_str());
    return nullptr;
  }
  ShapeRecord& shape = lib->shapes.emplace_back();
  shape.name = name;
  libraryChanged_ = true;
  // The list is filled before the shape is shown, because ShowShape selects the row that holds the
  // record's address.
  FillShapeList();
  ShowShape(&shape);
  return &shape;
}

void CShapeEditDlg::Rename() {
  if (!current_) return;
  const std::string text = name_->text().trimmed().toStdString();
  // An empty or unchanged name is no rename. Writing the field again also removes blanks that the
  // trimming ignored.
  if (text.empty() || text == current_->name) {
    name_->setText(Utf8(current_->name));
    return;
  }
  ShapeLibraryFile* lib = Library();
  for (const ShapeRecord& other : lib->shapes) {
    // The shape itself is skipped, so changing just the case, such as "nand" to "NAND", is allowed
    // although names compare without case.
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
  // The list is rebuilt because the new name changes both the label and the sorted place.
  // ShowShape then packs pending edits into the record and selects its new row.
  FillShapeList();
  ShowShape(current_);
}

void CShapeEditDlg::DeleteShape() {
  ShapeLibraryFile* lib = Library();
  if (!lib || !current_) return;
  // Other shapes include this one by name and would be left naming a shape that is gone, so the
  // deletion is refused before the question is asked.
  if (IsShapeUsedAsRoot(*lib, *current_)) {
    ReportMessage("PE", this, kMsgRootShapeUsed);
    return;
  }
  if (ReportMessage("PSE", this, kStyleYesNo, kMsgDeleteShape) != kButtonYes) return;
  // Read before the list is rebuilt, while the row still means the shape being deleted.
  const int position = shapes_->currentRow();
  // Component definitions hold the record's address, which must be cleared before the record is
  // erased below.
  for (ComponentLibraryFile& library : ComponentLibraries().g_componentLibraries)
    for (ComponentDefinition& d : library.definitions)
      if (d.shape == current_) d.shape = nullptr;
  FreeEditPrimitiveList(edited_);
  const ShapeRecord* gone = current_;
  // With current_ null, the ShowShape at the end has no old record to pack into; gone keeps the
  // address for the removal.
  current_ = nullptr;
  lib->shapes.remove_if([&](const ShapeRecord& s) { return &s == gone; });
  libraryChanged_ = true;
  SetModified(false);
  FillShapeList();
  // The shape now at the same place of the list, else the library's first.
  ShapeRecord* next = lib->shapes.empty() ? nullptr : &lib->shapes.front();
  // With five shapes, deleting row 2 shows the former row 3, which has moved up. Deleting row 4
  // leaves four rows, so position 4 is out of range and the library's first shape stays chosen.
  if (position >= 0 && position < shapes_->count())
    next = static_cast<ShapeRecord*>(shapes_->item(position)->data(Qt::UserRole).value<void*>());
  ShowShape(next);
}

void CShapeEditDlg::Revert() {
  if (!current_) return;
  FreeEditPrimitiveList(edited_);
  current_->primitives = revertPrimitives_;
  current_->name = revertName_;
  // Must precede ShowShape, which would otherwise pack the emptied list over the primitives just
  // restored.
  SetModified(false);
  ShowShape(current_);
}

// Returns false only when the user cancels, which can happen only with allowCancel. Unchanged and
// read-only libraries pass without a question.
bool CShapeEditDlg::ConfirmChanges(bool allowCancel) {
  ShapeLibraryFile* lib = Library();
  if (!lib || (!libraryChanged_ && !modified_) || !lib->stamp.writable) return true;
  const int answer = ReportMessage("PSE", this, allowCancel ? kStyleYesNoCancel : kStyleYesNo, kMsgSaveShapeChanges,
                                   lib->stamp.path.c_str());
  if (answer == kButtonCancel && allowCancel) return false;
  // The drawing is packed into its record first, because the file is written from the records. On
  // the No branch this has no lasting effect, as the records are read again.
  StoreEdits();
  if (answer == kButtonYes) {
    WriteShapeLibrary(*lib, kShapeLibraryVersion);
  } else {
    // Reading the file replaces the records, so the name is saved to find the shape again and
    // current_ is cleared before its target disappears.
    const std::string shown = current_ ? current_->name : std::string();
    FreeEditPrimitiveList(edited_);
    current_ = nullptr;
    ReadShapeLibrary(*lib, lib->stamp.path, true);
    // Components find their shapes again by name.
    for (ComponentLibraryFile& library : ComponentLibraries().g_componentLibraries)
      for (ComponentDefinition& d : library.definitions)
        if (!d.shapeName.empty()) d.shape = FindShapeByName(d.shapeName);
    // Null when the file does not hold the shown shape, for instance one added since the last
    // save.
    current_ = FindShapeInLibrary(*lib, shown);
  }
  libraryChanged_ = false;
  SetModified(false);
  return true;
}

void CShapeEditDlg::Close() {
  // Asked before RememberShown, so what is remembered is the shape that is left after a No has
  // reread the file.
  if (!ConfirmChanges(true)) return;
  RememberShown();
  FreeEditPrimitiveList(edited_);
  CloseDialog(kIdOk);
}

void CShapeEditDlg::OnCommand(int id) {
  // A polygon still being clicked is added first, so that a command such as save, delete or undo
  // finds it in the shape rather than half done in the area.
  area_->FinishPolygon();
  // Worked out once for the commands that need a writable library; Library() may be null, so both
  // parts are tested.
  const bool writable = Library() && Library()->stamp.writable;
  switch (id) {
    case kAdd:
      if (writable) AskNewShape();
      break;
    case kEditorButton:
      if (writable && current_) RunObjectEditorOn(edited_.empty() ? nullptr : &edited_.front());
      break;
    // An empty path from the prompt ends the command, as AddShapeFile returns at once on it.
    case kNewFile: AddShapeFile(PromptLibraryFileName(this, false, {}, kShapeFilter, "New Shape File"), false); break;
    case kOpenFile: AddShapeFile(PromptLibraryFileName(this, true, {}, kShapeFilter, "Open Shape File"), true); break;
    case kSaveFileAs:
      if (Library())
        SaveLibraryAs(PromptLibraryFileName(this, false, Library()->stamp.path, kShapeFilter, "Save Shape File As"));
      break;
    case kTranslate: {
      if (!Library()) break;
      std::string path = Library()->stamp.path;
      int version = kTranslateVersionQv7;
      if (RunTranslateShapeDialog(this, path, version)) TranslateLibrary(path, version);
      break;
    }
    case kRemoveFile: RemoveFile(); break;
    case kFontCommand:
      if (writable) ChangeTextFont();
      break;
    case kDelete: DeleteShape(); break;
    case kRevert: Revert(); break;
    case kCloseButton: Close(); break;
    case kShapeMirrorBoxCommand: {
      if (!area_->HasSelection()) break;
      CMirrorBox box(this);
      // Anything but the vertical setting mirrors horizontally, which puts the copies to the right
      // of the selection.
      if (box.DoModal() == kIdOk) area_->MirrorSelection(BoxCopyDialogSettings().reflection != kReflectionVertical);
      break;
    }
    // The size is computed from the zoom read back from the area, so it matches the value SetZoom
    // has taken: going from 2 to 4 gives 3000 pixels a side.
    case kZoomIn: area_->SetZoom(area_->Zoom() * 2); area_->resize(static_cast<int>(750 * area_->Zoom()), static_cast<int>(750 * area_->Zoom())); break;
    case kZoomOut: area_->SetZoom(area_->Zoom() / 2); area_->resize(static_cast<int>(750 * area_->Zoom()), static_cast<int>(750 * area_->Zoom())); break;
    case kGridDisplay:
      if (area_->GridAvailable()) area_->SetGridShown(!ShapeArea::GridShown());
      break;
    default:
      // The editing commands of the tool bar arrive here by their ids; they need a shape to work
      // on.
      if (current_) area_->EditCommand(id);
      break;
  }
  UpdateCommandStates();
  area_->setFocus();
}

void CShapeEditDlg::UpdateCommandStates() {
  // The grid is drawn from a zoom of 1 up; below that its command is off.
  grid_->setEnabled(area_->GridAvailable());
  grid_->setChecked(area_->GridAvailable() && ShapeArea::GridShown());
  const bool selection = current_ && area_->HasSelection();
  for (const auto& [command, action] : editActions_) {
    // The default suits commands that act on a selection, such as Cut, Clear, the turns and Font;
    // the tests below replace it for the rest. A new button that does not need a selection needs
    // its own test here.
    bool on = selection;
    if (command == kShapePasteCommand) on = current_ && !ShapeClipboard().empty();
    if (command == kShapeUndoCommand) on = current_ && area_->Undo().kind != kShapeUndoNone;
    if (command == kShapeSelectAllCommand || command == kShapeNextObjectCommand) on = current_ && !edited_.empty();
    if (command == kShapeOutlineCommand || command == kShapeSolidCommand) on = current_ != nullptr;
    if (command == kNewFile || command == kOpenFile) on = true;
    if (command == kSaveFileAs || command == kTranslate) on = Library() != nullptr;
    // The last library cannot be removed; RemoveFile makes the same test itself.
    if (command == kRemoveFile) on = ShapeLibraries().g_shapeLibraries.size() > 1;
    action->setEnabled(on);
  }
}

void CShapeEditDlg::AskNewShape() {
  // The name is asked again while it is taken.
  for (;;) {
    CNewShapeNameDlg ask(this);
    if (ask.DoModal() != kIdOk) return;
    // Cut as a QString, so the limit of 49 counts characters and cannot split a multi-byte UTF-8
    // sequence as a cut of the std::string could.
    const std::string name = QString::fromStdString(ask.name).trimmed().left(49).toStdString();
    // The Add command runs only with a library present, so a null result here means that the name
    // was taken and the loop asks once more.
    if (AddNewShape(name)) return;
  }
}

void CShapeEditDlg::RunObjectEditorOn(ShapeEditPrimitive* first) {
  // The object editor works directly on edited_, so the area first drops an undo step that would
  // no longer fit the list. The callback passed below lets the editor repaint the area while it is
  // open.
  area_->Reset();
  if (RunObjectEditor(edited_, first, Library(), current_, [this] { area_->update(); }, this)) SetModified(true);
  area_->update();
  UpdateCommandStates();
}

void CShapeEditDlg::PlaceText(GridPoint at) {
  // The area calls this directly, not through OnCommand, so the test for a writable library is
  // repeated here.
  if (!current_ || !Library() || !Library()->stamp.writable) return;
  const std::string text = AskNewShapeText(this);
  if (text.empty()) return;
  area_->AddText(at, text);
  UpdateCommandStates();
}

void CShapeEditDlg::EditText(ShapeEditPrimitive& node) {
  TextPromptRequest prompt;
  prompt.templateId = kTextTemplate;
  prompt.owner = this;
  // The text follows the fixed header and is read up to its terminating null.
  prompt.text = reinterpret_cast<const char*>(node.payload.data() + kTextHeaderSize);
  prompt.font.height = ReadInt16(node.payload, kTextFontAt);
  // The face is looked up by the name in the payload and not by the index stored beside it, so the
  // prompt gets an index that is right for the current face table.
  prompt.font.faceIndex = static_cast<std::uint16_t>(FindOrAddFontFace(reinterpret_cast<const char*>(node.payload.data() + kTextFaceAt)));
  prompt.font.style = node.payload[kTextFontAt + 4];
  prompt.font.colour = node.payload[kTextFontAt + 5];
  prompt.flags = kPromptUseFont | kPromptFocusText;
  if (prompt.Run() != kIdOk) return;
  if (prompt.text.empty()) {
    // Clearing the text deletes the primitive, and node must not be used after this.
    RemoveEditPrimitive(edited_, node);
  } else {
    // The text keeps its top-left corner; its box is measured in the new text and font.
    const GridRect box = ReadRect(node.payload, 0);
    node.payload = MakeTextPayload(prompt.font, GridPoint{box.left, box.top}, prompt.text);
    // bounds is a copy of the box at the start of the payload and has to follow it whenever the
    // payload is replaced.
    node.bounds = ReadRect(node.payload, 0);
  }
  // The undo step recorded earlier describes primitives as they were before this edit, so it is
  // dropped.
  area_->Reset();
  SetModified(true);
  area_->update();
}

const ShapeRecord* CShapeEditDlg::ChooseIncludedShape() {
  ShapeLibraryFile* lib = Library();
  if (!lib) return nullptr;
  CChooseRootShapeDlg choose(*lib, this);
  // A shape cannot include itself: choosing the current one counts as no choice.
  if (choose.DoModal() != kIdOk || choose.chosen == current_) return nullptr;
  return choose.chosen;
}


void CShapeEditDlg::AddShapeFile(std::string path, bool open) {
  if (path.empty()) return;
  auto& libs = ShapeLibraries().g_shapeLibraries;
  // Settles the current library first, because ShowLibrary below drops its drawing.
  ConfirmChanges(false);
  if (!open)
    for (int n = 1; FindShapeLibraryByPath(path) >= 0; ++n) {
      // A new file of another name, in the user's data folder (the program's is read-only).
      path = "shape" + std::to_string(n) + ".shp";
      MakeFullPath(path, kPathData);
    }
  // Has to be worked out before AddShapeLibrary, after which the path would be found in any case.
  // A known library is not read again, so its records in memory are kept.
  const bool known = FindShapeLibraryByPath(path) >= 0;
  const int index = AddShapeLibrary(path);
  if (index < 0) return;
  ShapeLibraryFile& lib = libs[static_cast<std::size_t>(index)];
  if (!known && open && LoadShapeLibrary(index) != kMsgOk) {
    // A file that cannot be read (or whose upgrade was refused) is not kept.
    if (FindShapeLibraryByPath(path) >= 0) RemoveShapeLibrary(FindShapeLibraryByPath(path));
    // library_ still names the library shown before; the min keeps it inside the list after the
    // removal.
    ShowLibrary(std::min(library_, static_cast<int>(libs.size()) - 1));
    return;
  }
  // Set before ShowLibrary, which puts a blank shape into an empty library only if it is writable.
  if (!known && !open) lib.stamp.writable = CanWriteFile(path) ? 1 : 0;
  ShowLibrary(index);
}

bool CShapeEditDlg::SaveLibraryAs(const std::string& path) {
  ShapeLibraryFile* lib = Library();
  if (!lib || path.empty()) return false;
  StoreEdits();
  // The whole stamp is saved, so a failed write leaves the library under its old path and state.
  // After a success it goes on under the new path, which is why the combo box is filled again.
  const FileStamp before = lib->stamp;
  lib->stamp.path = path;
  lib->stamp.modified = 0;
  lib->stamp.writable = CanWriteFile(path) ? 1 : 0;
  if (WriteShapeLibrary(*lib, kShapeLibraryVersion) != kMsgOk) {
    lib->stamp = before;
    return false;
  }
  libraryChanged_ = false;
  FillFileCombo();
  return true;
}

bool CShapeEditDlg::TranslateLibrary(const std::string& path, int version) {
  ShapeLibraryFile* lib = Library();
  if (!lib || path.empty()) return false;
  // Any loaded path is refused, the library's own included, so the translated copy cannot replace
  // a file that is open here.
  if (FindShapeLibraryByPath(path) >= 0) {
    ReportMessage("PF", this, "That file has already been loaded try again.");
    return false;
  }
  // Packs the edits as StoreEdits does, but leaves the reload to the code after the write, which
  // runs whether or not there were edits.
  if (modified_ && current_) {
    BuildShapeFromPrimitives(*current_, edited_, true);
    libraryChanged_ = true;
  }
  // The library is written under the other name and keeps its own.
  const FileStamp before = lib->stamp;
  lib->stamp.path = path;
  lib->stamp.modified = 0;
  lib->stamp.writable = 1;
  const MessageId error = WriteShapeLibrary(*lib, version);
  // Restored whatever the write returned. libraryChanged_ stays as it is, because the library's
  // own file has not been written.
  lib->stamp = before;
  FreeEditPrimitiveList(edited_);
  if (current_) LoadShapePrimitives(edited_, *current_, GridPoint{kShapeOrigin, kShapeOrigin}, 0);
  area_->Reset();
  SetModified(false);
  area_->update();
  return error == kMsgOk;
}

void CShapeEditDlg::RemoveFile() {
  auto& libs = ShapeLibraries().g_shapeLibraries;
  ShapeLibraryFile* lib = Library();
  if (!lib || libs.size() < 2) return;
  if (ReportMessage("PSE", this, kStyleYesNo, kMsgRemoveShapeFile, lib->stamp.path.c_str()) != kButtonYes) return;
  // Pending changes are dropped without a question about saving. Both flags and current_ are
  // cleared before the library goes, so nothing later packs or saves into its records.
  SetModified(false);
  libraryChanged_ = false;
  FreeEditPrimitiveList(edited_);
  current_ = nullptr;
  RemoveShapeLibrary(library_);
  ShowLibrary(0);
}

void CShapeEditDlg::ChangeTextFont() {
  std::vector<ShapeEditPrimitive*> texts;
  for (ShapeEditPrimitive& node : edited_)
    if (node.IsSelected() && node.code == kPrimText) texts.push_back(&node);
  // The chooser starts on the first selected text's font, else on that of new texts.
  QFont start;
  if (!texts.empty()) {
    const PrimitivePayload& p = texts.front()->payload;
    start.setFamily(QString::fromLatin1(reinterpret_cast<const char*>(p.data() + kTextFaceAt)));
    // Heights are stored negative, as written below, so the sign is removed; the floor of 1 is
    // there because QFont refuses a pixel size of 0.
    start.setPixelSize(std::max(1, std::abs(ReadInt16(p, kTextFontAt))));
    const std::uint8_t style = p[kTextFontAt + 4];
    start.setBold(style & kFontBold);
    start.setItalic(style & kFontItalic);
    start.setUnderline(style & kFontUnderline);
  } else {
    const LogFontRecord font = FontSpecToLogFont(ShapeTextFont());
    start.setFamily(QString::fromStdString(font.faceName));
    start.setPixelSize(std::max(1, std::abs(font.height)));
    start.setBold(font.weight >= 700);
    start.setItalic(font.italic);
    start.setUnderline(font.underline);
  }
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, start, this, "Font", QFontDialog::DontUseNativeDialog);
  if (!ok) return;
  // pixelSize is -1 for a font set in points, which is then converted at 96 pixels to the inch: 12
  // points give 12 * 96 / 72 = 16 pixels.
  const int pixels = chosen.pixelSize() > 0 ? chosen.pixelSize() : std::max(1, chosen.pointSize() * 96 / 72);
  // At most 31 bytes, which leaves room for a terminating null in the field of 32.
  const std::string face = chosen.family().toStdString().substr(0, kTextFaceSize - 1);
  const auto style = static_cast<std::uint8_t>((chosen.bold() ? kFontBold : 0) | (chosen.italic() ? kFontItalic : 0) |
                                               (chosen.underline() ? kFontUnderline : 0) |
                                               (chosen.strikeOut() ? kFontStrikeOut : 0));
  // The chosen font is also the one of the next new texts.
  ShapeTextFont().height = static_cast<std::int16_t>(-pixels);
  ShapeTextFont().faceIndex = static_cast<std::uint16_t>(FindOrAddFontFace(face));
  ShapeTextFont().style = style;
  // With no text selected just the font of new texts has changed, so the shape is not marked as
  // modified.
  if (texts.empty()) return;
  for (ShapeEditPrimitive* node : texts) {
    PrimitivePayload& p = node->payload;
    // Writes the same font fields that EditText reads: height at 16, face index at 18, style at
    // 20. The colour at 21 is not touched.
    WriteInt16(p, kTextFontAt, static_cast<std::int16_t>(-pixels));
    WriteInt16(p, kTextFontAt + 2, static_cast<std::int16_t>(FindOrAddFontFace(face)));
    p[kTextFontAt + 4] = style;
    // The whole field is zeroed first, so a shorter name such as "Arial" leaves no tail of a
    // longer one behind it and ends in a null.
    std::fill(p.begin() + kTextFaceAt, p.begin() + kTextFaceAt + kTextFaceSize, 0);
    std::copy(face.begin(), face.end(), p.begin() + kTextFaceAt);
    // The box depends on the font and would otherwise keep the size of the old one.
    MeasureTextBox(*node);
  }
  SetModified(true);
  area_->update();
}

void OpenShapeEditor(QWidget* parent) {
  // The editor does not open while an analysis is active.
  if (CurrentAnalysis().g_analysisKind != kNoAnalysis) return;
  CShapeEditDlg dialog(parent);
  dialog.DoModal();
}

}  // namespace qv
