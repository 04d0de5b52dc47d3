#pragma once
// The expression edit of the analysis dialogs (the Breakpoints dialog's "Break at" field,
// the Expand dialog): matching parentheses share a colour, the right button offers the
// expression menu of the current analysis (without "Expand..."), and every change of the
// text is told to the owner.
#include <functional>
#include <memory>

#include "analysis/expression_menu.h"
#include "platform/dialog_controls.h"

namespace qv {

class CExpressionEdit : public CParenRichEdit {
 public:
  explicit CExpressionEdit(QWidget* parent = nullptr);
  // Called after every change of the text (after the parentheses are coloured again).
  std::function<void()> changed;
  std::string Text() const;
  void SetText(const std::string& text);
  // The expression menu (made at the first right click) and running one of its commands.
  const ExpressionMenu& Menu();
  bool RunMenuCommand(int id);

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  std::unique_ptr<ExpressionMenu> menu_;
  bool settingText_ = false;
};

// The circuit's expression menu for the current analysis kind, with or without
// "&Expand..." (empty when no analysis is current).
ExpressionMenu CurrentExpressionMenu(bool withExpand);

}  // namespace qv
