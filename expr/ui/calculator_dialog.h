#pragma once
// The calculator window (Windows > Calculator...): a modeless window in which the user
// types an expression, or an expression and a variable, and reads its value or its
// symbolic derivative in the chosen number format. Its expression, history (the last ten
// expressions with their variables, kept in the settings) and format outlive the window.
#include "platform/dialog2.h"
#include "platform/number_format_dialog.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace qv {

inline constexpr int kCalculatorCommand = 17330;

class CCalculatorDlg : public CDialog2 {
 public:
  explicit CCalculatorDlg(QWidget* parent);
  ~CCalculatorDlg() override;
  void OnInitDialog() override;
  void OnCommand(int id) override;
  void OnOK() override;
  void OnCancel() override;

  // Calculate (false) or Differentiate (true), as the buttons do.
  void Compute(bool differentiate);

  QComboBox* expression = nullptr;   // 115
  QPlainTextEdit* result = nullptr;  // 101
  QLineEdit* variable = nullptr;     // 17331

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void FillHistory();
  NumberFormatControls format_;
  bool differentiate_ = false;
  bool updating_ = false;
};

// Windows > Calculator...: brings the open calculator to the top or opens it.
CCalculatorDlg* ShowCalculator(QWidget* parent);
// The open calculator, null when none.
CCalculatorDlg* CalculatorWindow();

}  // namespace qv
