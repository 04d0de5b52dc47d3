#pragma once
// The text editor control without its window: one text page of a circuit document (the
// page's TextBuffer, CR LF between lines) with its caret, selection, visible window
// (rows and columns of character cells, top line, horizontal scroll), the edit
// primitives with their undo entries, and the keyboard, mouse and command behaviour.
// The window (editor/ui/text_edit_window) paints what this model says and turns Qt's
// events into its calls; everything here is tested without Qt.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/message_id.h"

namespace qv {

class CDoc;
class TextBuffer;
class TextUndoPayload;

// Keys of KeyDown (the ones the control moves by itself; the rest arrive as characters).
enum class EditorKey : int { kLeft, kRight, kUp, kDown, kHome, kEnd, kDelete, kPageUp, kPageDown };

// Commands of the control's own command map.
namespace editor_cmd {
inline constexpr int kClear = 57632;
inline constexpr int kCopy = 57634;
inline constexpr int kCut = 57635;
inline constexpr int kPaste = 57637;
inline constexpr int kSelectAll = 57642;
inline constexpr int kUndo = 57643;
inline constexpr int kRedo = 57644;
inline constexpr int kMatchingBracket = 17219;
inline constexpr int kLowerCase = 3802;
inline constexpr int kUpperCase = 3801;
inline constexpr int kDeleteToLineEnd = 3804;
inline constexpr int kLineUp = 762;
inline constexpr int kLineDown = 763;
inline constexpr int kParagraphUp = 17636;
inline constexpr int kParagraphDown = 17637;
inline constexpr int kTypeBlank = 17672;
inline constexpr int kPageUp = 17640;
inline constexpr int kPageDown = 17641;
inline constexpr int kPageUpExtend = 17673;
inline constexpr int kPageDownExtend = 17674;
}  // namespace editor_cmd

// Scroll bar codes of OnHScroll and OnVScroll.
enum class ScrollCode : int { kLineUp, kLineDown, kPageUp, kPageDown, kThumbTrack, kTop, kBottom };

// What a scroll bar shows: range 0..maximum, page and position.
struct ScrollBarState {
  int maximum = 0;
  int page = 1;
  int position = 0;
};

// Text undo entry kinds.
inline constexpr int kUndoInsertChar = 1, kUndoInsertText = 2, kUndoDeleteChar = 3, kUndoDeleteText = 4;

class TextEditor {
 public:
  static constexpr int kTabWidth = 3;
  static constexpr std::size_t kInitialCapacity = 4096;
  static constexpr std::size_t kGrowthStep = 4096;

  // The editor of a page's text; the document (may be null) receives undo steps and the
  // change notification.
  TextEditor(TextBuffer& buffer, CDoc* document = nullptr, int page = 0);
  ~TextEditor();
  TextEditor(const TextEditor&) = delete;
  TextEditor& operator=(const TextEditor&) = delete;

  TextBuffer& Buffer() const { return buffer_; }
  CDoc* Document() const { return document_; }
  int Page() const { return page_; }

  // ---- Reading the text
  int GetLength() const;
  const std::string& Text() const;
  // The character at an offset 0..length - 1, else 0.
  char CharAt(int offset) const;
  int GetLineCount() const;
  // The start of line n (-1: the line of the selection start or caret); -1 when there is
  // no line n.
  int LineStartOffset(int n) const;
  // The line of an offset (-1: the selection start or caret).
  int LineFromOffset(int offset) const;
  // Characters from the offset to the next CR.
  int LineLengthAt(int offset) const;
  // Line n without its line end, at most maxLength characters; empty beyond the last.
  std::string GetLineText(int n, std::size_t maxLength = std::string::npos) const;
  // The line-start cache for read-only passes over many lines (the netlist reader).
  void BuildLineIndex();
  void FreeLineIndex();
  bool HasLineIndex() const { return !lineIndex_.empty(); }  // Test seam: whether the cache is built
  // Ordered selection; both the caret when nothing is selected.
  void GetSelection(int& start, int& end) const;
  std::string GetSelectedText() const;
  bool HasSelection() const { return selection_; }
  int Caret() const { return caret_; }
  int GetTopLine() const { return topLine_; }  // Test seam: the first line in sight

  // ---- Changing the text
  // Replaces the whole text: caret, anchor, top and horizontal scroll go to 0, the undo
  // step is closed, lone line ends are completed. False (15002 reported) when there is
  // no room.
  bool SetText(std::string_view text);
  // Deletes the selection, inserts at the caret and leaves the caret after the text.
  void InsertText(std::string_view text);
  bool SetReadOnly(bool readOnly);
  bool IsReadOnly() const { return readOnly_; }

  // Edit primitives (undo entries and the change notification as the keyboard makes them).
  void InsertChar(char c, bool noRecord = false);
  void InsertTextAt(std::string_view text);
  int DeleteCharAtCaret();
  int DeleteCharOrLineEnd();
  void DeleteSelection();
  // Lone CR or LF: with complete, the missing partner is added (not recorded); without,
  // the lone character becomes a blank. True when anything changed.
  bool NormalizeLineEnds(bool complete);

