/*
 * Edits the wait mode and delay of one analysis kind's plot settings, which the dialog holds by
 * reference and writes only once the typed delay has passed its check. The command finds those
 * settings through the current circuit's analysis document and runs the dialog modally. It then
 * compares both values with copies taken beforehand, so the circuit is marked changed only when
 * something really differs. The delay is stored in whole milliseconds but shown and typed in
 * seconds.
 */
#include "app/ui/animate_options_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cstdio>

#include "analysis/limits_fields.h"
#include "analysis/limits_parse.h"
#include "circuit/cct_doc.h"
#include "core/analysis_kind.h"
#include "core/number_eval.h"
#include "core/report_message.h"
#include "platform/control_ids.h"
#include "platform/dialog2.h"
#include "plot/g2d_doc.h"

namespace qv {
namespace {

constexpr MessageId kIllegalNumberMessage = 10922;  // "Illegal number '%s'."

// The analysis document of the circuit whose analysis is on.
CG2DDoc* CurrentAnalysisDocument() {
  // Null comes back for a missing circuit, a missing analysis document or one of another class, so
  // callers need only one test.
  CCTDoc* circuit = CurrentCircuit().g_currentCircuitDoc;
  return circuit ? dynamic_cast<CG2DDoc*>(circuit->analysisDocument) : nullptr;
}

}  // namespace

CAnimateOptionsDlg::CAnimateOptionsDlg(QWidget* parent, KindPlotSettings& settings) : QDialog(parent), settings_(settings) {
  setWindowTitle("Animate Options");
  SetControlId(this, kAnimateOptionsDialog);
  auto* layout = new QVBoxLayout(this);
  const char* const texts[3] = {"Don't Wait", "Wait for Key Press", "Wait for Time Delay"};
  for (int i = 0; i < 3; ++i) {
    modes_[i] = new QRadioButton(texts[i], this);
    // The ids run on from kAnimateDontWait (17361 to 17363), and the index is also the stored wait
    // mode. The order of the texts must therefore match both.
    SetControlId(modes_[i], kAnimateDontWait + i);
    layout->addWidget(modes_[i]);
    connect(modes_[i], &QRadioButton::clicked, this, [this] { OnWaitMode(); });
  }
  auto* row = new QHBoxLayout;
  delayLabel_ = new QLabel("Time Delay", this);
  delay_ = new QLineEdit(this);
  SetControlId(delay_, kAnimateDelayEdit);
  row->addWidget(delayLabel_);
  row->addWidget(delay_);
  layout->addLayout(row);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  SetControlId(buttons->button(QDialogButtonBox::Ok), kIdOk);
  SetControlId(buttons->button(QDialogButtonBox::Cancel), kIdCancel);
  connect(buttons, &QDialogButtonBox::accepted, this, &CAnimateOptionsDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CAnimateOptionsDlg::reject);
  layout->addWidget(buttons);
  // A stored mode outside 0 to 2 falls back to 0, because it indexes modes_ on the next line.
  const int mode = settings.animateWait >= 0 && settings.animateWait <= 2 ? settings.animateWait : 0;
  modes_[mode]->setChecked(true);
  char text[32];
  // Milliseconds become seconds here: a stored 1500 shows as "1.5".
  std::snprintf(text, sizeof text, "%g", settings.animateWaitTime * 0.001);
  delay_->setText(text);
  // setChecked does not emit clicked, so the delay field's first enabled state has to be set by
  // hand.
  OnWaitMode();
}

void CAnimateOptionsDlg::OnWaitMode() {
  const bool delay = modes_[2]->isChecked();
  delay_->setEnabled(delay);
  delayLabel_->setEnabled(delay);
}

void CAnimateOptionsDlg::accept() {
  // The delay in seconds, kept in milliseconds; a text that is no number, or a negative
  // one, is refused and the dialog stays open on it.
  const std::string text = delay_->text().trimmed().toStdString();
  MessageId error = kMsgOk;
  // An empty field counts as a delay of 0 and never reaches the evaluator.
  const double seconds = text.empty() ? 0.0 : EvaluateNumberText(text.c_str(), &error);
  // The negated comparison also refuses a NaN, which "seconds < 0" would let through. The upper
  // bound keeps the product within an int: 2147483 s gives 2147483000 ms, just below 2147483647.
  // The check applies in whichever mode is chosen.
  if (error != kMsgOk || !(seconds >= 0.0) || seconds > 2147483.0) {
    ReportMessage("E", kIllegalNumberMessage, text.c_str());
    delay_->setFocus();
    delay_->selectAll();
    return;
  }
  // Fractions of a millisecond are cut off, so 0.0015 s is kept as 1.
  settings_.animateWaitTime = static_cast<int>(seconds * 1000);
  settings_.animateWait = modes_[2]->isChecked() ? 2 : modes_[1]->isChecked() ? 1 : 0;
  QDialog::accept();
}

bool AnimateOptionsEnabled() {
  const CG2DDoc* analysis = CurrentAnalysisDocument();
  return analysis && CurrentAnalysis().g_analysisKind != kNoAnalysis && analysis->probeMode == 0 &&
         LimitsGlobals().g_dynamicMode == kDynamicNone;
}

void RunAnimateOptionsCommand(QWidget* parent) {
  CG2DDoc* analysis = CurrentAnalysisDocument();
  const int kind = CurrentAnalysis().g_analysisKind;
  // The range test guards the index into kindSettings below; the pointer is non-null once
  // AnimateOptionsEnabled has returned true.
  if (!AnimateOptionsEnabled() || kind < 0 || kind >= kLimitsKindCount) return;
  KindPlotSettings& settings = analysis->kindSettings[static_cast<std::size_t>(kind)];
  // Copied before the dialog runs, since accept() writes straight into the same settings.
  const int mode = settings.animateWait, delay = settings.animateWaitTime;
  CAnimateOptionsDlg dialog(parent, settings);
  if (RunCountedModal(dialog) == QDialog::Accepted &&
      (mode != settings.animateWait || delay != settings.animateWaitTime) && analysis->circuit)
    analysis->circuit->SetDirty(1);
}

}  // namespace qv
