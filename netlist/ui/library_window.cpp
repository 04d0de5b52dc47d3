/*
 * Shows and edits a model library, one model type at a time, as a name list and a scrolling grid
 * of parameter cells. A selection runs downwards: SelectType lays out the grid and fills the
 * names, SelectModel sets the index, and ShowModel and ShowCells draw it. Edits run the other way
 * through StoreName, StoreMemo and StoreCell, which change the document's model and mark the
 * library edited. The filling_ flag is raised while code sets widgets, so that their signals are
 * not taken for user input. The functions at the end tie library documents to their windows: they
 * register, open and look them up.
 */
#include "netlist/ui/library_window.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <fstream>

#include "analysis/numeric_output_banner.h"
#include "core/clock_text.h"
#include "core/file_base.h"
#include "core/report_message.h"
#include "core/text_utils.h"
#include "devices/model_type_table.h"
#include "netlist/models/library_editing.h"
#include "netlist/ui/find_model_dialog.h"
#include "platform/control_ids.h"
#include "platform/main_frame.h"
#include "platform/qt_text.h"

namespace qv {
namespace {

constexpr MessageId kMsgNoItemsFound = 15049;  // "%WNo items found."
constexpr MessageId kMsgDeletePart = 14062;
constexpr int kOkCancelWarning = 0x31;
// A cell's width covers its label too: 210 is 96 for the label, 106 for the edit field and a gap
// of 8.
constexpr int kCellWidth = 210;
constexpr int kLabelWidth = 96;

// Counts within one type: n goes down only on a model of that type, because && skips the second
// test otherwise. With types 3, 5, 3, asking for type 3 and n = 1 passes the first model, ignores
// the second and returns the third.
LibraryModel* NthModel(CLBRDoc& library, int type, int n) {
  for (LibraryModel& model : library.models)
    if (model.type == type && n-- == 0) return &model;
  return nullptr;
}

QPushButton* Button(QWidget* parent, int id, const char* text) {
  auto* button = new QPushButton(text, parent);
  SetControlId(button, id);
  return button;
}

}  // namespace

// One shared set of hooks for the questions this window asks. They are tested before use; without
// its hook a command does nothing, except that the SPICE text export falls back to its proposed
// file name.
LibraryWindowLinks& LibraryLinks() {
  static LibraryWindowLinks links;
  return links;
}

CLBRView::CLBRView(CLBRDoc& document) : CMDIView(document), library_(document) {
  kind = kWindowLibrary;
  auto* top = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  types_ = new QComboBox(this);
  SetControlId(types_, kLibraryTypeList);
  // The type number travels as item data, since a row in the combo box is not a type number.
  for (int type : LibraryWindowTypes()) types_->addItem(Utf8(ModelTypeTable[type].family), type);
  left->addWidget(new QLabel("Name List", this));
  names_ = new QListWidget(this);
  SetControlId(names_, kLibraryNameList);
  names_->setMinimumWidth(150);
  left->addWidget(names_);
  auto* right = new QVBoxLayout;
  right->addWidget(types_);
  auto* nameRow = new QHBoxLayout;
  nameRow->addWidget(new QLabel("Name", this));
  name_ = new QLineEdit(this);
  name_->setMaxLength(static_cast<int>(kLibraryNameChars));
  SetControlId(name_, kLibraryName);
  nameRow->addWidget(name_);
  nameRow->addWidget(new QLabel("Memo", this));
  memo_ = new QLineEdit(this);
  memo_->setMaxLength(static_cast<int>(kLibraryMemoChars));
  SetControlId(memo_, kLibraryMemo);
  nameRow->addWidget(memo_, 2);
  right->addLayout(nameRow);
  auto* buttons = new QHBoxLayout;
  const std::pair<int, const char*> kButtons[] = {{kLibraryAdd, "Add"},   {kLibraryDelete, "Delete..."},
                                                  {kLibraryPack, "Pack"}, {kLibraryCopy, "Copy..."},
                                                  {kLibraryMerge, "Merge..."}, {kLibraryGoTo, "Go To..."}};
  for (const auto& [id, text] : kButtons) {
    QPushButton* button = Button(this, id, text);
    // The id is copied into the lambda by name because a structured binding could not be captured
    // directly before C++20.
    connect(button, &QPushButton::clicked, this, [this, id = id] { HandleCommand(id); });
    buttons->addWidget(button);
  }
  buttons->addStretch(1);
  right->addLayout(buttons);
  right->addWidget(new QLabel("Parameters", this));
  auto* gridRow = new QHBoxLayout;
  grid_ = new QWidget(this);
  grid_->setMinimumSize(kCellWidth, 60);
  gridRow->addWidget(grid_, 1);
  scroll_ = new QScrollBar(Qt::Vertical, this);
  gridRow->addWidget(scroll_);
  right->addLayout(gridRow, 1);
  top->addLayout(left);
  top->addLayout(right, 1);
  setLayout(top);

  // The activated signal comes from user choices alone, so this handler needs no filling_ test.
  // The list and the scroll bar below also signal when code changes them.
  connect(types_, &QComboBox::activated, this, [this](int row) { SelectType(types_->itemData(row).toInt()); });
  connect(names_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (!filling_ && row >= 0) SelectModel(row);
  });
  connect(name_, &QLineEdit::editingFinished, this, [this] { StoreName(); });
  connect(memo_, &QLineEdit::editingFinished, this, [this] { StoreMemo(); });
  connect(scroll_, &QScrollBar::valueChanged, this, [this](int row) {
    if (!filling_) ScrollToRow(row);
  });
}

