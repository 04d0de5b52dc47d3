/*
 * Runs the modal dialog that steps a circuit through pairs of frequency and temperature in dynamic
 * AC mode. The constructor keeps the document's current settings, the buttons move the step state
 * and run the step it stands at, and closing stops the stepping first. OK then stores the two
 * lists, while Cancel puts the kept settings back. The dynamic analysis is run again after either.
 */
#include "app/ui/dynamic_ac_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/dynamic_mode.h"
#include "app/dynamic_mode_text.h"
#include "app/ui/dynamic_view_switches.h"
#include "app/ui/dynamic_dc_dialog.h"
#include "app/run_entry.h"
#include "app/ui/analysis_modes.h"
#include "app/ui/complex_value_group.h"
#include "circuit/cir_doc.h"
#include "platform/control_ids.h"
#include "platform/qt_text.h"
#include "plot/g2d_doc.h"

namespace qv {
namespace {

constexpr int kFrequencyListEdit = 117, kTemperatureListEdit = 116;

QPushButton* Button(CDialog2* dialog, QHBoxLayout* row, int id, const char* text) {
  auto* button = new QPushButton(text, dialog->Body());
  SetControlId(button, id);
  // Without auto-default a focused button does not take over Enter, which stays with OK, the
  // default button set below.
  button->setAutoDefault(false);
  QObject::connect(button, &QPushButton::clicked, dialog, [dialog, id] { dialog->DispatchCommand(id); });
  row->addWidget(button);
  return button;
}

}  // namespace

CDynamicACLimitDlg::CDynamicACLimitDlg(CCirDoc& document, QWidget* parent)
    : CDialog2(kDynamicAcLimitsTemplate, static_cast<PointValue*>(nullptr), parent), document_(document) {
  setWindowTitle("Dynamic AC Limits");
  const AnalysisLimitsData& limits = AnalysisDocumentOf(document).limits;
  keptFrequencies_ = limits.dynamicAcFrequencies;
  keptTemperatures_ = limits.dynamicAcTemperature;
  auto* layout = new QVBoxLayout(Body());
  auto* form = new QFormLayout;
  frequencies_ = new QLineEdit(Utf8(keptFrequencies_), Body());
  SetControlId(frequencies_, kFrequencyListEdit);
  temperatures_ = new QLineEdit(Utf8(keptTemperatures_), Body());
  SetControlId(temperatures_, kTemperatureListEdit);
  form->addRow("Frequency List", frequencies_);
  form->addRow("Temperature List", temperatures_);
  layout->addLayout(form);
  keptFirstValue_ = limits.dynamicAcFirstValue;
  keptSecondValue_ = limits.dynamicAcSecondValue;
  layout->addWidget(MakeComplexValueGroup(document, Body()));
  // Read before the check box is made, so that Cancel can return to the state from before the
  // dialog.
  keptPlaceText_ = DynamicPlaceText(document);
  layout->addWidget(AddPlaceTextCheck(document, Body()));
  layout->addWidget(MakeDynamicViewSwitches(document, false, Body()));
  auto* row = new QHBoxLayout;
  start_ = Button(this, row, kDynamicStartButton, "Start");
  previous_ = Button(this, row, kDynamicPreviousButton, "Previous");
  stop_ = Button(this, row, kDynamicStopButton, "Stop");
  row->addStretch(1);
  Button(this, row, kIdOk, "OK")->setDefault(true);
  Button(this, row, kIdCancel, "Cancel");
  layout->addLayout(row);
  UpdateButtons();
}

// Call after every change of the step state. The lists are locked while stepping is active, since
// the steps were built from their text at Start.
void CDynamicACLimitDlg::UpdateButtons() {
  start_->setText(steps_.active && steps_.Steps() ? "Next" : "Start");
  previous_->setEnabled(steps_.active && steps_.Steps());
  stop_->setEnabled(steps_.active);
  frequencies_->setEnabled(!steps_.active);
  temperatures_->setEnabled(!steps_.active);
}

// Stores only the two lists; the other settings of the dialog are not written here.
void CDynamicACLimitDlg::Apply() {
  AnalysisLimitsData& limits = AnalysisDocumentOf(document_).limits;
  limits.dynamicAcFrequencies = frequencies_->text().toStdString();
  limits.dynamicAcTemperature = temperatures_->text().toStdString();
}

void CDynamicACLimitDlg::Stop() {
  StopDynamicAcSteps(document_, steps_);
  setWindowTitle("Dynamic AC Limits");
  UpdateButtons();
}

void CDynamicACLimitDlg::OnCommand(int id) {
  if (id == kDynamicStartButton) {
    if (!steps_.active) {
      // The lists are stored even when Start then refuses them; Cancel still restores the kept
      // ones.
      Apply();
      // Each step needs a frequency and a temperature: lists that give none start nothing.
      if (!steps_.Start(frequencies_->text().toStdString(), temperatures_->text().toStdString())) return;
    } else {
      steps_.Next();
    }
  } else if (id == kDynamicPreviousButton && steps_.active) {
    steps_.Previous();
  } else if (id == kDynamicStopButton) {
    // Stop refreshes the buttons itself and leaves no step to run, so the common ending below is
    // skipped.
    Stop();
    return;
  } else {
    return;
  }
  UpdateButtons();
  RunDynamicAcStep(document_, steps_);
}

void CDynamicACLimitDlg::OnOK() {
  // Stepping ends before the lists are stored and the dialog closes, so no active step outlives
  // it.
  Stop();
  Apply();
  CDialog2::OnOK();
}

void CDynamicACLimitDlg::OnCancel() {
  Stop();
  AnalysisLimitsData& limits = AnalysisDocumentOf(document_).limits;
  limits.dynamicAcFrequencies = keptFrequencies_;
  limits.dynamicAcTemperature = keptTemperatures_;
  limits.dynamicAcFirstValue = keptFirstValue_;
  limits.dynamicAcSecondValue = keptSecondValue_;
  // Comes after the kept values are back in the limits, so that the labels are formed from them
  // and not from the cancelled ones.
  ReformatDynamicAcLabels(document_);
  RestorePlaceText(document_, keptPlaceText_);
  CDialog2::OnCancel();
}

void RunDynamicAcLimitsDialog(CCTDoc* circuit, QWidget* parent) {
  auto* document = dynamic_cast<CCirDoc*>(circuit);
  // Does nothing for a document that is not a circuit document or while another dynamic mode is
  // on.
  if (!document || DynamicMode().mode != 4) return;
  CDynamicACLimitDlg dialog(*document, parent);
  dialog.DoModal();
  // Runs whichever way the dialog was closed, since stepping may have left results of a single
  // step behind.
  RerunDynamicAnalysis(*document);
}

}  // namespace qv
