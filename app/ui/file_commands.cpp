/*
 * Opens, creates, saves and auto-saves documents and gives them their windows. Chosen, dropped and
 * freshly written files go through OpenDocumentInWindow, which looks among the open documents
 * before it loads anything. A file previewed in File > Open is a real open document held in
 * g_preview, which is either taken over by the opening or closed with the dialog. Saving and
 * auto-save share WriteDocumentFile; a save then takes on the new path and clears the modified
 * flag, while auto-save puts both back as they were.
 */
#include "app/ui/file_commands.h"
#include "platform/control_ids.h"
#include "netlist/ui/library_window.h"
#include "app/ui/demo_player.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <functional>

#include "core/document_types.h"
#include "app/open_document.h"
#include "app/spice_text_file.h"
#include "app/ui/document_views.h"
#include "editor/schematic_view_link.h"
#include "editor/ui/schematic_view.h"
#include "circuit/cct_doc.h"
#include "circuit/component_library_file.h"
#include "circuit/cir_doc.h"
#include "core/analysis_kind.h"
#include "core/history_list.h"
#include "core/keyed_file.h"
#include "core/path_groups.h"
#include "core/paths.h"
#include "core/report_message.h"
#include "core/text_utils.h"
#include "platform/dialog2.h"
#include "platform/doc_frames.h"
#include "platform/file_prompts.h"
#include "platform/qt_text.h"
#include "plot/analysis_doc.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// The New dialog's last choice lives for the program's run.
int g_newChoice = kWindowSchematic;
// The document opened only for the Open dialog's preview, or null. It is not owned here and may be
// closed elsewhere, so ClosePreview asks the document list before it uses the pointer.
CDoc* g_preview = nullptr;

// A null document or one that is not a schematic counts as not empty, so it is not replaced.
bool IsEmptySchematic(CDoc* document) {
  auto* schematic = dynamic_cast<CCirDoc*>(document);
  return schematic && schematic->circuit.elements.empty() && schematic->circuit.gridTexts.empty();
}

// Matches the path without regard to case, or by fs::equivalent, which also finds one file under
// two spellings, such as a relative and an absolute path. Documents without a path are passed
// over. With the error code, equivalent returns false for a missing file instead of throwing.
CIODoc* FindOpenByPath(const std::string& path) {
  std::error_code ec;
  for (CDoc* d = g_documentList.head; d; d = d->docNext) {
    auto* io = dynamic_cast<CIODoc*>(d);
    if (io && !io->PathName().empty() &&
        (EqualNoCase(io->PathName(), path) || fs::equivalent(io->PathName(), path, ec)))
      return io;
  }
  return nullptr;
}

void ShowDocumentWindow(CDoc& document, const std::string& title) {
  CMDIView* view = HasDocumentWindow(&document) ? DocumentWindowOf(document).mainView : nullptr;
  if (!view) view = CreateFrameAndView(document, title);
  if (view) view->MaximizeAndActivate();
}

void ClosePreview() {
  if (g_preview && g_documentList.Contains(g_preview)) CloseDocument(g_preview);
  g_preview = nullptr;
}

// File > Open's preview: a circuit file the user moves to is shown behind the dialog.
void PreviewFile(const std::string& path) {
  // A folder or a file of another type leaves the present preview standing.
  if (DocumentTypeOfPath(path) != kDocumentCircuit || !fs::is_regular_file(path)) return;
  if (CIODoc* open = FindOpenByPath(path)) {
    // A file that was already open is only brought forward and does not become the preview, so
    // closing the dialog leaves it open.
    if (open != g_preview && HasDocumentWindow(open) && DocumentWindowOf(*open).mainView)
      DocumentWindowOf(*open).mainView->ActivateFrame();
    return;
  }
  // The old preview goes before the next one is loaded, so there is at most one.
  ClosePreview();
  MessageGlobals().g_suppressWarnings = 1;
  CCTDoc* document = OpenDocumentByType(path, kDocumentCircuit);
  // Reset before the null test, so a failed load does not leave warnings switched off.
  MessageGlobals().g_suppressWarnings = 0;
  if (!document) return;
  g_preview = document;
  ShowDocumentWindow(*document, path);
}

// A picture that answers a click.
class IconButton : public QLabel {
 public:
  std::function<void()> clicked;

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && clicked) clicked();
  }
};