void CLBRView::OnInitialUpdate() { RefreshModelTypeList(); }

// The model is looked up afresh from type and index on each call, so no pointer is kept across an
// add, delete or sort.
LibraryModel* CLBRView::CurrentModel() const { return index_ >= 0 ? NthModel(library_, type_, index_) : nullptr; }

// Maps a parameter number back to its edit field; null when the parameter is scrolled out of view
// or its cell is hidden.
QLineEdit* CLBRView::CellOf(int parameter) const {
  const int cell = parameter - FirstParameterShown();
  if (cell < 0 || cell >= static_cast<int>(cells_.size()) || cells_[static_cast<std::size_t>(cell)]->isHidden())
    return nullptr;
  return cells_[static_cast<std::size_t>(cell)];
}

void CLBRView::RefreshModelTypeList() {
  // An impossible type makes SelectType see a change, so the grid starts again at its first row.
  type_ = -1;
  SelectType(BusiestLibraryType(library_));
}

void CLBRView::SelectType(int type) {
  const bool changed = type != type_;
  type_ = type;
  const ModelTypeEntry* entry = GetModelTypeEntry(type);
  // Must be set before Layout, which derives the number of rows from it. Selecting the same type
  // again keeps the scroll position, as firstRow_ is reset only on a change.
  parameterCount_ = entry ? entry->namedCount : 0;
  if (changed) firstRow_ = 0;
  filling_ = true;
  const int row = types_->findData(type);
  if (row >= 0) types_->setCurrentIndex(row);
  filling_ = false;
  Layout();
  FillNames();
  // Layout has already drawn the cells with the previous index; this selection draws them again
  // for the right model, or blank when the type has none.
  SelectModel(library_.CountModels(type) > 0 ? 0 : -1);
}

void CLBRView::FillNames() {
  // Clearing and refilling the list moves its current row, which would otherwise call SelectModel
  // halfway through.
  filling_ = true;
  names_->clear();
  const int count = library_.CountModels(type_);
  for (int n = 0; n < count; ++n) {
    const LibraryModel* model = library_.GetModel(type_, n);
    names_->addItem(model->name.empty() ? QString("New") : Utf8(model->name));
  }
  filling_ = false;
}

void CLBRView::SelectModel(int index) {
  // An index past the end becomes -1, meaning no model. Delete and Pack rely on this when they ask
  // for model 0 of a type that may be empty.
  index_ = index < library_.CountModels(type_) ? index : -1;
  filling_ = true;
  names_->setCurrentRow(index_);
  filling_ = false;
  ShowModel();
}

void CLBRView::ShowModel() {
  const LibraryModel* model = CurrentModel();
  filling_ = true;
  name_->setText(model ? Utf8(model->name) : QString());
  memo_->setText(model ? Utf8(model->memo) : QString());
  name_->setEnabled(model != nullptr);
  memo_->setEnabled(model != nullptr);
  filling_ = false;
  ShowCells();
}

