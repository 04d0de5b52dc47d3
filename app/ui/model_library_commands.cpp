/*
 * Joins the model library code to the main window: it supplies the callbacks through which library
 * windows ask for files and names, and it dispatches the model commands by id. Refreshing a
 * circuit takes one of two paths, since a schematic records undo in the document while a SPICE
 * text records it in its editor. Converting a text and checking the libraries both end with the
 * result open in a window.
 */
#include "app/ui/model_library_commands.h"

#include <QFileInfo>
#include <QInputDialog>

#include "core/document_types.h"
#include "app/ui/file_commands.h"
#include "circuit/cir_doc.h"
#include "core/analysis_kind.h"
#include "core/report_message.h"
#include "netlist/models/library_editing.h"
#include "editor/text_editor.h"
#include "editor/ui/spice_text_view.h"
#include "editor/ui/text_edit_window.h"
#include "netlist/circuit_compile.h"
#include "netlist/library_check.h"
#include "netlist/refresh_models.h"
#include "netlist/ui/library_window.h"
#include "netlist/ui/limits_editor_dialog.h"
#include "netlist/ui/refresh_models_dialog.h"
#include "platform/main_frame.h"
#include "platform/qt_text.h"

namespace qv {
namespace {

constexpr const char* kRefreshStepName = "Refresh Models";

// A SPICE text's refresh as one edit of its window's editor, so one Undo takes it back.
bool RefreshTextCircuit(CCTDoc& circuit, const RefreshModelsRequest& request) {
  const int page = circuit.FindTextPage();
  TextBuffer* text = page >= 0 ? circuit.PageText(page) : nullptr;
  if (!text) return false;
  const std::string before = text->Text();
  const MessageId result = RefreshModels(circuit, request);
  const std::string after = text->Text();
  // A failed refresh returns false; one that changed nothing returns true without leaving an empty
  // undo step.
  if (result != kMsgOk || after == before) return result == kMsgOk;
  CTxtView* view = TextViewOf(&circuit);
  CTxtEditWnd* window = view ? view->PageEditor(page) : nullptr;
  if (!window) return true;  // no window: the text changed without an editor step
  // RefreshModels wrote straight into the buffer, past the editor. The old text is put back and
  // reloaded first, so that the replacement below is recorded as a change from the old text to the
  // new one.
  text->SetText(before);
  view->ReloadText();
  TextEditor& editor = window->Editor();
  editor.ReplaceAsOneStep(0, editor.GetLength(), after, kRefreshStepName);
  return true;
}

}  // namespace

CLBRDoc* SpiceTextToLibrary(CCTDoc& text, const std::string& path) {
  const int page = text.FindTextPage();
  const TextBuffer* buffer = page >= 0 ? text.PageText(page) : nullptr;
  if (!buffer) return nullptr;
  CLBRDoc* library = OpenNewLibraryView();
  if (!library) {
    ReportMessage("E", kMsgOutOfMemory);
    return nullptr;
  }
  AddModelsFromSpiceText(*library, buffer->Text());
  library->SetPathName(path);
  library->neverSaved = false;
  SetDocumentTitle(*library, path);
  // The window was opened while the library was still empty, so its type list has to be filled
  // again now that the models are in.
  if (CLBRView* view = LibraryViewOf(library)) view->RefreshModelTypeList();
  library->WriteLibraryFile(path);
  return library;
}

void InstallLibraryWindows() {
  RegisterLibraryTemplate();
  // The links are callbacks held in one shared object; they must be set before a library window
  // asks its first question.
  LibraryWindowLinks& links = LibraryLinks();
  links.chooseLibraryFile = [] {
    CTypedFileDialog dialog(MainFrame(), kDialogOpen, kDocumentBinaryLibrary, false);
    dialog.setWindowTitle("Merge");
    // An empty string tells the caller that no file was chosen.
    if (dialog.exec() != QDialog::Accepted || dialog.chosen.empty()) return std::string();
    return dialog.chosen.front();
  };
  links.chooseSpiceTextFile = [](const std::string& proposed) {
    return PromptTypedFileName(MainFrame(), proposed, kDocumentSpiceText);
  };
  links.openTextFile = [](const std::string& path) { OpenDocumentInWindow(path, kDocumentSpiceText); };
  // Both arguments are proposals on entry and answers on return. They are written only after both
  // questions are accepted, so cancelling the second one leaves the first unchanged too.
  links.askCopy = [](std::string& name, std::string& target) {
    bool ok = false;
    const QString model = QInputDialog::getText(MainFrame(), "Copy", "Model name:", QLineEdit::Normal, Utf8(name), &ok);
    if (!ok) return false;
    const QString library =
        QInputDialog::getText(MainFrame(), "Copy", "Target library:", QLineEdit::Normal, Utf8(target), &ok);
    if (!ok) return false;
    // Model names are cut to 24 characters: a name of 30 loses its last 6.
    name = model.left(24).toStdString();
    target = library.toStdString();
    return true;
  };
  links.askParameter = [](std::string& parameter) {
    bool ok = false;
    const QString name = QInputDialog::getText(MainFrame(), "Go To", "Parameter name:", QLineEdit::Normal, {}, &ok);
    parameter = name.trimmed().toStdString();
    // An answer of blanks only is trimmed to nothing and counts as a cancel.
    return ok && !parameter.empty();
  };
}

bool RefreshCircuitModels(CCTDoc& circuit, QWidget* parent) {
  // Static, so the dialog opens with the previous request's settings, whichever circuit it was
  // for.
  static RefreshModelsRequest last;
  if (CurrentAnalysis().g_analysisKind != kNoAnalysis) return false;
  if (!AskRefreshModels(parent, last)) return false;
  if (!circuit.circuit.IsSchematic()) return RefreshTextCircuit(circuit, last);
  // The undo state has to be taken before the models are copied in, or Undo would return to the
  // refreshed drawing.
  circuit.SaveUndo(kRefreshStepName);
  const bool done = RefreshModels(circuit, last) == kMsgOk;
  // A circuit can be without a window, so that is tested before the window is looked up.
  if (CMDIView* view = HasDocumentWindow(&circuit) ? DocumentWindowOf(circuit).mainView : nullptr) view->UpdateView(56);
  return done;
}

std::string CheckModelLibrariesAndShow() {
  // A hidden schematic with the default library list does the look-ups.
  auto* document = new CCirDoc;
  std::string reportPath;
  const MessageId result = CheckModelLibraryParameters(CompileDataOf(*document).compile, reportPath);
  // The compile data belongs to this document and is released while the document still exists.
  ReleaseCompileData(*document);
  delete document;
  if (result != kMsgOk) return {};
  OpenWrittenFileInWindow(reportPath, kDocumentSpiceText);
  return reportPath;
}

bool RunModelLibraryCommand(int id, CCTDoc* activeCircuit, QWidget* parent) {
  // True means that the id was recognised, not that the command did anything: a missing circuit, a
  // wrong window kind or a cancelled dialog also returns true.
  switch (id) {
    case kCheckLibraryCommand: CheckModelLibrariesAndShow(); return true;
    case kLimitsEditorCommand: RunLimitsEditor(parent); return true;
    case kSpiceTextToLibraryCommand: {
      if (!activeCircuit || activeCircuit->windowKind != kWindowSpiceText) return true;
      QFileInfo info(Utf8(activeCircuit->PathName()));
      // Only the last extension is replaced: /work/amp.v2.cir proposes /work/amp.v2.LBR.
      const std::string proposed = (info.path() + "/" + info.completeBaseName() + ".LBR").toStdString();
      const std::string path = PromptTypedFileName(parent, proposed, kDocumentBinaryLibrary);
      if (!path.empty()) SpiceTextToLibrary(*activeCircuit, path);
      return true;
    }
    case kRefreshModelsCommand:
      if (activeCircuit) RefreshCircuitModels(*activeCircuit, parent);
      return true;
    default: return false;
  }
}

}  // namespace qv
