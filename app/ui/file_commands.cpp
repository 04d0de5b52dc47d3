#include "app/ui/file_commands.h"
#include "netlist/ui/library_window.h"
#include "app/ui/demo_player.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QLineEdit>
#include <QListView>
#include <QTreeView>
#include <QPushButton>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>

#include "app/document_types.h"
#include "app/open_document.h"
#include "app/spice_text_file.h"
#include "app/typed_name_search.h"
#include "app/ui/document_views.h"
#include "circuit/cct_doc.h"
#include "circuit/cir_doc.h"
#include "core/analysis_kind.h"
#include "core/history_list.h"
#include "core/path_groups.h"
#include "core/paths.h"
#include "core/report_message.h"
#include "core/text_utils.h"
#include "platform/dialog2.h"
#include "platform/doc_frames.h"
#include "platform/qt_text.h"
#include "plot/analysis_doc.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

constexpr MessageId kMsgCircuitExtension = 10170;  // "File name must have an 'CIR' or 'MAC' extension."
constexpr MessageId kMsgDemandedExtension = 10171; // "File name must have an '%s' extension."
constexpr MessageId kMsgOpenNotFound = 10172;      // "%s\nFile not found. ..."

// The last folder a dialog of each path kind ended in (data, library, picture), and the
// New dialog's last choice; both live for the program's run.
std::array<std::string, 3> g_lastDirectory;
int g_newChoice = kWindowSchematic;
CDoc* g_preview = nullptr;
// Where the last file dialog was when it closed; the next one opens there.
QRect g_fileDialogRect;

QStringList FiltersOf(int typeKey) {
  switch (typeKey) {
    case kDocumentCircuit: return {"Schematic (*.CIR *.cir)", "Macro (*.MAC *.mac)"};
    case kDocumentSpiceText: return {"SPICE (*.CKT *.ckt)", "All files (*)"};
    case kDocumentBinaryLibrary: return {"Model library (*.LBR *.lbr)"};
    default:
      return {"Schematic (*.CIR *.cir)", "Macro (*.MAC *.mac)", "SPICE (*.CKT *.ckt)",
              "SPICE library (*.LIB *.lib)", "IBIS (*.IBS *.ibs)", "Model library (*.LBR *.lbr)",
              "Stimulus (*.STM *.stm)", "All files (*)"};
  }
}

// The path kind of the filter's first extension's table row (0 when it has none).
int PathKindOfFilter(const QString& filter) {
  const int star = filter.indexOf("*.");
  if (star < 0) return 0;
  const QString extension = filter.mid(star + 2).section(' ', 0, 0).section(')', 0, 0);
  const int row = FileTypeRowOfPath("x." + extension.toStdString());
  return row < 0 ? 0 : FileTypeTable()[row].pathKind;
}

std::string ExtensionOf(const std::string& name) {
  const std::string dotted = GetFileExtension(name);
  return dotted.empty() ? std::string() : dotted.substr(1);
}

void ShowFileWarning(MessageId id, const char* caption, const std::string& argument) {
  char format[400];
  LoadStringRaw(format, id, sizeof format);
  ReportMessage("FB", format, caption, argument.c_str());
}

bool IsEmptySchematic(CDoc* document) {
  auto* schematic = dynamic_cast<CCirDoc*>(document);
  return schematic && schematic->circuit.elements.empty() && schematic->circuit.gridTexts.empty();
}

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
  if (DocumentTypeOfPath(path) != kDocumentCircuit || !fs::is_regular_file(path)) return;
  if (CIODoc* open = FindOpenByPath(path)) {
    if (open != g_preview && HasDocumentWindow(open) && DocumentWindowOf(*open).mainView)
      DocumentWindowOf(*open).mainView->ActivateFrame();
    return;
  }
  ClosePreview();
  MessageGlobals().g_suppressWarnings = 1;
  CCTDoc* document = OpenDocumentByType(path, kDocumentCircuit);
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
      radio->setChecked(choice.id - 11400 == g_newChoice);
      // A library needs the model library window, which is not built yet.
      radio->setEnabled(choice.id != 11403);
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

