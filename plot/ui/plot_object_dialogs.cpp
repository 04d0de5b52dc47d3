/*
 * Edits a font record in place and moves the cursors of the selected curve to a typed value or
 * onto another branch. The font dialog converts between the stored record and its controls and
 * writes only on OK. The Go To dialog works differently: each press of Left or Right goes through
 * MoveCursorTo and changes the document at once, while the dialog stays open, and closing it takes
 * nothing back. Its branch list is filled in branch order, so a list index can be used directly as
 * a branch number.
 */
#include "plot/ui/plot_object_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

#include "circuit/circuit_file.h"
#include "core/font_records.h"
#include "core/key_writers.h"
#include "core/number_eval.h"
#include "plot/cursor_search.h"
#include "plot/plot_objects.h"
#include "plot/ui/g2d_view.h"
#include "plot/ui/plot_commands.h"
#include "platform/color_table.h"
#include "platform/control_ids.h"
#include "platform/dialog2.h"
#include "platform/font_conversions.h"

namespace qv {
namespace {

QDialogButtonBox* OkCancel(QDialog& dialog) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&dialog] { dialog.done(kIdOk); });
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, [&dialog] { dialog.done(kIdCancel); });
  return buttons;
}

// Font heights are kept as negative pixel heights; the dialog shows points.
int PointsOf(const FontSpec& font) {
  // A positive height is taken as points already, and 0 is shown as 10.
  if (font.height >= 0) return font.height ? font.height : 10;
  // At 96 dpi a height of -16 gives 16 * 72 / 96 = 12 points.
  return static_cast<int>(std::lround(-font.height * 72.0 / ScreenDpiY()));
}

// The Go To dialogs remember their texts while the program runs.
QString& RememberedText(int command) {
  static QString x, y;
  // Go To Y has a text of its own; every other command would get the X text.
  return command == plotcmd::kGoToY ? y : x;
}

void MoveCursorTo(CG2DView& view, int command, int cursor, const QString& text, int chosenBranch) {
  CG2DDoc& doc = view.Doc();
  const int panel = doc.selectedPanel;
  if (panel < 0 || panel >= doc.PanelCount()) return;
  PlotPanel& p = doc.Panel(panel);
  const PanelCursor& c = p.cursors[cursor];
  // Go To Branch has no value field: it looks for the cursor's present X on the chosen branch.
  double value = c.x;
  if (command != plotcmd::kGoToBranch) {
    const std::string typed = text.left(19).trimmed().toStdString();
    // A blank field does nothing, not even a beep.
    if (typed.empty()) return;
    value = EvaluateNumberTextOrZero(typed.c_str());
  }
  // A chosenBranch of -1 means no list was shown, so the cursor stays on its branch.
  const int branch = chosenBranch >= 0 ? chosenBranch : c.branch;
  const int axis = command == plotcmd::kGoToY ? kAxisY : kAxisX;
  // Searching starts after the cursor's point, so repeating the command finds the next
  // crossing; another branch is searched from its start.
  const int start = branch == c.branch ? c.point + 1 : 0;
  // A cursor at point 41 searches its own branch from point 42, but any other branch from point 0.
  // If the search fails, the active cursor stays the same and only the beep tells the user.
  if (!MoveCursorToValue(doc, panel, value, cursor, axis, start, branch, view.Options())) {
    QApplication::beep();
    return;
  }
  doc.activeCursor = cursor;
  view.update();
}

}  // namespace

