/*
 * Puts two buttons in one box and routes its accepted and rejected signals through DispatchCommand
 * to the dialog's virtual OnOK and OnCancel. The dialog is captured by reference and is also the
 * connections' context, so they end with it.
 */
#include "platform/dialog_ok_cancel.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QPushButton>

#include "platform/control_ids.h"
#include "platform/dialog2.h"

namespace qv {

void AddOkCancelButtons(CDialog2& dialog, QBoxLayout* layout) {
  auto* buttons = new QDialogButtonBox(dialog.Body());
  SetControlId(buttons->addButton("&OK", QDialogButtonBox::AcceptRole), kIdOk);
  SetControlId(buttons->addButton("&Cancel", QDialogButtonBox::RejectRole), kIdCancel);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&dialog] { dialog.DispatchCommand(kIdOk); });
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, [&dialog] { dialog.DispatchCommand(kIdCancel); });
  layout->addWidget(buttons);
}

}  // namespace qv