// Columns: the most of 4, 3, 2, 1 whose cells fit the width; cells: the parameter count
// limited to the rows the height holds, in whole rows, at most 110.
void CLBRView::Layout() {
  const int rowHeight = fontMetrics().height() + 10;
  // A width of 700 gives 700 / 210 = 3 columns; below 210 the clamp still leaves one.
  columns_ = std::clamp(grid_->width() / kCellWidth, 1, 4);
  rowsShown_ = std::max(1, grid_->height() / rowHeight);
  // Rounds up so a partly filled last row counts: 10 parameters in 3 columns give (10 + 2) / 3 = 4
  // rows. Without parameters this is 0, and then no cell is shown.
  const int totalRows = (parameterCount_ + columns_ - 1) / columns_;
  rowsShown_ = std::min({rowsShown_, totalRows, kLibraryMaxCells / columns_});
  const int cellCount = std::max(0, rowsShown_ * columns_);
  // Cells are added when the grid grows and kept when it shrinks, merely hidden. That keeps the
  // position k captured by the signal handler, and the control id built from it, valid for the
  // window's life.
  while (static_cast<int>(cells_.size()) < cellCount) {
    const int k = static_cast<int>(cells_.size());
    auto* label = new QLabel(grid_);
    auto* cell = new QLineEdit(grid_);
    SetControlId(cell, kLibraryFirstCell + k);
    cell->installEventFilter(this);
    connect(cell, &QLineEdit::editingFinished, this, [this, k] { StoreCell(k); });
    labels_.push_back(label);
    cells_.push_back(cell);
  }
  for (std::size_t k = 0; k < cells_.size(); ++k) {
    // Cells run along the rows: with 3 columns, cell 5 stands in row 1, column 2.
    const int row = static_cast<int>(k) / columns_, column = static_cast<int>(k) % columns_;
    const bool used = static_cast<int>(k) < cellCount;
    labels_[k]->setVisible(used);
    cells_[k]->setVisible(used);
    if (!used) continue;
    const int x = column * kCellWidth, y = row * rowHeight;
    labels_[k]->setGeometry(x, y, kLabelWidth - 4, rowHeight - 4);
    cells_[k]->setGeometry(x + kLabelWidth, y, kCellWidth - kLabelWidth - 8, rowHeight - 4);
  }
  filling_ = true;
  scroll_->setRange(0, std::max(0, totalRows - rowsShown_));
  scroll_->setPageStep(std::max(1, rowsShown_));
  // Clamped after the new range is set, because the limit is read from the scroll bar. With 20
  // rows and 6 shown the maximum is 14, so a first row of 16 moves back to 14.
  firstRow_ = std::clamp(firstRow_, 0, scroll_->maximum());
  scroll_->setValue(firstRow_);
  filling_ = false;
  ShowCells();
}

void CLBRView::ShowCells() {
  const LibraryModel* model = CurrentModel();
  filling_ = true;
  // Cells beyond this count were hidden by Layout and are left alone.
  const std::size_t used = static_cast<std::size_t>(std::max(0, rowsShown_ * columns_));
  for (std::size_t k = 0; k < cells_.size() && k < used; ++k) {
    const int parameter = FirstParameterShown() + static_cast<int>(k);
    const bool exists = parameter < parameterCount_;
    labels_[k]->setText(exists ? Utf8(GetModelParameterName(type_, parameter)) : QString());
    const ModelParameterEntry* entry = exists ? GetModelParameterEntry(type_, parameter) : nullptr;
    labels_[k]->setToolTip(entry && entry->description ? Utf8(entry->description) : QString());
    cells_[k]->setText(model && exists ? Utf8(LibraryCellText(*model, parameter)) : QString());
    cells_[k]->setEnabled(model && exists);
    // The last row's cells past the type's parameters stay empty and out of sight.
    cells_[k]->setVisible(exists);
    labels_[k]->setVisible(exists);
  }
  filling_ = false;
}

std::string CLBRView::CellPrompt(int cell) const {
  const int parameter = FirstParameterShown() + cell;
  if (cell < 0 || parameter >= parameterCount_) return {};
  const ModelParameterEntry* entry = GetModelParameterEntry(type_, parameter);
  std::string text = GetModelParameterName(type_, parameter);
  if (entry && entry->description && *entry->description) text += std::string("  ") + entry->description;
  return text;
}

// Also called by the keyboard and GoToParameter, so the row may lie outside the range and is
// clamped. Setting the bar under filling_ keeps its signal from calling back here.
void CLBRView::ScrollToRow(int row) {
  firstRow_ = std::clamp(row, 0, scroll_->maximum());
  filling_ = true;
  scroll_->setValue(firstRow_);
  filling_ = false;
  ShowCells();
}

void CLBRView::Edited() {
  library_.MarkEdited();
}

