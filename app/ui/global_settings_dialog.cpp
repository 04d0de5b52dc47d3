/*
 * Shows the simulator options as one control per table row and applies them together. The
 * constructor builds the controls from GlobalSettingsTable(), and Show and Accept move texts
 * between them and the settings, using the row number as the common index. A snapshot taken when
 * the dialog opens lets Cancel put the settings back. The default buttons only refill the
 * controls, while OK and .Options go through Accept, the latter also writing the statement into
 * the circuit.
 */
#include "app/ui/global_settings_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <array>

#include "app/global_settings.h"
#include "app/global_settings_edit.h"
#include "app/options_statement.h"
#include "app/settings_file.h"
#include "app/ui/analysis_modes.h"
#include "app/ui/circuit_text_step.h"
#include "circuit/cct_doc.h"
#include "core/analysis_kind.h"
#include "editor/text_editor.h"
#include "editor/ui/spice_text_view.h"
#include "editor/ui/text_edit_window.h"
#include "platform/control_ids.h"
#include "platform/dialog2.h"
#include "platform/doc_frames.h"

namespace qv {
namespace {

PointValue g_position{-1, -1};
constexpr int kEditColumns = 3;

constexpr const char* kOptionsStepName = "Add .Options";

// The statement written into the circuit as one undo step.
void PutOptionsIntoCircuit(CCTDoc& circuit) {
  ChangeCircuitTextAsOneStep(circuit, kOptionsStepName, [&circuit] { WriteOptionsStatement(circuit); });
}

class CGlobalSettingsDlg : public CDialog2 {
 public:
  CGlobalSettingsDlg(QWidget* parent, CCTDoc* circuit) : CDialog2(18410, &g_position, parent), circuit_(circuit) {
    setWindowTitle("Global Settings");
    auto* column = new QVBoxLayout(Body());
    auto* edits = new QGridLayout;
    auto* switches = new QHBoxLayout;
    int placed = 0;
    const auto& table = GlobalSettingsTable();
    for (int row = 0; row < kGlobalSettingsCount; ++row) {
      const int id = GlobalSettingColumnsOf(row).control;
      // A row without a control id gets no control, and its entry in controls_ stays null; Show
      // and Accept both cope with that.
      if (id == 0) continue;
      if (table[static_cast<std::size_t>(row)].type == kOptionFlag) {
        auto* box = new QCheckBox(table[static_cast<std::size_t>(row)].name, Body());
        SetControlId(box, id);
        switches->addWidget(box);
        controls_[static_cast<std::size_t>(row)] = box;
        continue;
      }
      auto* edit = new QLineEdit(Body());
      edit->setMaxLength(15);
      edit->setMaximumWidth(90);
      SetControlId(edit, id);
      auto* label = new QLabel(table[static_cast<std::size_t>(row)].name, Body());
      label->setBuddy(edit);
      // placed counts edit fields, not table rows, so check boxes and skipped rows leave no gaps.
      // The fifth edit (placed 4) lands in grid row 1, with its label in column 2 and its field in
      // column 3.
      const int r = placed / kEditColumns, c = 2 * (placed % kEditColumns);
      edits->addWidget(label, r, c);
      edits->addWidget(edit, r, c + 1);
      controls_[static_cast<std::size_t>(row)] = edit;
      ++placed;
    }
    column->addLayout(edits);
    column->addLayout(switches);
    auto* method = new QGroupBox("METHOD", Body());
    auto* methodRow = new QHBoxLayout(method);
    gear_ = new QRadioButton("GEAR", method);
    trapezoidal_ = new QRadioButton("TRAPEZOIDAL", method);
    SetControlId(gear_, kGlobalGear);
    SetControlId(trapezoidal_, kGlobalTrapezoidal);
    methodRow->addWidget(gear_);
    methodRow->addWidget(trapezoidal_);
    column->addWidget(method);
    auto* buttons = new QHBoxLayout;
    AddCommandButton(this, buttons, kIdOk, "OK")->setDefault(true);
    AddCommandButton(this, buttons, kIdCancel, "Cancel");
    standard_ = AddCommandButton(this, buttons, kGlobalStandardDefault, "Standard &Default");
    power_ = AddCommandButton(this, buttons, kGlobalPowerDefault, "&Power Default");
    options_ = AddCommandButton(this, buttons, kGlobalOptionsButton, ".Options");
    AddCommandButton(this, buttons, kIdHelp, "Help");
    column->addLayout(buttons);
  }

