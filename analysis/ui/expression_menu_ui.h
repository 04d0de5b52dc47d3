#pragma once
// The expression menu as a Qt menu, and carrying out its commands on a text field: the
// chosen text replaces the field's selection (or the field's whole text for a function,
// which wraps it), and the list items open the list dialog (dialog 218) first.
#include <QDialog>
#include <functional>
#include <string>

#include "analysis/expression_menu.h"

class QLineEdit;
class QListWidget;
class QMenu;
class QTextEdit;
class QWidget;

namespace qv {

// The menu of the model (ids as the actions' data and as their "qvControlId").
QMenu* MakeExpressionMenu(const ExpressionMenu& menu, QWidget* parent);
// The id of an action of such a menu (0 for none).
int ExpressionMenuActionId(const QAction* action);

// The list dialog of a list command: the entries with the title; a double click or OK
// gives the selected line's text, Cancel nothing.
class CExpressionListDlg : public QDialog {
 public:
  CExpressionListDlg(const std::string& title, const std::vector<std::string>& entries, QWidget* parent);
  std::string chosen;
  QListWidget* List() const { return list_; }

 private:
  QListWidget* list_;
};

// What a field offers the command: its text, its selection replaced, its whole text set.
struct ExpressionTarget {
  std::function<std::string()> text;
  std::function<void(const std::string&)> replaceSelection;
  std::function<void(const std::string&)> replaceAll;
};
ExpressionTarget TargetOf(QLineEdit* edit);
ExpressionTarget TargetOf(QTextEdit* edit);

// Carries out a command of the menu on the target; false when the id is not one of the
// menu's (the caller passes it on). kExpand is the caller's: it returns false for it.
bool ExecuteExpressionMenuCommand(QWidget* owner, const ExpressionMenu& menu, int id, const ExpressionTarget& target,
                                  const std::string& xExpression);

}  // namespace qv
