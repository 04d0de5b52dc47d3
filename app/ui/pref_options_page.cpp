// The Options page of the Preferences sheet: the yes/no options in three groups, the
// recent-files list size, the warning time and the node recalculation threshold.
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>

#include "app/preference_pages.h"
#include "app/ui/preferences_sheet.h"
#include "platform/control_ids.h"
#include "platform/main_frame.h"
#include "plot/run_state.h"

namespace qv {
namespace {

constexpr int kFileListSize = 19725, kWarningTime = 19726, kNodeRecalc = 19724, kDefault = 19730;
constexpr int kAddDcPath = 19713, kCheckDcPath = 19722;

// OnOK stores the controls, but Default writes straight into the preferences and then refills the
// controls. Cancel therefore always restores the snapshot, which undoes Default as well as an
// earlier Apply.
class CPrefOptionsPage : public CPropertyPage2 {
 public:
  // The snapshot is taken during construction, before any handler of this page can change a
  // preference.
  CPrefOptionsPage() : CPropertyPage2(19700, "Options"), snapshot_(TakeOptionsSnapshot(Preferences())) {
    auto* grid = new QGridLayout(this);
    const auto checks = OptionsPageChecks();
    for (int group = 0; group < kOptionsGroupCount; ++group) {
      auto* box = new QGroupBox(OptionsGroupTitle(group), this);
      auto* column = new QVBoxLayout(box);
      // The start of the next group ends this one. The boxes are collected in this order, and OnOK
      // and Show pair boxes_[i] with checks[i], so the groups must cover the table from its
      // beginning without gaps or reordering.
      for (int i = OptionsGroupStart(group); i < OptionsGroupStart(group + 1); ++i) {
        auto* check = new QCheckBox(checks[i].label, box);
        SetControlId(check, checks[i].id);
        column->addWidget(check);
        boxes_.push_back(check);
        // The id is captured by value because the lambda outlives the local table of checks.
        connect(check, &QCheckBox::clicked, this, [this, id = checks[i].id] {
          if (id == kCheckDcPath) EnableDcPathBox();
          SetModified();
        });
      }
      if (group == 0) {
        fileListSize_ = Edit(column, box, kFileListSize, "File List Size", nullptr);
        warningTime_ = Edit(column, box, kWarningTime, "Warning Time", "Sec.");
      }
      if (group == 2) nodeRecalc_ = Edit(column, box, kNodeRecalc, "Nodes Recalculation Threshold", nullptr);
      column->addStretch();
      grid->addWidget(box, 0, group);
    }
    auto* defaults = new QPushButton("Default", this);
    SetControlId(defaults, kDefault);
    grid->addWidget(defaults, 1, 2, Qt::AlignRight);
    connect(defaults, &QPushButton::clicked, this, [this] { LoadDefaults(); });
  }

  void OnInitDialog() override {
    CPropertyPage2::OnInitDialog();
    Show();
  }

  void OnOK() override {
    PreferenceState& p = Preferences();
    // Text without a leading number gives 0. The value is read as unsigned and kept in an int:
    // 4294967295 is stored as -1, and Show turns it back into 4294967295 through its unsigned
    // cast.
    p.nodeRecalc = static_cast<int>(std::strtoul(nodeRecalc_->text().toStdString().c_str(), nullptr, 10));
    SetRecentFileCount(p, std::atoi(fileListSize_->text().toStdString().c_str()));
    // The field is refilled from the list itself, so it shows the count in force and not the text
    // as typed.
    fileListSize_->setText(QString::number(RecentFileList().count));
    // The field is then rewritten from the stored time, so after Apply the user sees the value
    // that was kept.
    AcceptWarningTime(warningTime_->text().toStdString(), p.warningTime);
    char text[40];
    std::snprintf(text, sizeof text, "%.16g", p.warningTime);
    warningTime_->setText(text);
    // Must be read before the loop below overwrites the option, or the change could not be
    // noticed.
    const bool progressWas = p.analysisProgressBar != 0;
    const auto checks = OptionsPageChecks();
    for (std::size_t i = 0; i < checks.size(); ++i) p.*checks[i].value = boxes_[i]->isChecked() ? 1 : 0;
    // A run that shows its progress follows the switch at once.
    CMainFrame* frame = MainFrame();
    if (frame) frame->runProgressOption = p.analysisProgressBar != 0;
    // Acts only when a run is active and the switch really changed: turning it off ends the
    // display, and turning it on starts one unless the frame already has it.
    if (frame && PlotRun().g_runActive && progressWas != (p.analysisProgressBar != 0)) {
      if (!p.analysisProgressBar) frame->EndProgress();
      else if (!frame->Progress()) frame->SetProgressPosition(100, 0, 100);
    }
  }

  void OnCancel() override { RestoreOptionsSnapshot(snapshot_, Preferences()); }

  // The order matters: the restored count is first passed through SetRecentFileCount, and only
  // then does Show read the count back from the recent-files list.
  void LoadDefaults() override {
    RestoreOptionsDefaults();
    SetRecentFileCount(Preferences(), Preferences().recentFileCount);
    Show();
    SetModified();
  }

 private:
  // Builds one labelled field and appends it to the group's column; a null unit leaves out the
  // trailing label. Only typing marks the page as modified, so Show and OnOK can set the text
  // freely.
  QLineEdit* Edit(QVBoxLayout* column, QWidget* box, int id, const char* label, const char* unit) {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(label, box));
    auto* edit = new QLineEdit(box);
    edit->setMaximumWidth(80);
    SetControlId(edit, id);
    row->addWidget(edit);
    if (unit) row->addWidget(new QLabel(unit, box));
    row->addStretch();
    column->addLayout(row);
    connect(edit, &QLineEdit::textEdited, this, [this] { SetModified(); });
    return edit;
  }

  void Show() {
    const PreferenceState& p = Preferences();
    const auto checks = OptionsPageChecks();
    for (std::size_t i = 0; i < checks.size(); ++i) boxes_[i]->setChecked(p.*checks[i].value != 0);
    nodeRecalc_->setText(QString::number(static_cast<unsigned>(p.nodeRecalc)));
    fileListSize_->setText(QString::number(RecentFileList().count));
    char text[40];
    std::snprintf(text, sizeof text, "%.5g", p.warningTime);
    warningTime_->setText(text);
    // Setting the boxes emits no clicked, so the dependent box has to be updated by hand.
    EnableDcPathBox();
  }

  // Paths to ground are added only where the check runs.
  void EnableDcPathBox() {
    // The two boxes are found by control id and not by position, so entries in the table can move.
    // Both ids must be present in it, as both pointers are used directly below.
    QCheckBox* check = nullptr;
    QCheckBox* add = nullptr;
    for (QCheckBox* box : boxes_) {
      if (ControlId(box) == kCheckDcPath) check = box;
      if (ControlId(box) == kAddDcPath) add = box;
    }
    add->setEnabled(check->isChecked());
  }

  OptionsSnapshot snapshot_;
  std::vector<QCheckBox*> boxes_;
  QLineEdit* fileListSize_ = nullptr;
  QLineEdit* warningTime_ = nullptr;
  QLineEdit* nodeRecalc_ = nullptr;
};

}  // namespace

CPropertyPage2* NewPrefOptionsPage() { return new CPrefOptionsPage; }

}  // namespace qv
