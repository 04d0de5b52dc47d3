/*
 * Builds the picture settings dialog and turns its controls into a PictureEdit. The constructor
 * only creates widgets; OnInitDialog fills them from the picture, and OnOK copies them into
 * result. The picture itself is not written here until RunPictureDialog hands result to
 * ApplyPictureEdit, so leaving the dialog without OK applies nothing.
 */
#include "editor/ui/picture_dialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "platform/color_chooser.h"
#include "platform/control_ids.h"
#include "platform/dialog_ok_cancel.h"
#include "platform/file_prompts.h"

namespace qv {
CPictureDlg::CPictureDlg(QWidget* parent, const CircuitElement& picture)
    : CDialog2(18800, static_cast<PointValue*>(nullptr), parent), picture_(picture) {
  setObjectName("Picture");
  setWindowTitle("Picture");
  auto* layout = new QVBoxLayout(Body());
  auto* fileBox = new QGroupBox("File", Body());
  auto* fileRow = new QHBoxLayout(fileBox);
  file_ = new QLineEdit(fileBox);
  file_->setObjectName("File");
  file_->setMaxLength(static_cast<int>(kPicturePathLimit));
  file_->setMinimumWidth(320);
  SetControlId(file_, kControlPictureFile);
  fileRow->addWidget(file_);
  AddCommandButton(this, fileRow, kControlPictureBrowse, "Browse...");
  layout->addWidget(fileBox);
  auto* colours = new QHBoxLayout;
  // The title also becomes the object name, and out is the member pointer through which
  // OnInitDialog and OnOK reach the chooser later.
  auto chooser = [&](const char* title, int firstId, ColorChooser*& out) {
    auto* box = new QGroupBox(title, Body());
    auto* boxLayout = new QVBoxLayout(box);
    out = new ColorChooser(firstId, true, box);
    out->setObjectName(title);
    boxLayout->addWidget(out);
    colours->addWidget(box);
  };
  chooser("Border", 19800, border_);
  chooser("Fill", 19865, fill_);
  layout->addLayout(colours);
  auto* form = new QFormLayout;
  weight_ = new QComboBox(Body());
  weight_->setObjectName("Weight");
  SetControlId(weight_, kControlPictureWeight);
  // The item index is the weight minus one: weight 3 sits at index 2. OnInitDialog subtracts the
  // one and OnOK adds it back, so both must change if the list does.
  for (int w = 1; w <= 10; ++w) weight_->addItem(QString::number(w));
  form->addRow("&Weight", weight_);
  layout->addLayout(form);
  AddOkCancelButtons(*this, layout);
}

void CPictureDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  const PictureEdit now = PictureEditOf(picture_);
  border_->SetValue(now.borderColour);
  fill_->SetValue(now.fillColour);
  file_->setText(QString::fromStdString(now.file));
  weight_->setCurrentIndex(now.weight - 1);
  file_->setFocus();
}

void CPictureDlg::OnCommand(int id) {
  if (id != kControlPictureBrowse) return;
  // The picture folder's last directory is remembered by the open prompt.
  std::string chosen = file_->text().toStdString();
  PromptOpenFileNameFrom(this, kPathKindPicture, chosen, PictureFileFilter(), "Open Picture");
  // An empty answer keeps the name already in the field.
  if (!chosen.empty()) file_->setText(QString::fromStdString(chosen));
}

// Fills result before the base class handles OK, because RunPictureDialog reads it as soon as
// DoModal returns.
void CPictureDlg::OnOK() {
  result.file = file_->text().trimmed().toStdString();
  result.weight = weight_->currentIndex() + 1;
  result.borderColour = static_cast<std::uint8_t>(border_->Value());
  result.fillColour = static_cast<std::uint8_t>(fill_->Value());
  CDialog2::OnOK();
}

bool RunPictureDialog(QWidget* parent, CCirDoc& document, CircuitElement& picture, bool justAdded) {
  CPictureDlg dialog(parent, picture);
  if (dialog.DoModal() == kIdOk) ApplyPictureEdit(document, picture, dialog.result, !justAdded);
  // Read from the picture rather than from result, so cancelling on a picture that already had a
  // file still gives true.
  return !GetAttributeValue(&picture, kAttrFile).empty();
}

void RemovePictureWithoutFile(CCirDoc& document, CircuitElement& picture) {
  // The withdrawal is given the document but not the picture, so this belongs straight after the
  // drawing that added it.
  if (!GetAttributeValue(&picture, kAttrFile).empty()) return;
  WithdrawNewPicture(document);
}

}  // namespace qv
