/*
 * Runs file dialogs whose filters, start folder and extension checks come from a document type.
 * The constructor sets up filters and folder, a filter change adjusts folder and name, and
 * accept() checks the names before it fills chosen and stores folder and filter in FilePrompts(),
 * where the next dialog finds them. The filter list and filterText_ must stay parallel, because a
 * filter's position in the list is used as its pair index in the text.
 */
#include "platform/typed_file_dialog.h"

#include <QFileInfo>
#include <QLineEdit>
#include <algorithm>
#include <filesystem>

#include "core/document_types.h"
#include "core/paths.h"
#include "core/report_message.h"
#include "core/text_utils.h"
#include "platform/dialog2.h"
#include "platform/file_filters.h"
#include "platform/qt_text.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

constexpr int kMsgCircuitExtension = 10170;   // "File name must have an 'CIR' or 'MAC' extension."
constexpr int kMsgDemandedExtension = 10171;  // "File name must have an '%s' extension."
constexpr int kMsgOpenNotFound = 10172;       // "%s\nFile not found. ..."

// Drops the leading dot, so that "amp.cir" gives "cir", the form the type table is compared with.
std::string ExtensionOf(const std::string& name) {
  const std::string dotted = GetFileExtension(name);
  return dotted.empty() ? std::string() : dotted.substr(1);
}

}  // namespace

std::string FileFilterText(int typeKey) {
  std::string text;
  if (typeKey == -2) {
    // This order is the order of the filters in the dialog, and the remembered lastFilterIndex
    // counts in it.
    for (int id : {10121, 10120, 10119, 10122, 10132, 10123, 10124, 10143, 10109, 10125}) text += FilterTextOf(id);
  } else if (typeKey == kDocumentCircuit) {
    text = FilterTextOf(10133);
  } else if (typeKey == kDocumentSpiceText) {
    for (int id : {10122, 10107, 10108}) text += FilterTextOf(id);
  } else {
    text = FilterTextOf(10120 + typeKey);
  }
  return text;
}

