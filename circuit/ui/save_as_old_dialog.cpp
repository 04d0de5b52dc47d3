/*
 * Collects the target version and file path for saving a schematic in an older format; the writing
 * is left to the caller. The constructor shows the values passed in, and OnOK copies the controls
 * back into choice and path, so after Cancel both still hold what was passed.
 */
#include "circuit/ui/save_as_old_dialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/control_ids.h"
#include "platform/qt_text.h"

namespace qv {

CSaveAsOldDlg::CSaveAsOldDlg(QWidget* parent, int initialChoice, const std::string& initialPath)
    : CDialog2(kSaveAsOldCommand, static_cast<PointValue*>(nullptr), parent), choice(initialChoice), path(initialPath) {
  setWindowTitle("Save As Old Version");
  auto* layout = new QVBoxLayout(Body());
  auto* versions = new QGroupBox("Translate QV8 Schematic to:", Body());
  auto* versionsLayout = new QVBoxLayout(versions);
  const char* const kTexts[] = {"QV5 Version 1", "QV5 Version 2", "QV6", "QV7"};
  // Ids and texts run in step: 1555 + 2 is 1557, QV6. Choice reverses this by subtraction, so
  // reordering the texts would change what an id means.
  for (int k = 0; k < 4; ++k) {
    choices_[k] = new QRadioButton(kTexts[k], versions);
    SetControlId(choices_[k], kOldVersionFirst + k);
    versionsLayout->addWidget(choices_[k]);
  }
  layout->addWidget(versions);
  auto* file = new QGroupBox("File", Body());
  auto* fileLayout = new QHBoxLayout(file);
  path_ = new QLineEdit(Utf8(initialPath), file);
  path_->setMinimumWidth(320);
  SetControlId(path_, kOldVersionPath);
  fileLayout->addWidget(path_, 1);
  AddCommandButton(this, fileLayout, kOldVersionBrowse, "Browse...");
  layout->addWidget(file);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  AddCommandButton(this, buttons, kIdOk, "OK");
  AddCommandButton(this, buttons, kIdCancel, "Cancel");
  layout->addLayout(buttons);
  // An initial choice outside 1555..1558 has no button and falls back to the first version.
  if (QRadioButton* chosen = Choice(initialChoice)) chosen->setChecked(true);
  else choices_[0]->setChecked(true);
}

QRadioButton* CSaveAsOldDlg::Choice(int id) const {
  const int k = id - kOldVersionFirst;
  return k >= 0 && k < 4 ? choices_[k] : nullptr;
}

void CSaveAsOldDlg::OnCommand(int id) {
  if (id != kOldVersionBrowse || !browse) return;
  const std::string chosen = browse(path_->text().toStdString());
  if (!chosen.empty()) path_->setText(Utf8(chosen));
}

void CSaveAsOldDlg::OnOK() {
  for (int id = kOldVersionFirst; id <= kOldVersionLast; ++id)
    if (Choice(id)->isChecked()) choice = id;
  // An empty path is accepted here, so the caller has to test for it.
  path = path_->text().trimmed().toStdString();
  CDialog2::OnOK();
}

}  // namespace qv
