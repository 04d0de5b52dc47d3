/*
 * Carries a RefreshModelsRequest into check boxes and radio buttons and back out again.
 * AskRefreshModels copies the caller's request in, OnInitDialog shows it, and OnOK overwrites the
 * dialog's copy. The caller's request is changed only after OK, so Cancel leaves the earlier
 * choice intact.
 */
#include "netlist/ui/refresh_models_dialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/control_ids.h"

namespace qv {

CRefreshModelsDlg::CRefreshModelsDlg(QWidget* parent)
    : CDialog2(kRefreshModelsDialog, static_cast<PointValue*>(nullptr), parent) {
  setWindowTitle("Refresh Models");
  auto* layout = new QHBoxLayout(Body());
  auto* type = new QGroupBox("Type", Body());
  auto* typeLayout = new QVBoxLayout(type);
  models_ = new QCheckBox("&Model Statements", type);
  subcircuits_ = new QCheckBox("&Subcircuits ", type);
  SetControlId(models_, kRefreshModelStatements);
  SetControlId(subcircuits_, kRefreshSubcircuits);
  typeLayout->addWidget(models_);
  typeLayout->addWidget(subcircuits_);
  auto* action = new QGroupBox("Action", Body());
  auto* actionLayout = new QVBoxLayout(action);
  // Both radio buttons have the same parent, which is what makes Qt keep them mutually exclusive.
  add_ = new QRadioButton("&Add", action);
  update_ = new QRadioButton("&Update", action);
  SetControlId(add_, kRefreshAdd);
  SetControlId(update_, kRefreshUpdate);
  actionLayout->addWidget(add_);
  actionLayout->addWidget(update_);
  layout->addWidget(type);
  layout->addWidget(action);
  auto* buttons = new QVBoxLayout;
  AddCommandButton(this, buttons, kIdOk, "OK");
  AddCommandButton(this, buttons, kIdCancel, "Cancel");
  AddCommandButton(this, buttons, kIdHelp, "Help");
  layout->addLayout(buttons);
}

void CRefreshModelsDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  models_->setChecked(request.modelStatements);
  subcircuits_->setChecked(request.subcircuits);
  (request.update ? update_ : add_)->setChecked(true);
}

// Reading update_ alone settles the action, because Add is simply the case where it is not
// checked.
void CRefreshModelsDlg::OnOK() {
  request.modelStatements = models_->isChecked();
  request.subcircuits = subcircuits_->isChecked();
  request.update = update_->isChecked();
  CDialog2::OnOK();
}

bool AskRefreshModels(QWidget* parent, RefreshModelsRequest& request) {
  CRefreshModelsDlg dialog(parent);
  // Must be set before DoModal, since OnInitDialog reads it to set the controls.
  dialog.request = request;
  if (dialog.DoModal() != kIdOk) return false;
  request = dialog.request;
  return true;
}

}  // namespace qv
