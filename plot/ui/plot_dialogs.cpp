/*
 * Builds three modal dialogs in code and takes over their values only when RunCountedModal returns
 * kIdOk, so a cancelled dialog leaves the document and the caller's variables as they were. The
 * two labelling dialogs work on the document's selected panel and return silently when there is
 * none; the text dialog edits variables of its caller. The controls belong to a dialog on the
 * stack, so their values must be read before the function returns.
 */
#include "plot/ui/plot_dialogs.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/number_eval.h"
#include "plot/plot_labels.h"
#include "plot/plot_object_edit.h"
#include "plot/ui/g2d_view.h"
#include "platform/control_ids.h"
#include "platform/dialog2.h"

namespace qv {
namespace {

// The dialog's choices, kept while the program runs.
struct BranchLabelChoice {
  bool automatic = true;
  QString value;
};
// One object serves all views, so a location typed for one document is offered again for the next.
BranchLabelChoice& Choice() {
  static BranchLabelChoice choice;
  return choice;
}

QDialogButtonBox* OkCancel(QDialog& dialog) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  // The dialog ends with the program's own ids because the callers compare the result with kIdOk.
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&dialog] { dialog.done(kIdOk); });
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, [&dialog] { dialog.done(kIdCancel); });
  return buttons;
}

}  // namespace

void RunLabelBranchesDialog(CG2DView& view) {
  CG2DDoc& doc = view.Doc();
  const int panel = doc.selectedPanel;
  if (panel < 0 || panel >= doc.PanelCount()) return;
  const bool chart = doc.Panel(panel).plotType != kPlotRectangular;
  QDialog dialog(&view);
  dialog.setWindowTitle("Label Curves Branches");
  auto* layout = new QVBoxLayout(&dialog);
  auto* automatic = new QRadioButton("Automatically selected location", &dialog);
  auto* user = new QRadioButton(chart ? "User selected location, F  =" : "User selected location, X  =", &dialog);
  auto* value = new QLineEdit(Choice().value, &dialog);
  value->setMaxLength(10);
  SetControlId(automatic, kControlAutomaticLocation);
  SetControlId(user, kControlUserLocation);
  SetControlId(value, kControlLocationValue);
  (Choice().automatic ? automatic : user)->setChecked(true);
  layout->addWidget(automatic);
  auto* row = new QHBoxLayout;
  row->addWidget(user);
  row->addWidget(value);
  layout->addLayout(row);
  layout->addWidget(OkCancel(dialog));
  // Typing a location implies the user choice. The signal textEdited fires for typing only, so
  // filling the field from code would not switch the button.
  QObject::connect(value, &QLineEdit::textEdited, user, [user] { user->setChecked(true); });
  if (!Choice().automatic) value->setFocus();
  if (RunCountedModal(dialog) != kIdOk) return;
  Choice().automatic = automatic->isChecked();
  Choice().value = value->text();
  const double x = EvaluateNumberTextOrZero(value->text().toStdString().c_str());
  // Labels at the automatic place can be taken back as one step.
  if (Choice().automatic) SaveObjectUndo(doc, "Label Waveform");
  // The undo state has to be saved before the labels are made, so it is dropped again when
  // LabelBranches returns 0; otherwise an undo step without effect would remain. The second test
  // is needed because a user location saves no step here, and dropping one would remove an earlier
  // edit.
  if (LabelBranches(doc, panel, Choice().automatic, x) == 0 && Choice().automatic) DropLastObjectUndo(doc);
  view.Redraw();
}

void RunLabelPointsDialog(CG2DView& view) {
  CG2DDoc& doc = view.Doc();
  const int panel = doc.selectedPanel;
  // The selected panel leads to its limits row through limitsRow, an index into the rows of the
  // document's current analysis kind. Each link is checked, and the dialog does not open if one is
  // missing.
  AnalysisKindLimits* kind = doc.limits.Kind(doc.analysisKind);
  if (panel < 0 || panel >= doc.PanelCount() || !kind) return;
  const int rowIndex = doc.Panel(panel).limitsRow;
  if (rowIndex < 0 || rowIndex >= static_cast<int>(kind->rows.size())) return;
  LimitsRow& row = kind->rows[static_cast<std::size_t>(rowIndex)];
  QDialog dialog(&view);
  dialog.setWindowTitle("Label Points");
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel("Enter data list separated by commas.", &dialog));
  auto* list = new QPlainTextEdit(QString::fromStdString(row.dataPoints), &dialog);
  auto* on = new QRadioButton("On", &dialog);
  auto* off = new QRadioButton("Off", &dialog);
  auto* labelY = new QCheckBox("Label Y Value", &dialog);
  SetControlId(list, kControlPointList);
  SetControlId(on, kControlLabelsOn);
  SetControlId(off, kControlLabelsOff);
  SetControlId(labelY, kControlLabelYValue);
  (row.showDataPoints ? on : off)->setChecked(true);
  labelY->setChecked(row.showDataPointLabelsY != 0);
  layout->addWidget(list);
  auto* status = new QHBoxLayout;
  status->addWidget(on);
  status->addWidget(off);
  status->addWidget(labelY);
  layout->addLayout(status);
  layout->addWidget(OkCancel(dialog));
  // Connected after the list is filled, since textChanged also fires for changes made by code. Any
  // edit of the list then turns the labels on.
  QObject::connect(list, &QPlainTextEdit::textChanged, on, [on] { on->setChecked(true); });
  if (RunCountedModal(dialog) != kIdOk) return;
  row.dataPoints = list->toPlainText().toStdString();
  row.showDataPoints = on->isChecked() ? 1 : 0;
  row.showDataPointLabelsY = labelY->isChecked() ? 1 : 0;
  // The labels are built from the row just stored, so this comes last. It also runs for Off, so
  // that the change of state reaches the labels.
  BuildPointLabels(doc, panel);
  view.Redraw();
}

// When canBeRelative is false, both buttons are disabled, Absolute is shown and relative comes
// back false, whatever the caller passed in.
bool RunPlotTextDialog(CG2DView& view, std::string& text, bool& relative, bool canBeRelative) {
  QDialog dialog(&view);
  dialog.setWindowTitle("Analysis Text");
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel("Text", &dialog));
  auto* edit = new QPlainTextEdit(QString::fromStdString(text), &dialog);
  auto* absolute = new QRadioButton("Absolute", &dialog);
  auto* tied = new QRadioButton("Relative", &dialog);
  SetControlId(edit, kControlObjectText);
  SetControlId(absolute, kControlAbsolute);
  SetControlId(tied, kControlRelative);
  (relative && canBeRelative ? tied : absolute)->setChecked(true);
  absolute->setEnabled(canBeRelative);
  tied->setEnabled(canBeRelative);
  layout->addWidget(edit);
  auto* anchor = new QHBoxLayout;
  anchor->addWidget(absolute);
  anchor->addWidget(tied);
  layout->addLayout(anchor);
  layout->addWidget(OkCancel(dialog));
  edit->setFocus();
  if (RunCountedModal(dialog) != kIdOk) return false;
  text = edit->toPlainText().toStdString();
  relative = canBeRelative && tied->isChecked();
  // OK with an empty text also returns false, but text and relative have been overwritten by then,
  // so callers must go by the result.
  return !text.empty();
}

}  // namespace qv
