#pragma once
// The Search (17214) and Replace (17218) dialogs of a text page: the find text (and the
// replacement) from their histories, Whole Word; Search ends with OK and the caller
// searches; Replace's buttons search, replace and replace all while it stays open.
#include <string>

#include "platform/dialog2.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace qv {

class CTxtEditWnd;

inline constexpr int kSearchDialog = 17214;
inline constexpr int kReplaceDialog = 17218;

class CTextSearchDlg : public CDialog2 {
 public:
  CTextSearchDlg(QWidget* parent, CTxtEditWnd& editor, int templateId);
  void OnInitDialog() override;
  void OnOK() override;
  void OnCommand(int id) override;

  QComboBox* findCombo = nullptr;
  QComboBox* replaceCombo = nullptr;
  QCheckBox* wholeWord = nullptr;
  QLabel* result = nullptr;

 private:
  void TakeTexts(bool replacing);
  void UpdateButtons();
  CTxtEditWnd& editor_;
  QPushButton* findNext_ = nullptr;
  QPushButton* replace_ = nullptr;
};

// Edit > Find (prompt) and Repeat Last Find: a repeat with a find text from before
// searches at once, otherwise the Search dialog asks first (a selection becomes the find
// text). The editor has the focus afterwards.
void FindInTextPage(QWidget* parent, CTxtEditWnd& editor, bool prompt);
// Edit > Replace: the Replace dialog (a selection becomes the find text).
void ReplaceInTextPage(QWidget* parent, CTxtEditWnd& editor);

}  // namespace qv
