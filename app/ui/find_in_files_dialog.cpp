/*
 * Searches files on disk from a modal dialog and opens the chosen hit at its match. The search
 * choices live in the shared FindInFiles() state: OnInitDialog fills the controls from it,
 * ReadControls writes the field, definition and subfolder choices back, and Find hands the three
 * texts to SearchFiles. Find then lists the returned lines and keeps a parallel vector of match
 * codes, which ShowResult uses to open a file and GoToCode to select the line. The busy_ flag
 * keeps the dialog from closing or searching again during a search.
 */
#include "app/ui/find_in_files_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <filesystem>

#include "core/document_types.h"
#include "app/find_in_files.h"
#include "app/ui/file_commands.h"
#include "circuit/cct_doc.h"
#include "circuit/electrical_types.h"
#include "core/paths.h"
#include "editor/ui/spice_text_view.h"
#include "editor/ui/text_edit_window.h"
#include "platform/control_ids.h"
#include "platform/dialog2.h"
#include "platform/file_prompts.h"
#include "platform/qt_text.h"

namespace qv {
namespace {

constexpr int kTextCombo = 1807, kDefinitionCombo = 1808, kTypesCombo = 1809, kResults = 1810;
constexpr int kPathsCombo = 1812, kSubfolders = 1813, kBrowse = 1363, kProgress = 1615;
constexpr int kFind = 1612, kStop = 1614;
// The control id doubles as the value stored in the shared state's field, so OnInitDialog can find
// the radio button to check directly from the saved value.
constexpr std::pair<int, const char*> kFields[] = {
    {kFindText, "Text"}, {kFindShape, "Shape"}, {kFindDefinition, "Definition"}, {kFindComponent, "Component"},
    {kFindAttribute, "Attribute"}};

PointValue g_position{-1, -1};

// Clearing an editable combo also empties its text, and the first item added to an empty combo
// becomes current. After a refill the box therefore shows the first history entry, or nothing when
// the list is empty.
void FillCombo(QComboBox* combo, const HistoryList& list) {
  std::vector<std::string> items;
  list.FillCombo(items);
  combo->clear();
  for (const std::string& item : items) combo->addItem(Utf8(item));
}

class CFindInFilesDlg : public CDialog2 {
 public:
  explicit CFindInFilesDlg(QWidget* parent) : CDialog2(kFindInFilesCommand, &g_position, parent) {
    setWindowTitle("Find in Files");
    setObjectName("FindInFiles");
    auto* grid = new QGridLayout(Body());
    auto* fields = new QGroupBox("Search Fields");
    auto* fieldRow = new QHBoxLayout(fields);
    for (const auto& [id, text] : kFields) {
      auto* radio = new QRadioButton(text);
      SetControlId(radio, id);
      radio->setObjectName(text);
      fieldRow->addWidget(radio);
      // clicked fires for the user's clicks but not for setChecked, so checking the saved radio in
      // OnInitDialog does not run ReadControls and overwrite the state while it is still being
      // loaded.
      connect(radio, &QRadioButton::clicked, this, [this] {
        ReadControls();
        ApplyFieldRule();
      });
    }
    grid->addWidget(fields, 0, 0, 1, 3);
    auto combo = [this, grid](int row, const char* label, int id, bool editable) {
      auto* box = new QComboBox;
      box->setEditable(editable);
      box->setMinimumWidth(MapDialogUnitsX(this, 200));
      SetControlId(box, id);
      grid->addWidget(new QLabel(label), row, 0);
      grid->addWidget(box, row, 1);
      return box;
    };
    text_ = combo(1, "Find What:", kTextCombo, true);
    text_->setObjectName("FindWhat");
    definition_ = combo(2, "Definition:", kDefinitionCombo, false);
    paths_ = combo(3, "Look In:", kPathsCombo, true);
    paths_->setObjectName("Paths");
    auto* browseRow = new QHBoxLayout;
    AddCommandButton(this, browseRow, kBrowse, "...");
    grid->addLayout(browseRow, 3, 2);
    subfolders_ = new QCheckBox("Look in subfolders");
    SetControlId(subfolders_, kSubfolders);
    grid->addWidget(subfolders_, 4, 1);
    types_ = combo(5, "File Types:", kTypesCombo, true);
    types_->setObjectName("Types");
    results_ = new QListWidget;
    results_->setObjectName("Results");
    results_->setMinimumHeight(MapDialogUnitsY(this, 80));
    SetControlId(results_, kResults);
    grid->addWidget(results_, 6, 0, 1, 3);
    progress_ = new QLabel;
    SetControlId(progress_, kProgress);
    grid->addWidget(progress_, 7, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    AddCommandButton(this, buttons, kFind, "Find")->setDefault(true);
    AddCommandButton(this, buttons, kStop, "Stop");
    AddCommandButton(this, buttons, kIdClose, "Close");
    AddCommandButton(this, buttons, kIdHelp, "&Help...");
    grid->addLayout(buttons, 8, 0, 1, 3);
    connect(results_, &QListWidget::currentRowChanged, this, [this](int row) { ShowResult(row); });
  }

  void OnInitDialog() override {
    CDialog2::OnInitDialog();
    FindInFilesState& state = FindInFiles();
    // Types without a name are skipped, so a row number need not equal the type number. If type 3
    // alone had no name, type 4 would sit at row 3; the type is therefore kept as item data and
    // looked up with findData.
    for (int type = 0; type < kElectricalTypeCount; ++type) {
      const char* name = ElectricalTypeTable[type].typeName;
      if (name && *name) definition_->addItem(name, type);
    }
    if (state.definition >= 0) definition_->setCurrentIndex(definition_->findData(state.definition));
    if (state.types.count == 0)
      for (const char* pattern : {"*.lib", "*.ckt", "*.cir"}) state.types.Add(pattern);
    FillCombo(types_, state.types);
    FillCombo(text_, state.texts);
    if (state.paths.count == 0) {
      state.paths.Add(GetPathList(kPathLibrary));
      state.paths.Add(GetPathList(kPathData));
    }
    FillCombo(paths_, state.paths);
    if (auto* radio = FindControlAs<QRadioButton>(this, state.field)) radio->setChecked(true);
    subfolders_->setChecked(state.subfolders != 0);
    // Must follow the loading of the controls, since it disables either the text or the definition
    // combo; with busy_ still false it also turns Stop off.
    ApplyFieldRule();
  }

  void OnCommand(int id) override {
    switch (id) {
      case kFind: Find(); break;
      // Raises a flag in the shared state and returns. Find itself carries on when SearchFiles
      // comes back, listing whatever lines the run holds.
      case kStop: FindInFiles().stopRequested = 1; break;
      case kBrowse: Browse(); break;
      case kIdClose: OnCancel(); break;
      default: break;
    }
  }
  void OnOK() override {
    if (!busy_) Find();
  }
  // Refused during a search, because Find still uses the controls and members after SearchFiles
  // returns.
  void OnCancel() override {
    if (!busy_) CloseDialog(kIdCancel);
  }

 private:
  // If no radio button is checked the saved field stays as it was, and an empty definition
  // selection is stored as -1, the value OnInitDialog takes as nothing to select.
  void ReadControls() {
    FindInFilesState& state = FindInFiles();
    for (const auto& [id, text] : kFields)
      if (auto* radio = FindControlAs<QRadioButton>(this, id); radio && radio->isChecked()) state.field = id;
    state.definition = definition_->currentIndex() >= 0 ? definition_->currentData().toInt() : -1;
    state.subfolders = subfolders_->isChecked() ? 1 : 0;
  }

  // Decides by the field in the shared state, not by the radio buttons, so ReadControls has to run
  // first after a click.
  void ApplyFieldRule() {
    const bool definition = FindInFiles().field == kFindDefinition;
    definition_->setEnabled(definition);
    text_->setEnabled(!definition);
    FindControl(this, kStop)->setEnabled(busy_);
  }

  void Browse() {
    std::string paths = paths_->currentText().toStdString();
    // TakeListItem works on this copy, so paths keeps the whole list for the append below.
    std::string first = paths;
    first = TakeListItem(first);
    const std::string chosen = PromptFolder(this, "Search Path", first);
    if (chosen.empty()) return;
    // Adds a separator only where one is needed: "a" and "a;" both become "a;c" when c is chosen,
    // and an empty box becomes just "c".
    if (!paths.empty() && paths.back() != ';') paths += ';';
    paths_->setEditText(Utf8(paths + chosen));
  }

  // The document opened from the previous result list is closed first. The controls stay disabled
  // until the results are in, and busy_ has to be cleared before the final ApplyFieldRule, which
  // takes the state of Stop from it.
  void Find() {
    busy_ = true;
    ReadControls();
    CloseResultDocument();
    // This also catches Stop, which is a push button like the others, so it has to be enabled
    // again afterwards.
    for (QWidget* control : findChildren<QWidget*>())
      if (qobject_cast<QRadioButton*>(control) || qobject_cast<QComboBox*>(control) ||
          qobject_cast<QPushButton*>(control))
        control->setEnabled(false);
    FindControl(this, kStop)->setEnabled(true);
    results_->clear();
    progress_->setText("Searching...");
    const std::string types = types_->currentText().toStdString();
    const std::string paths = paths_->currentText().toStdString();
    const std::string text = text_->currentText().toStdString();
    const FindRun run = SearchFiles(types, paths, text);
    codes_.clear();
    // Pairs a listed line with a result by comparing the line to the result's path. A line that
    // matches none, such as a plain message, keeps -1 and does nothing when chosen; if several
    // results share the path, the last one counts. The code is pushed before its item is added, so
    // no row exists without one.
    for (const std::string& line : run.lines) {
      long long code = -1;
      for (const FindResult& r : run.results)
        if (r.path == line) code = r.code;
      codes_.push_back(code);
      results_->addItem(Utf8(line));
    }
    FillCombo(types_, FindInFiles().types);
    FillCombo(text_, FindInFiles().texts);
    FillCombo(paths_, FindInFiles().paths);
    // Enables everything, including controls that the field rule wants off; ApplyFieldRule below
    // puts those back.
    for (QWidget* control : findChildren<QWidget*>()) control->setEnabled(true);
    progress_->clear();
    busy_ = false;
    ApplyFieldRule();
  }

  // Closes just the document this dialog opened itself. The pointer is looked up in the document
  // list before use, because the document may have been closed elsewhere in the meantime.
  void CloseResultDocument() {
    if (result_ && g_documentList.Contains(result_)) {
      if (auto* io = dynamic_cast<CIODoc*>(result_)) io->SetDirty(0);
      CloseDocument(result_);
    }
    result_ = nullptr;
  }

  // Opens the chosen file at its match (a file open already is brought forward).
  void ShowResult(int row) {
    // showing_ drops row changes that arrive while a document is being opened. Row -1, which a
    // cleared list reports, and rows with code -1 are ignored too.
    if (showing_ || row < 0 || row >= static_cast<int>(codes_.size()) || codes_[row] < 0) return;
    showing_ = true;
    std::string path = results_->item(row)->text().toStdString();
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
      CDoc* open = nullptr;
      for (CDoc* d = g_documentList.head; d; d = d->docNext)
        if (auto* io = dynamic_cast<CIODoc*>(d); io && io->PathName() == path) open = d;
      if (!open) {
        CloseResultDocument();
        // A file whose type is not recognised is opened as SPICE text.
        const int type = GetFileDocumentType(path, kTypeForOpen, -1);
        open = OpenDocumentInWindow(path, type == kDocumentUnknown ? kDocumentSpiceText : type);
        // Recorded only for a document opened here, so one that was open already is not closed by
        // the next choice or search. The last one stays open when the dialog closes.
        result_ = open;
      } else if (HasDocumentWindow(open) && DocumentWindowOf(*open).mainView) {
        DocumentWindowOf(*open).mainView->ActivateFrame();
      }
      GoToCode(open, codes_[row]);
    }
    showing_ = false;
  }

