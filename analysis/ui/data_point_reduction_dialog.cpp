/*
 * Runs two dialogs from one class, told apart by dialogId_. The command dialog fills its counts
 * from the analysis links and OnOK writes them back there; the warning dialog starts from a
 * proposed count and leaves its answer in n and dontWarn for the caller to read after DoModal.
 * Each builds only its own controls, so the pointers of the other stay null and every method has
 * to test the id before using them.
 */
#include "analysis/ui/data_point_reduction_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "analysis/data_point_choices.h"
#include "analysis/ui/analysis_window_links.h"
#include "platform/control_ids.h"
#include "platform/main_frame.h"
#include "platform/qt_text.h"

namespace qv {
namespace {

// Editable, so a count that is not among the choices can be typed as well.
QComboBox* ChoiceCombo(QWidget* parent, int id) {
  auto* combo = new QComboBox(parent);
  combo->setEditable(true);
  SetControlId(combo, id);
  for (const std::string& choice : DataPointChoices()) combo->addItem(Utf8(choice));
  return combo;
}

// The combo shows n: its choice when one names it, else the number.
void ShowCount(QComboBox* combo, int n) {
  const int index = DataPointChoiceIndex(n);
  if (index >= 0) combo->setCurrentIndex(index);
  else combo->setEditText(QString::number(n));
}

// Reads the text and not the index, so a picked choice and a typed number take the same way.
int CountOf(const QComboBox* combo) { return DataPointChoiceNumber(combo->currentText().toStdString()); }

}  // namespace

CDataPointReductionDlg::CDataPointReductionDlg(int dialogId, const std::string& text, int proposed, QWidget* parent)
    : CDialog2(dialogId, static_cast<PointValue*>(nullptr), parent), dialogId_(dialogId), proposed_(proposed) {
  auto* layout = new QVBoxLayout(Body());
  if (dialogId == kReduceDataPointsCommand) {
    setWindowTitle("Data Point Reduction");
    auto* saveRow = new QHBoxLayout;
    saveRow->addWidget(new QLabel("Save every ", Body()));
    save_ = ChoiceCombo(Body(), kSaveEveryCombo);
    saveRow->addWidget(save_);
    saveRow->addWidget(new QLabel("data point.", Body()));
    layout->addLayout(saveRow);
  } else {
    setWindowTitle("Warning...excessive number of data points!");
    auto* count = new QLabel(Utf8(text), Body());
    SetControlId(count, kCountLine);
    layout->addWidget(count);
    auto* question = new QLabel(
        "Would you like to reduce the number of data points to make printing and viewing more manageable? ", Body());
    question->setWordWrap(true);
    layout->addWidget(question);
  }
  auto* displayRow = new QHBoxLayout;
  displayRow->addWidget(new QLabel("Display every ", Body()));
  display_ = ChoiceCombo(Body(), kDisplayEveryCombo);
  displayRow->addWidget(display_);
  displayRow->addWidget(new QLabel("data point.", Body()));
  layout->addLayout(displayRow);
  if (dialogId == kReduceDataPointsCommand) {
    auto* when = new QGroupBox("When", Body());
    auto* whenLayout = new QHBoxLayout(when);
    now_ = new QRadioButton("Now", when);
    runTime_ = new QRadioButton("Run Time", when);
    SetControlId(now_, kWhenNow);
    SetControlId(runTime_, kWhenRunTime);
    whenLayout->addWidget(now_);
    whenLayout->addWidget(runTime_);
    // The two buttons exclude each other, so a change of either one toggles "Now"; one connection
    // is enough.
    connect(now_, &QRadioButton::toggled, this, [this] { OnWhenChanged(); });
    layout->addWidget(when);
  } else {
    dontWarnBox_ = new QCheckBox("Don't warn me anymore.", Body());
    SetControlId(dontWarnBox_, kDontWarnCheck);
    layout->addWidget(dontWarnBox_);
  }
  auto* buttons = new QDialogButtonBox(Body());
  QPushButton* ok = buttons->addButton(dialogId == kReduceDataPointsCommand ? "&OK" : "OK", QDialogButtonBox::AcceptRole);
  SetControlId(ok, kIdOk);
  SetControlId(buttons->addButton(dialogId == kReduceDataPointsCommand ? "&Cancel" : "Cancel", QDialogButtonBox::RejectRole),
               kIdCancel);
  SetControlId(buttons->addButton("&Help...", QDialogButtonBox::HelpRole), kIdHelp);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { DispatchCommand(kIdOk); });
  connect(buttons, &QDialogButtonBox::rejected, this, [this] { DispatchCommand(kIdCancel); });
  connect(buttons, &QDialogButtonBox::helpRequested, this, [this] { DispatchCommand(kIdHelp); });
  layout->addWidget(buttons);
}