  // ---- Caret, selection and the visible window
  // (0, -1) selects everything; otherwise the anchor goes to start and the caret to end.
  void SetSelection(int start, int end);
  void SelectAll();
  void ClearSelection() { selection_ = false; }
  void ScrollToLine(int n);
  // Brings an offset's line into view, a third of the window from the top.
  void EnsureLineVisible(int offset);
  // The window's size in whole character cells (at least 1 each): the caret keeps its
  // cell, clamped into the window, and is brought into view.
  void SetWindowSize(int rows, int columns);
  int Rows() const { return rows_; }
  int Columns() const { return columns_; }
  int HScroll() const { return hScroll_; }
  int CaretRow() const { return caretRow_; }
  int CaretColumn() const { return caretColumn_; }
  // Row r of the screen image: `columns` characters, tabs expanded, the horizontal scroll
  // applied, blanks past the line's end (and for rows past the end of the text).
  std::string RenderRow(int row) const;
  // The offset of the first character of screen row r (-1 past the end of the text).
  int RowStartOffset(int row) const;
  // Display column of an offset (tabs expanded, from its line's start).
  int DisplayColumn(int offset) const;
  // The caret snapped to the text at a cell (a click beyond a line's end lands on its CR).
  void PlaceCaretAtCell(int row, int column);
  // The caret's cell from its offset; scrolls sideways so that it stays 10 columns clear
  // of the right edge.
  void CaretCellFromOffset();
  // Scrolls so that the caret's cell is inside the window.
  void ShowCaretInView();

  // Scrolling (nothing for n <= 0).
  void ScrollLeft(int n);
  void ScrollRight(int n);
  void ScrollDownLines(int n);
  void ScrollUpLines(int n);
  void OnHScroll(ScrollCode code, int position = 0);
  void OnVScroll(ScrollCode code, int position = 0);
  // Lines per scroll-bar unit: line count / 32767 + 1.
  int ScrollScale() const;
  ScrollBarState VerticalScrollBar() const;
  ScrollBarState HorizontalScrollBar() const;

  // ---- Keys, mouse and commands
  // A typed character (1 deletes forward, 8 Backspace, 13 or 10 Enter, 27 nothing); false
  // when it was refused (read-only, or a character the page does not take: beep).
  bool TypeChar(int c);
  void KeyDown(EditorKey key, bool shift, bool ctrl);
  // A command of the control's command map; false when it is refused or not one of them.
  bool Command(int id);
  // Left button down at a cell; drag to a cell (rows and columns outside the window
  // scroll one line or column first); button up.
  void MouseDown(int row, int column);
  void MouseDrag(int row, int column);
  void MouseUp();
  bool Dragging() const { return dragging_; }
  // Double click: the word under the caret is selected when nothing is.
  void DoubleClick();
  // Clipboard halves: the text Copy puts on the clipboard; Cut also deletes (the character
  // at the caret when nothing is selected); Paste inserts a text (one undo entry).
  std::string CopyText() const;
  std::string Cut();
  void Paste(std::string_view text);

  // The document hears of a change made through SetText (Replace All).
  void NotifyDocumentChanged() { Notify(); }

  // Replaces the offsets [start, end) by the text as one undo step of its own with the
  // given name (a change the program makes to the text, undone with one Undo); the caret
  // goes after the text.
  void ReplaceAsOneStep(int start, int end, std::string_view text, const char* stepName);

  // ---- Undo
  // The next edit starts a new undo step.
  void CloseUndoStep();
  // Undoes (or redoes) a step's entries; false when there was nothing to apply.
  bool ApplyTextUndo(TextUndoPayload& payload);

  // The buffer changed behind the editor's back (another writer): offsets are clamped
  // and the line facts recomputed. Every call above does this first.
  void Sync() const;

  // Counts of what the window shows (raised by every change the window must repaint for).
  unsigned Generation() const { return generation_; }

 private:
  friend class TextUndoPayload;
  bool GrowBuffer(std::size_t n);
  void AfterEdit();
  void RecomputeLineFacts();
  void UpdateWidestLine();
  void Notify();
  void RecordEdit(int kind, int position, char c, std::string_view text);
  int LineEndOf(int offset) const;  // the CR (or end) of the offset's line
  int StartOfLineOf(int offset) const;
  int ColumnToOffset(int lineStart, int column, int* reached) const;
  void MoveCaret(int offset);
  void MoveLine(int delta);
  void MoveParagraph(int direction);
  void WordRight();
  void WordLeft();
  void PageMove(int direction, bool extend);
  void MatchingBracket();
  void ChangeCase(bool upper);
  void DeleteToLineEnd();
  void ApplyEntry(int kind, int position, char c, const std::string& text, bool forwards);
  bool IsCrLfMiddle(int offset) const;

  TextBuffer& buffer_;
  CDoc* document_;
  int page_;
  mutable unsigned seenChanges_ = 0;
  mutable int lineCount_ = 1;
  mutable int widest_ = 2;
  std::vector<int> lineIndex_;
  std::size_t capacity_ = kInitialCapacity;
  mutable int caret_ = 0, anchor_ = 0;
  bool selection_ = false;
  mutable int top_ = 0, topLine_ = 0;
  int hScroll_ = 0;
  int rows_ = 1, columns_ = 1;
  int caretRow_ = 0, caretColumn_ = 0;
  int mouseRow_ = 0, mouseColumn_ = 0;
  bool dragging_ = false;
  bool readOnly_ = false;
  int lastEditEnd_ = -1;
  const char* groupStepName_ = nullptr;  // set while ReplaceAsOneStep records its edits
  bool groupStepBegun_ = false;
  unsigned generation_ = 0;
};

// The text with every lone CR followed by an LF and every lone LF preceded by a CR (a
// file's text as the editor takes it); unchanged when there is none.
bool HasLoneLineEnds(std::string_view text);
std::string CompleteLoneLineEnds(std::string_view text);

// Word characters of word moves and double clicks: letters, digits and $ % * + - / _ .
bool IsEditorWordChar(char c);

}  // namespace qv
