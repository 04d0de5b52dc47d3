#pragma once
// The Stepping dialog: the 20 stepping entries of one analysis kind, one tab each, with
// what to step, its parameter, the range or list, the method, the parameter type and Step
// It, and the choice between nested and simultaneous stepping. The page rules live in
// sweep/stepping_dialog_pages.h; what the circuit offers comes in as SteppingChoices.
#include "platform/dialog2.h"
#include "sweep/stepping_dialog_pages.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabBar;

namespace qv {

inline constexpr int kSteppingDialogCommand = 18100;

class CSteppingDlg : public CDialog2 {
 public:
  CSteppingDlg(SteppingTable& table, int kind, SteppingChoices choices, int firstTab, QWidget* parent);
  void OnInitDialog() override;
  void OnOK() override;
  void OnCommand(int id) override;
  // True after OK when an entry has Step It on.
  bool anyStepped = false;

 private:
  SteppingEntry& Shown() { return data_.entries[static_cast<std::size_t>(tab_)]; }
  StepMethod Method() const;
  StepType Type() const;
  void ShowTab();
  void KeepTab();
  void UpdateMethodControls();
  void UpdateCaption(int tab);
  void RefillStepWhat();
  void RefreshParameters(const std::string& select);
  void FillDefaults();
  void ClearTexts();
  void OnMethodChanged();
  void OnTypeChanged();
  void OnStepWhatChanged();
  void OnParameterChanged();
  void OnTextEdited();

  SteppingTable& table_;
  int kind_;
  SteppingChoices choices_;
  SteppingDialogData data_;
  int tab_ = 0;
  bool filling_ = false;
  StepMethod shownMethod_ = StepMethod::Linear;
  QTabBar* tabs_ = nullptr;
  QComboBox* stepWhat_ = nullptr;
  QComboBox* parameter_ = nullptr;
  QLineEdit* from_ = nullptr;
  QLineEdit* to_ = nullptr;
  QLineEdit* step_ = nullptr;
  QLabel* fromLabel_ = nullptr;
  QLabel* toLabel_ = nullptr;
  QLabel* stepLabel_ = nullptr;
  QRadioButton* yes_ = nullptr;
  QRadioButton* no_ = nullptr;
  QRadioButton* linear_ = nullptr;
  QRadioButton* log_ = nullptr;
  QRadioButton* list_ = nullptr;
  QRadioButton* component_ = nullptr;
  QRadioButton* model_ = nullptr;
  QRadioButton* symbolic_ = nullptr;
  QRadioButton* simultaneous_ = nullptr;
  QRadioButton* nested_ = nullptr;
};

// Runs the dialog on the kind's entries of the table, the given tab shown first; true
// when OK wrote the entries back (anyStepped then says whether one has Step It on).
bool RunSteppingDialog(SteppingTable& table, int kind, SteppingChoices choices, int firstTab, QWidget* parent,
                       bool* anyStepped);

}  // namespace qv