std::vector<std::string> DemandedExtensions(int typeKey) {
  std::vector<std::string> out;
  for (const FileTypeRow& row : FileTypeTable()) {
    if (row.type != typeKey) continue;
    // The type's first row decides: a free rule leaves the list empty, kSaveOneOfAccepted goes on
    // collecting the type's further rows, and any other rule demands that one extension alone.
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
  // The circuit message names both extensions itself, so it needs no formatting.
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

CTypedFileDialog::CTypedFileDialog(QWidget* parent, int mode, int typeKey, bool multiple, const std::string& filterText)
    : CProgramFileDialog(parent, mode != kDialogSave, QtNameFilters(filterText.empty() ? FileFilterText(typeKey) : filterText)),
      mode_(mode), typeKey_(typeKey), filterText_(filterText.empty() ? FileFilterText(typeKey) : filterText) {
  if (mode != kDialogSave && multiple) setFileMode(QFileDialog::ExistingFiles);
  const QStringList filters = nameFilters();
  // The remembered index may come from a dialog with more filters: index 9 among three filters
  // becomes 2. With no filters the upper bound would be -1, so it is held at 0 to keep the clamp's
  // range valid.
  const int start = std::clamp(FilePrompts().lastFilterIndex, 0, std::max<int>(0, static_cast<int>(filters.size()) - 1));
  if (!filters.isEmpty()) selectNameFilter(filters[start]);
  setDirectory(Utf8(InitialDirectoryFor(PathKindOfFilterIndex(start))));
  connect(this, &QFileDialog::currentChanged, this, [this](const QString& path) {
    if (onCurrentFile) onCurrentFile(path.toStdString());
  });
  // A new filter moves the dialog to its kind's folder and gives the name its extension,
  // keeping the letter case of the old one position by position.
  connect(this, &QFileDialog::filterSelected, this, [this](const QString& filter) {
    const int index = static_cast<int>(nameFilters().indexOf(filter));
    setDirectory(Utf8(InitialDirectoryFor(PathKindOfFilterIndex(index))));
    if (mode_ != kDialogSave) return;
    const std::vector<std::string> extensions = FilterExtensionsOfPair(filterText_, index);
    if (extensions.empty()) return;
    // The case of the extension as the user had it, before Qt's own rewrite.
    const QString now = TypedName(), before = PreviousTypedName();
    // Equal base names mean that only the extension was changed, so the earlier text still shows
    // the user's letter case: from "Amp.cir" and a MAC filter comes "Amp.mac". With different base
    // names the earlier text belongs to another file, and the current one is used.
    const bool rewritten = !before.isEmpty() && QFileInfo(now).completeBaseName() == QFileInfo(before).completeBaseName();
    const std::string name = fs::path((rewritten ? before : now).toStdString()).filename().string();
    SetTypedName(Utf8(ReplaceExtensionKeepingCase(name, extensions.front())));
  });
}

int CTypedFileDialog::PathKindOfFilterIndex(int index) const {
  const std::vector<std::string> extensions = FilterExtensionsOfPair(filterText_, index);
  if (extensions.empty()) return kPathKindData;
  // The table is searched by path, so a made-up name carries the filter's first extension. An
  // extension without a row counts as data.
  const int row = FileTypeRowOfPath("x." + extensions.front());
  return row < 0 ? kPathKindData : FileTypeTable()[static_cast<std::size_t>(row)].pathKind;
}

void CTypedFileDialog::StartWithName(const std::string& path) {
  if (path.empty()) return;
  const int index = FilterIndexOfName(filterText_, path);
  // A name that no filter lists keeps the filter the constructor selected; likewise a name without
  // a folder keeps the starting folder.
  if (index >= 0) selectNameFilter(nameFilters().value(index));
  if (fs::path(path).has_parent_path()) setDirectory(Utf8(fs::path(path).parent_path().string()));
  selectFile(Utf8(fs::path(path).filename().string()));
}

// Each early return without a call to QFileDialog::accept() keeps the dialog open. With several
// files, one refused name refuses them all, since chosen is filled only after the loop.
void CTypedFileDialog::accept() {
  const QStringList files = selectedFiles();
  if (files.isEmpty()) return;
  std::vector<std::string> names;
  for (const QString& file : files) {
    std::string name = file.toStdString();
    // This way out comes before chosen is set and before folder and filter are remembered.
    if (name.find_first_of("?*") != std::string::npos) {
      QFileDialog::accept();  // a pattern: the dialog filters by it
      return;
    }
    if (mode_ == kDialogSave) {
      // The extension is added before the check, so a bare name passes with its type's first
      // extension and only a wrong one is refused.
      name = WithDefaultExtension(name, typeKey_);
      const std::string refusal = WrongExtensionMessage(name, typeKey_);
      if (!refusal.empty()) {
        ReportMessage("FB", "%s", "Warning", refusal.c_str());
        return;
      }
    } else if (!fs::exists(name)) {
      char format[300];
      LoadStringRaw(format, kMsgOpenNotFound, sizeof format);
      ReportMessage("FB", format, "Open", name.c_str());
      return;
    }
    // Runs last, so the caller's check sees a name that already has its extension or, when
    // opening, exists.
    if (validator && !validator(name)) return;
    names.push_back(name);
  }
  chosen = names;
  const int index = static_cast<int>(nameFilters().indexOf(selectedNameFilter()));
  // The names are not empty here, and the first one's folder stands for the whole selection. The
  // clamp keeps the kind within the folder slots 0 to 2.
  FilePrompts().lastDirectory[static_cast<std::size_t>(std::clamp(PathKindOfFilterIndex(index), 0, 2))] =
      fs::path(names.front()).parent_path().string();
  FilePrompts().lastFilterIndex = std::max(0, index);
  QFileDialog::accept();
}

std::string PromptTypedFileName(QWidget* parent, const std::string& initialPath, int typeKey) {
  return PromptTypedFileNameFrom(parent, initialPath, {}, typeKey);
}

std::string PromptTypedFileNameFrom(QWidget* parent, const std::string& initialPath, const std::string& filterText,
                                    int typeKey) {
  CTypedFileDialog dialog(parent, kDialogSave, typeKey, false, filterText);
  dialog.setWindowTitle("Save As");
  dialog.StartWithName(initialPath);
  // An accepted pattern leaves chosen empty, so the result code alone does not prove that there is
  // a name.
  if (RunCountedModal(dialog) != QDialog::Accepted || dialog.chosen.empty()) return {};
  return dialog.chosen.front();
}

}  // namespace qv
