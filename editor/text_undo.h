#pragma once
// The undo steps of the text editor control: one step (document undo kind 11, "Text
// change") holds the small entries of consecutive edits at one place (a character or a
// text inserted or deleted, with the caret offset), never a copy of the whole text. Undo
// applies the entries backwards, Redo forwards, so one step serves both.
#include <string>
#include <vector>

#include "core/undo_list.h"

namespace qv {

class TextEditor;

struct TextUndoEntry {
  int kind = 0;       // kUndoInsertChar ... kUndoDeleteText (editor/text_editor.h)
  int position = 0;   // the caret offset of the edit
  char character = 0; // kinds 1 and 3
  std::string text;   // kinds 2 and 4
};

class TextUndoPayload : public UndoPayload {
 public:
  static constexpr std::size_t kCapacity = 4096;
  static constexpr std::size_t kDiscarded = 1024;  // dropped from the front when full

  TextUndoPayload(TextEditor* editor, int page);
  // Gives the editor back the end of its last edit (the next edit starts a new step).
  ~TextUndoPayload() override;
  bool Apply(CDoc& document) override;

  std::vector<TextUndoEntry> entries;  // the recorded entries, redo tail included
  std::size_t applied = 0;             // entries in effect
  bool closed = false;                 // the next edit starts a new step
  int page = 0;
  TextEditor* editor = nullptr;        // null once the editor is gone
};

// The document's current step when it is an open text step of that editor; null else.
TextUndoPayload* CurrentTextUndo(CDoc& document);
// Every text step of the document that belongs to the editor forgets it (the editor goes).
void DetachTextUndo(CDoc& document, const TextEditor& editor);
// While set (undo being applied) edits record nothing.
bool& ApplyingTextUndo();

}  // namespace qv
