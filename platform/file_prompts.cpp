/*
 * Runs Qt's own file and folder dialogs and carries a small shared state from one prompt to the
 * next. The open prompts get a start folder from OpenDirectoryFor, run PromptFileName, then hand
 * the resulting path to RememberLastDirectory, so that a later prompt of the same path kind can
 * start there. PromptFileName builds the general dialog, whose accept() checks the extension and
 * leaves the name in chosen; an empty chosen counts as a cancel. PromptFolder uses the base dialog
 * directly, since a folder has no extension to check.
 */
#include "platform/file_prompts.h"

#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QTreeView>
#include <algorithm>
#include <filesystem>

#include "core/path_groups.h"
#include "core/paths.h"
#include "core/report_message.h"
#include "core/state_registry.h"
#include "core/typed_name_search.h"
#include "platform/dialog2.h"
#include "platform/file_filters.h"
#include "platform/qt_text.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// The general dialog: refuses names the filter does not list and gives a name the
// extension of a newly chosen filter.
class CGeneralFileDialog : public CProgramFileDialog {
 public:
  CGeneralFileDialog(QWidget* parent, bool open, const std::string& filterText)
      : CProgramFileDialog(parent, open, QtNameFilters(filterText)), extensions_(FilterExtensions(filterText)) {}
  // A new filter: Qt's save form gives the name the filter's first extension itself.
  std::string chosen;

 protected:
  // Returning without the base accept() keeps the dialog open, so the user can correct the name.
  // The base call may still hold it open itself, for instance to ask about overwriting.
  void accept() override {
    const QStringList files = selectedFiles();
    if (files.isEmpty()) return;
    const std::string name = files.front().toStdString();
    // A name with ? or * is a pattern, not a file to hand back: it skips the extension check and
    // does not set chosen.
    if (name.find_first_of("?*") == std::string::npos) {
      if (!extensions_.empty() && !HasListedExtension(name, extensions_)) {
        ReportMessage("FB", "%s", "Warning", ExtensionListMessage(extensions_).c_str());
        return;
      }
      chosen = name;
    }
    QFileDialog::accept();
  }

 private:
  std::vector<std::string> extensions_;
};

}  // namespace

FilePromptState& FilePrompts() {
  static FilePromptState state;
  return state;
}

namespace {
// A reset forgets what the dialogs remembered; the installed folder hook stays.
const bool g_registered = RegisterStateReset([] {
  FilePromptState& state = FilePrompts();
  // The hook is moved out first because assigning a fresh state would drop it.
  auto folderHook = std::move(state.currentDocumentFolder);
  state = FilePromptState{};
  state.currentDocumentFolder = std::move(folderHook);
});
}  // namespace

// Kinds outside 0 to 2 are clamped: -1 reads as 0 and 7 as 2. A blank last folder is filled with
// the kind's default path whatever the mode, so kInitialPathLast has a folder to give before the
// first OK.
std::string InitialDirectoryFor(int pathKind) {
  const int kind = std::clamp(pathKind, 0, 2);
  std::string& last = FilePrompts().lastDirectory[static_cast<std::size_t>(kind)];
  if (last.empty()) last = GetDefaultPath(kind);
  switch (PathGroups().initialPathMode) {
    case kInitialPathLast: return last;
    case kInitialPathCurrent: {
      const std::string folder = FilePrompts().currentDocumentFolder ? FilePrompts().currentDocumentFolder() : std::string();
      return folder.empty() ? GetDefaultPath(kind) : folder;
    }
    default: return GetDefaultPath(kind);
  }
}

CProgramFileDialog::CProgramFileDialog(QWidget* parent, bool open, const QStringList& nameFilters) : QFileDialog(parent) {
  // The desktop's native dialog has no fileNameEdit, listView or treeView child, so the lookups
  // below and in ShowTypedName depend on this option.
  setOption(QFileDialog::DontUseNativeDialog, true);
  setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  if (!open && FilePrompts().overwritePromptOff) setOption(QFileDialog::DontConfirmOverwrite, true);
  if (!nameFilters.isEmpty()) setNameFilters(nameFilters);
  if (FilePrompts().dialogRect.isValid()) setGeometry(FilePrompts().dialogRect);
  if (auto* edit = findChild<QLineEdit*>("fileNameEdit")) {
    // textEdited comes from the user's typing, while textChanged also comes from setText. The list
    // therefore moves for typing alone, but the previous name is kept for changes made by code
    // too: after amp.cir becomes amp.lib, previousName_ is amp.cir.
    connect(edit, &QLineEdit::textEdited, this, [this](const QString& text) { ShowTypedName(text); });
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) {
      previousName_ = currentName_;
      currentName_ = text;
    });
  }
}

QString CProgramFileDialog::TypedName() const {
  const auto* edit = findChild<QLineEdit*>("fileNameEdit");
  return edit ? edit->text() : QString();
}

