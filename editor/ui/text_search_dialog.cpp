/*
 * Builds the Search and Replace dialogs of a text page and the commands that open them. One class
 * serves both: the id decides which controls the constructor makes, and the pointers left null in
 * Search tell the other methods which dialog they are in. Texts and Whole Word travel through the
 * shared TextSearch() state: OnInitDialog loads it into the controls, TakeTexts stores it back,
 * and the searches read it from there. Search closes before its caller searches, while Replace
 * works on the editor from OnCommand and stays open.
 */
#include "editor/ui/text_search_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "editor/text_search.h"
#include "editor/ui/text_edit_window.h"
#include "platform/control_ids.h"

namespace qv {
namespace {

constexpr int kFindCombo = 115, kReplaceCombo = 117, kWholeWord = 5706, kResult = 1318;
constexpr int kFindNext = 5730, kReplaceOne = 5731, kReplaceAllButton = 5732, kCloseButton = 23;

// One position for each dialog, handed to CDialog2 by address, so it outlives the dialog object.
PointValue g_searchPosition{-1, -1};
PointValue g_replacePosition{-1, -1};

// The current text goes in last: clear() empties an editable combo's text and the first addItem
// puts its own item there.
void FillFromHistory(QComboBox* combo, const HistoryList& history, const std::string& current) {
  std::vector<std::string> items;
  history.FillCombo(items);
  combo->clear();
  for (const std::string& item : items) combo->addItem(QString::fromLatin1(item.c_str()));
  combo->setEditText(QString::fromLatin1(current.c_str()));
}

// Latin-1 has one byte a character, so the cut at kMaxSearchText counts characters.
std::string ComboText(const QComboBox* combo) {
  return combo->currentText().toLatin1().toStdString().substr(0, kMaxSearchText);
}

}  // namespace

CTextSearchDlg::CTextSearchDlg(QWidget* parent, CTxtEditWnd& editor, int id)
    : CDialog2(id, id == kReplaceDialog ? &g_replacePosition : &g_searchPosition, parent), editor_(editor) {
  const bool replacing = id == kReplaceDialog;
  setWindowTitle(replacing ? "Replace" : "Search");
  setObjectName(replacing ? "ReplaceDialog" : "SearchDialog");
  auto* grid = new QGridLayout(Body());
  findCombo = new QComboBox;
  findCombo->setEditable(true);
  findCombo->setMinimumWidth(MapDialogUnitsX(this, 150));
  findCombo->setObjectName("FindWhat");
  SetControlId(findCombo, kFindCombo);
  auto* findLabel = new QLabel("Find What:");
  findLabel->setBuddy(findCombo);
  grid->addWidget(findLabel, 0, 0);
  grid->addWidget(findCombo, 0, 1);
  int row = 1;
  if (replacing) {
    replaceCombo = new QComboBox;
    replaceCombo->setEditable(true);
    replaceCombo->setObjectName("ReplaceWith");
    SetControlId(replaceCombo, kReplaceCombo);
    auto* replaceLabel = new QLabel("Replace With:");
    replaceLabel->setBuddy(replaceCombo);
    grid->addWidget(replaceLabel, row, 0);
    grid->addWidget(replaceCombo, row++, 1);
  }
  wholeWord = new QCheckBox("Whole Word");
  wholeWord->setObjectName("WholeWord");
  SetControlId(wholeWord, kWholeWord);
  grid->addWidget(wholeWord, row++, 1);
  auto* buttons = new QVBoxLayout;
  if (replacing) {
    result = new QLabel;
    result->setObjectName("Result");
    SetControlId(result, kResult);
    grid->addWidget(result, row++, 0, 1, 2);
    findNext_ = AddCommandButton(this, buttons, kFindNext, "&Find Next");
    findNext_->setDefault(true);
    replace_ = AddCommandButton(this, buttons, kReplaceOne, "&Replace");
    AddCommandButton(this, buttons, kReplaceAllButton, "Replace &All");
    AddCommandButton(this, buttons, kCloseButton, "&Close");
  } else {
    AddCommandButton(this, buttons, kIdOk, "&OK")->setDefault(true);
    AddCommandButton(this, buttons, kIdCancel, "&Cancel");
  }
  AddCommandButton(this, buttons, kIdHelp, "&Help...");
  buttons->addStretch(1);
  // The buttons fill the third column beside the rows used so far: row is 2 here in Search and 4
  // in Replace.
  grid->addLayout(buttons, 0, 2, row, 1);
  if (replacing) {
    connect(findCombo, &QComboBox::editTextChanged, this, [this] { UpdateButtons(); });
    connect(findCombo, &QComboBox::currentIndexChanged, this, [this] { UpdateButtons(); });
  }
}

void CTextSearchDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  TextSearchState& s = TextSearch();
  FillFromHistory(findCombo, s.findHistory, s.findText);
  if (replaceCombo) FillFromHistory(replaceCombo, s.replaceHistory, s.replaceText);
  wholeWord->setChecked(s.wholeWord != 0);
  findCombo->lineEdit()->selectAll();
  findCombo->setFocus();
  // Needed although the combo's signals call it too: with no history and no find text the edit
  // text never changes, no signal comes, and the buttons would stay enabled.
  UpdateButtons();
}

