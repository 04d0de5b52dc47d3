#include "editor/ui/make_macro_dialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/message_record.h"
#include "core/paths.h"
#include "core/report_message.h"
#include "editor/make_macro.h"
#include "editor/ui/schematic_view.h"
#include "platform/file_filters.h"
#include "platform/file_prompts.h"

namespace qv {
namespace {

// The macro file's name: "" on Cancel.
std::string AskMacroFile(QWidget* parent, const std::string& proposed) {
  QDialog dialog(parent);
  dialog.setObjectName("makeMacroDialog");
  dialog.setWindowTitle("Make Macro");
  auto* group = new QGroupBox("File", &dialog);
  auto* edit = new QLineEdit(QString::fromStdString(proposed), group);
  edit->setObjectName("macroFile");
  edit->setMinimumWidth(360);
  auto* browse = new QPushButton("Browse...", group);
  auto* row = new QHBoxLayout(group);
  row->addWidget(edit);
  row->addWidget(browse);
  browse->setObjectName("browse");
  // The program's file dialog offers the two extensions a macro file may have.
  QObject::connect(browse, &QPushButton::clicked, &dialog, [&] {
    std::string chosen = edit->text().trimmed().toStdString();
    PromptFileName(0, false, &dialog, {}, chosen, FilterTextOf(kMacroFilter) + FilterTextOf(kSchematicFilter), "Make Macro");
    if (!chosen.empty()) edit->setText(QString::fromStdString(chosen));
  });
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(group);
  layout->addWidget(buttons);
  if (dialog.exec() != QDialog::Accepted) return {};
  return edit->text().trimmed().toStdString();
}

constexpr int kYesNoWarning = 0x34;  // Yes and No buttons, warning icon

bool AskOverwrite(MessageId id, const std::string& name) {
  return ReportMessage("SE", kYesNoWarning, id, name.c_str()) == kButtonYes;
}

int ChoosePinName(const std::vector<std::string>& texts) {
  QDialog dialog;
  dialog.setObjectName("selectPinNameDialog");
  dialog.setWindowTitle("Select a Pin Name");
  auto* list = new QListWidget(&dialog);
  list->setObjectName("pinNames");
  for (const std::string& t : texts) list->addItem(QString::fromStdString(t));
  list->setCurrentRow(0);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(list);
  layout->addWidget(buttons);
  return dialog.exec() == QDialog::Accepted ? list->currentRow() : -1;
}

}  // namespace

bool RunMakeMacroCommand(CCirView& view) {
  const int page = view.ActiveSchematicPage();
  if (page < 0) return false;
  const std::string file = AskMacroFile(&view, ProposedMacroPath(view.Doc()));
  if (file.empty()) return false;
  MakeMacroQuestions questions;
  questions.overwrite = AskOverwrite;
  questions.choosePinName = ChoosePinName;
  MakeMacro(view.Doc(), page, file, questions);
  return true;
}

}  // namespace qv