bool RunPlotFontDialog(QWidget* parent, FontSpec& font) {
  QDialog dialog(parent);
  dialog.setWindowTitle("Font");
  auto* form = new QFormLayout(&dialog);
  auto* face = new QFontComboBox(&dialog);
  SetControlId(face, kControlFontFace);
  const std::vector<std::string>& faces = FontFaceTable();
  // The face index is checked against the table first; an index outside it, or an empty name,
  // leaves the box on its initial font.
  if (font.faceIndex < faces.size() && !faces[font.faceIndex].empty())
    face->setCurrentFont(QFont(QString::fromStdString(faces[font.faceIndex])));
  auto* size = new QSpinBox(&dialog);
  SetControlId(size, kControlFontSize);
  // The range is set before the value because the spin box clamps to it: a stored size of 80
  // points shows as 72, and OK then stores 72.
  size->setRange(4, 72);
  size->setValue(PointsOf(font));
  auto* bold = new QCheckBox("Bold", &dialog);
  auto* italic = new QCheckBox("Italic", &dialog);
  SetControlId(bold, kControlFontBold);
  SetControlId(italic, kControlFontItalic);
  bold->setChecked(font.style & kFontBold);
  italic->setChecked(font.style & kFontItalic);
  form->addRow("Font", face);
  form->addRow("Size", size);
  form->addRow(bold);
  form->addRow(italic);
  form->addRow(OkCancel(dialog));
  if (RunCountedModal(dialog) != kIdOk) return false;
  font.faceIndex = static_cast<std::uint16_t>(FindOrAddFontFace(face->currentFont().family().toStdString()));
  // The reverse of PointsOf: 12 points at 96 dpi become -16, the minus sign marking a pixel
  // height.
  font.height = static_cast<std::int16_t>(-std::lround(size->value() * ScreenDpiY() / 72.0));
  // Only the bold and italic bits are replaced; the record's other style bits survive.
  font.style = static_cast<std::uint8_t>((font.style & ~(kFontBold | kFontItalic)) | (bold->isChecked() ? kFontBold : 0) |
                                         (italic->isChecked() ? kFontItalic : 0));
  return true;
}

QComboBox* MakeGoToBranchChoice(CG2DDoc& doc, QWidget* parent) {
  if (doc.BranchCount() < 2) return nullptr;
  auto* branches = new QComboBox(parent);
  SetControlId(branches, kControlGoToBranch);
  // The loop makes each branch current in turn to get its label, so the document's own choice must
  // be put back before returning.
  const int saved = doc.currentBranch;
  for (int b = 0; b < doc.BranchCount(); ++b) {
    doc.currentBranch = b;
    const std::string label = doc.MakeBranchLabel(0, 0, false);
    // An empty label is replaced by a number counted from 1, so index 0 reads "Branch 1".
    branches->addItem(label.empty() ? QString("Branch %1").arg(b + 1) : QString::fromStdString(label));
  }
  doc.currentBranch = saved;
  const int panel = doc.selectedPanel;
  if (panel >= 0 && panel < doc.PanelCount()) branches->setCurrentIndex(doc.Panel(panel).cursors[0].branch);
  return branches;
}

void RunGoToDialog(CG2DView& view, int command) {
  CG2DDoc& doc = view.Doc();
  QDialog dialog(&view);
  dialog.setWindowTitle(command == plotcmd::kGoToX ? "Go To X" : command == plotcmd::kGoToY ? "Go To Y" : "Go To Branch");
  auto* layout = new QVBoxLayout(&dialog);
  QLineEdit* value = nullptr;
  QComboBox* branches = nullptr;
  if (command != plotcmd::kGoToBranch) {
    value = new QLineEdit(RememberedText(command), &dialog);
    value->setMaxLength(19);
    SetControlId(value, kControlGoToValue);
    layout->addWidget(value);
  }
  // Go To X and Go To Y offer the branches too, so a value can be sought on another run in one
  // step.
  if ((branches = MakeGoToBranchChoice(doc, &dialog))) layout->addWidget(branches);
  auto* row = new QHBoxLayout;
  auto* left = new QPushButton("Left", &dialog);
  auto* right = new QPushButton("Right", &dialog);
  auto* close = new QPushButton("Close", &dialog);
  SetControlId(left, kButtonGoToLeft);
  SetControlId(right, kButtonGoToRight);
  SetControlId(close, kButtonGoToClose);
  row->addWidget(left);
  row->addWidget(right);
  row->addWidget(close);
  layout->addLayout(row);
  // Capturing by reference is possible because the view, the command and the controls all live
  // until RunCountedModal has returned.
  auto go = [&](int cursor) {
    MoveCursorTo(view, command, cursor, value ? value->text() : QString(), branches ? branches->currentIndex() : -1);
  };
  QObject::connect(left, &QPushButton::clicked, &dialog, [go] { go(0); });
  QObject::connect(right, &QPushButton::clicked, &dialog, [go] { go(1); });
  QObject::connect(close, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(kIdClose); });
  RunCountedModal(dialog);
  // The text is kept however the dialog was closed, even if neither cursor was moved.
  if (value) RememberedText(command) = value->text();
}

}  // namespace qv