// The control ids are 11400 plus the number of the document kind, and the button group uses that
// number as its own id. Checking button 11402 therefore makes Choice() return 2, which goes to
// NewDocumentOfKind as it is.
class CNewDialog : public CDialog2 {
 public:
  explicit CNewDialog(QWidget* parent) : CDialog2(11400, static_cast<PointValue*>(nullptr), parent) {
    setWindowTitle("New");
    auto* layout = new QVBoxLayout(Body());
    struct Choice {
      int id;
      const char* text;
      QStyle::StandardPixmap icon;
    };
    const Choice choices[] = {{11401, "&Schematic", QStyle::SP_FileDialogDetailedView},
                              {11402, "S&PICE/Text", QStyle::SP_FileIcon},
                              {11403, "&Library", QStyle::SP_DirIcon}};
    for (const Choice& choice : choices) {
      auto* row = new QHBoxLayout;
      // The kind's icon beside its button; a click on the icon chooses it too.
      auto* icon = new IconButton;
      icon->setObjectName(QString("icon%1").arg(choice.id));
      icon->setPixmap(style()->standardIcon(choice.icon).pixmap(32, 32));
      auto* radio = new QRadioButton(choice.text);
      radio->setObjectName(QString::number(choice.id));
      SetControlId(radio, choice.id);  // reached by its id like every dialog control (the demos)
      radio->setChecked(choice.id - 11400 == g_newChoice);
      icon->setEnabled(radio->isEnabled());
      icon->clicked = [radio] {
        if (radio->isEnabled()) radio->setChecked(true);
      };
      group_.addButton(radio, choice.id - 11400);
      row->addWidget(icon);
      row->addWidget(radio, 1);
      layout->addLayout(row);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    AddCommandButton(this, buttons, kIdOk, "&OK")->setDefault(true);
    AddCommandButton(this, buttons, kIdCancel, "&Cancel");
    layout->addLayout(buttons);
  }
  int Choice() const { return group_.checkedId(); }

 private:
  QButtonGroup group_;
};

}  // namespace

// The folder of the top window's file for "Use Current Path": schematic, SPICE text and
// library windows their own; filter response and attribute plots none; other analysis
// windows the circuit their analysis belongs to.
namespace {

std::string CurrentDocumentFolder() {
  CDoc* top = GetTopDocument();
  if (!top) return {};
  const CIODoc* file = nullptr;
  switch (top->windowKind) {
    case kWindowSchematic:
    case kWindowSpiceText:
    case kWindowLibrary: file = dynamic_cast<CIODoc*>(top); break;
    case kWindowFilterResponse:
    case kWindowAttributePlot: break;
    default: file = CurrentCircuit().g_currentCircuitDoc; break;
  }
  // The result is empty when the window kind has no file, and also when its document has no path
  // yet.
  if (!file || file->PathName().empty()) return {};
  return fs::path(file->PathName()).parent_path().string();
}

// An old-format library is kept once saved in the current format: the save dialog asks
// for its new name, starting at the proposed one. Empty: cancelled.
std::string AskLibrarySaveName(const std::string& proposed, int filterId, const char* title) {
  std::string path = proposed;
  const std::string folder = fs::path(proposed).parent_path().string();
  // The prompt writes the user's name into path; a negative result means that no name was given.
  if (PromptSaveFileName(nullptr, folder, path, filterId, title ? title : "Save As") < 0) return {};
  return path;
}

}  // namespace

// Connects the file prompts and the library code to the functions above. With install false both
// hooks are emptied again.
void InstallFilePromptHooks(bool install) {
  FilePrompts().currentDocumentFolder = install ? CurrentDocumentFolder : std::function<std::string()>();
  LibraryFileHooks().promptSaveFileName = install ? AskLibrarySaveName : nullptr;
}

CDoc* OpenWrittenFileInWindow(const std::string& path, int type) {
  // The refresh has to come first: for a document already open, OpenDocumentInWindow only shows
  // the window and does not read the file.
  RefreshOpenTextDocument(path);
  return OpenDocumentInWindow(path, type);
}