void CProgramFileDialog::SetTypedName(const QString& name) {
  if (auto* edit = findChild<QLineEdit*>("fileNameEdit")) edit->setText(name);
}

void CProgramFileDialog::ShowTypedName(const QString& text) {
  const QString typed = text.section('/', -1);
  // Both the list and the detail view are handled, whichever is showing. A view without a match
  // stays where it is.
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

void CProgramFileDialog::done(int result) {
  // OK and Cancel both end here, so a cancelled dialog's place is remembered as well.
  FilePrompts().dialogRect = geometry();
  QFileDialog::done(result);
}

int PromptFileName(int filterId, bool open, QWidget* parent, const std::string& initialDirectory, std::string& path,
                   const std::string& filterText, const std::string& title, int* filterIndex) {
  std::string filter = filterText.empty() ? FilterTextOf(filterId) : filterText;
  if (filter.size() > 512) filter.resize(512);
  CGeneralFileDialog dialog(parent, open, filter);
  if (filterId == kWaveformFilter) dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  dialog.setWindowTitle(Utf8(title));
  // A path list such as /a;/b starts in /a; without a semicolon, find gives npos and substr keeps
  // the whole text.
  std::string folder = initialDirectory.substr(0, initialDirectory.find(';'));
  if (folder.empty() && !path.empty()) folder = fs::path(path).parent_path().string();
  if (!folder.empty()) dialog.setDirectory(Utf8(folder));
  // Selected after the directory is set, because a bare file name is looked up in the dialog's
  // current folder.
  if (!path.empty()) dialog.selectFile(Utf8(fs::path(path).filename().string()));
  const QStringList filters = dialog.nameFilters();
  if (filterIndex && *filterIndex >= 0 && *filterIndex < filters.size()) dialog.selectNameFilter(filters[*filterIndex]);
  if (RunCountedModal(dialog) != QDialog::Accepted || dialog.chosen.empty()) {
    path.clear();
    return -1;
  }
  path = dialog.chosen;
  const int index = static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
  if (filterIndex) *filterIndex = index;
  return index;
}

void RememberLastDirectory(int pathKind, const std::string& chosenPath) {
  // A cancelled prompt leaves path empty, so the open prompts can call this without testing the
  // result.
  if (chosenPath.empty()) return;
  FilePrompts().lastDirectory[static_cast<std::size_t>(std::clamp(pathKind, 0, 2))] =
      fs::path(chosenPath).parent_path().string();
}

std::string OpenDirectoryFor(int pathKind) {
  const int kind = std::clamp(pathKind, 0, 2);
  const std::string start = InitialDirectoryFor(kind);
  // Only the default path may be replaced below; another start folder is taken as it is, even with
  // no files in it.
  if (start != GetDefaultPath(kind)) return start;
  // Nothing opened yet: an empty first folder (the user's own library folder of a new
  // user) gives way to the first folder of the kind's path that holds files.
  std::string folder;
  for (int entry = 0; GetPathEntry(kind, folder, entry); ++entry) {
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty range instead of an
    // exception, and the search goes on to the next entry. Subfolders do not count as files.
    for (const fs::directory_entry& file : fs::directory_iterator(folder, ec))
      if (file.is_regular_file(ec)) return folder;
  }
  return start;
}

int PromptOpenFileName(QWidget* parent, int pathKind, std::string& path, int filterId, const std::string& title,
                       int* filterIndex) {
  const int index = PromptFileName(filterId, true, parent, OpenDirectoryFor(pathKind), path, {}, title, filterIndex);
  RememberLastDirectory(pathKind, path);
  return index;
}

int PromptOpenFileNameFrom(QWidget* parent, int pathKind, std::string& path, const std::string& filterText,
                           const std::string& title) {
  const int index = PromptFileName(0, true, parent, OpenDirectoryFor(pathKind), path, filterText, title);
  RememberLastDirectory(pathKind, path);
  return index;
}

// Leaves the last folders as they were; a caller that wants this one remembered calls
// RememberLastDirectory itself.
int PromptSaveFileName(QWidget* parent, const std::string& directory, std::string& path, int filterId,
                       const std::string& title) {
  return PromptFileName(filterId, false, parent, directory, path, {}, title);
}

std::string PromptFolder(QWidget* parent, const std::string& title, const std::string& startFolder) {
  CProgramFileDialog dialog(parent, true, {});
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  dialog.setWindowTitle(Utf8(title));
  std::error_code ec;
  const bool startExists = !startFolder.empty() && fs::is_directory(startFolder, ec);
  dialog.setDirectory(startExists ? Utf8(startFolder) : QDir::currentPath());
  if (RunCountedModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  // Normalizing turns /a/b/../c/ into /a/c/, and the slash is then dropped to give /a/c. The size
  // test keeps the root folder / whole.
  std::string folder = fs::path(dialog.selectedFiles().front().toStdString()).lexically_normal().string();
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

}  // namespace qv
