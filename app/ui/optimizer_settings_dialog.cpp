/*
 * Edits the optimizer's three shared settings as texts in a small modal dialog. OK copies the
 * trimmed fields into the shared state, Cancel leaves the texts alone, and Default only refills
 * the fields. The numbers are worked out from the texts after the dialog has closed, not while it
 * is open.
 */
#include "app/ui/optimizer_settings_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "core/text_utils.h"
#include "platform/control_ids.h"
#include "platform/dialog2.h"
#include "platform/qt_text.h"
#include "sweep/optimizer_block.h"

namespace qv {
namespace {

// Kept outside the dialog object, which lasts for one call only.
PointValue g_position{-1, -1};

class COptimizerSettingsDlg : public CDialog2 {
 public:
  explicit COptimizerSettingsDlg(QWidget* parent) : CDialog2(19900, &g_position, parent) {
    setWindowTitle("Optimizer Settings");
    auto* form = new QFormLayout(Body());
    const OptimizerSettings& s = OptimizerSettingsState();
    tolerance_ = Edit(form, kControlOptimizerTolerance, "Maximum Relative Per-iteration Change", s.tolText);
    percent_ = Edit(form, kControlOptimizerPercent, "Maximum Percentage Change", s.percentTolText);
    factor_ = Edit(form, kControlOptimizerRangeFactor, "Initial Range Factor", s.rangeFactorText);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    AddCommandButton(this, buttons, kIdOk, "&OK")->setDefault(true);
    AddCommandButton(this, buttons, kIdCancel, "&Cancel");
    AddCommandButton(this, buttons, kDefault, "&Default");
    form->addRow(buttons);
  }

  void OnCommand(int id) override {
    // The default texts go into the fields and not into the settings, so Cancel still drops them.
    // Other commands go on to the base class.
    if (id == kDefault) {
      tolerance_->setText("1e-4");
      percent_->setText(".1");
      factor_->setText("2");
      return;
    }
    CDialog2::OnCommand(id);
  }

  void OnOK() override {
    // The texts are stored as typed apart from outer blanks; nothing here checks that they are
    // numbers.
    OptimizerSettings& s = OptimizerSettingsState();
    s.tolText = Trimmed(tolerance_);
    s.percentTolText = Trimmed(percent_);
    s.rangeFactorText = Trimmed(factor_);
    CDialog2::OnOK();
  }

 private:
  static constexpr int kDefault = 1348;
  QLineEdit* Edit(QFormLayout* form, int id, const char* label, const std::string& text) {
    auto* edit = new QLineEdit(Utf8(text), Body());
    SetControlId(edit, id);
    form->addRow(label, edit);
    return edit;
  }
  static std::string Trimmed(const QLineEdit* edit) {
    std::string text = edit->text().toStdString();
    TrimSpace(text);
    return text;
  }
  QLineEdit* tolerance_;
  QLineEdit* percent_;
  QLineEdit* factor_;
};

}  // namespace

bool RunOptimizerSettingsDialog(QWidget* parent) {
  COptimizerSettingsDlg dialog(parent);
  const bool ok = dialog.DoModal() == kIdOk;
  // Has to follow DoModal, because OnOK changes only the texts.
  RecomputeOptimizerSettings();
  return ok;
}

}  // namespace qv
