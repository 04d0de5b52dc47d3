/*
 * Reads and writes the editor pointer held in a page of a circuit document. With a null document,
 * one of another type or a page number out of range, reading gives null and writing does nothing.
 */
#include "editor/text_pages.h"

#include "circuit/cct_doc.h"

namespace qv {

TextEditor* TextEditorOfPage(CDoc* document, int page) {
  auto* circuit = dynamic_cast<CCTDoc*>(document);
  if (!circuit || page < 0 || page >= static_cast<int>(circuit->circuit.pages.size())) return nullptr;
  return static_cast<TextEditor*>(circuit->circuit.pages[static_cast<std::size_t>(page)].editor);
}

void SetTextEditorOfPage(CDoc* document, int page, TextEditor* editor) {
  auto* circuit = dynamic_cast<CCTDoc*>(document);
  if (!circuit || page < 0 || page >= static_cast<int>(circuit->circuit.pages.size())) return;
  circuit->circuit.pages[static_cast<std::size_t>(page)].editor = editor;
}

}  // namespace qv
