// The Analysis Limits window of probe mode: the curves come from clicks, so the window has
// no curve rows, no run options and no auto scaling; it keeps the fields a probe run
// reads and the buttons Stepping, Help and Close, with a fixed border.
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "analysis/limits_fields.h"
#include "analysis/ui/limits_grid.h"
#include "analysis/ui/limits_window.h"
#include "platform/control_ids.h"

namespace qv {
namespace {

constexpr int kProbeTemplateBase = 16075;  // 16075 transient, 16076 AC, 16077 DC

// Hides a control with what belongs to it: its group box, or its label in the same row
// of the top area's grid.
void HideWithLabel(QWidget* control, QWidget* top) {
  if (!control) return;
  if (auto* group = dynamic_cast<QGroupBox*>(control->parentWidget()); group && group != top) {
    // A group of its own (DC "Number of Points") goes whole when it holds only this.
    if (group->findChildren<QWidget*>().size() <= 2) {
      group->hide();
      return;
    }
  }
  control->hide();
  auto* grid = dynamic_cast<QGridLayout*>(top->layout());
  const int index = grid ? grid->indexOf(control) : -1;
  if (index < 0) return;
  int row, column, rowSpan, columnSpan;
  grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
  for (int c = 0; c < grid->columnCount(); ++c)
    if (QLayoutItem* item = grid->itemAtPosition(row, c); item && item->widget()) item->widget()->hide();
}

}  // namespace

void CAnalysisLimitsDlg::ApplyProbeTemplate() {
  probe_ = true;
  templateId = kProbeTemplateBase + kind_;
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  grid_->hide();
  // Stepping and Help stay; Close ends the window.
  for (QPushButton* button : buttons_) {
    const int id = ControlId(button);
    if (id != kSteppingButton && id != kIdHelp) button->hide();
  }
  if (!buttons_.empty()) {
    auto* close = new QPushButton("Close", Body());
    SetControlId(close, kIdClose);
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, [this] { DispatchCommand(kIdClose); });
    // The button row is the first line of the body, closed by a stretch.
    QLayout* body = Body()->layout();
    if (auto* row = dynamic_cast<QBoxLayout*>(body && body->itemAt(0) ? body->itemAt(0)->layout() : nullptr))
      row->insertWidget(row->count() - 1, close);
    buttons_.push_back(close);
  }
  // Run options and auto scaling belong to normal runs.
  for (int id : {kRunOptionsCombo, kAutoScaleCheck})
    if (QWidget* control = FindControl(this, id)) {
      control->hide();
      for (QLabel* label : top_->findChildren<QLabel*>())
        if (label->buddy() == control) label->hide();
    }
  if (kind_ == kLimitsTransient) {
    HideWithLabel(fields_[kTranPointCount], top_);
    HideWithLabel(fields_[kTranRetraceRuns], top_);
  } else if (kind_ == kLimitsDc) {
    HideWithLabel(fields_[kDcPointCount], top_);
  }
}

}  // namespace qv
