// The Save Curves page of the plot properties sheet: one run branch of each ticked curve
// written as a named waveform into a user waveform file (.USR), which a user source can
// play back; Delete takes chosen waveforms out of that file again.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "circuit/cct_doc.h"
#include "core/number_eval.h"
#include "core/paths.h"
#include "core/text_utils.h"
#include "platform/control_ids.h"
#include "platform/dialog2.h"
#include "platform/qt_text.h"
#include "platform/small_dialogs.h"
#include "core/file_base.h"
#include "core/last_error.h"
#include "core/report_message.h"
#include "sweep/user_waveform_file.h"
#include "plot/g2d_doc.h"
#include "plot/ui/plot_properties_pages.h"

namespace qv {
namespace {

constexpr int kCurves = 15701, kCurveName = 15704, kSaveName = 15705, kPoints = 15708, kActual = 15709;
// kSave and kDelete double as the command ids that the two buttons pass to OnCommand.
constexpr int kFile = 15707, kSave = 15702, kDelete = 15703, kBranch = 20522;

std::string Trimmed(const QString& text) {
  std::string s = text.toStdString();
  TrimSpace(s);
  return s;
}

}  // namespace

// The list is filled and the first boxes are set before the signals at the end are connected, so
// building the page does not run CurveChanged.
CG2DWaveformPage::CG2DWaveformPage(PlotSheetData& data) : CPropertyPage2(15700, "Save Curves"), data_(data) {
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("Curves", this));
  curves_ = new QListWidget(this);
  SetControlId(curves_, kCurves);
  const CG2DDoc& doc = *data_.doc;
  for (int i = 0; i < doc.PanelCount(); ++i) {
    // Digital panels get no row, so a row number is not a panel number; the panel's index travels
    // with the item as user data. With panels 0 and 2 analog and 1 digital, rows 0 and 1 carry 0
    // and 2.
    if (doc.Panel(i).digital) continue;
    auto* item = new QListWidgetItem(Utf8(doc.Panel(i).yText), curves_);
    item->setData(Qt::UserRole, i);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    // names_ runs parallel to the rows, not to the panels: one entry per row, added in the same
    // order. The proposed name joins the two axis texts.
    names_.push_back(doc.Panel(i).yText + " vs " + doc.Panel(i).xText);
  }
  layout->addWidget(curves_);
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel("Save Curve(s)", this), 0, 0);
  curveName_ = new QLabel(this);
  SetControlId(curveName_, kCurveName);
  grid->addWidget(curveName_, 0, 1);
  grid->addWidget(new QLabel("As (New Name)", this), 1, 0);
  saveName_ = new QLineEdit(this);
  SetControlId(saveName_, kSaveName);
  grid->addWidget(saveName_, 1, 1);
  grid->addWidget(new QLabel("Branch", this), 2, 0);
  branch_ = new QComboBox(this);
  SetControlId(branch_, kBranch);
  // Branches are shown counted from 1, while the combo's index, which the code uses, counts from
  // 0.
  for (int b = 0; b < doc.BranchCount(); ++b) branch_->addItem(QString::number(b + 1));
  grid->addWidget(branch_, 2, 1);
  grid->addWidget(new QLabel("Number of Points", this), 3, 0);
  points_ = new QLineEdit(this);
  SetControlId(points_, kPoints);
  grid->addWidget(points_, 3, 1);
  actual_ = new QCheckBox("Save Actual Data Points", this);
  SetControlId(actual_, kActual);
  actual_->setChecked(true);
  grid->addWidget(actual_, 4, 1);
  grid->addWidget(new QLabel("In File", this), 5, 0);
  file_ = new QLineEdit(this);
  file_->setMaxLength(260);
  SetControlId(file_, kFile);
  grid->addWidget(file_, 5, 1);
  layout->addLayout(grid);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* save = new QPushButton("Save", this);
  SetControlId(save, kSave);
  buttons->addWidget(save);
  auto* remove = new QPushButton("Delete", this);
  SetControlId(remove, kDelete);
  buttons->addWidget(remove);
  layout->addLayout(buttons);

  connect(curves_, &QListWidget::currentRowChanged, this, [this] { CurveChanged(); });
  connect(curves_, &QListWidget::itemChanged, this, [this] { CurveChanged(); });
  // textEdited comes only from typing, not from setText, so CurveChanged can show another row's
  // name without writing it back into names_.
  connect(saveName_, &QLineEdit::textEdited, this, [this](const QString& text) {
    const int row = curves_->currentRow();
    if (row >= 0 && row < static_cast<int>(names_.size())) names_[static_cast<std::size_t>(row)] = text.toStdString();
  });
  connect(actual_, &QCheckBox::clicked, this, [this] { CurveChanged(); });
  connect(branch_, &QComboBox::activated, this, [this] { CurveChanged(); });
  connect(save, &QPushButton::clicked, this, [this] { OnCommand(kSave); });
  connect(remove, &QPushButton::clicked, this, [this] { OnCommand(kDelete); });
}

// Offers the file last used for this analysis kind or, when there is none, the circuit's own path,
// with the extension USR in both cases.
void CG2DWaveformPage::OnInitDialog() {
  const CG2DDoc& doc = *data_.doc;
  std::string file = doc.kindSettings[static_cast<std::size_t>(data_.kind)].userFileName;
  if (file.empty()) file = doc.CircuitPath();
  ForceExtension(file, "USR");
  file_->setText(Utf8(file));
  if (curves_->count() > 0) curves_->setCurrentRow(0);
  // With an empty list no row is selected and no signal arrives, so this call is what disables
  // Save and the name edit.
  CurveChanged();
  CPropertyPage2::OnInitDialog();
}

