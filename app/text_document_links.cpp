#include "app/text_document_links.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "app/spice_text_file.h"
#include "circuit/cir_doc.h"
#include "core/document_list.h"
#include "core/keyed_file.h"
#include "core/message_hooks.h"
#include "core/report_message.h"
#include "core/text_buffer.h"
#include "core/text_utils.h"
#include "netlist/expansion/expand_report.h"
#include "netlist/reader/compile_state.h"

namespace qv {
namespace {

// The file layer passes documents as plain pointers: a circuit document (as CDoc) or its
// circuit. Only a document still open answers; anything else is no document.
CCTDoc* OpenCircuitDocument(const void* pointer) {
  if (!pointer) return nullptr;
  for (CDoc* d = g_documentList.head; d; d = d->docNext) {
    auto* circuit = dynamic_cast<CCTDoc*>(d);
    if (!circuit) continue;
    if (static_cast<const void*>(d) == pointer || static_cast<const void*>(&circuit->circuit) == pointer) return circuit;
  }
  return nullptr;
}

void* AsHandle(CCTDoc* document) { return document ? static_cast<void*>(static_cast<CDoc*>(document)) : nullptr; }

bool PageTextOfDocument(void* document, int page, const char** text, std::size_t* length) {
  CCTDoc* circuit = OpenCircuitDocument(document);
  TextBuffer* buffer = circuit ? circuit->PageText(page) : nullptr;
  if (!buffer) return false;
  *text = buffer->Text().c_str();
  *length = buffer->Text().size();
  return true;
}

// The first open circuit document with a window whose file is the path (case ignored).
CCTDoc* OpenDocumentOfPath(std::string_view path) {
  if (path.empty()) return nullptr;
  for (CDoc* d = g_documentList.head; d; d = d->docNext) {
    auto* circuit = dynamic_cast<CCTDoc*>(d);
    if (circuit && circuit->mainView && EqualNoCase(circuit->PathName(), path)) return circuit;
  }
  return nullptr;
}

void* FindOpenDocumentOfPath(std::string_view path) { return AsHandle(OpenDocumentOfPath(path)); }

void* FindDocumentForPath(std::string_view path, int* page) {
  CCTDoc* circuit = OpenDocumentOfPath(path);
  if (!circuit) return nullptr;
  if (page) *page = std::max(0, circuit->FindTextPage());
  return AsHandle(circuit);
}

void* MainViewOfDocument(void* document) {
  CCTDoc* circuit = OpenCircuitDocument(document);
  return circuit ? circuit->mainView : nullptr;
}

// A report another command wrote over the file of an open SPICE text window: the window
// shows the new text (its control follows the page's text by itself).
bool ReloadTextDocument(void* document) {
  auto* text = dynamic_cast<CTxtDoc*>(OpenCircuitDocument(document));
  if (!text) return false;
  const std::string path = text->PathName();
  if (const MessageId failed = LoadSpiceTextFile(*text, path)) {
    ReportMessage("E", failed, path.c_str());
    return true;
  }
  text->SetDirty(0);
  return true;
}

// A message that names a part during a compile makes that part the error location (when
// no statement was recorded first), so the failed run leads the user to it.
void RecordErrorLocation(const void* part, const void*) {
  CompileState& compile = Compile();
  if (!part || !compile.g_currentCircuitDoc) return;
  SetErrorSourcePart(*compile.g_currentCircuitDoc, static_cast<const CircuitElement*>(part));
}

}  // namespace

void InstallTextDocumentLinks() {
  KeyedFileHooks files = GetKeyedFileHooks();
  files.pageText = PageTextOfDocument;
  files.findDocumentForPath = FindDocumentForPath;
  files.findOpenDocumentByPath = FindOpenDocumentOfPath;
  files.mainViewOf = MainViewOfDocument;
  files.reloadTextDocument = ReloadTextDocument;
  SetKeyedFileHooks(files);
  MessageHooks().recordErrorLocation = RecordErrorLocation;
}

}  // namespace qv
