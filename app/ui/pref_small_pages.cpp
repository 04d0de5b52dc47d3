// The Format, Auto Save and Warnings pages of the Preferences sheet.
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>

#include "app/preference_pages.h"
#include "app/ui/preferences_sheet.h"
#include "platform/control_ids.h"
#include "platform/number_format_dialog.h"

namespace qv {
namespace {

// Works on two sets of formats: edited_ takes the user's changes and found_ keeps the values from
// opening. OK and Cancel are the same store with a different set, so Cancel also reverses an
// earlier Apply. OnInitDialog must run before either, since it fills both.
class CPrefFormatPage : public CPropertyPage2 {
 public:
  CPrefFormatPage() : CPropertyPage2(18420, "Format") {
    auto* grid = new QGridLayout(this);
    const auto rows = FormatPageRows();
    // The row index also addresses the five-element arrays, and Describe uses all five labels, so
    // FormatPageRows has to supply exactly five rows.
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const int row = static_cast<int>(i);
      grid->addWidget(new QLabel(rows[i].text, this), row, 0);
      auto* button = new QPushButton("Format", this);
      SetControlId(button, rows[i].buttonId);
      grid->addWidget(button, row, 1);
      descriptions_[i] = new QLabel(this);
      SetControlId(descriptions_[i], rows[i].labelId);
      descriptions_[i]->setMinimumWidth(140);
      grid->addWidget(descriptions_[i], row, 2);
      // Captures the index by value, so each button keeps its own row.
      connect(button, &QPushButton::clicked, this, [this, i] {
        // The dialog is given the page's working copy, not the preference. Unless it ends with OK,
        // the description and the modified state stay as they are.
        CNumberFormatDlg dialog(this, edited_[i]);
        if (dialog.DoModal() != kIdOk) return;
        SetModified();
        Describe();
      });
    }
    grid->setRowStretch(static_cast<int>(rows.size()), 1);
  }

  void OnInitDialog() override {
    CPropertyPage2::OnInitDialog();
    const auto rows = FormatPageRows();
    // Both sets start out equal, so pressing OK without a change writes back the same specifiers.
    for (std::size_t i = 0; i < rows.size(); ++i) edited_[i] = found_[i] = Preferences().*rows[i].value;
    Describe();
  }
  void OnOK() override { Store(edited_); }
  void OnCancel() override { Store(found_); }

 private:
  void Store(const std::array<NumberFormat, 5>& formats) {
    const auto rows = FormatPageRows();
    // Only the specifier is handed over. The parentheses are required because a member call binds
    // tighter than the pointer-to-member operator.
    for (std::size_t i = 0; i < rows.size(); ++i) (Preferences().*rows[i].value).SetSpec(formats[i].specifier);
  }
  void Describe() {
    for (std::size_t i = 0; i < edited_.size(); ++i)
      descriptions_[i]->setText(QString::fromStdString(edited_[i].Describe()));
  }
  std::array<NumberFormat, 5> edited_, found_;
  std::array<QLabel*, 5> descriptions_{};
};

// The controls hold the edits until OnOK. The snapshot taken in OnInitDialog lets Cancel undo
// values that an Apply has already stored.
class CPrefSavePage : public CPropertyPage2 {
 public:
  CPrefSavePage() : CPropertyPage2(15900, "Auto Save") {
    auto* column = new QVBoxLayout(this);
    beforeRun_ = new QCheckBox("Auto Save Circuits Before Running Analysis.", this);
    SetControlId(beforeRun_, 15901);
    column->addWidget(beforeRun_);
    auto* row = new QHBoxLayout;
    every_ = new QCheckBox("Automatically Save File Every", this);
    SetControlId(every_, 15903);
    minutes_ = new QLineEdit(this);
    minutes_->setMaximumWidth(60);
    SetControlId(minutes_, 15902);
    row->addWidget(every_);
    row->addWidget(minutes_);
    row->addWidget(new QLabel("Minutes.", this));
    row->addStretch();
    column->addLayout(row);
    column->addStretch();
    for (QCheckBox* box : {beforeRun_, every_}) connect(box, &QCheckBox::clicked, this, [this] { SetModified(); });
    // textEdited ignores setText, so refilling the field in OnInitDialog or OnOK doesn't mark the
    // page as modified.
    connect(minutes_, &QLineEdit::textEdited, this, [this] { SetModified(); });
  }

