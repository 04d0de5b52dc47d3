/*
 * Turns the expression menu model into a QMenu and carries out a chosen command on a text field.
 * The command id travels as the action's data; ExecuteExpressionMenuCommand lets the model work
 * out the new text and applies it through an ExpressionTarget, three functions that hide whether
 * the field is a line edit or a text edit. Commands that need a choice open the list dialog first.
 */
#include "analysis/ui/expression_menu_ui.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include "platform/control_ids.h"
#include "platform/dialog2.h"
#include "platform/qt_text.h"

namespace qv {
namespace {

constexpr int kListDialogTemplate = 218;
constexpr int kListBoxId = 109;

// Recurses into items with children. Such an item becomes a submenu and carries no id; only the
// leaves can be chosen.
void AddItems(QMenu* menu, const std::vector<ExpressionMenuItem>& items) {
  for (const ExpressionMenuItem& item : items) {
    if (!item.children.empty()) {
      QMenu* sub = menu->addMenu(Utf8(item.text));
      AddItems(sub, item.children);
      continue;
    }
    QAction* action = menu->addAction(Utf8(item.text));
    action->setData(item.id);
  }
}

}  // namespace

QMenu* MakeExpressionMenu(const ExpressionMenu& menu, QWidget* parent) {
  auto* qmenu = new QMenu(parent);
  AddItems(qmenu, menu.items);
  return qmenu;
}

// An action without data also gives 0, as an empty QVariant converts to 0.
int ExpressionMenuActionId(const QAction* action) { return action ? action->data().toInt() : 0; }

CExpressionListDlg::CExpressionListDlg(const std::string& title, const std::vector<std::string>& entries,
                                       QWidget* parent)
    : QDialog(parent), list_(new QListWidget(this)) {
  setWindowTitle(Utf8(title));
  SetControlId(this, kListDialogTemplate);
  SetControlId(list_, kListBoxId);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_);
  for (const std::string& entry : entries) list_->addItem(Utf8(entry));
  if (list_->count() > 0) list_->setCurrentRow(0);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton("&OK", QDialogButtonBox::AcceptRole);
  buttons->addButton("&Cancel", QDialogButtonBox::RejectRole);
  SetControlId(ok, kIdOk);
  layout->addWidget(buttons);
  // Shared by OK and the double click. With an empty list there is no current line, chosen stays
  // empty, and even OK ends as Cancel.
  auto take = [this] {
    if (QListWidgetItem* item = list_->currentItem()) chosen = item->text().toStdString();
    done(chosen.empty() ? kIdCancel : kIdOk);
  };
  connect(buttons, &QDialogButtonBox::accepted, this, take);
  connect(buttons, &QDialogButtonBox::rejected, this, [this] { done(kIdCancel); });
  connect(list_, &QListWidget::itemDoubleClicked, this, take);
  resize(320, 360);
}

// The functions hold the bare pointer, so a target must not outlive its edit. QLineEdit's insert
// replaces the selection, or inserts at the caret when nothing is selected, and keeps to the
// maximum length.
ExpressionTarget TargetOf(QLineEdit* edit) {
  ExpressionTarget target;
  target.text = [edit] { return edit->text().toStdString(); };
  target.replaceSelection = [edit](const std::string& text) {
    edit->insert(Utf8(text));
    edit->setFocus();
  };
  target.replaceAll = [edit](const std::string& text) {
    edit->setText(Utf8(text));
    edit->setFocus();
  };
  return target;
}

ExpressionTarget TargetOf(QTextEdit* edit) {
  ExpressionTarget target;
  target.text = [edit] { return edit->toPlainText().toStdString(); };
  target.replaceSelection = [edit](const std::string& text) {
    edit->textCursor().insertText(Utf8(text));
    edit->setFocus();
  };
  target.replaceAll = [edit](const std::string& text) {
    edit->setPlainText(Utf8(text));
    // setPlainText leaves the caret at the start; this lets typing go on after the new text.
    edit->moveCursor(QTextCursor::End);
    edit->setFocus();
  };
  return target;
}

bool ExecuteExpressionMenuCommand(QWidget* owner, const ExpressionMenu& menu, int id, const ExpressionTarget& target,
                                  const std::string& xExpression) {
  const ExpressionMenuAction action = ExpressionMenuCommand(menu, id, target.text(), xExpression);
  switch (action.kind) {
    case ExpressionMenuAction::kInsert: target.replaceSelection(action.text); return true;
    case ExpressionMenuAction::kReplaceAll: target.replaceAll(action.text); return true;
    // Answers true even when the list is cancelled: the result tells that the id was handled, not
    // that the text changed.
    case ExpressionMenuAction::kChooseFromList: {
      const std::vector<std::string>* entries = menu.ListOf(id);
      CExpressionListDlg dialog(ListDialogTitle(menu, id), entries ? *entries : std::vector<std::string>{}, owner);
      if (RunCountedModal(dialog) == kIdOk && !dialog.chosen.empty()) target.replaceSelection(dialog.chosen);
      return true;
    }
    default: return false;
  }
}

}  // namespace qv