// The cell's position is turned into a parameter using the current scroll row, so this must run
// before any scrolling; afterwards the same field stands for another parameter.
void CLBRView::StoreCell(int cell) {
  LibraryModel* model = CurrentModel();
  if (filling_ || !model) return;
  const int parameter = FirstParameterShown() + cell;
  if (parameter >= parameterCount_) return;
  QLineEdit* edit = cells_[static_cast<std::size_t>(cell)];
  const std::string before = LibraryCellText(*model, parameter);
  const std::string typed = edit->text().toStdString();
  // Unchanged text ends here, so leaving a cell, or a second signal after a key has already stored
  // it, does not mark the library edited.
  if (typed == before) return;
  // A value that fails its check is not stored: the cell shows the stored one again.
  if (StoreLibraryCellText(*model, parameter, typed)) Edited();
  filling_ = true;
  edit->setText(Utf8(LibraryCellText(*model, parameter)));
  filling_ = false;
}

void CLBRView::StoreName() {
  LibraryModel* model = CurrentModel();
  if (filling_ || !model) return;
  // The name is put through EditedLibraryModelName first, and the field is then rewritten with the
  // result, which may differ from what was typed.
  const std::string name = EditedLibraryModelName(type_, name_->text().toStdString());
  if (name != model->name) {
    model->name = name;
    Edited();
  }
  filling_ = true;
  name_->setText(Utf8(name));
  // Changes the one list item in place, so the selection survives; refilling the list would lose
  // it.
  if (QListWidgetItem* item = names_->item(index_)) item->setText(name.empty() ? QString("New") : Utf8(name));
  filling_ = false;
}

void CLBRView::StoreMemo() {
  LibraryModel* model = CurrentModel();
  if (filling_ || !model) return;
  const std::string memo = memo_->text().toStdString().substr(0, kLibraryMemoChars);
  if (memo != model->memo) {
    model->memo = memo;
    Edited();
  }
}

void CLBRView::Add() {
  LibraryModel* model = library_.AddModel(type_);
  if (!model) return;
  SetLibraryModelDefaults(*model);
  FillNames();
  // The new model is taken to be the last of its type.
  SelectModel(library_.CountModels(type_) - 1);
}

void CLBRView::Delete() {
  const LibraryModel* model = CurrentModel();
  if (!model) return;
  // The name goes into the question before the model is erased; after that the pointer must not be
  // used.
  if (ReportMessage("SE", kOkCancelWarning, kMsgDeletePart, model->name.c_str()) != kButtonOk) return;
  for (auto it = library_.models.begin(); it != library_.models.end(); ++it)
    if (&*it == model) {
      // Erasing invalidates the iterator, hence the break.
      library_.models.erase(it);
      break;
    }
  Edited();
  // Selects the model before the deleted one: after deleting number 3 it is number 2, and after
  // deleting number 0 it is the new number 0, if there is one.
  const int previous = index_ - 1;
  FillNames();
  SelectModel(previous >= 0 ? previous : 0);
}

void CLBRView::Pack() {
  // Sorting changes which model an index stands for, so the list is refilled and the selection
  // starts over at the first model.
  library_.Sort();
  library_.Pack();
  Edited();
  FillNames();
  SelectModel(0);
}

void CLBRView::Merge() {
  if (!LibraryLinks().chooseLibraryFile) return;
  const std::string path = LibraryLinks().chooseLibraryFile();
  if (path.empty()) return;
  if (library_.ReadLibraryFile(path, true) != kMsgOk) return;
  Edited();
  // The merged models can change which type has the most entries, so the type is chosen anew.
  RefreshModelTypeList();
}

// Copies a model of the current type, found by name, into a library named by path. If that library
// is open, the copy goes into the live document and its window shows it; otherwise the file is
// read into a temporary document, extended and written back.
void CLBRView::CopyModel() {
  static std::string lastName, lastTarget;
  const LibraryModel* model = CurrentModel();
  // With no model selected, the name used last time is offered.
  std::string name = model ? model->name : lastName;
  std::string target = library_.PathName();
  if (!LibraryLinks().askCopy || !LibraryLinks().askCopy(name, target)) return;
  name = name.substr(0, 24);
  lastName = name;
  lastTarget = target;
  CLBRDoc* open = nullptr;
  for (CDoc* d = g_documentList.head; d; d = d->docNext)
    if (auto* lbr = dynamic_cast<CLBRDoc*>(d); lbr && EqualNoCase(lbr->PathName(), target)) open = lbr;
  CLBRDoc closed;
  // An existing file that cannot be read stops the copy here, before anything is written over it.
  if (!open && closed.ReadLibraryFile(target, true) != kMsgOk) return;
  CLBRDoc& into = open ? *open : closed;
  LibraryModel* copy = CopyLibraryModel(library_, type_, name, into);
  // When no copy was made, the target file is not rewritten.
  if (!copy) return;
  if (open) {
    if (CLBRView* view = LibraryViewOf(open)) {
      view->SelectType(type_);
      view->SelectModel(into.CountModels(type_) - 1);
    }
  } else {
    closed.WriteLibraryFile(target);
  }
}