CDoc* OpenDocumentInWindow(const std::string& path, int type) {
  if (CIODoc* open = FindOpenByPath(path)) {
    if (open == g_preview) g_preview = nullptr;  // the preview becomes the opened window
    ShowDocumentWindow(*open, path);
    return open;
  }
  // Libraries return here, before the step that closes the empty first schematic, so opening one
  // leaves that drawing in place.
  if (type == kDocumentBinaryLibrary) {
    CLBRDoc* library = OpenLibraryDocument(path);
    if (library) AddRecentFile(library->PathName());
    return library;
  }
  CDoc* defaultDocument = DefaultDocument();
  // Contains is asked before IsEmptySchematic follows the pointer, because the default document
  // may have been closed by now.
  if (defaultDocument && (type == kDocumentCircuit || type == kDocumentSpiceText) &&
      g_documentList.Contains(defaultDocument) && IsEmptySchematic(defaultDocument)) {
    if (auto* io = dynamic_cast<CIODoc*>(defaultDocument)) io->SetDirty(0);
    CloseDocument(defaultDocument);
  }
  CCTDoc* document = OpenDocumentByType(path, type);
  if (!document) {
    if (DemoIsPlaying()) RequestDemoStop();  // a demo cannot go on without its file
    return nullptr;
  }
  // The document has a file of its own, so a later Save writes there without asking for a name.
  // Loading does not count as a change.
  document->neverSaved = false;
  document->SetDirty(0);
  AddRecentFile(document->PathName());
  ShowDocumentWindow(*document, document->PathName());
  return document;
}

// Makes the document under a generated name, which also becomes its path. The neverSaved flag is
// what makes the first Save ask for a name, since the path alone is no longer empty. Null when the
// document could not be created.
CDoc* NewDocumentOfKind(int kind) {
  std::string name;
  MakeNewDocumentName(name, kind);
  CDoc* document = CreateDocumentOfKind(kind, name);
  if (!document) return nullptr;
  if (auto* circuit = dynamic_cast<CCTDoc*>(document)) {
    circuit->SetPathName(name);
    circuit->neverSaved = true;
    // A negative page index means there is no text page yet; a SPICE text document needs one to
    // hold its text.
    if (kind == kWindowSpiceText && circuit->FindTextPage() < 0) circuit->AddPage(kPageText, "Text");
    // A new drawing shows its grid points, so the user sees where parts and wires go (a
    // file keeps the grid it was saved with).
    if (auto* schematic = dynamic_cast<CCirDoc*>(circuit)) {
      schematic->gridKind = kGridNormal;
      if (CCirView* view = SchematicViewOf(schematic)) view->UpdateView(kViewUpdateRepaint);
    }
    // Done after AddPage, so that the view takes in a page that was just added.
    if (CTxtView* view = TextViewOf(document)) view->ReloadText();
  } else if (auto* file = dynamic_cast<CIODoc*>(document)) {
    file->SetPathName(name);  // a new model library: named, saved under a name of the user's
    file->neverSaved = true;
  }
  if (CMDIView* view = DocumentWindowOf(*document).mainView) view->MaximizeAndActivate();
  return document;
}

void OpenDroppedFiles(const std::vector<std::string>& paths) {
  for (std::string path : paths) {
    std::error_code ec;
    // A missing file also gives false here, and the remaining files are still opened.
    if (!fs::is_regular_file(path, ec)) continue;
    const int type = GetFileDocumentType(path, kTypeForOpen, -1);
    if (type == kDocumentUnknown) continue;
    // A circuit or library opens only while no analysis is active; SPICE text always.
    if ((type == kDocumentCircuit || type == kDocumentBinaryLibrary) &&
        CurrentAnalysis().g_analysisKind != kNoAnalysis)
      continue;
    OpenDocumentInWindow(path, type);
  }
}

void OnFileNew(QWidget* parent) {
  CNewDialog dialog(parent);
  // The choice is stored only after OK, so a cancelled dialog leaves the old one for next time.
  if (dialog.DoModal() != kIdOk) return;
  g_newChoice = dialog.Choice();
  NewDocumentOfKind(g_newChoice);
}