  // A SPICE text: the line at the file position; a schematic's text page: the offset.
  static void GoToCode(CDoc* document, long long code) {
    CTxtView* view = TextViewOf(document);
    if (!view) return;
    // For code 0x2000A a SPICE text goes to offset 131082, while any other document uses the low
    // 16 bits, offset 10.
    const int offset = document->windowKind == kWindowSpiceText ? static_cast<int>(code) : static_cast<int>(code & 0xFFFF);
    if (CTxtEditWnd* editor = view->ActiveEditor()) {
      TextEditor& e = editor->Editor();
      const int line = e.LineFromOffset(offset);
      e.EnsureLineVisible(offset);
      const int start = e.LineStartOffset(line);
      // Selects the whole line holding the match, from its first character, and not just the found
      // text.
      e.SetSelection(start, start + e.LineLengthAt(start));
      editor->RefreshIfChanged();
    }
  }

  QComboBox* text_;
  QComboBox* definition_;
  QComboBox* paths_;
  QComboBox* types_;
  QCheckBox* subfolders_;
  QListWidget* results_;
  QLabel* progress_;
  // Match codes, one for each row of results_ in the same order; -1 marks a row that opens
  // nothing.
  std::vector<long long> codes_;
  // The document opened by ShowResult, or null; not owned, and checked against the document list
  // before it is closed.
  CDoc* result_ = nullptr;
  bool busy_ = false;
  bool showing_ = false;
};

}  // namespace

void RunFindInFilesDialog(QWidget* parent) {
  CFindInFilesDlg dialog(parent);
  dialog.DoModal();
}

}  // namespace qv
