/*
 * Leads the user through three pages that import the subcircuits and models of a SPICE file into
 * the editor's library. CheckFile turns the typed name into resolved_, and the later pages read
 * the file from there. Append may rewrite that file on disk, showing the Import page runs the
 * import pass as a preview, and Finish runs the pass again to add the components, handing it the
 * preview's lines. The text is read from disk anew at each of these steps, so a suffix appended in
 * between is seen by the next one.
 */
#include "libedit/ui/import_wizard.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "circuit/circuit_file.h"
#include "core/paths.h"
#include "core/report_message.h"
#include "libedit/library_groups.h"
#include "libedit/library_import.h"
#include "libedit/ui/component_editor.h"
#include "platform/control_ids.h"
#include "platform/dialog2.h"
#include "platform/file_filters.h"
#include "platform/file_prompts.h"
#include "platform/qt_text.h"

namespace qv {

namespace {

namespace fs = std::filesystem;

// Picks one template among several for a new component; "Unknown" gives a generic one.
class CChooseTemplateDlg : public CDialog2 {
 public:
  // Row 0 is "Unknown" and candidate i stands at row i + 1. The proposal is only marked in its
  // text; row 0 is preselected, so OK without a choice means "Unknown".
  CChooseTemplateDlg(QWidget* parent, const ComponentDefinition& incoming,
                     const std::vector<const ComponentDefinition*>& candidates, const ComponentDefinition* proposal)
      : CDialog2(13029, static_cast<PointValue*>(nullptr), parent), candidates_(candidates) {
    setWindowTitle(Utf8("Choose a Template for " + incoming.name));
    setObjectName("ChooseTemplate");
    auto* layout = new QVBoxLayout(Body());
    list_ = new QListWidget;
    list_->setObjectName("Templates");
    SetControlId(list_, 13028);
    list_->addItem("Unknown");
    for (const ComponentDefinition* c : candidates)
      list_->addItem(Utf8(c->name + (c == proposal ? "  (proposed)" : "") + "    " + c->shapeName + "    " + c->memo));
    list_->setCurrentRow(0);
    layout->addWidget(list_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    AddCommandButton(this, buttons, kIdOk, "OK")->setObjectName("OK");
    AddCommandButton(this, buttons, kIdCancel, "Cancel")->setObjectName("Cancel");
    layout->addLayout(buttons);
  }
  void OnCommand(int id) override {
    if (id == kIdOk) OnOK();
    else if (id == kIdCancel) OnCancel();
  }
  void OnOK() override {
    const int row = list_->currentRow();
    // Undoes the shift of the list: row 3 gives candidates_[2]. Row 0, or -1 when no row is
    // current, gives the generic component.
    chosen = row <= 0 ? &NotFoundComponent() : candidates_[static_cast<std::size_t>(row - 1)];
    CloseDialog(kIdOk);
  }
  // Stays null when the dialog is cancelled, and Preview's chooser passes that null on to the
  // import pass.
  const ComponentDefinition* chosen = nullptr;

 private:
  std::vector<const ComponentDefinition*> candidates_;
  QListWidget* list_;
};

class CCompImportSheet : public CDialog2 {
 public:
  CCompImportSheet(QWidget* parent, CComponentEditorDlg& editor)
      : CDialog2(13000, static_cast<PointValue*>(nullptr), parent), editor_(editor) {
    setWindowTitle("Component Import");
    setObjectName("ComponentImport");
    auto* layout = new QVBoxLayout(Body());
    // The pages are added in the order File, Suffix, Import. Their indexes 0, 1 and 2 are what
    // ShowPage, OnCommand and OnOK compare with, so a new or moved page means changing those too.
    pages_ = new QStackedWidget;
    layout->addWidget(pages_, 1);
    // File page.
    auto* file = new QWidget;
    auto* fileLayout = new QVBoxLayout(file);
    fileLayout->addWidget(new QLabel("SPICE library file with the subcircuits and models to import:"));
    auto* fileRow = new QHBoxLayout;
    path_ = new QLineEdit(Utf8(ImportWizardKept().libraryPath));
    path_->setObjectName("LibraryFile");
    path_->setMaxLength(260);
    SetControlId(path_, 13023);
    fileRow->addWidget(path_, 1);
    AddCommandButton(this, fileRow, 13016, "Browse...");
    fileLayout->addLayout(fileRow);
    copy_ = new QCheckBox(Utf8("Copy the above file to the library directory " + GetDefaultPath(kPathLibrary)));
    copy_->setObjectName("CopyFile");
    copy_->setChecked(true);
    SetControlId(copy_, 12622);
    fileLayout->addWidget(copy_);
    fileLayout->addStretch(1);
    pages_->addWidget(file);
    // Suffix page.
    auto* suffix = new QWidget;
    auto* suffixLayout = new QVBoxLayout(suffix);
    suffixLayout->addWidget(new QLabel("Suffix appended to every subcircuit name of the file (optional):"));
    auto* suffixRow = new QHBoxLayout;
    suffix_ = new QLineEdit(Utf8(ImportWizardKept().suffix));
    suffix_->setObjectName("Suffix");
    suffix_->setMaxLength(50);
    SetControlId(suffix_, 13024);
    suffixRow->addWidget(suffix_, 1);
    AddCommandButton(this, suffixRow, 13017, "Append")->setObjectName("Append");
    suffixLayout->addLayout(suffixRow);
    suffixLines_ = new QListWidget;
    suffixLines_->setObjectName("SuffixMessages");
    suffixLayout->addWidget(suffixLines_, 1);
    pages_->addWidget(suffix);
    // Import page.
    auto* import = new QWidget;
    auto* importLayout = new QVBoxLayout(import);
    importLayout->addWidget(new QLabel("Part Status"));
    status_ = new QListWidget;
    status_->setObjectName("PartStatus");
    SetControlId(status_, 13020);
    importLayout->addWidget(status_, 1);
    pages_->addWidget(import);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    back_ = AddCommandButton(this, buttons, kBack, "< &Back");
    back_->setObjectName("Back");
    next_ = AddCommandButton(this, buttons, kNext, "&Next >");
    next_->setObjectName("Next");
    finish_ = AddCommandButton(this, buttons, kFinish, "Finish");
    finish_->setObjectName("Finish");
    AddCommandButton(this, buttons, kIdCancel, "Cancel")->setObjectName("Cancel");
    layout->addLayout(buttons);
    resize(620, 420);
    // Must come last, since it uses the page stack and all three wizard buttons.
    ShowPage(0);
  }

