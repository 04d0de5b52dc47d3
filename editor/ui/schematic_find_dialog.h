#pragma once
// The schematic's Find dialog (17213): the search text with its history ("Previous"), the
// names that exist for the chosen kind ("Current"), Exact Match and the kind; Search steps
// to the next hit while the dialog stays open. Picking a Previous or Current entry searches
// it quietly. Edit > Find opens it; Repeat Last Find searches the last text again.
#include "platform/dialog2.h"

class QCheckBox;
class QComboBox;
class QListWidget;
class QRadioButton;

namespace qv {

class CCirView;

inline constexpr int kSchematicFindDialog = 17213;
inline constexpr int kSchematicRepeatFind = 17217;
inline constexpr int kSchematicRepeatFindAlso = 17216;

class CSchematicFindDlg : public CDialog2 {
 public:
  explicit CSchematicFindDlg(CCirView& view);
  void OnInitDialog() override;
  void OnCommand(int id) override;

  QComboBox* previous = nullptr;
  QListWidget* current = nullptr;
  QCheckBox* exactMatch = nullptr;
  QRadioButton* kinds[6] = {};

  int CheckedKind() const;
  void SetKind(int kind);

 private:
  void FillCurrent(int kind);
  void FillPrevious();
  void PreviousChosen(int index);
  void CurrentChosen();
  bool eventFilter(QObject* watched, QEvent* event) override;
  CCirView& view_;
  int listedKind_ = -1;
};

// Edit > Find (prompt) and Repeat Last Find on a schematic pane.
void FindInSchematic(CCirView& view, bool prompt);

}  // namespace qv