void CTextSearchDlg::UpdateButtons() {
  if (!findNext_) return;
  const bool any = !findCombo->currentText().isEmpty();
  findNext_->setEnabled(any);
  replace_->setEnabled(any);
}

// The texts and Whole Word go into the search state and to the front of their histories.
void CTextSearchDlg::TakeTexts(bool replacing) {
  TextSearchState& s = TextSearch();
  s.wholeWord = wholeWord->isChecked() ? 1 : 0;
  // The text must be read before FillFromHistory, which clears the combo; the refill then shows
  // the cut text.
  s.findText = ComboText(findCombo);
  s.findHistory.Add(s.findText);
  FillFromHistory(findCombo, s.findHistory, s.findText);
  if (replacing && replaceCombo) {
    s.replaceText = ComboText(replaceCombo);
    s.replaceHistory.Add(s.replaceText);
    FillFromHistory(replaceCombo, s.replaceHistory, s.replaceText);
  }
}

void CTextSearchDlg::OnOK() {
  if (replaceCombo) return;  // Enter in Replace is Find Next (its default button)
  // Stored before closing, as FindInTextPage reads the state once DoModal returns.
  TakeTexts(false);
  CloseDialog(kIdOk);
}

void CTextSearchDlg::OnCommand(int id) {
  TextSearchState& s = TextSearch();
  switch (id) {
    case kIdOk: OnOK(); break;
    case kIdCancel:
    case kCloseButton: CloseDialog(kIdCancel); break;
    case kFindNext:
      TakeTexts(true);
      // s refers to the shared state, so it already holds what TakeTexts has just stored.
      FindNext(editor_.Editor(), s.findText, nullptr, s.wholeWord, true);
      editor_.RefreshIfChanged();
      break;
    case kReplaceOne:
      TakeTexts(true);
      FindNext(editor_.Editor(), s.findText, &s.replaceText, s.wholeWord, true);
      editor_.RefreshIfChanged();
      break;
    case kReplaceAllButton: {
      TakeTexts(true);
      // Override cursors stack in Qt, so without the matching restore the wait cursor would stay.
      QApplication::setOverrideCursor(Qt::WaitCursor);
      const int count = ReplaceAll(editor_.Editor(), s.findText, s.replaceText, s.wholeWord);
      QApplication::restoreOverrideCursor();
      result->setText(QString("%1 occurrences changed.").arg(count));
      editor_.RefreshIfChanged();
      break;
    }
    default: break;
  }
}

// A selection replaces the find text when prompting or when there is none yet. The second test
// then looks again: a repeat with no earlier text but "abc" selected searches for "abc" without
// the dialog. Cancelling leaves the selection as the find text, but does not add it to the
// history, which is done in TakeTexts.
void FindInTextPage(QWidget* parent, CTxtEditWnd& editor, bool prompt) {
  editor.setFocus();
  TextSearchState& s = TextSearch();
  if (prompt || s.findText.empty()) {
    const std::string selected = editor.Editor().GetSelectedText();
    if (!selected.empty()) s.findText = selected.substr(0, kMaxSearchText);
  }
  if (prompt || s.findText.empty()) {
    CTextSearchDlg dialog(parent, editor, kSearchDialog);
    if (dialog.DoModal() != kIdOk) {
      editor.setFocus();
      return;
    }
  }
  FindNext(editor.Editor(), s.findText, nullptr, s.wholeWord, true);
  editor.RefreshIfChanged();
  editor.setFocus();
}

void ReplaceInTextPage(QWidget* parent, CTxtEditWnd& editor) {
  editor.setFocus();
  const std::string selected = editor.Editor().GetSelectedText();
  if (!selected.empty()) TextSearch().findText = selected.substr(0, kMaxSearchText);
  CTextSearchDlg dialog(parent, editor, kReplaceDialog);
  dialog.DoModal();
  editor.setFocus();
}

}  // namespace qv
