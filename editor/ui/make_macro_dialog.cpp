/*
 * Carries one command from start to finish: a modal dialog yields a path, MakeMacro does the work,
 * and the written file is then opened in a window of its own. MakeMacro is handed callbacks, so
 * its questions about overwriting and pin names appear while it runs, and it measures text through
 * the canvas. An empty path stands for a cancelled dialog, and nothing is made in that case.
 */
#include "editor/ui/make_macro_dialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>

#include "circuit/load_circuit.h"
#include "core/message_record.h"
#include "core/paths.h"
#include "core/report_message.h"
#include "editor/make_macro.h"
#include "editor/ui/qt_schematic_canvas.h"
#include "editor/ui/schematic_view.h"
#include "platform/doc_frames.h"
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
    // The captures by reference are sound because exec() below blocks until the dialog closes, so
    // the locals outlive each click. If chosen is empty after the prompt, the field keeps its
    // text.
    std::string chosen = edit->text().trimmed().toStdString();
    const std::string folder = std::filesystem::path(chosen).parent_path().string();
    PromptFileName(0, false, &dialog, folder, chosen, FilterTextOf(kMacroFilter) + FilterTextOf(kSchematicFilter), "Make Macro");
    if (!chosen.empty()) edit->setText(QString::fromStdString(chosen));
  });
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(group);
  layout->addWidget(buttons);
  // OK with a blank field also gives "" after trimming, so the caller treats it like Cancel.
  if (dialog.exec() != QDialog::Accepted) return {};
  return edit->text().trimmed().toStdString();
}

// The written macro in its own window, in Select mode: a window that showed the file
// before goes without saving (the file was just overwritten).
void ShowMacroWindow(const std::string& path) {
  if (CIODoc* open = OpenDocumentOfPath(path)) {
    // Cleared before the close, because a document still marked as changed could be written back
    // over the new macro.
    open->SetDirty(0);
    CloseDocument(open);
  }
  MessageId error = kMsgOk;
  CCirDoc* macro = OpenCircuitFile(path, 0, error);
  if (!macro) {
    // Some errors are meant to pass without a message; either way no window opens.
    if (!IsSilentMessage(error)) ReportMessage("E", error, path.c_str());
    return;
  }
  // The contents come straight from a file on disk, so the document starts out as saved and
  // unchanged.
  macro->neverSaved = false;
  macro->SetDirty(0);
  CMDIView* view = CreateFrameAndView(*macro, path);
  if (!view) return;
  view->SetMode(cirview::kModeSelect);
  if (view->Frame()) view->Frame()->showNormal();
  view->ActivateFrame();
}

constexpr int kYesNoWarning = 0x34;  // Yes and No buttons, warning icon

// Only the Yes button lets the file be replaced; any other result counts as a refusal.
bool AskOverwrite(MessageId id, const std::string& name) {
  return ReportMessage("SE", kYesNoWarning, id, name.c_str()) == kButtonYes;
}

// The rows are added in the order of texts and not sorted, so the returned row is an index into
// texts. It is -1 on Cancel, and also for an empty list, which has no current row.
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

// False means that MakeMacro was not called: no schematic page is active, or no file was named.
bool RunMakeMacroCommand(CCirView& view) {
  const int page = view.ActiveSchematicPage();
  if (page < 0) return false;
  const std::string file = AskMacroFile(&view, ProposedMacroPath(view.Doc()));
  if (file.empty()) return false;
  MakeMacroQuestions questions;
  questions.overwrite = AskOverwrite;
  questions.choosePinName = ChoosePinName;
  questions.titleMeasure = [](const FontSpec& font, std::string_view text) { return QtSchematicCanvas::Measure(font, text); };
  // The window opens on MacroFilePath(file), not on the text as typed.
  if (MakeMacro(view.Doc(), page, file, questions) == kMsgOk) ShowMacroWindow(MacroFilePath(file));
  return true;
}

}  // namespace qv