bool CLBRView::GoToParameter(const std::string& name) {
  int parameter = FindModelParameter(type_, name);
  // Runs only when the direct lookup failed: the first parameter, in the type's order, whose name
  // begins with the text wins, whatever the case.
  for (int i = 0; parameter < 0 && i < parameterCount_; ++i)
    if (StartsWithNoCase(GetModelParameterName(type_, i), name)) parameter = i;
  if (parameter < 0) return false;
  // Parameter 10 in 3 columns lies in row 10 / 3 = 3. Near the end ScrollToRow clamps, so the row
  // may appear below the top; CellOf finds the field either way.
  ScrollToRow(parameter / columns_);
  if (QLineEdit* cell = CellOf(parameter)) cell->setFocus();
  return true;
}

bool CLBRView::WriteSpiceText(const std::string& path) {
  char stamp[128] = "";
  FormatDateTimeStamp(stamp, true, sizeof stamp);
  const std::string file = QFileInfo(Utf8(library_.PathName())).fileName().toStdString();
  const std::string text =
      LibraryAsSpiceText(library_, file, TitleMacros().companyName, TitleMacros().userName, stamp);
  // Binary mode keeps the line ends exactly as the text has them. A failed open leaves the stream
  // in error, so the test after writing catches that too.
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out.good()) {
    ReportMessage("E", kMsgCannotAccess, path.c_str());
    return false;
  }
  return true;
}

void CLBRView::TranslateToSpiceText() {
  QFileInfo info(Utf8(library_.PathName()));
  // Replaces the last suffix only: my.parts.LBR is proposed as my.parts.LIB in the same folder.
  const std::string proposed = (info.path() + "/" + info.completeBaseName() + ".LIB").toStdString();
  const std::string path = LibraryLinks().chooseSpiceTextFile ? LibraryLinks().chooseSpiceTextFile(proposed) : proposed;
  if (path.empty() || !WriteSpiceText(path)) return;
  if (LibraryLinks().openTextFile) LibraryLinks().openTextFile(path);
}

void CLBRView::FindModelName() { RunFindModelName(*this); }

// The result tells whether the id belongs to this window, not whether the command changed
// anything; a cancelled Delete still returns true.
bool CLBRView::HandleCommand(int id) {
  switch (id) {
    case kLibraryAdd: Add(); return true;
    case kLibraryDelete: Delete(); return true;
    case kLibraryPack: Pack(); return true;
    case kLibraryMerge: Merge(); return true;
    case kLibraryCopy: CopyModel(); return true;
    case kLibraryGoTo: {
      std::string parameter;
      // A name that matches no parameter of the type is said so, not passed over.
      if (LibraryLinks().askParameter && LibraryLinks().askParameter(parameter) && !GoToParameter(parameter))
        ReportMessage("AE", kMsgNoItemsFound);
      return true;
    }
    case kLibraryToSpiceText: TranslateToSpiceText(); return true;
    case kFindModelCommand:
    case kFindModelNextCommand: FindModelName(); return true;
    default: return false;
  }
}

// The button commands get -1 here, just like ids the window does not know.
int CLBRView::CommandEnabled(int id) const {
  switch (id) {
    case kFindModelCommand:
    case kFindModelNextCommand:
    case kLibraryToSpiceText: return 1;
    default: return -1;
  }
}

void CLBRView::resizeEvent(QResizeEvent* event) {
  // A new size can change both columns and rows, so the cells are placed again.
  CMDIView::resizeEvent(event);
  Layout();
}

