#pragma once
// The Expand dialog (3103): one cell's text, or a whole column's, in a large expression
// edit whose right button offers the expression menu. OK gives the text with its line
// ends turned into blanks.
#include <string>

#include "analysis/ui/quiet_children.h"
#include "platform/dialog2.h"

namespace qv {

class CExpressionEdit;

inline constexpr int kExpandDialogTemplate = 3103;

class CExpandFieldDlg : public CDialog2 {
 public:
  CExpandFieldDlg(const std::string& title, const std::string& text, QWidget* parent);
  ~CExpandFieldDlg() override { QuietenChildren(this); }
  void OnOK() override;
  CExpressionEdit* Edit() const { return edit_; }
  std::string text;  // the result after OK

 private:
  CExpressionEdit* edit_;
};

}  // namespace qv
