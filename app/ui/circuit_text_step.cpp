#include "app/ui/circuit_text_step.h"

#include <string>

#include "circuit/cct_doc.h"
#include "editor/text_editor.h"
#include "editor/ui/spice_text_view.h"
#include "editor/ui/text_edit_window.h"
#include "platform/doc_frames.h"

namespace qv {

void ChangeCircuitTextAsOneStep(CCTDoc& circuit, const char* stepName, const std::function<void()>& change) {
  if (circuit.circuit.IsSchematic()) {
    circuit.SaveUndo(stepName);
    change();
    if (HasDocumentWindow(&circuit))
      if (CMDIView* view = DocumentWindowOf(circuit).mainView) view->UpdateView(56);
    return;
  }
  const int page = circuit.FindTextPage();
  TextBuffer* text = page >= 0 ? circuit.PageText(page) : nullptr;
  if (!text) return;
  const std::string before = text->Text();
  change();
  const std::string after = text->Text();
  CTxtView* view = TextViewOf(&circuit);
  CTxtEditWnd* window = view ? view->PageEditor(page) : nullptr;
  if (!window || after == before) return;
  // The editor makes the change, so its Undo takes it back (also while the text of a
  // running analysis is read-only to the user).
  const bool readOnly = view->IsReadOnly();
  view->SetReadOnly(false);
  text->SetText(before);
  view->ReloadText();
  TextEditor& editor = window->Editor();
  editor.ReplaceAsOneStep(0, editor.GetLength(), after, stepName);
  view->SetReadOnly(readOnly);
}

}  // namespace qv
