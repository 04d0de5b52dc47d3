/*
 * Finds the document that holds the statement recorded by a failed compile, raises its window,
 * selects the statement's lines and gives the editor the focus. The record is read from the
 * compile's shared state, so this has to run before another compile replaces it. The work ends
 * quietly when there is no line, document or window to go on with.
 */
#include "app/ui/error_source_view.h"

#include <filesystem>
#include <string>

#include "core/document_types.h"
#include "app/ui/document_views.h"
#include "app/ui/file_commands.h"
#include "circuit/cct_doc.h"
#include "core/document_list.h"
#include "editor/text_search.h"
#include "editor/ui/schematic_view.h"
#include "editor/ui/spice_text_view.h"
#include "editor/ui/text_edit_window.h"
#include "netlist/circuit_compile.h"
#include "netlist/reader/compile_state.h"

namespace qv {
namespace {

constexpr int kLineOfFile = 3;

// Returns the open document of this path or opens the file, as SPICE text when its type is
// unknown. Null when the file does not exist.
CDoc* OpenDocumentOfPath(const std::string& path) {
  for (CDoc* d = g_documentList.head; d; d = d->docNext)
    if (auto* io = dynamic_cast<CIODoc*>(d); io && io->PathName() == path) return d;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return nullptr;
  std::string name = path;
  const int type = GetFileDocumentType(name, kTypeForOpen, -1);
  return OpenDocumentInWindow(name, type == kDocumentUnknown ? kDocumentSpiceText : type);
}

// The document that holds the recorded statement: a file of its own, the page's document
// when it is still open, else the circuit itself.
CDoc* DocumentOfRecord(CCTDoc& circuit) {
  const std::string file = RecordedErrorFile();
  if (!file.empty()) return OpenDocumentOfPath(file);
  const ErrorSourceRecord& record = Compile().g_errorSource;
  // The recorded document may have been closed since, so its pointer is only compared with the
  // open ones and not followed.
  if (record.kind == kLineOfFile && record.document)
    for (CDoc* d = g_documentList.head; d; d = d->docNext)
      if (d == record.document) return d;
  return &circuit;
}

}  // namespace

void ShowRecordedErrorSource(CCTDoc& circuit) {
  const int line = RecordedErrorLine();
  if (line < 0) return;
  CDoc* document = DocumentOfRecord(circuit);
  if (!document || !HasDocumentWindow(document)) return;
  CMDIView* view = DocumentWindowOf(*document).mainView;
  if (!view) return;
  view->ActivateFrame();
  const ErrorSourceRecord& record = Compile().g_errorSource;
  // The recorded page is used only for a kLineOfFile record outside a SPICE text window; otherwise
  // page 0 is taken.
  const int page = document->windowKind == kWindowSpiceText || record.kind != kLineOfFile ? 0 : record.page;
  // A schematic shows the text page in its active pane first: that makes the page's editor.
  CCirView* schematic = SchematicViewOf(document);
  if (schematic) schematic->ShowPage(page);
  SelectPageStatementLines(document, page, line);
  CTxtEditWnd* editor = nullptr;
  if (CTxtView* text = TextViewOf(document)) editor = text->ActiveEditor();
  else if (schematic) editor = schematic->PageEditor(page);
  if (editor) {
    editor->RefreshIfChanged();
    editor->setFocus();
  }
}

}  // namespace qv
