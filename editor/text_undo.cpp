/*
 * Ties text undo steps to the document's undo list. Nodes are read back as UndoStep, and the
 * step's kind is tested before its object is taken as a TextUndoPayload, because the cast itself
 * checks nothing.
 */
#include "editor/text_undo.h"

#include "editor/text_editor.h"

namespace qv {

TextUndoPayload::TextUndoPayload(TextEditor* owner, int pageIndex) : page(pageIndex), editor(owner) {
  entries.reserve(16);
}

TextUndoPayload::~TextUndoPayload() {
  // The caret marks the last edit's end; a detached payload has a null editor and skips this.
  if (editor && !entries.empty()) editor->lastEditEnd_ = editor->Caret();
}

bool TextUndoPayload::Apply(CDoc&) { return editor && editor->ApplyTextUndo(*this); }

TextUndoPayload* CurrentTextUndo(CDoc& document) {
  auto* step = reinterpret_cast<UndoStep*>(document.currentUndoStep);
  if (!step || step->kind != kUndoTextEdits) return nullptr;
  return static_cast<TextUndoPayload*>(static_cast<UndoPayload*>(step->object));
}

void DetachTextUndo(CDoc& document, const TextEditor& editor) {
  for (PooledListNode* node = document.undoList.head; node; node = node->next) {
    auto* step = reinterpret_cast<UndoStep*>(node);
    if (step->kind != kUndoTextEdits || !step->object) continue;
    auto* payload = static_cast<TextUndoPayload*>(static_cast<UndoPayload*>(step->object));
    if (payload->editor == &editor) payload->editor = nullptr;
  }
}

bool& ApplyingTextUndo() {
  static bool applying = false;
  return applying;
}

}  // namespace qv