  void OnInitDialog() override {
    CPropertyPage2::OnInitDialog();
    snapshot_ = TakeAutoSaveSnapshot(Preferences());
    const PreferenceState& p = Preferences();
    beforeRun_->setChecked(p.autoSave != 0);
    every_->setChecked(p.autoSaveEvery != 0);
    minutes_->setText(QString::number(p.autoSaveMinutes));
  }
  void OnOK() override {
    PreferenceState& p = Preferences();
    p.autoSave = beforeRun_->isChecked() ? 1 : 0;
    p.autoSaveEvery = every_->isChecked() ? 1 : 0;
    AcceptAutoSaveMinutes(minutes_->text().toStdString(), p.autoSaveMinutes);
    // Shows the number of minutes now stored, which need not be the text that was typed.
    minutes_->setText(QString::number(p.autoSaveMinutes));
  }
  void OnCancel() override { RestoreAutoSaveSnapshot(snapshot_, Preferences()); }

 private:
  QCheckBox* beforeRun_;
  QCheckBox* every_;
  QLineEdit* minutes_;
  AutoSaveSnapshot snapshot_;
};

// The boxes follow the order of WarningPageChecks, and OnOK and Show pair them with the table by
// index. All On changes the preferences at once, before OK, so Cancel relies on the snapshot to
// bring the earlier settings back.
class CPrefWarningPage : public CPropertyPage2 {
 public:
  CPrefWarningPage() : CPropertyPage2(19750, "Warnings") {
    auto* grid = new QGridLayout(this);
    const auto checks = WarningPageChecks();
    for (std::size_t i = 0; i < checks.size(); ++i) {
      auto* box = new QCheckBox(checks[i].label, this);
      SetControlId(box, checks[i].id);
      // Fills columns of five from top to bottom: check 7 lands in row 2 of column 1. The All On
      // button sits in row 5, just below them.
      grid->addWidget(box, static_cast<int>(i % 5), static_cast<int>(i / 5));
      boxes_.push_back(box);
      connect(box, &QCheckBox::clicked, this, [this] { SetModified(); });
    }
    auto* allOn = new QPushButton("All On", this);
    SetControlId(allOn, 19751);
    grid->addWidget(allOn, 5, 1, Qt::AlignRight);
    grid->setRowStretch(6, 1);
    connect(allOn, &QPushButton::clicked, this, [this] {
      // The preferences are changed first because Show reads the boxes' states from there.
      TurnAllWarningsOn(Preferences());
      Show();
      SetModified();
    });
  }

  void OnInitDialog() override {
    CPropertyPage2::OnInitDialog();
    // Has to be taken before the user can press All On, which overwrites the stored settings.
    snapshot_ = TakeWarningsSnapshot(Preferences());
    Show();
  }
  void OnOK() override {
    const auto checks = WarningPageChecks();
    // Each table entry holds a pointer to a preference member, so a new check needs only a table
    // row and no code here.
    for (std::size_t i = 0; i < checks.size(); ++i) Preferences().*checks[i].value = boxes_[i]->isChecked() ? 1 : 0;
  }
  void OnCancel() override { RestoreWarningsSnapshot(snapshot_, Preferences()); }

 private:
  void Show() {
    const auto checks = WarningPageChecks();
    for (std::size_t i = 0; i < checks.size(); ++i) boxes_[i]->setChecked(Preferences().*checks[i].value != 0);
  }
  std::vector<QCheckBox*> boxes_;
  WarningsSnapshot snapshot_;
};

}  // namespace

CPropertyPage2* NewPrefFormatPage() { return new CPrefFormatPage; }
CPropertyPage2* NewPrefSavePage() { return new CPrefSavePage; }
CPropertyPage2* NewPrefWarningPage() { return new CPrefWarningPage; }

}  // namespace qv
