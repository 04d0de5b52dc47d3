/*
 * Builds and runs the modal limits dialog of Dynamic DC, mode 5. The two edits are filled from the
 * analysis document's limits and written back only by OK, while the Place Text check and the view
 * switches act on the schematic as soon as they are clicked. That is why the constructor notes the
 * check's first state and Cancel has to put it back. The analysis is run again whichever way the
 * dialog ended.
 */
#include "app/ui/dynamic_dc_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/dynamic_mode.h"
#include "app/dynamic_mode_text.h"
#include "app/ui/dynamic_view_switches.h"
#include "app/ui/analysis_modes.h"
#include "app/run_entry.h"
#include "circuit/cir_doc.h"
#include "platform/control_ids.h"
#include "platform/qt_text.h"
#include "plot/g2d_doc.h"

namespace qv {

QCheckBox* AddPlaceTextCheck(CCirDoc& document, QWidget* parent) {
  auto* check = new QCheckBox("Place Text", parent);
  SetControlId(check, kDynamicPlaceTextCheck);
  check->setChecked(DynamicPlaceText(document));
  // Connected after setChecked, so setting the first state does not count as a click. The handler
  // holds the document by reference, so the document must outlive the parent.
  QObject::connect(check, &QCheckBox::toggled, parent, [&document](bool on) { RestorePlaceText(document, on); });
  return check;
}

void RestorePlaceText(CCirDoc& document, bool on) {
  // An unchanged switch ends here, so a Cancel with the check untouched repaints no labels.
  if (DynamicPlaceText(document) == on) return;
  SetDynamicPlaceText(document, on);
  RepaintValueLabels(document);
}

CDynamicDCLimitDlg::CDynamicDCLimitDlg(CCirDoc& document, QWidget* parent)
    : CDialog2(kDynamicDcLimitsTemplate, static_cast<PointValue*>(nullptr), parent), document_(document) {
  setWindowTitle("Dynamic DC Limits");
  const AnalysisLimitsData& limits = AnalysisDocumentOf(document).limits;
  auto* layout = new QVBoxLayout(Body());
  auto* form = new QFormLayout;
  temperatures_ = new QLineEdit(Utf8(limits.dynamicDcTemperature), Body());
  SetControlId(temperatures_, 116);
  slider_ = new QLineEdit(Utf8(limits.dynamicDcSliderPercent), Body());
  SetControlId(slider_, kDynamicSliderEdit);
  form->addRow("Temperature List", temperatures_);
  form->addRow("Slider Percentage Step Size", slider_);
  layout->addLayout(form);
  keptPlaceText_ = DynamicPlaceText(document);
  layout->addWidget(AddPlaceTextCheck(document, Body()));
  layout->addWidget(MakeDynamicViewSwitches(document, true, Body()));
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  for (int id : {kIdOk, kIdCancel}) {
    auto* button = new QPushButton(id == kIdOk ? "OK" : "Cancel", Body());
    SetControlId(button, id);
    button->setDefault(id == kIdOk);
    connect(button, &QPushButton::clicked, this, [this, id] { DispatchCommand(id); });
    row->addWidget(button);
  }
  layout->addLayout(row);
}

void CDynamicDCLimitDlg::OnOK() {
  AnalysisLimitsData& limits = AnalysisDocumentOf(document_).limits;
  // Both lists are stored as typed; nothing here parses them.
  limits.dynamicDcTemperature = temperatures_->text().toStdString();
  limits.dynamicDcSliderPercent = slider_->text().toStdString();
  CDialog2::OnOK();
}

void CDynamicDCLimitDlg::OnCancel() {
  RestorePlaceText(document_, keptPlaceText_);
  CDialog2::OnCancel();
}

void RunDynamicDcLimitsDialog(CCTDoc* circuit, QWidget* parent) {
  auto* document = dynamic_cast<CCirDoc*>(circuit);
  // A null circuit or one that is not a schematic gives a null cast and shows no dialog.
  if (!document || DynamicMode().mode != 5) return;
  CDynamicDCLimitDlg dialog(*document, parent);
  dialog.DoModal();
  RerunDynamicAnalysis(*document);
}

}  // namespace qv
