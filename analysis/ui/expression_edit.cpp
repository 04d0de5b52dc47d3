/*
 * Adds to the parenthesis-colouring edit a change callback and the expression menu, whose commands
 * act on the edit itself through an ExpressionTarget.
 */
#include "analysis/ui/expression_edit.h"

#include <QContextMenuEvent>
#include <QMenu>

#include "analysis/ui/analysis_window_links.h"
#include "analysis/ui/expression_menu_ui.h"
#include "platform/qt_text.h"

namespace qv {

ExpressionMenu CurrentExpressionMenu(bool withExpand) {
  AnalysisWindowLinks* links = AnalysisLinks();
  const int kind = links ? links->Kind() : -1;
  return BuildExpressionMenu(kind, links && kind >= 0 ? links->MenuCircuit() : ExpressionMenuCircuit{}, withExpand);
}

CExpressionEdit::CExpressionEdit(QWidget* parent) : CParenRichEdit(parent) {
  // Colours are renewed for every change, but the owner hears only of those made outside SetText;
  // otherwise an owner that fills the field from its callback would call itself again.
  connect(this, &QTextEdit::textChanged, this, [this] {
    Recolor();
    if (!settingText_ && changed) changed();
  });
}

std::string CExpressionEdit::Text() const { return toPlainText().toStdString(); }

void CExpressionEdit::SetText(const std::string& text) {
  settingText_ = true;
  setPlainText(Utf8(text));
  moveCursor(QTextCursor::End);
  settingText_ = false;
}

// Built once and then kept for the life of the edit, so the reference stays valid.
const ExpressionMenu& CExpressionEdit::Menu() {
  if (!menu_) menu_ = std::make_unique<ExpressionMenu>(CurrentExpressionMenu(false));
  return *menu_;
}

bool CExpressionEdit::RunMenuCommand(int id) { return ExecuteExpressionMenuCommand(this, Menu(), id, TargetOf(this), "?"); }

void CExpressionEdit::contextMenuEvent(QContextMenuEvent* event) {
  std::unique_ptr<QMenu> menu(MakeExpressionMenu(Menu(), this));
  if (QAction* chosen = menu->exec(event->globalPos())) RunMenuCommand(ExpressionMenuActionId(chosen));
}

}  // namespace qv