std::vector<std::string> DemandedExtensions(int typeKey) {
  std::vector<std::string> out;
  for (const FileTypeRow& row : FileTypeTable()) {
    if (row.type != typeKey) continue;
    if (row.saveRule == kSaveFree) break;
    out.push_back(row.extension);
    if (row.saveRule != kSaveOneOfAccepted) break;
  }
  return out;
}

std::string WrongExtensionMessage(const std::string& name, int typeKey) {
  const std::vector<std::string> demanded = DemandedExtensions(typeKey);
  if (demanded.empty()) return {};
  const std::string extension = ExtensionOf(name);
  for (const std::string& e : demanded)
    if (EqualNoCase(e, extension)) return {};
  char text[300];
  if (typeKey == kDocumentCircuit) {
    LoadStringRaw(text, kMsgCircuitExtension, sizeof text);
    return text;
  }
  char format[300];
  LoadStringRaw(format, kMsgDemandedExtension, sizeof format);
  std::snprintf(text, sizeof text, format, demanded.front().c_str());
  return text;
}

std::string WithDefaultExtension(const std::string& name, int typeKey) {
  if (!ExtensionOf(name).empty() || name.empty()) return name;
  for (const FileTypeRow& row : FileTypeTable())
    if (row.type == typeKey) return name + "." + row.extension;
  return name;
}

// The folder of the top window's file for "Use Current Path": schematic, SPICE text and
// library windows their own; filter response and attribute plots none; other analysis
// windows the circuit their analysis belongs to.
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
  if (!file || file->PathName().empty()) return {};
  return fs::path(file->PathName()).parent_path().string();
}

std::string InitialDirectoryFor(int pathKind) {
  const int kind = std::clamp(pathKind, 0, 2);
  std::string& last = g_lastDirectory[kind];
  if (last.empty()) last = GetDefaultPath(kind);
  switch (PathGroups().initialPathMode) {
    case kInitialPathLast: return last;
    case kInitialPathCurrent: {
      const std::string folder = CurrentDocumentFolder();
      return folder.empty() ? GetDefaultPath(kind) : folder;
    }
    default: return GetDefaultPath(kind);
  }
}

CTypedFileDialog::CTypedFileDialog(QWidget* parent, int mode, int typeKey, bool multiple)
    : QFileDialog(parent), mode_(mode), typeKey_(typeKey) {
  setOption(QFileDialog::DontUseNativeDialog, true);
  setAcceptMode(mode == kDialogSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  setFileMode(mode == kDialogSave ? QFileDialog::AnyFile
                                  : multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  setNameFilters(FiltersOf(typeKey));
  if (g_fileDialogRect.isValid()) setGeometry(g_fileDialogRect);
  // Typing a name moves the file list to the first entry that begins with it.
  if (auto* edit = findChild<QLineEdit*>("fileNameEdit"))
    connect(edit, &QLineEdit::textEdited, this, [this](const QString& text) { ShowTypedName(text); });
  setDirectory(Utf8(InitialDirectoryFor(PathKindOfFilter(FiltersOf(typeKey).value(0)))));
  connect(this, &QFileDialog::currentChanged, this, [this](const QString& path) {
    if (onCurrentFile) onCurrentFile(path.toStdString());
  });
  // A new filter moves the dialog to its kind's folder and gives the name its extension,
  // keeping the letter case of the old one position by position.
  connect(this, &QFileDialog::filterSelected, this, [this](const QString& filter) {
    setDirectory(Utf8(InitialDirectoryFor(PathKindOfFilter(filter))));
    if (mode_ != kDialogSave) return;
    const int star = filter.indexOf("*.");
    if (star < 0) return;
    const QString extension = filter.mid(star + 2).section(' ', 0, 0).section(')', 0, 0);
    auto* edit = findChild<QLineEdit*>("fileNameEdit");
    if (!edit) return;
    QString name = edit->text();
    const int dot = name.lastIndexOf('.');
    if (dot < 0) return;
    QString old = name.mid(dot + 1), updated = extension;
    for (int i = 0; i < updated.size(); ++i)
      updated[i] = i < old.size() && old[i].isUpper() ? updated[i].toUpper() : updated[i].toLower();
    edit->setText(name.left(dot + 1) + updated);
  });
}

void CTypedFileDialog::ShowTypedName(const QString& text) {
  const QString typed = text.section('/', -1);
  for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(findChild<QListView*>("listView")),
                                  static_cast<QAbstractItemView*>(findChild<QTreeView*>("treeView"))}) {
    if (!view || !view->model()) continue;
    const QAbstractItemModel& model = *view->model();
    const QModelIndex root = view->rootIndex();
    std::vector<std::string> entries;
    for (int row = 0; row < model.rowCount(root); ++row)
      entries.push_back(model.index(row, 0, root).data().toString().toStdString());
    const int entry = FirstEntryForTypedName(entries, typed.toStdString());
    if (entry < 0) continue;
    view->scrollTo(model.index(entry, 0, root), QAbstractItemView::PositionAtTop);
    setProperty("typedMatch", Utf8(entries[static_cast<std::size_t>(entry)]));
  }
}

