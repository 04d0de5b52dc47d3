/*
 * Asks for an older library version and a file name, then has the library written that way. The
 * constructor fills the form from the name passed in and the choice kept from the last OK. Browse
 * changes just the text box; OnOK copies the controls into fileName and the kept choice.
 * RunTranslateComponentLibrary still needs the dialog after DoModal returns, because ChosenVersion
 * reads the radio buttons directly.
 */
#include "circuit/ui/component_translate_dialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "circuit/component_library_file.h"
#include "core/paths.h"
#include "core/report_message.h"
#include "core/state_registry.h"
#include "platform/control_ids.h"
#include "platform/file_filters.h"
#include "platform/file_prompts.h"
#include "platform/qt_text.h"

namespace qv {
namespace {

constexpr int kNameEdit = 115;
constexpr int kBrowseButton = 1363;
constexpr std::int32_t kVersionQv6 = 15;
constexpr std::int32_t kVersionQv7 = 0x70000;

}  // namespace

// One value serves both the component and the shape form, so a choice made in one is offered in
// the other.
int& LastComponentTranslateChoice() {
  static int choice = kTranslateToQv6;
  return choice;
}

namespace {
[[maybe_unused]] const bool g_choiceReset = RegisterStateReset([] { LastComponentTranslateChoice() = kTranslateToQv6; });
}  // namespace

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
  // The shape form frames the name in a "File" group.
  QWidget* fileParent = Body();
  auto* fileRow = new QHBoxLayout;
  if (shapes) {
    auto* group = new QGroupBox("File", Body());
    group->setLayout(fileRow);
    layout->addWidget(group);
    fileParent = group;
  } else {
    layout->addLayout(fileRow);
  }
  name_ = new QLineEdit(Utf8(initialName), fileParent);
  name_->setMinimumWidth(320);
  SetControlId(name_, kNameEdit);
  fileRow->addWidget(name_, 1);
  AddCommandButton(this, fileRow, kBrowseButton, "Browse...");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  AddCommandButton(this, buttons, kIdOk, "OK");
  AddCommandButton(this, buttons, kIdCancel, "Cancel");
  layout->addLayout(buttons);
  (LastComponentTranslateChoice() == kTranslateToQv7 ? qv7_ : qv6_)->setChecked(true);
}

// The two buttons share a parent and so exclude each other, and the constructor checks one of
// them; QV6 is therefore the case where QV7 is not checked.
std::int32_t CCompSaveDlg::ChosenVersion() const { return qv7_->isChecked() ? kVersionQv7 : kVersionQv6; }
bool CCompSaveDlg::OlderChosen() const { return qv6_->isChecked(); }

void CCompSaveDlg::OnCommand(int id) {
  if (id != kBrowseButton) return;
  // The prompt starts in the folder of the name in the edit box.
  std::string chosen = name_->text().trimmed().toStdString();
  // The title follows filterId while the form follows templateId, so a caller has to pass a
  // matching pair. A blank result leaves the edit box as it was.
  PromptSaveFileName(this, {}, chosen, filterId, filterId == kComponentFilter ? "Save Component" : "Save Shape");
  if (!chosen.empty()) name_->setText(Utf8(chosen));
}

void CCompSaveDlg::OnOK() {
  fileName = name_->text().trimmed().toStdString();
  // Stored on OK only, so Cancel does not change what is offered next time.
  LastComponentTranslateChoice() = qv7_->isChecked() ? kTranslateToQv7 : kTranslateToQv6;
  CDialog2::OnOK();
}

bool RunTranslateComponentLibrary(ComponentLibraryFile& library, QWidget* parent) {
  // The translation of a library the program ships is offered in the user's data folder.
  CCompSaveDlg dialog(parent, kTranslateComponentDialog, WritablePathOf(library.stamp.path), kComponentFilter);
  // OnOK trims the name, so one made of spaces ends here like Cancel and nothing is written.
  if (dialog.DoModal() != kIdOk || dialog.fileName.empty()) return false;
  const MessageId result = TranslateComponentLibrary(library, dialog.fileName, dialog.ChosenVersion());
  // A silent result shows no message but still makes the function return false.
  if (result != kMsgOk && !IsSilentMessage(result)) ReportMessage("E", result, dialog.fileName.c_str());
  return result == kMsgOk;
}

}  // namespace qv
