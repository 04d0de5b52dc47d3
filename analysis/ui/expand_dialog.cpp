/*
 * Shows a text in a large expression edit and, on OK, leaves the converted result in the public
 * member text for the caller.
 */
#include "analysis/ui/expand_dialog.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "analysis/limits_rows_editing.h"
#include "analysis/ui/expression_edit.h"
#include "platform/control_ids.h"
#include "platform/dialog_ok_cancel.h"
#include "platform/qt_text.h"

namespace qv {

namespace {
constexpr int kExpandEditId = 3104;
}

CExpandFieldDlg::CExpandFieldDlg(const std::string& title, const std::string& initial, QWidget* parent)
    : CDialog2(kExpandDialogTemplate, static_cast<PointValue*>(nullptr), parent), edit_(new CExpressionEdit(Body())) {
  setWindowTitle(Utf8(title));
  auto* layout = new QVBoxLayout(Body());
  SetControlId(edit_, kExpandEditId);
  edit_->EnableRecolor();
  edit_->SetText(initial);
  edit_->setMinimumSize(420, 140);
  layout->addWidget(edit_);
  AddOkCancelButtons(*this, layout);
  edit_->setFocus();
}

void CExpandFieldDlg::OnOK() {
  // Converted before the base class ends the dialog, so the result is ready when DoModal returns;
  // after Cancel it stays empty.
  text = ExpandedTextAsCell(edit_->Text());
  CDialog2::OnOK();
}

}  // namespace qv