// While the dialog runs, PreviewFile is called for the current file and may set g_preview. The
// preview is settled first, and only then are the chosen files opened in order.
void OnFileOpen(QWidget* parent) {
  CTypedFileDialog dialog(parent, kDialogOpen, -2, true);
  dialog.setWindowTitle("Open");
  dialog.onCurrentFile = PreviewFile;
  const bool accepted = dialog.exec() == QDialog::Accepted;
  // The preview closes with the dialog unless it is one of the chosen files.
  if (g_preview) {
    auto* preview = dynamic_cast<CIODoc*>(g_preview);
    const bool chosen = accepted && preview &&
                        std::any_of(dialog.chosen.begin(), dialog.chosen.end(),
                                    [&](const std::string& p) { return EqualNoCase(p, preview->PathName()); });
    if (chosen) {
      preview->neverSaved = false;
      // Forgetting the pointer without closing keeps the document open. The loop below then finds
      // it by its path and shows it instead of loading the file again.
      g_preview = nullptr;
    } else {
      ClosePreview();
    }
  }
  // Tested only after the preview is dealt with, because a cancelled dialog must close it too.
  if (!accepted) return;
  for (std::string path : dialog.chosen) {
    const int type = GetFileDocumentType(path, kTypeForOpen, -2);
    OpenDocumentInWindow(path, type);
  }
}

// True only for kMsgOk. A silent message is a failure as well, but no error is shown for it, so
// the caller has to look at the result.
bool WriteDocumentFile(CIODoc& document, const std::string& path) {
  MessageId result = kMsgOk;
  if (auto* text = dynamic_cast<CTxtDoc*>(&document)) result = SaveSpiceTextFile(*text, path);
  else result = document.WriteToFile(path);
  if (result != kMsgOk && !IsSilentMessage(result)) ReportMessage("E", result, path.c_str());
  return result == kMsgOk;
}

bool SaveDocumentWithDialog(CIODoc& document, QWidget* parent, bool saveAs) {
  std::string path = document.PathName();
  // An empty path is tested besides the flag, since there would be nothing to write to.
  if (saveAs || document.neverSaved || path.empty()) {
    const int type = document.windowKind == kWindowSchematic  ? kDocumentCircuit
                     : document.windowKind == kWindowLibrary ? kDocumentBinaryLibrary
                                                             : kDocumentSpiceText;
    path = PromptTypedFileName(parent, path, type);
    if (path.empty()) return false;
  }
  // A failed write returns before anything is changed, so the document keeps its path, title and
  // modified flag.
  if (!WriteDocumentFile(document, path)) return false;
  // Must come before SetPathName, because the auto-save name is derived from the path. When a.cir
  // is saved as b.cir, a later call would look for the copy of b.cir and leave that of a.cir
  // behind.
  RemoveAutoSaveFile(document);
  document.SetPathName(path);
  document.neverSaved = false;
  document.SetDirty(0);
  AddRecentFile(path);
  SetDocumentTitle(document, path);
  return true;
}

std::string AutoSavePath(const CIODoc& document) {
  const std::string name = document.PathName().empty() ? "untitled" : GetFileName(document.PathName());
  // Two documents of one name in different folders get different files.
  const std::size_t hash = std::hash<std::string>{}(document.PathName());
  char suffix[32];
  // The low 32 bits of the hash are written as eight hex digits, so a hash of 0x1122334455 gives
  // ".22334455.autosave". That is 18 characters and the closing zero, which fit the 32 of the
  // buffer.
  std::snprintf(suffix, sizeof suffix, ".%08zx.autosave", hash & 0xffffffffu);
  return (fs::path(UserFilePath("autosave")) / (name + suffix)).string();
}

void AutoSaveModifiedDocuments() {
  std::error_code ec;
  for (CDoc* d = g_documentList.head; d; d = d->docNext) {
    auto* io = dynamic_cast<CIODoc*>(d);
    // Only modified documents that have a window are copied.
    if (!io || !io->IsDirty() || !HasDocumentWindow(io)) continue;
    const std::string target = AutoSavePath(*io);
    fs::create_directories(fs::path(target).parent_path(), ec);
    // The document's own name, path and flags stay as they are: only its copy is written.
    const std::string ownPath = io->PathName();
    const bool wasDirty = io->IsDirty();
    WriteDocumentFile(*io, target);
    // Path and flag are put back whether or not the write succeeded. The document must stay
    // modified, as its own file has not been written.
    if (io->PathName() != ownPath) io->SetPathName(ownPath);
    io->SetDirty(wasDirty ? 1 : 0);
  }
}

void RemoveAutoSaveFile(const CIODoc& document) {
  std::error_code ec;
  // With the error code, a copy that does not exist is passed over without an exception.
  fs::remove(AutoSavePath(document), ec);
}

}  // namespace qv
