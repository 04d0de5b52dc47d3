/*
 * Finds a model by name and brings up the library window that holds it. The dialog edits nothing
 * but a remembered choice: OnInitDialog loads it into the controls and OnOK writes it back.
 * RunFindModelName then passes that choice to FindModelFrom, which runs Search and reports a miss.
 * Search works through the scopes and leaves the selecting to ShowMatch.
 */
#include "netlist/ui/find_model_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/paths.h"
#include "core/report_message.h"
#include "netlist/models/library_editing.h"
#include "netlist/ui/library_window.h"
#include "platform/control_ids.h"
#include "platform/qt_text.h"

namespace qv {
namespace {

constexpr MessageId kMsgNoItemsFound = 15049;

// The type is switched before the model is selected because the match index counts models within
// its own type. SelectType also selects the first model itself, so SelectModel has to come last.
bool ShowMatch(CLBRView& view, const std::optional<LibraryMatch>& match) {
  if (!match) return false;
  if (match->type != view.CurrentType()) view.SelectType(match->type);
  view.SelectModel(match->index);
  view.MaximizeAndActivate();
  return true;
}

bool Search(CLBRView& view, int where, const std::string& name) {
  if (where == kSearchCurrentType) return ShowMatch(view, FindModelInType(view.Library(), view.CurrentType(), name));
  if (where == kSearchCurrentLibrary)
    return ShowMatch(view, FindModelInLibrary(view.Library(), view.CurrentType(), name));
  // The disk scope widens step by step: this library, the other open library windows, then files.
  // The inner calls pass the library scope, which returns above, so the recursion goes one level
  // deep.
  if (Search(view, kSearchCurrentLibrary, name)) return true;
  for (CDoc* d = g_documentList.head; d; d = d->docNext)
    if (CLBRView* other = LibraryViewOf(d); other && other != &view && Search(*other, kSearchCurrentLibrary, name))
      return true;
  // Every folder of the library path: the user's own library folder and the program's.
  LibraryMatch match;
  std::string file, folder;
  // Stops at the first folder that yields a file, or when the path has no further entry.
  for (int entry = 0; file.empty() && GetPathEntry(kPathLibrary, folder, entry); ++entry)
    file = FindModelOnDisk(folder, name, match);
  if (file.empty()) return false;
  CLBRView* opened = LibraryViewOf(OpenLibraryDocument(file));
  // A file that matched but could not be opened has no view and counts as not found.
  return opened && ShowMatch(*opened, match);
}

}  // namespace

FindModelChoice& LastFindModelChoice() {
  static FindModelChoice choice;
  return choice;
}

CFindModelDlg::CFindModelDlg(QWidget* parent) : CDialog2(kFindModelDialog, static_cast<PointValue*>(nullptr), parent) {
  setWindowTitle("Find Model Name");
  auto* layout = new QVBoxLayout(Body());
  const std::pair<int, const char*> kChoices[] = {{kSearchCurrentType, "Search Current Type"},
                                                  {kSearchCurrentLibrary, "Search Current Library"},
                                                  {kSearchDisk, "Search Disk"}};
  int k = 0;
  for (const auto& [id, text] : kChoices) {
    choices_[k] = new QRadioButton(text, Body());
    SetControlId(choices_[k], id);
    layout->addWidget(choices_[k++]);
  }
  name_ = new QLineEdit(Body());
  name_->setMaxLength(30);
  SetControlId(name_, kFindModelNameEdit);
  layout->addWidget(name_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Body());
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
  connect(buttons, &QDialogButtonBox::rejected, this, [this] { OnCancel(); });
  layout->addWidget(buttons);
}

// Relies on the three ids being consecutive: 18302 - 18301 gives button 1. Other ids give null.
QRadioButton* CFindModelDlg::Choice(int id) const {
  const int k = id - kSearchCurrentType;
  return k >= 0 && k < 3 ? choices_[k] : nullptr;
}

void CFindModelDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  const FindModelChoice& last = LastFindModelChoice();
  if (QRadioButton* choice = Choice(last.where)) choice->setChecked(true);
  name_->setText(Utf8(last.name));
  // The old name is selected so that typing replaces it.
  name_->selectAll();
  name_->setFocus();
}

void CFindModelDlg::OnOK() {
  FindModelChoice& last = LastFindModelChoice();
  // With no button checked, the previous scope stays.
  for (int id = kSearchCurrentType; id <= kSearchDisk; ++id)
    if (Choice(id)->isChecked()) last.where = id;
  last.name = name_->text().toStdString();
  CDialog2::OnOK();
}

bool FindModelFrom(CLBRView& view, const FindModelChoice& choice) {
  if (Search(view, choice.where, choice.name)) return true;
  ReportMessage("AE", kMsgNoItemsFound);
  return false;
}

void RunFindModelName(CLBRView& view) {
  CFindModelDlg dialog(&view);
  // Cancel leaves the remembered choice as it was, since OnOK alone writes it.
  if (dialog.DoModal() != kIdOk) return;
  FindModelFrom(view, LastFindModelChoice());
}

}  // namespace qv