// Brings the controls in line with the current row and the ticks. The two are independent: Save
// needs a ticked row, which may be another than the current one, while the name edit follows the
// current row.
void CG2DWaveformPage::CurveChanged() {
  const int row = curves_->currentRow();
  bool anyChecked = false;
  for (int i = 0; i < curves_->count(); ++i) anyChecked = anyChecked || curves_->item(i)->checkState() == Qt::Checked;
  FindControl(this, kSave)->setEnabled(anyChecked);
  saveName_->setEnabled(row >= 0);
  // The number of points can be typed only when the actual points are not wanted; otherwise the
  // edit just shows the branch's own count. Unticking the box leaves that count as the starting
  // value.
  points_->setEnabled(row >= 0 && !actual_->isChecked());
  if (row < 0) return;
  const int panel = curves_->item(row)->data(Qt::UserRole).toInt();
  curveName_->setText(curves_->item(row)->text());
  saveName_->setText(Utf8(names_[static_cast<std::size_t>(row)]));
  if (actual_->isChecked()) {
    // The branch's own points.
    const CG2DDoc& doc = *data_.doc;
    const PlotPanel& p = doc.Panel(panel);
    // An empty combo reports index -1, which is taken as branch 0; the check against BranchCount
    // then gives 0 points.
    const int branch = std::max(branch_->currentIndex(), 0);
    // Start and end are both part of the branch, hence the + 1: points 100 to 199 make 100.
    const int count = branch < doc.BranchCount() ? doc.BranchEnd(p, branch) - doc.BranchStart(p, branch) + 1 : 0;
    points_->setText(QString::number(std::max(count, 0)));
  }
}

// Works on the file named in the edit, whose resolved path is shown and remembered before the file
// is looked for, so it stays even when the file is not found.
void CG2DWaveformPage::DeleteWaveforms() {
  std::string file = Trimmed(file_->text());
  if (file.empty()) return;
  file = UserWaveformPath(file);
  file_->setText(Utf8(file));
  data_.doc->kindSettings[static_cast<std::size_t>(data_.kind)].userFileName = file;
  if (FileExists(file) != kMsgOk) {
    SetLastErrorText(file);
    ReportMessage("E", kMsgFileNotFound, file.c_str());
    return;
  }
  // This list is read once and the picked indexes refer to it. Removal goes by name, so taking one
  // waveform out does not shift the meaning of the others; the first removal that fails ends the
  // loop.
  const std::vector<std::string> names = ListUserWaveforms(file);
  if (names.empty()) return;
  CSelectListDlg dialog(12208, this);
  dialog.caption = "Delete Waveform";
  for (const std::string& name : names) dialog.items.emplace_back(name);
  dialog.flags = 1;
  if (dialog.DoModal() != kIdOk) return;
  // The last picked first.
  for (auto it = dialog.selected.rbegin(); it != dialog.selected.rend(); ++it)
    if (*it >= 0 && *it < static_cast<int>(names.size()) &&
        RemoveUserWaveform(file, names[static_cast<std::size_t>(*it)]) != kMsgOk)
      break;
}

// Handles Save and Delete here and passes other ids to the base page. Save writes the ticked rows
// one by one through the saveCurve hook and does nothing without a file name or a hook.
void CG2DWaveformPage::OnCommand(int id) {
  if (id == kDelete) {
    DeleteWaveforms();
    return;
  }
  if (id != kSave) {
    CPropertyPage2::OnCommand(id);
    return;
  }
  std::string file = Trimmed(file_->text());
  if (file.empty() || !PlotPropertiesHookTable().saveCurve) return;
  ForceExtension(file, "USR");
  file_->setText(Utf8(file));
  data_.doc->kindSettings[static_cast<std::size_t>(data_.kind)].userFileName = file;
  // Rounded to the nearest whole number: 99.6 asks for 100 points, and 0.4 becomes 0, which skips
  // the curves below unless the actual points are saved.
  const int points = static_cast<int>(std::lround(EvaluateNumberTextOrZero(points_->text().toStdString().c_str())));
  const int branch = std::max(branch_->currentIndex(), 0);
  for (int row = 0; row < curves_->count(); ++row) {
    if (curves_->item(row)->checkState() != Qt::Checked) continue;
    const int panel = curves_->item(row)->data(Qt::UserRole).toInt();
    // The name is found by row and the panel by the item's data. Only this copy is trimmed; names_
    // keeps the text as typed.
    std::string name = names_[static_cast<std::size_t>(row)];
    TrimSpace(name);
    if (!actual_->isChecked() && points <= 0) continue;  // nothing to write
    // A curve that fails does not stop the others, and one success is enough to set saved.
    if (PlotPropertiesHookTable().saveCurve(*data_.doc, file, branch, panel, name, points, actual_->isChecked()) ==
        kMsgOk)
      saved = 1;
  }
}

// Remembers the file name even if nothing was saved; an empty edit leaves the remembered name
// alone. The extension is not forced here but when the page is next filled or Save is pressed.
void CG2DWaveformPage::OnOK() {
  std::string file = Trimmed(file_->text());
  if (!file.empty()) data_.doc->kindSettings[static_cast<std::size_t>(data_.kind)].userFileName = file;
}

}  // namespace qv
