#include "circuit/ui/component_translate_dialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "circuit/component_library_file.h"
#include "core/report_message.h"
#include "platform/control_ids.h"
#include "platform/qt_text.h"

namespace qv {
namespace {

constexpr int kNameEdit = 115;
constexpr int kBrowseButton = 1363;
constexpr std::int32_t kVersionQv6 = 15;
constexpr std::int32_t kVersionQv7 = 0x70000;

}  // namespace

int& LastComponentTranslateChoice() {
  static int choice = kTranslateToQv6;
  return choice;
}

CCompSaveDlg::CCompSaveDlg(QWidget* parent, int templateId, const std::string& initialName, int filter)
    : CDialog2(templateId, static_cast<PointValue*>(nullptr), parent), fileName(initialName), filterId(filter) {
  const bool shapes = templateId == kTranslateShapeDialog;
  setWindowTitle(shapes ? "Translate Shape" : "Translate Component");
  auto* layout = new QVBoxLayout(Body());
  auto* versions = new QGroupBox(shapes ? "Translate QV8 Shape File to:" : "Translate QV8 Component File to:", Body());
  auto* versionsLayout = new QHBoxLayout(versions);
  qv6_ = new QRadioButton("QV6", versions);
  qv7_ = new QRadioButton("QV7", versions);
  SetControlId(qv6_, kTranslateToQv6);
  SetControlId(qv7_, kTranslateToQv7);
  versionsLayout->addWidget(qv6_);
  versionsLayout->addWidget(qv7_);
  layout->addWidget(versions);
  auto* fileRow = new QHBoxLayout;
  name_ = new QLineEdit(Utf8(initialName), Body());
  name_->setMinimumWidth(320);
  SetControlId(name_, kNameEdit);
  fileRow->addWidget(name_, 1);
  AddCommandButton(this, fileRow, kBrowseButton, "Browse...");
  layout->addLayout(fileRow);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  AddCommandButton(this, buttons, kIdOk, "OK");
  AddCommandButton(this, buttons, kIdCancel, "Cancel");
  layout->addLayout(buttons);
  (LastComponentTranslateChoice() == kTranslateToQv7 ? qv7_ : qv6_)->setChecked(true);
}

std::int32_t CCompSaveDlg::ChosenVersion() const { return qv7_->isChecked() ? kVersionQv7 : kVersionQv6; }

void CCompSaveDlg::OnCommand(int id) {
  if (id != kBrowseButton || !browse) return;
  const std::string chosen =
      browse(filterId == kComponentFilter ? "Save Component" : "Save Shape", name_->text().toStdString());
  if (!chosen.empty()) name_->setText(Utf8(chosen));
}

void CCompSaveDlg::OnOK() {
  fileName = name_->text().trimmed().toStdString();
  LastComponentTranslateChoice() = qv7_->isChecked() ? kTranslateToQv7 : kTranslateToQv6;
  CDialog2::OnOK();
}

bool RunTranslateComponentLibrary(ComponentLibraryFile& library, QWidget* parent,
                                  const std::function<std::string(const std::string&, const std::string&)>& browse) {
  CCompSaveDlg dialog(parent, kTranslateComponentDialog, library.stamp.path, kComponentFilter);
  dialog.browse = browse;
  if (dialog.DoModal() != kIdOk || dialog.fileName.empty()) return false;
  const MessageId result = TranslateComponentLibrary(library, dialog.fileName, dialog.ChosenVersion());
  if (result != kMsgOk && !IsSilentMessage(result)) ReportMessage("E", result, dialog.fileName.c_str());
  return result == kMsgOk;
}

}  // namespace qv