void CDataPointReductionDlg::OnInitDialog() {
  AnalysisWindowLinks* links = AnalysisLinks();
  if (dialogId_ == kReduceDataPointsCommand && links) {
    // Without panels in use "Now" is disabled and "Run Time" is preset.
    const bool panels = links->HasPanelsInUse();
    now_->setChecked(panels);
    runTime_->setChecked(!panels);
    now_->setEnabled(panels);
    ShowCount(display_, links->DisplayEvery());
    ShowCount(save_, links->SaveEvery());
    // Needed besides the signal: unchecking a button that is already off emits nothing, so without
    // panels the combos would not get their enabled state.
    OnWhenChanged();
  } else {
    ShowCount(display_, proposed_);
  }
  CDialog2::OnInitDialog();
}

// The save count is greyed while "Now" is chosen, and the display count while any panel is
// transformed, whichever button is on.
void CDataPointReductionDlg::OnWhenChanged() {
  if (dialogId_ != kReduceDataPointsCommand) return;
  AnalysisWindowLinks* links = AnalysisLinks();
  save_->setEnabled(!now_->isChecked());
  display_->setEnabled(!(links && links->AnyTransformedPanel()));
}

void CDataPointReductionDlg::OnOK() {
  if (dialogId_ == kReduceDataPointsCommand) {
    if (AnalysisWindowLinks* links = AnalysisLinks()) {
      // Both counts are stored for "Now" and "Run Time" alike; RunDataPointReductionCommand puts
      // the display count back after "Now".
      links->DisplayEvery() = CountOf(display_);
      links->SaveEvery() = CountOf(save_);
    }
    now = now_->isChecked() ? 1 : 0;
  } else {
    n = CountOf(display_);
    dontWarn = dontWarnBox_->isChecked();
  }
  CDialog2::OnOK();
}

void RunDataPointReductionCommand() {
  AnalysisWindowLinks* links = AnalysisLinks();
  if (!links || !links->Limits()) return;
  // Must be read before the dialog, whose OnOK overwrites it. With a run-time count of 5 and 20
  // entered under "Now", OnOK stores 20, every becomes 20, 5 is put back, and the stored curves
  // are reduced with 20.
  const int kept = links->DisplayEvery();
  CDataPointReductionDlg dialog(kReduceDataPointsCommand, std::string(), 1, MainFrame());
  if (dialog.DoModal() != kIdOk || !dialog.now) return;
  const int every = links->DisplayEvery();
  links->DisplayEvery() = kept;  // "Now" leaves the run-time count as it was
  links->ReduceDataPointsNow(every);
}

// Returns 0 without asking when the warning is off, and also on Cancel. A tick in the box counts
// only together with OK, because Cancel returns before warn is written.
int AskReduceDataPoints(long long totalPoints, int proposed, int& warn) {
  if (!warn) return 0;
  CDataPointReductionDlg dialog(kExcessivePointsDialog, "There are " + CountWithCommas(totalPoints) + " data points.",
                                proposed, MainFrame());
  if (dialog.DontWarn()) dialog.DontWarn()->setChecked(warn == 0);
  if (dialog.DoModal() != kIdOk) return 0;
  warn = dialog.dontWarn ? 0 : 1;
  return dialog.n;
}

}  // namespace qv