  void OnCommand(int id) override {
    switch (id) {
      case 13016: {
        std::string name = path_->text().toStdString();
        PromptOpenFileName(this, kPathKindLibrary, name, kSpiceLibraryFilter, "Import Library");
        // An empty name leaves the field as it was.
        if (!name.empty()) path_->setText(QString::fromStdString(name));
        break;
      }
      case 13017: Append(); break;
      case kBack: ShowPage(pages_->currentIndex() - 1); break;
      case kNext:
        // Only leaving the File page is checked; a bad name keeps the user there. Leaving the
        // Suffix page applies nothing, as only the Append button rewrites the file.
        if (pages_->currentIndex() == 0 && !CheckFile()) break;
        ShowPage(pages_->currentIndex() + 1);
        break;
      case kFinish: Finish(); break;
      case kIdCancel: OnCancel(); break;
      default: break;
    }
  }
  // The default action moves forward page by page and finishes on the last one. It goes through
  // OnCommand so that the File page's check still applies.
  void OnOK() override {
    if (pages_->currentIndex() == 2) Finish();
    else OnCommand(kNext);
  }

  bool added = false;

 private:
  // The wizard buttons.
  static constexpr int kBack = 0x3023, kNext = 0x3024, kFinish = 0x3025;

  // Numbers outside 0 to 2 are ignored, such as the -1 that Back would ask for on the first page.
  // The preview is made anew each time the Import page is shown, so it follows changes made after
  // going back.
  void ShowPage(int n) {
    if (n < 0 || n > 2) return;
    pages_->setCurrentIndex(n);
    back_->setEnabled(n > 0);
    next_->setEnabled(n < 2);
    finish_->setEnabled(n == 2);
    (n == 2 ? finish_ : next_)->setDefault(true);
    if (n == 2) Preview();
  }

  // The File page's check: a name that resolves along the library path list.
  bool CheckFile() {
    std::string name = path_->text().trimmed().toStdString();
    // Kept before the checks, and as typed rather than resolved, so even a rejected name is
    // offered again the next time the wizard opens.
    ImportWizardKept().libraryPath = name;
    if (name.empty()) {
      ReportMessage("PE", this, kMsgMissingImportFileName);
      path_->setFocus();
      return false;
    }
    const MessageId result = ResolveFilePath(name, kPathLibrary);
    if (result != kMsgOk) {
      ReportMessage("PEt", this, result, name.c_str());
      path_->setFocus();
      return false;
    }
    // Set only on success; after a failed check it still holds the last name that resolved.
    resolved_ = name;
    return true;
  }