// Up and Down move between cells, Page Up and Page Down scroll a page of rows; moving
// past the shown cells scrolls.
bool CLBRView::eventFilter(QObject* watched, QEvent* event) {
  // Over a cell, or in it, the status bar names the parameter and says what it is.
  if (event->type() == QEvent::Enter || event->type() == QEvent::FocusIn) {
    // Anything that is not an edit field casts to null and matches no cell. The event is still
    // passed on, so the cell reacts to it as usual.
    const auto cell = std::find(cells_.begin(), cells_.end(), qobject_cast<QLineEdit*>(watched));
    if (cell != cells_.end() && MainFrame()) MainFrame()->ShowStatusText(CellPrompt(static_cast<int>(cell - cells_.begin())));
    return CMDIView::eventFilter(watched, event);
  }
  if (event->type() != QEvent::KeyPress) return CMDIView::eventFilter(watched, event);
  auto* edit = qobject_cast<QLineEdit*>(watched);
  const auto found = std::find(cells_.begin(), cells_.end(), edit);
  if (found == cells_.end()) return false;
  const int cell = static_cast<int>(found - cells_.begin());
  const int key = static_cast<QKeyEvent*>(event)->key();
  const int shown = rowsShown_ * columns_;
  int target = -1;
  // The step is one parameter, so Down moves along the row and from its last cell to the start of
  // the next.
  if (key == Qt::Key_Up) target = FirstParameterShown() + cell - 1;
  else if (key == Qt::Key_Down) target = FirstParameterShown() + cell + 1;
  else if (key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
    // Stored before scrolling, while the field still stands for the parameter that was typed into.
    StoreCell(cell);
    ScrollToRow(firstRow_ + (key == Qt::Key_PageUp ? -rowsShown_ : rowsShown_));
    return true;
  } else {
    return false;
  }
  StoreCell(cell);
  // At either end the typed text is kept and the key is swallowed, but the focus stays.
  if (target < 0 || target >= parameterCount_) return true;
  // One row is enough, because the target is a single step outside the shown cells. CellOf is
  // asked after the scroll, when the target has a field.
  if (target < FirstParameterShown()) ScrollToRow(firstRow_ - 1);
  else if (target >= FirstParameterShown() + shown) ScrollToRow(firstRow_ + 1);
  if (QLineEdit* next = CellOf(target)) next->setFocus();
  return true;
}

// Null for no document, a document without a window, or a window of another kind, so callers can
// test the result alone.
CLBRView* LibraryViewOf(CDoc* document) {
  if (!document || !HasDocumentWindow(document)) return nullptr;
  return dynamic_cast<CLBRView*>(DocumentWindowOf(*document).mainView);
}

void RegisterLibraryTemplate() {
  DocumentTemplate library;
  library.kind = kWindowLibrary;
  library.newDocument = [] { return new CLBRDoc; };
  library.newView = [](CDoc& document) -> CMDIView* {
    auto* lbr = dynamic_cast<CLBRDoc*>(&document);
    return lbr ? new CLBRView(*lbr) : nullptr;
  };
  RegisterDocumentTemplate(std::move(library));
}

CLBRDoc* OpenLibraryDocument(const std::string& path) {
  for (CDoc* d = g_documentList.head; d; d = d->docNext)
    if (auto* open = dynamic_cast<CLBRDoc*>(d); open && EqualNoCase(open->PathName(), path) && LibraryViewOf(open)) {
      LibraryViewOf(open)->MaximizeAndActivate();
      return open;
    }
  auto* library = new CLBRDoc;
  if (library->ReadLibraryFile(path, true) != kMsgOk) {
    delete library;
    return nullptr;
  }
  library->SetPathName(path);
  library->neverSaved = false;
  // Cleared after reading, so a freshly opened library does not count as changed.
  library->SetDirty(0);
  CMDIView* view = CreateFrameAndView(*library, path);
  if (!view) {
    // Before the window step a plain delete was enough; from here the document is disposed of
    // through CloseDocument.
    CloseDocument(library);
    return nullptr;
  }
  view->MaximizeAndActivate();
  return library;
}

// Makes an empty library under a generated name, which serves as its path name for now. Unlike
// OpenLibraryDocument, it leaves neverSaved untouched.
CLBRDoc* OpenNewLibraryView() {
  std::string name;
  MakeNewDocumentName(name, kDocKindLibrary);
  auto* library = dynamic_cast<CLBRDoc*>(CreateDocumentOfKind(kWindowLibrary, name));
  if (!library) return nullptr;
  library->SetPathName(name);
  if (CLBRView* view = LibraryViewOf(library)) view->MaximizeAndActivate();
  return library;
}

}  // namespace qv