void CTypedFileDialog::done(int result) {
  g_fileDialogRect = geometry();
  QFileDialog::done(result);
}

void CTypedFileDialog::accept() {
  const QStringList files = selectedFiles();
  if (files.isEmpty()) return;
  std::vector<std::string> names;
  for (const QString& file : files) {
    std::string name = file.toStdString();
    if (name.find_first_of("?*") != std::string::npos) {
      QFileDialog::accept();  // a pattern: the dialog filters by it
      return;
    }
    if (mode_ == kDialogSave) {
      name = WithDefaultExtension(name, typeKey_);
      const std::string refusal = WrongExtensionMessage(name, typeKey_);
      if (!refusal.empty()) {
        ReportMessage("FB", "%s", "Warning", refusal.c_str());
        return;
      }
    } else if (!fs::exists(name)) {
      ShowFileWarning(kMsgOpenNotFound, "Open", name);
      return;
    }
    if (validator && !validator(name)) return;
    names.push_back(name);
  }
  chosen = names;
  const int kind = std::clamp(PathKindOfFilter(selectedNameFilter()), 0, 2);
  g_lastDirectory[kind] = fs::path(names.front()).parent_path().string();
  QFileDialog::accept();
}

std::string PromptTypedFileName(QWidget* parent, const std::string& initialPath, int typeKey) {
  CTypedFileDialog dialog(parent, kDialogSave, typeKey, false);
  dialog.setWindowTitle("Save As");
  if (!initialPath.empty()) dialog.selectFile(Utf8(initialPath));
  if (dialog.exec() != QDialog::Accepted || dialog.chosen.empty()) return {};
  return dialog.chosen.front();
}

CDoc* OpenDocumentInWindow(const std::string& path, int type) {
  if (CIODoc* open = FindOpenByPath(path)) {
    if (open == g_preview) g_preview = nullptr;  // the preview becomes the opened window
    ShowDocumentWindow(*open, path);
    return open;
  }
  if (type == kDocumentBinaryLibrary) {
    CLBRDoc* library = OpenLibraryDocument(path);
    if (library) AddRecentFile(library->PathName());
    return library;
  }
  CDoc* defaultDocument = DefaultDocument();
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
  document->neverSaved = false;
  document->SetDirty(0);
  AddRecentFile(document->PathName());
  ShowDocumentWindow(*document, document->PathName());
  return document;
}