  void OnInitDialog() override {
    CDialog2::OnInitDialog();
    // The bar at the bottom says what the option under the mouse means.
    PromptBar().Attach(this, 1, 1, true);
    // Has to be taken before anything is applied, as OnCancel restores exactly this.
    found_ = TakeGlobalSettingsSnapshot();
    for (int row = 0; row < kGlobalSettingsCount; ++row) {
      Show(row, OptionsGlobals().texts[static_cast<std::size_t>(row)]);
      // A setting that cannot be edited now is still shown, but greyed.
      if (QWidget* control = controls_[static_cast<std::size_t>(row)]) control->setEnabled(GlobalSettingEditable(row));
    }
    standard_->setEnabled(GlobalDefaultsAvailable());
    power_->setEnabled(GlobalDefaultsAvailable());
    gear_->setEnabled(GlobalMethodEditable());
    trapezoidal_->setEnabled(GlobalMethodEditable());
    ShowMethod(OptionsGlobals().g_methodChoice == 1);
    // Needs a circuit to write into and no analysis in progress; OnCommand tests the same again
    // before acting.
    options_->setEnabled(circuit_ && CurrentAnalysis().g_analysisKind == kNoAnalysis);
  }

  void OnCommand(int id) override {
    if (id == kGlobalOptionsButton && circuit_ && CurrentAnalysis().g_analysisKind == kNoAnalysis) {
      // Accept comes first so that the statement is written from the values now in the controls.
      // The dialog stays open afterwards.
      Accept();
      PutOptionsIntoCircuit(*circuit_);
      return;
    }
    if (id != kGlobalStandardDefault && id != kGlobalPowerDefault) return CDialog2::OnCommand(id);
    const bool power = id == kGlobalPowerDefault;
    // Fills the controls without applying anything, so the defaults take effect only through OK or
    // .Options. The standard set selects TRAPEZOIDAL, the power set GEAR.
    for (int row = 0; row < kGlobalSettingsCount; ++row) Show(row, GlobalSettingDefaultText(row, power));
    ShowMethod(!power);
  }

  // The values are applied before the schematics are run again, so that the new run uses them, and
  // the base class ends the dialog last.
  void OnOK() override {
    Accept();
    RerunDynamicSchematics();
    SaveSettings();
    CDialog2::OnOK();
  }

  void OnCancel() override {
    RestoreGlobalSettingsSnapshot(found_);
    CDialog2::OnCancel();
  }

 private:
  // The controls read back and applied.
  void Accept() {
    std::array<std::string, kGlobalSettingsCount> texts;
    // The casts tell the two kinds of control apart; a null entry fails both and leaves its text
    // empty.
    for (int row = 0; row < kGlobalSettingsCount; ++row) {
      QWidget* control = controls_[static_cast<std::size_t>(row)];
      if (auto* box = dynamic_cast<QCheckBox*>(control)) texts[static_cast<std::size_t>(row)].assign(1, box->isChecked() ? '1' : '0');
      else if (auto* edit = dynamic_cast<QLineEdit*>(control)) texts[static_cast<std::size_t>(row)] = edit->text().trimmed().toStdString();
    }
    AcceptGlobalSettings(texts, gear_->isChecked());
  }
  // A check box is off for an empty text or one starting with '0', and on for anything else, which
  // matches the "0" and "1" that Accept produces.
  void Show(int row, const std::string& text) {
    QWidget* control = controls_[static_cast<std::size_t>(row)];
    if (auto* box = dynamic_cast<QCheckBox*>(control)) box->setChecked(!text.empty() && text[0] != '0');
    else if (auto* edit = dynamic_cast<QLineEdit*>(control)) edit->setText(QString::fromStdString(text));
  }
  // The two buttons share a parent and exclude each other, and Qt refuses to uncheck the checked
  // one directly. It is the call that checks a button which switches the pair, so both calls are
  // needed to cover either direction.
  void ShowMethod(bool trapezoidal) {
    trapezoidal_->setChecked(trapezoidal);
    gear_->setChecked(!trapezoidal);
  }

  // Indexed by table row; holds a check box, an edit field or null. The widgets belong to their Qt
  // parents.
  std::array<QWidget*, kGlobalSettingsCount> controls_{};
  QRadioButton* gear_;
  QRadioButton* trapezoidal_;
  QPushButton* standard_;
  QPushButton* power_;
  QPushButton* options_ = nullptr;
  CCTDoc* circuit_;
  // The settings as they were when the dialog opened, for Cancel.
  GlobalSettingsSnapshot found_;
};

}  // namespace

void RunGlobalSettingsDialog(QWidget* parent, CCTDoc* circuit) {
  {
    // The inner block destroys the dialog before the settings are saved. This save runs however
    // the dialog ended, Cancel included; after OK it follows the one made in OnOK.
    CGlobalSettingsDlg dialog(parent, circuit);
    dialog.DoModal();
  }
  SaveSettings();
}

}  // namespace qv