  // A selected group is the target itself, a selected component stands for the group it belongs
  // to. With neither, the library is set to null even if one is current.
  ImportTarget Target() const {
    ImportTarget target;
    target.library = editor_.CurrentLibrary();
    if (ComponentGroup* g = editor_.CurrentGroup()) target.groupId = g->id;
    else if (ComponentDefinition* d = editor_.CurrentDefinition()) target.groupId = d->groupId;
    else target.library = nullptr;
    return target;
  }

  // Checks the file name again before reading. With an empty suffix the file is left alone and
  // only the messages are listed.
  void Append() {
    suffixLines_->clear();
    ImportWizardKept().suffix = suffix_->text().toStdString();
    std::string text;
    if (!CheckFile() || !ReadWholeFile(resolved_, text)) return;
    std::vector<std::string> lines;
    const std::string rewritten = AppendSuffixToLibraryText(text, ImportWizardKept().suffix, lines);
    if (!ImportWizardKept().suffix.empty() && rewritten != text) {
      // The new text goes to a free name beside the file, which then takes its place.
      std::string temporary;
      // For parts.lib this tries parts.0, then parts.1 and so on until a name is not in use.
      for (int n = 0;; ++n) {
        temporary = fs::path(resolved_).replace_extension(std::to_string(n)).string();
        if (!fs::exists(temporary)) break;
      }
      std::ofstream out(temporary, std::ios::binary);
      out << rewritten;
      // Closing flushes the text, so the test of the stream below also covers a write that failed
      // late. Only then may the new file replace the old one; the error code keeps a failed rename
      // from throwing.
      out.close();
      std::error_code ec;
      if (out) fs::rename(temporary, resolved_, ec);
    }
    for (std::string& line : lines) {
      // "Library " is 8 characters long, so the file name lands behind it: "Library contains 3"
      // becomes "Library parts.lib contains 3".
      if (line.rfind("Library contains", 0) == 0) line.insert(8, fs::path(resolved_).filename().string() + " ");
      suffixLines_->addItem(Utf8(line));
    }
  }

  void Preview() {
    status_->clear();
    // Cleared before the read, so that an unreadable file leaves no lines of an earlier preview
    // for Finish.
    previewLines_.clear();
    std::string text;
    if (!ReadWholeFile(resolved_, text)) {
      status_->addItem(Utf8("Can't open " + resolved_));
      return;
    }
    auto chooser = [this](const ComponentDefinition& incoming, const std::vector<const ComponentDefinition*>& candidates,
                          const ComponentDefinition* proposal) -> const ComponentDefinition* {
      CChooseTemplateDlg choose(this, incoming, candidates, proposal);
      choose.DoModal();
      // The pointer refers to a component definition, not to the dialog, so it stays valid after
      // the dialog is gone.
      return choose.chosen;
    };
    const ImportPassResult r = RunImportPass(text, fs::path(resolved_).filename().string(), Target(), true, chooser);
    previewLines_ = r.lines;
    for (const std::string& line : r.lines) status_->addItem(Utf8(line));
  }

  // Runs the pass without a chooser, so no template dialog opens here; the preview's lines go in
  // instead. The file is registered even when the pass changed nothing, but not when it can't be
  // read. The sheet closes in each case.
  void Finish() {
    std::string text;
    if (ReadWholeFile(resolved_, text)) {
      const ImportPassResult r =
          RunImportPass(text, fs::path(resolved_).filename().string(), Target(), false, nullptr, previewLines_);
      added = r.changed;
      RegisterLibraryFile(resolved_, copy_->isChecked(), GetDefaultPath(kPathLibrary));
    }
    CloseDialog(kIdOk);
  }

  CComponentEditorDlg& editor_;
  QStackedWidget* pages_;
  QLineEdit* path_;
  QCheckBox* copy_;
  QLineEdit* suffix_;
  QListWidget* suffixLines_;
  QListWidget* status_;
  QPushButton *back_, *next_, *finish_;
  // Empty until the File page's check has passed once; Append, Preview and Finish work on this
  // path, not on the text of the field.
  std::string resolved_;
  std::vector<std::string> previewLines_;
};

}  // namespace

// Returned by reference, and the pages write straight into it, so cancelling the wizard does not
// undo what was typed and checked.
ImportWizardChoices& ImportWizardKept() {
  static ImportWizardChoices kept;
  return kept;
}

bool RunImportWizard(QWidget* parent, CComponentEditorDlg& editor) {
  CCompImportSheet sheet(parent, editor);
  // The dialog's result is not needed: added turns true only in Finish, so a cancelled wizard
  // returns false.
  sheet.DoModal();
  return sheet.added;
}

}  // namespace qv