CDoc* NewDocumentOfKind(int kind) {
  std::string name;
  MakeNewDocumentName(name, kind);
  CDoc* document = CreateDocumentOfKind(kind, name);
  if (!document) return nullptr;
  if (auto* circuit = dynamic_cast<CCTDoc*>(document)) {
    circuit->SetPathName(name);
    circuit->neverSaved = true;
    if (kind == kWindowSpiceText && circuit->FindTextPage() < 0) circuit->AddPage(kPageText, "Text");
    if (CTxtView* view = TextViewOf(document)) view->ReloadText();
  }
  if (CMDIView* view = DocumentWindowOf(*document).mainView) view->MaximizeAndActivate();
  return document;
}

void OpenDroppedFiles(const std::vector<std::string>& paths) {
  for (std::string path : paths) {
    std::error_code ec;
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
  if (dialog.DoModal() != kIdOk) return;
  g_newChoice = dialog.Choice();
  NewDocumentOfKind(g_newChoice);
}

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
      g_preview = nullptr;
    } else {
      ClosePreview();
    }
  }
  if (!accepted) return;
  for (std::string path : dialog.chosen) {
    const int type = GetFileDocumentType(path, kTypeForOpen, -2);
    OpenDocumentInWindow(path, type);
  }
}

bool WriteDocumentFile(CIODoc& document, const std::string& path) {
  MessageId result = kMsgOk;
  if (auto* text = dynamic_cast<CTxtDoc*>(&document)) result = SaveSpiceTextFile(*text, path);
  else result = document.WriteToFile(path);
  if (result != kMsgOk && !IsSilentMessage(result)) ReportMessage("E", result, path.c_str());
  return result == kMsgOk;
}

bool SaveDocumentWithDialog(CIODoc& document, QWidget* parent, bool saveAs) {
  std::string path = document.PathName();
  if (saveAs || document.neverSaved || path.empty()) {
    const int type = document.windowKind == kWindowSchematic  ? kDocumentCircuit
                     : document.windowKind == kWindowLibrary ? kDocumentBinaryLibrary
                                                             : kDocumentSpiceText;
    path = PromptTypedFileName(parent, path, type);
    if (path.empty()) return false;
  }
  if (!WriteDocumentFile(document, path)) return false;
  RemoveAutoSaveFile(document);
  document.SetPathName(path);
  document.neverSaved = false;
  document.SetDirty(0);
  AddRecentFile(path);
  SetDocumentTitle(document, path);
  return true;
}

void SaveAllModifiedDocuments() {
  for (CDoc* d = g_documentList.head; d; d = d->docNext) {
    auto* io = dynamic_cast<CIODoc*>(d);
    if (!io || !io->IsDirty() || io->neverSaved || !HasDocumentWindow(io) || !DocumentWindowOf(*io).mainView)
      continue;
    if (WriteDocumentFile(*io, io->PathName())) {
      RemoveAutoSaveFile(*io);
      io->SetDirty(0);
    }
  }
}

std::string AutoSavePath(const CIODoc& document) {
  const std::string name = document.PathName().empty() ? "untitled" : GetFileName(document.PathName());
  // Two documents of one name in different folders get different files.
  const std::size_t hash = std::hash<std::string>{}(document.PathName());
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".%08zx.autosave", hash & 0xffffffffu);
  return (fs::path(UserFilePath("autosave")) / (name + suffix)).string();
}

void AutoSaveModifiedDocuments() {
  std::error_code ec;
  for (CDoc* d = g_documentList.head; d; d = d->docNext) {
    auto* io = dynamic_cast<CIODoc*>(d);
    if (!io || !io->IsDirty() || !HasDocumentWindow(io)) continue;
    const std::string target = AutoSavePath(*io);
    fs::create_directories(fs::path(target).parent_path(), ec);
    // The document's own name, path and flags stay as they are: only its copy is written.
    const std::string ownPath = io->PathName();
    const bool wasDirty = io->IsDirty();
    WriteDocumentFile(*io, target);
    if (io->PathName() != ownPath) io->SetPathName(ownPath);
    io->SetDirty(wasDirty ? 1 : 0);
  }
}

void RemoveAutoSaveFile(const CIODoc& document) {
  std::error_code ec;
  fs::remove(AutoSavePath(document), ec);
}

}  // namespace qv
