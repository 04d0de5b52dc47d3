/*
 * Two modal dialogs for Monte Carlo work: one edits the option set of an analysis kind, the other
 * asks for an expression. The options dialog loads its values from the document when it opens and
 * stores them back on OK. The expression dialog writes into a string supplied by its caller and
 * closes with OK only when some text is left. Both functions at the end return true only after OK.
 */
#include "plot/ui/monte_carlo_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/control_ids.h"
#include "platform/dialog2.h"
#include "platform/qt_text.h"
#include "plot/g2d_doc.h"
#include "plot/monte_carlo_options.h"

namespace qv {
namespace {

// Control ids. Those of the radio buttons also serve as their ids in the button groups, so
// checkedId() can be compared with them directly.
constexpr int kRuns = 17156, kGauss = 17157, kUniform = 17158, kWorstCase = 17159, kReportWhen = 17160;
constexpr int kOn = 17162, kOff = 17163, kSeed = 17164, kZeroTolerance = 17165;
constexpr int kStatisticsExpression = 17167;

// Handed to CDialog2 by address. They live outside the dialogs, which are created anew for each
// run.
PointValue g_optionsPosition{-1, -1};
PointValue g_statisticsPosition{-1, -1};

// The constructor only builds the controls; OnInitDialog fills them and OnOK reads them back.
// Closing by Cancel leaves the stored options alone.
class CMCOptionsDlg : public CDialog2 {
 public:
  CMCOptionsDlg(CG2DDoc& doc, int kind, QWidget* parent)
      : CDialog2(kMonteCarloOptionsCommand, &g_optionsPosition, parent), doc_(doc), kind_(kind) {
    setWindowTitle("Monte Carlo Options");
    auto* layout = new QVBoxLayout(Body());
    auto* boxes = new QHBoxLayout;
    // Makes a titled box of radio buttons and returns its group. A QButtonGroup is exclusive by
    // default, so each box keeps one choice of its own.
    auto radios = [&](const char* title, std::initializer_list<std::pair<int, const char*>> items) {
      auto* box = new QGroupBox(title, Body());
      auto* boxLayout = new QVBoxLayout(box);
      auto* group = new QButtonGroup(box);
      for (auto [id, text] : items) {
        auto* radio = new QRadioButton(text, box);
        SetControlId(radio, id);
        group->addButton(radio, id);
        boxLayout->addWidget(radio);
      }
      boxes->addWidget(box);
      return group;
    };
    distribution_ = radios("Distribution to Use:", {{kUniform, "Uniform"}, {kGauss, "Gauss"}, {kWorstCase, "Worst Case"}});
    status_ = radios("Status:", {{kOn, "On"}, {kOff, "Off"}});
    layout->addLayout(boxes);
    auto* grid = new QGridLayout;
    // Adds a labelled field on the given grid row and returns it, so that the caller can keep the
    // pointer.
    auto edit = [&](const char* label, int id, int row) {
      auto* e = new QLineEdit(Body());
      SetControlId(e, id);
      grid->addWidget(new QLabel(label, Body()), row, 0);
      grid->addWidget(e, row, 1);
      return e;
    };
    runs_ = edit("Number of Runs", kRuns, 0);
    reportWhen_ = edit("Report When", kReportWhen, 1);
    seed_ = edit("Seed", kSeed, 2);
    layout->addLayout(grid);
    zero_ = new QCheckBox("Show Zero Tolerance Curve", Body());
    SetControlId(zero_, kZeroTolerance);
    layout->addWidget(zero_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    AddCommandButton(this, buttons, kIdOk, "OK")->setDefault(true);
    AddCommandButton(this, buttons, kIdCancel, "Cancel");
    AddCommandButton(this, buttons, kIdHelp, "Help");
    layout->addLayout(buttons);
  }

  void OnInitDialog() override {
    const MonteCarloOptionValues v = LoadMonteCarloOptions(doc_, kind_);
    runs_->setText(Utf8(v.runs));
    seed_->setText(Utf8(v.seed));
    reportWhen_->setText(Utf8(v.reportWhen));
    zero_->setChecked(v.zeroToleranceCurve);
    // A distribution that is neither uniform nor worst case shows as Gauss, so one button is set
    // whatever was loaded.
    const int radio = v.distribution == kMonteCarloUniform ? kUniform : v.distribution == kMonteCarloWorstCase ? kWorstCase : kGauss;
    // button() looks up by id and returns null for an unknown one; the id must be among those
    // given to radios() above.
    distribution_->button(radio)->setChecked(true);
    status_->button(v.on ? kOn : kOff)->setChecked(true);
    // The base class runs last, when the controls already hold their values.
    CDialog2::OnInitDialog();
  }

  void OnCommand(int id) override {
    if (id == kIdOk) OnOK();
    else if (id == kIdCancel) OnCancel();
  }

  void OnOK() override {
    // Runs, seed and report condition are passed on as typed text; this method does not parse or
    // check them.
    MonteCarloOptionValues v;
    v.runs = runs_->text().toStdString();
    v.seed = seed_->text().toStdString();
    v.reportWhen = reportWhen_->text().toStdString();
    v.zeroToleranceCurve = zero_->isChecked();
    const int checked = distribution_->checkedId();
    // The same fallback as on loading: with no button checked, checkedId() is -1 and Gauss is
    // stored.
    v.distribution = checked == kUniform ? kMonteCarloUniform : checked == kWorstCase ? kMonteCarloWorstCase : kMonteCarloGauss;
    v.on = status_->checkedId() == kOn;
    // Stored before the dialog closes, so a caller that sees kIdOk can load the new options at
    // once.
    StoreMonteCarloOptions(v, doc_, kind_);
    CDialog2::OnOK();
  }

 private:
  CG2DDoc& doc_;
  int kind_;
  QButtonGroup* distribution_ = nullptr;
  QButtonGroup* status_ = nullptr;
  QLineEdit* runs_ = nullptr;
  QLineEdit* reportWhen_ = nullptr;
  QLineEdit* seed_ = nullptr;
  QCheckBox* zero_ = nullptr;
};

// Holds a reference to the caller's string, which must outlive the dialog and may change even if
// the user cancels in the end.
class CMCStatisticsDlg : public CDialog2 {
 public:
  CMCStatisticsDlg(std::string& expression, QWidget* parent)
      : CDialog2(kMonteCarloStatisticsCommand, &g_statisticsPosition, parent), expression_(expression) {
    setWindowTitle("Monte Carlo Statistics");
    auto* layout = new QVBoxLayout(Body());
    layout->addWidget(new QLabel("Measure on every run:", Body()));
    edit_ = new QLineEdit(Utf8(expression), Body());
    edit_->setMinimumWidth(260);
    SetControlId(edit_, kStatisticsExpression);
    layout->addWidget(edit_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    AddCommandButton(this, buttons, kIdOk, "OK")->setDefault(true);
    AddCommandButton(this, buttons, kIdCancel, "Cancel");
    layout->addLayout(buttons);
  }
  void OnCommand(int id) override {
    if (id == kIdOk) OnOK();
    else if (id == kIdCancel) OnCancel();
  }
  void OnOK() override {
    expression_ = edit_->text().trimmed().toStdString();
    // A blank entry, such as three spaces trimmed to nothing, keeps the dialog open.
    if (expression_.empty()) return;
    CDialog2::OnOK();
  }

 private:
  std::string& expression_;
  QLineEdit* edit_ = nullptr;
};

}  // namespace

bool RunMonteCarloOptionsDialog(CG2DDoc& doc, int kind, QWidget* parent) {
  CMCOptionsDlg dialog(doc, kind, parent);
  return dialog.DoModal() == kIdOk;
}

bool AskMonteCarloStatisticsExpression(std::string& expression, QWidget* parent) {
  // The dialog edits a copy. If the user clears the field, presses OK and then Cancel, the copy is
  // empty but the caller's expression keeps its old text.
  std::string text = expression;
  CMCStatisticsDlg dialog(text, parent);
  if (dialog.DoModal() != kIdOk) return false;
  expression = text;
  return true;
}

}  // namespace qv
