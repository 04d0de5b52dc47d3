/*
 * Runs the two box copy commands: check the page and the command's state, show the dialog, then
 * make the copies. The dialog hands its values over through BoxCopyDialogSettings(): OnInitDialog
 * loads the controls from there, OnOK writes them back, and the command reads them after DoModal.
 * The next dialog thus opens with the last accepted values.
 */
#include "editor/ui/box_copy_dialogs.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "editor/ui/schematic_view.h"
#include "platform/control_ids.h"
#include "platform/dialog_ok_cancel.h"

namespace qv {
namespace {

constexpr int kControlCopyText = 11302;
constexpr int kControlTimesHorizontal = 11303;
constexpr int kControlTimesVertical = 11304;

QSpinBox* TimesBox(QWidget* parent, int id, const char* name) {
  auto* box = new QSpinBox(parent);
  box->setObjectName(name);
  // The spin box clamps to this range, both for typed values and for those loaded from the
  // settings.
  box->setRange(0, kStepBoxLimit);
  SetControlId(box, id);
  return box;
}

QCheckBox* CopyTextBox(QWidget* parent) {
  auto* box = new QCheckBox("Copy text", parent);
  box->setObjectName("CopyText");
  SetControlId(box, kControlCopyText);
  return box;
}

}  // namespace

// The cast gives the null a pointer type, which settles the CDialog2 constructor that is called.
CStepBox::CStepBox(QWidget* parent) : CDialog2(kStepBoxCommand, static_cast<PointValue*>(nullptr), parent) {
  setObjectName("StepBox");
  setWindowTitle("Step box");
  auto* layout = new QVBoxLayout(Body());
  auto* form = new QFormLayout;
  horizontal_ = TimesBox(Body(), kControlTimesHorizontal, "TimesHorizontal");
  vertical_ = TimesBox(Body(), kControlTimesVertical, "TimesVertical");
  form->addRow("Times to step &Horizontal", horizontal_);
  form->addRow("Times to step &Vertical", vertical_);
  layout->addLayout(form);
  copyText_ = CopyTextBox(Body());
  layout->addWidget(copyText_);
  AddOkCancelButtons(*this, layout);
}

void CStepBox::OnInitDialog() {
  CDialog2::OnInitDialog();
  const BoxCopySettings& s = BoxCopyDialogSettings();
  horizontal_->setValue(s.timesHorizontal);
  vertical_->setValue(s.timesVertical);
  copyText_->setChecked(s.stepCopyText);
}

void CStepBox::OnOK() {
  BoxCopySettings& s = BoxCopyDialogSettings();
  s.timesHorizontal = horizontal_->value();
  s.timesVertical = vertical_->value();
  s.stepCopyText = copyText_->isChecked();
  // The settings are stored before this call, so they are in place when DoModal returns to the
  // command.
  CDialog2::OnOK();
}

CMirrorBox::CMirrorBox(QWidget* parent) : CDialog2(kMirrorBoxCommand, static_cast<PointValue*>(nullptr), parent) {
  setObjectName("MirrorBox");
  setWindowTitle("Mirror");
  auto* layout = new QVBoxLayout(Body());
  auto* group = new QGroupBox("Reflection", Body());
  auto* groupLayout = new QVBoxLayout(group);
  horizontal_ = new QRadioButton("&Horizontal", group);
  vertical_ = new QRadioButton("&Vertical", group);
  // The reflection constants serve as control ids, as the stored setting and as MirrorBox's
  // argument, so changing one affects all three uses.
  SetControlId(horizontal_, kReflectionHorizontal);
  SetControlId(vertical_, kReflectionVertical);
  groupLayout->addWidget(horizontal_);
  groupLayout->addWidget(vertical_);
  layout->addWidget(group);
  copyText_ = CopyTextBox(Body());
  layout->addWidget(copyText_);
  AddOkCancelButtons(*this, layout);
}

void CMirrorBox::OnInitDialog() {
  CDialog2::OnInitDialog();
  // A stored reflection other than kReflectionVertical shows as horizontal, so one button is
  // checked from the start.
  const BoxCopySettings& s = BoxCopyDialogSettings();
  (s.reflection == kReflectionVertical ? vertical_ : horizontal_)->setChecked(true);
  copyText_->setChecked(s.mirrorCopyText);
}

void CMirrorBox::OnOK() {
  BoxCopySettings& s = BoxCopyDialogSettings();
  // The two buttons share a parent and exclude each other, so testing the vertical one is enough.
  s.reflection = vertical_->isChecked() ? kReflectionVertical : kReflectionHorizontal;
  s.mirrorCopyText = copyText_->isChecked();
  CDialog2::OnOK();
}

bool RunStepBoxCommand(CCirView& view) {
  const int page = view.ActiveSchematicPage();
  // A negative page, or a command state other than exactly 1, ends here before a dialog appears.
  if (page < 0 || view.CommandEnabled(kStepBoxCommand) != 1) return false;
  CStepBox dialog(&view);
  if (dialog.DoModal() != kIdOk) return false;
  const BoxCopySettings& s = BoxCopyDialogSettings();
  // StepBox reports success as 0, which the comparison turns into true.
  return StepBox(view.Doc(), page, s.timesHorizontal, s.timesVertical, s.stepCopyText, view.Measure()) == 0;
}

bool RunMirrorBoxCommand(CCirView& view) {
  const int page = view.ActiveSchematicPage();
  // The same gate as for Step Box, with this command's own id.
  if (page < 0 || view.CommandEnabled(kMirrorBoxCommand) != 1) return false;
  CMirrorBox dialog(&view);
  if (dialog.DoModal() != kIdOk) return false;
  const BoxCopySettings& s = BoxCopyDialogSettings();
  // The settings are read only after OK, when OnOK has stored them; here too 0 means that copies
  // were made.
  return MirrorBox(view.Doc(), page, s.reflection, s.mirrorCopyText, view.Measure()) == 0;
}

}  // namespace qv
