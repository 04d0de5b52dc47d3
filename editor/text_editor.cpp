/*
 * Edits the text of a TextBuffer through a window of rows and columns, with caret, selection,
 * scrolling and undo. Positions are byte offsets; cells are derived from them by counting line
 * feeds and expanding tabs. Keys, commands, mouse and paste end in a few insert and delete
 * methods, which change the buffer, adjust the line count and window top, record an undo entry and
 * notify the document. Changes made to the buffer elsewhere are noticed through its change count,
 * and Sync then brings the cached positions up to date. Line ends are kept as CR LF pairs, and
 * moves and deletions treat a pair as one unit.
 */
#include "editor/text_editor.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>

#include "circuit/cct_doc.h"
#include "core/report_message.h"
#include "core/text_buffer.h"
#include "editor/text_undo.h"

namespace qv {
namespace {


bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
// A tab at a column that is already a tab stop advances by the full kTabWidth, so the result is
// never 0.
int TabAdvance(int column) { return TextEditor::kTabWidth - column % TextEditor::kTabWidth; }
int CharWidth(char c, int column) { return c == '\t' ? TabAdvance(column) : 1; }

int CountLineFeeds(const char* begin, const char* end) {
  return static_cast<int>(std::count(begin, end, '\n'));
}

// strchr also finds the terminating null of its string, hence the separate test for 0.
bool IsBracket(char c) { return std::strchr("()[]{}", c) != nullptr && c != 0; }

}  // namespace

// The signs of numbers and of simple names belong to a word, so "1.5e-9" is one word for the word
// moves and the double click.
bool IsEditorWordChar(char c) {
  if (c == 0) return false;
  return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("$%*+-/_.", c) != nullptr;
}

TextEditor::TextEditor(TextBuffer& buffer, CDoc* document, int page)
    : buffer_(buffer), document_(document), page_(page) {
  // Without a document the editor still works, but records no undo and notifies nobody.
  capacity_ = std::max(kInitialCapacity, buffer_.Text().size() + 2);
  buffer_.Reserve(capacity_ + 2);
  seenChanges_ = buffer_.ChangeCount() + 1;  // forces the first Sync
  Sync();
}

TextEditor::~TextEditor() {
  // Undo steps store a pointer to the editor that made them, so they have to be detached before it
  // is gone.
  if (document_) DetachTextUndo(*document_, *this);
}

// ---- Keeping up with the buffer --------------------------------------------------------

void TextEditor::RecomputeLineFacts() {
  const std::string& t = buffer_.Text();
  // A line feed separates lines, so an empty text has 1 line and "a\r\n" has 2.
  lineCount_ = CountLineFeeds(t.data(), t.data() + t.size()) + 1;
  UpdateWidestLine();
}

// Measures in bytes without the CR, a tab counting as 1, and adds 2: a longest line of "abc" gives
// 5. The whole text is scanned, which is why InsertChar only raises the value instead of calling
// this.
void TextEditor::UpdateWidestLine() {
  const std::string& t = buffer_.Text();
  const char* p = t.data();
  const char* const end = p + t.size();
  std::size_t widest = 0;
  while (p < end) {
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    const char* lineEnd = lf ? lf : end;
    std::size_t length = static_cast<std::size_t>(lineEnd - p);
    if (length && lineEnd[-1] == '\r') --length;
    widest = std::max(widest, length);
    if (!lf) break;
    p = lf + 1;
  }
  widest_ = static_cast<int>(widest) + 2;
}

// Called at the start of methods that use cached positions; it costs one comparison while the
// buffer is unchanged. The helpers used here do not call Sync themselves, and must not, or it
// would recurse before seenChanges_ is set.
void TextEditor::Sync() const {
  if (seenChanges_ == buffer_.ChangeCount()) return;
  auto* self = const_cast<TextEditor*>(this);
  self->RecomputeLineFacts();
  const int length = GetLength();
  caret_ = std::clamp(caret_, 0, length);
  anchor_ = std::clamp(anchor_, 0, length);
  // An offset between CR and LF moves behind the LF, so an insertion there cannot split the pair.
  if (IsCrLfMiddle(caret_)) ++caret_;
  if (IsCrLfMiddle(anchor_)) ++anchor_;
  // top_ has to be the start of a line, and topLine_ the number of line feeds before it; the row
  // arithmetic builds on both.
  top_ = self->StartOfLineOf(std::clamp(top_, 0, length));
  const std::string& t = buffer_.Text();
  topLine_ = CountLineFeeds(t.data(), t.data() + top_);
  seenChanges_ = buffer_.ChangeCount();
}

// In "a\r\nb" only offset 2 is such a place.
bool TextEditor::IsCrLfMiddle(int offset) const {
  const std::string& t = buffer_.Text();
  return offset > 0 && offset < static_cast<int>(t.size()) && t[offset - 1] == '\r' && t[offset] == '\n';
}

// Callers ask for room before they touch the buffer, so on false they give up and the text stays
// as it was. capacity_ changes only once Reserve has succeeded.
bool TextEditor::GrowBuffer(std::size_t n) {
  const std::size_t needed = n + buffer_.Text().size() + 2;
  if (needed < capacity_) return true;
  try {
    // Grows by at least kGrowthStep, so a run of typed characters does not reserve anew each time.
    const std::size_t grown = capacity_ + std::max(needed - capacity_, kGrowthStep);
    buffer_.Reserve(grown + 2);
    capacity_ = grown;
    return true;
  } catch (const std::bad_alloc&) {
    ReportMessage("E", kMsgOutOfMemory);
    return false;
  }
}

void TextEditor::Notify() {
  // generation_ counts visible changes and goes up even when there is no document to tell.
  ++generation_;
  if (!document_) return;
  if (auto* io = dynamic_cast<CIODoc*>(document_)) io->MarkEdited();
  document_->OnDocumentChanged();
}

// After the buffer was changed here: the change is ours, so nothing needs re-reading.
void TextEditor::AfterEdit() {
  // Marking the change as seen makes Sync skip it, so a caller that adds or removes line feeds
  // must already have corrected lineCount_, top_ and topLine_.
  seenChanges_ = buffer_.ChangeCount();
  ++generation_;
}

// ---- Reading -------------------------------------------------------------------------

int TextEditor::GetLength() const { return static_cast<int>(buffer_.Text().size()); }
const std::string& TextEditor::Text() const { return buffer_.Text(); }

char TextEditor::CharAt(int offset) const {
  Sync();
  const std::string& t = buffer_.Text();
  return offset >= 0 && offset < static_cast<int>(t.size()) ? t[offset] : 0;
}

int TextEditor::GetLineCount() const {
  Sync();
  return lineCount_;
}

int TextEditor::StartOfLineOf(int offset) const {
  const std::string& t = buffer_.Text();
  offset = std::clamp(offset, 0, static_cast<int>(t.size()));
  // Looks only at the bytes before the offset. In "ab\r\ncd" offset 5 gives 4, offset 4 gives 4,
  // and offset 3, the LF itself, still belongs to the first line and gives 0.
  const void* lf = offset > 0 ? memrchr(t.data(), '\n', static_cast<std::size_t>(offset)) : nullptr;
  return lf ? static_cast<int>(static_cast<const char*>(lf) - t.data()) + 1 : 0;
}

int TextEditor::LineEndOf(int offset) const {
  const std::string& t = buffer_.Text();
  // Stops at the CR of a pair, so the result is where the caret stands after the End key.
  int p = std::clamp(offset, 0, static_cast<int>(t.size()));
  while (p < static_cast<int>(t.size()) && !IsLineEnd(t[p])) ++p;
  return p;
}

int TextEditor::LineStartOffset(int n) const {
  Sync();
  // -1 asks for the line in which the selection starts, or the caret's line without a selection.
  // Other numbers outside the text give -1.
  if (n == -1) {
    int start, end;
    GetSelection(start, end);
    return StartOfLineOf(start);
  }
  if (n < 0 || n >= lineCount_) return -1;
  // The index saves the walk over all earlier lines; without one the line feeds are counted from
  // the start of the text.
  if (!lineIndex_.empty() && n < static_cast<int>(lineIndex_.size())) return lineIndex_[n];
  const std::string& t = buffer_.Text();
  const char* p = t.data();
  const char* const end = p + t.size();
  for (int i = 0; i < n; ++i) {
    p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    if (!p) return -1;
    ++p;
  }
  return static_cast<int>(p - t.data());
}

int TextEditor::LineFromOffset(int offset) const {
  Sync();
  if (offset == -1) {
    int start, end;
    GetSelection(start, end);
    offset = start;
  }
  const std::string& t = buffer_.Text();
  offset = std::clamp(offset, 0, static_cast<int>(t.size()));
  return CountLineFeeds(t.data(), t.data() + offset);
}

int TextEditor::LineLengthAt(int offset) const {
  Sync();
  const std::string& t = buffer_.Text();
  // Counts from the given offset, not from the start of its line, up to the next CR.
  int p = std::clamp(offset, 0, static_cast<int>(t.size()));
  int n = 0;
  while (p + n < static_cast<int>(t.size()) && t[p + n] != '\r') ++n;
  return n;
}

std::string TextEditor::GetLineText(int n, std::size_t maxLength) const {
  const int start = LineStartOffset(n);
  if (start < 0) return {};
  const int end = LineEndOf(start);
  return buffer_.Text().substr(static_cast<std::size_t>(start),
                               std::min(maxLength, static_cast<std::size_t>(end - start)));
}

// Stores the start of each line for LineStartOffset. The offsets describe the text at the time of
// this call; the insert and delete methods do not update them, while SetText and FreeLineIndex
// empty the index.
void TextEditor::BuildLineIndex() {
  Sync();
  lineIndex_.clear();
  try {
    // All memory is taken here, so the additions below do not reallocate.
    lineIndex_.reserve(static_cast<std::size_t>(lineCount_) + 1);
  } catch (const std::bad_alloc&) {
    return;  // the editor works without it
  }
  const std::string& t = buffer_.Text();
  lineIndex_.push_back(0);
  for (std::size_t i = 0; i < t.size(); ++i)
    if (t[i] == '\n') lineIndex_.push_back(static_cast<int>(i + 1));
}

void TextEditor::FreeLineIndex() {
  lineIndex_.clear();
  lineIndex_.shrink_to_fit();
  ++generation_;
}

void TextEditor::GetSelection(int& start, int& end) const {
  Sync();
  // Without a selection both ends are the caret, so callers can use the start as the caret
  // position.
  if (!selection_) {
    start = end = caret_;
    return;
  }
  start = std::min(anchor_, caret_);
  end = std::max(anchor_, caret_);
}

std::string TextEditor::GetSelectedText() const {
  int start, end;
  GetSelection(start, end);
  return buffer_.Text().substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

// ---- Buffer changes: the line facts and the top follow every insertion and removal ---------

bool TextEditor::SetText(std::string_view text) {
  // Offsets in earlier undo entries refer to the old text, so a later edit must not join them. The
  // replacement itself is neither recorded nor reported to the document.
  CloseUndoStep();
  topLine_ = 0;
  hScroll_ = 0;
  top_ = caret_ = anchor_ = 0;
  selection_ = false;
  lineIndex_.clear();
  // Text that is the buffer itself is copied before the buffer changes.
  const std::string copy(text);
  if (!GrowBuffer(copy.size() + 7)) return false;
  buffer_.SetText(copy);
  seenChanges_ = buffer_.ChangeCount();
  RecomputeLineFacts();
  CloseUndoStep();
  NormalizeLineEnds(true);
  caretRow_ = caretColumn_ = 0;
  ++generation_;
  return true;
}

// Looks for an LF without a CR before it and then for a CR without an LF after it. A CR at the
// very end counts as lone.
bool HasLoneLineEnds(std::string_view t) {
  const std::size_t n = t.size();
  const char* p = t.data();
  // Line feeds first (the common case: a text without lone ends is scanned once, fast).
  for (const char* lf = p; (lf = static_cast<const char*>(std::memchr(lf, '\n', n - static_cast<std::size_t>(lf - p))));
       ++lf)
    if (lf == p || lf[-1] != '\r') return true;
  for (const char* cr = p; (cr = static_cast<const char*>(std::memchr(cr, '\r', n - static_cast<std::size_t>(cr - p))));
       ++cr)
    if (cr + 1 >= p + n || cr[1] != '\n') return true;
  return false;
}

// "a\nb\rc\r\n" becomes "a\r\nb\r\nc\r\n". An LF followed by a CR is no pair and becomes two line
// ends.
std::string CompleteLoneLineEnds(std::string_view t) {
  const std::size_t n = t.size();
  const char* p = t.data();
  // Room for a CR or LF added to every end, so the text is written once, without growing.
  const std::size_t ends = static_cast<std::size_t>(std::count(p, p + n, '\n') + std::count(p, p + n, '\r'));
  std::string out;
  out.reserve(n + ends);
  std::size_t i = 0;
  while (i < n) {
    std::size_t j = i;
    while (j < n && p[j] != '\r' && p[j] != '\n') ++j;
    out.append(p + i, j - i);
    if (j == n) break;
    // A CR LF pair, a lone CR or a lone LF: each becomes CR LF.
    out.append("\r\n", 2);
    // A pair is consumed whole; consuming its CR alone would write a second line end for the LF.
    j += p[j] == '\r' && j + 1 < n && p[j + 1] == '\n' ? 2 : 1;
    i = j;
  }
  return out;
}

// With complete, lone ends get their missing half and the text grows; otherwise they turn into
// blanks and the length stays. "a\nb" becomes "a\r\nb" or "a b". Edits use the second form, since
// the offsets and lengths in undo entries then still fit. False means that nothing was changed.
bool TextEditor::NormalizeLineEnds(bool complete) {
  Sync();
  const std::string& t = buffer_.Text();
  const std::size_t n = t.size();
  if (!HasLoneLineEnds(t)) return false;
  if (complete) {
    const std::string out = CompleteLoneLineEnds(t);
    if (!GrowBuffer(out.size() - n)) return false;
    buffer_.SetText(out);
  } else {
    char* d = buffer_.MutableData();
    for (std::size_t i = 0; i < n; ++i) {
      // A CR is blanked only when no LF follows it, so the look back at d[i - 1] below never
      // misses the CR of a real pair.
      if (d[i] == '\r' && (i + 1 >= n || d[i + 1] != '\n')) d[i] = ' ';
      else if (d[i] == '\n' && (i == 0 || d[i - 1] != '\r')) d[i] = ' ';
    }
    buffer_.MarkChanged();
  }
  // The caret stays where it was; a completed text only grew.
  const int keepCaret = caret_, keepAnchor = anchor_, keepTop = top_;
  // One more than the current count makes sure that the following Sync recomputes the line facts.
  seenChanges_ = buffer_.ChangeCount() + 1;
  Sync();
  caret_ = std::clamp(keepCaret, 0, GetLength());
  anchor_ = std::clamp(keepAnchor, 0, GetLength());
  if (IsCrLfMiddle(caret_)) ++caret_;
  if (IsCrLfMiddle(anchor_)) ++anchor_;
  // In a text that grew, the old top offset may now lie inside a line, so the start of that line
  // is taken.
  top_ = StartOfLineOf(keepTop);
  topLine_ = CountLineFeeds(buffer_.Text().data(), buffer_.Text().data() + top_);
  ++generation_;
  return true;
}

// Puts one byte in at the caret and does not repair line ends, so a caller that inserts a CR must
// add the LF itself. With noRecord no undo entry is made, which suits the second half of a line
// end.
void TextEditor::InsertChar(char c, bool noRecord) {
  Sync();
  if (!GrowBuffer(1)) return;
  const int at = caret_;
  buffer_.Insert(static_cast<std::size_t>(at), std::string_view(&c, 1));
  // An insertion exactly at top_ leaves the top alone, so the new character appears in the first
  // row.
  if (at < top_) ++top_, topLine_ += c == '\n';
  if (c == '\n') ++lineCount_;
  if (!noRecord) RecordEdit(kUndoInsertChar, at, c, {});
  caret_ = at + 1;
  AfterEdit();
  // Typing raises the widest line to the current line's length.
  const int start = StartOfLineOf(caret_);
  widest_ = std::max(widest_, LineEndOf(start) - start + 2);
  Notify();
}

void TextEditor::InsertTextAt(std::string_view text) {
  Sync();
  if (text.empty()) return;
  // The view may point into the buffer that is about to change, so the text is copied first.
  const std::string copy(text);
  if (!GrowBuffer(copy.size())) return;
  const int at = caret_;
  buffer_.Insert(static_cast<std::size_t>(at), copy);
  const int lineFeeds = CountLineFeeds(copy.data(), copy.data() + copy.size());
  if (at < top_) top_ += static_cast<int>(copy.size()), topLine_ += lineFeeds;
  lineCount_ += lineFeeds;
  RecordEdit(kUndoInsertText, at, 0, copy);
  caret_ = at + static_cast<int>(copy.size());
  AfterEdit();
  UpdateWidestLine();
  // Lone line ends in the inserted text become blanks. The length is unchanged, so the entry
  // recorded above still covers the right range when it is undone.
  NormalizeLineEnds(false);
  Notify();
}

// Removes a single byte, even one half of a pair; DeleteCharOrLineEnd is the entry for whole line
// ends. Returns the byte, or 0 at the end of the text.
int TextEditor::DeleteCharAtCaret() {
  Sync();
  if (caret_ >= GetLength()) return 0;
  const char c = buffer_.Text()[caret_];
  const int at = caret_;
  buffer_.Erase(static_cast<std::size_t>(at), 1);
  if (c == '\n') --lineCount_;
  if (at < top_) {
    --top_;
    if (c == '\n') --topLine_;
  }
  RecordEdit(kUndoDeleteChar, at, c, {});
  AfterEdit();
  UpdateWidestLine();
  Notify();
  return static_cast<unsigned char>(c);
}

int TextEditor::DeleteCharOrLineEnd() {
  Sync();
  const std::string& t = buffer_.Text();
  if (caret_ < GetLength() && t[caret_] == '\r' && caret_ + 1 < GetLength() && t[caret_ + 1] == '\n') {
    // A line end goes as one unit; its LF is what the undo entry remembers.
    const int at = caret_;
    buffer_.Erase(static_cast<std::size_t>(at), 2);
    --lineCount_;
    if (at < top_) {
      // The line end removed may be the one before the top row, which then joins the line above.
      // In "ab\r\ncd" with top_ 4, deleting at 2 leaves "abcd" and the top goes to 0.
      top_ = StartOfLineOf(at);
      topLine_ = CountLineFeeds(buffer_.Text().data(), buffer_.Text().data() + top_);
    }
    RecordEdit(kUndoDeleteChar, at, '\n', {});
    AfterEdit();
    UpdateWidestLine();
    Notify();
    return '\n';
  }
  return DeleteCharAtCaret();
}

void TextEditor::DeleteSelection() {
  Sync();
  if (!selection_) return;
  const int start = std::min(anchor_, caret_), end = std::max(anchor_, caret_);
  // Caret and anchor collapse even for an empty selection, which then records nothing.
  caret_ = anchor_ = start;
  selection_ = false;
  if (start == end) return;
  const std::string removed = buffer_.Text().substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
  buffer_.Erase(static_cast<std::size_t>(start), removed.size());
  const int lineFeeds = CountLineFeeds(removed.data(), removed.data() + removed.size());
  lineCount_ -= lineFeeds;
  if (end <= top_) {
    top_ -= static_cast<int>(removed.size());
    topLine_ -= lineFeeds;
  } else if (start < top_) {
    // The removed text reached across the top of the window, so the line that now holds `start`
    // becomes the first row and its number is counted afresh.
    top_ = StartOfLineOf(start);
    topLine_ = CountLineFeeds(buffer_.Text().data(), buffer_.Text().data() + top_);
  }
  RecordEdit(kUndoDeleteText, start, 0, removed);
  AfterEdit();
  UpdateWidestLine();
  // A selection that cut through a CR LF pair leaves one half behind, which is blanked here.
  NormalizeLineEnds(false);
  CaretCellFromOffset();
  Notify();
}

// Replaces the selection. The removal and the insertion are separate undo steps unless
// ReplaceAsOneStep has set a group name, because an inserted text does not join an open step.
void TextEditor::InsertText(std::string_view text) {
  Sync();
  const std::string copy(text);
  DeleteSelection();
  InsertTextAt(copy);
  selection_ = false;
  anchor_ = caret_;
  CaretCellFromOffset();
  ShowCaretInView();
}

// The flag stops TypeChar, Paste and the changing commands. SetText, InsertText and
// ReplaceAsOneStep do not look at it, so a program can still fill a read-only page. The old value
// is returned so that a caller can restore it.
bool TextEditor::SetReadOnly(bool readOnly) {
  const bool previous = readOnly_;
  readOnly_ = readOnly;
  return previous;
}

// ---- Undo recording -------------------------------------------------------------------

void TextEditor::RecordEdit(int kind, int position, char c, std::string_view text) {
  // Undo and redo run through the same insert and delete methods, and recording those would add
  // entries to the step being replayed.
  if (!document_ || document_->undoSuspended || ApplyingTextUndo()) return;
  TextUndoPayload* step = CurrentTextUndo(*document_);
  // An edit joins the open step only where the last one ended. Typing at 10, 11 and 12 makes one
  // step, and so do repeated deletions at 12; backspaces at 12 and then 11 make two.
  bool continued = step && step->editor == this && !step->closed &&
                   (step->entries.empty() || position == lastEditEnd_) && kind != kUndoInsertText;
  // Inside a group the position and the kind do not matter: the first edit begins the step and
  // later ones go into it.
  if (groupStepName_) continued = groupStepBegun_ && step && step->editor == this;
  if (continued && (kind == kUndoDeleteChar || kind == kUndoDeleteText)) {
    // A deletion does not join a step that has inserted something, so undoing it leaves the typing
    // in place.
    for (std::size_t i = 0; i < step->applied; ++i)
      if (step->entries[i].kind == kUndoInsertChar || step->entries[i].kind == kUndoInsertText) continued = false;
  }
  if (!continued) {
    UndoStep* base = document_->BeginUndoStep(kUndoTextEdits, groupStepName_ ? groupStepName_ : "Text change");
    // Without a step to fill, the edit stays in the text but cannot be undone.
    if (!base) return;
    try {
      auto* payload = new TextUndoPayload(this, page_);
      base->object = static_cast<UndoPayload*>(payload);
      base->words[0] = page_;
      step = payload;
      groupStepBegun_ = groupStepName_ != nullptr;
    } catch (const std::bad_alloc&) {
      return;  // the edit happens without an entry
    }
  } else if (step->entries.size() >= TextUndoPayload::kCapacity - 1) {
    // Full: the oldest quarter goes, the newest three quarters stay.
    step->entries.erase(step->entries.begin(), step->entries.begin() + TextUndoPayload::kDiscarded);
    // applied counts from the front of the list, so it shrinks with the entries removed there.
    step->applied -= std::min(step->applied, TextUndoPayload::kDiscarded);
  }
  step->entries.resize(step->applied);  // a redo tail is dropped
  TextUndoEntry entry;
  entry.kind = kind;
  entry.position = position;
  entry.character = c;
  entry.text.assign(text);
  step->entries.push_back(std::move(entry));
  step->applied = step->entries.size();
  // Remembers where the next edit must be to join this step. A typed line end at 10 records only
  // its CR and leaves 11 here, while the caret goes to 12, so typing on the new line begins
  // another step.
  switch (kind) {
    case kUndoInsertChar: lastEditEnd_ = position + 1; break;
    case kUndoInsertText: lastEditEnd_ = position + static_cast<int>(text.size()); break;
    default: lastEditEnd_ = position; break;
  }
}

// Selects the range and inserts over it, with both entries in one named step. Closing before and
// after keeps typing on either side out of it. An end before the start replaces nothing and
// inserts at the start. stepName must not be null, or the two edits are recorded separately.
void TextEditor::ReplaceAsOneStep(int start, int end, std::string_view text, const char* stepName) {
  Sync();
  CloseUndoStep();
  const std::string copy(text);
  anchor_ = std::clamp(start, 0, GetLength());
  caret_ = std::clamp(end, anchor_, GetLength());
  selection_ = caret_ != anchor_;
  groupStepName_ = stepName;
  groupStepBegun_ = false;
  InsertText(copy);
  groupStepName_ = nullptr;
  groupStepBegun_ = false;
  CloseUndoStep();
}

// The next edit outside a group then begins a step of its own.
void TextEditor::CloseUndoStep() {
  if (!document_) return;
  if (auto* io = dynamic_cast<CIODoc*>(document_); io && (io->documentFlags & kDocFlagListsShared)) return;
  if (TextUndoPayload* step = CurrentTextUndo(*document_)) step->closed = true;
}

void TextEditor::ApplyEntry(int kind, int position, char c, const std::string& text, bool forwards) {
  int action = kind;
  if (!forwards) {
    // Indexed by the kind of the entry, so it depends on the constants running from 1 in the order
    // insert char, insert text, delete char, delete text.
    static const int kOpposite[] = {0, kUndoDeleteChar, kUndoDeleteText, kUndoInsertChar, kUndoInsertText};
    action = kOpposite[kind];
  }
  caret_ = std::clamp(position, 0, GetLength());
  selection_ = false;
  switch (action) {
    case kUndoInsertChar:
      // A line end is recorded as one character, the CR when typed and the LF when deleted; either
      // one brings back the whole pair.
      if (c == '\r' || c == '\n') {
        InsertChar('\r');
        InsertChar('\n');
      } else {
        InsertChar(c);
      }
      break;
    case kUndoInsertText: InsertTextAt(text); break;
    case kUndoDeleteChar: DeleteCharOrLineEnd(); break;
    case kUndoDeleteText:
      // Selects as many bytes as the entry's text has and removes them through DeleteSelection,
      // which also corrects the line facts.
      anchor_ = caret_;
      caret_ = std::min(GetLength(), caret_ + static_cast<int>(text.size()));
      selection_ = true;
      DeleteSelection();
      break;
    default: break;
  }
}

// Switches a step as a whole: if its entries are applied they are all taken back, otherwise they
// are all applied again. Returns false for a step without entries.
bool TextEditor::ApplyTextUndo(TextUndoPayload& payload) {
  Sync();
  ApplyingTextUndo() = true;
  bool applied = true;
  if (payload.applied > 0) {
    // Newest first, because each position refers to the text as the earlier entries left it. After
    // 'a' at 0 and 'b' at 1, offset 1 must go before offset 0.
    for (std::size_t i = payload.applied; i-- > 0;) {
      const TextUndoEntry& e = payload.entries[i];
      ApplyEntry(e.kind, e.position, e.character, e.text, false);
    }
    payload.applied = 0;
  } else if (payload.applied < payload.entries.size()) {
    for (std::size_t i = payload.applied; i < payload.entries.size(); ++i) {
      const TextUndoEntry& e = payload.entries[i];
      ApplyEntry(e.kind, e.position, e.character, e.text, true);
    }
    payload.applied = payload.entries.size();
  } else {
    applied = false;
  }
  ApplyingTextUndo() = false;
  // Typing after an undo or redo starts a new step instead of extending this one.
  payload.closed = true;
  NormalizeLineEnds(false);
  CaretCellFromOffset();
  ShowCaretInView();
  ++generation_;
  return applied;
}

// ---- The window: cells, rows and scrolling ------------------------------------------------

int TextEditor::DisplayColumn(int offset) const {
  Sync();
  const std::string& t = buffer_.Text();
  offset = std::clamp(offset, 0, static_cast<int>(t.size()));
  int column = 0;
  // Tab widths depend on the column reached so far, so the line is added up from its start. The
  // horizontal scroll is not subtracted.
  for (int p = StartOfLineOf(offset); p < offset; ++p) column += CharWidth(t[p], column);
  return column;
}

int TextEditor::RowStartOffset(int row) const {
  Sync();
  // Row 0 is the line at top_. Rows above the window or after the last line give -1.
  if (row < 0) return -1;
  const std::string& t = buffer_.Text();
  const char* p = t.data() + top_;
  const char* const end = t.data() + t.size();
  for (int r = 0; r < row; ++r) {
    p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    if (!p) return -1;
    ++p;
  }
  return static_cast<int>(p - t.data());
}

std::string TextEditor::RenderRow(int row) const {
  // The result has exactly columns_ characters, padded with blanks; a row below the text is all
  // blank.
  std::string image(static_cast<std::size_t>(columns_), ' ');
  const int start = RowStartOffset(row);
  if (start < 0) return image;
  const std::string& t = buffer_.Text();
  const int right = hScroll_ + columns_;
  int column = 0;
  for (std::size_t p = static_cast<std::size_t>(start); p < t.size() && !IsLineEnd(t[p]) && column < right; ++p) {
    const int width = CharWidth(t[p], column);
    const char shown = t[p] == '\t' ? ' ' : t[p];
    // A tab is drawn cell by cell, so one that crosses the left or right edge shows only the part
    // inside.
    for (int k = 0; k < width; ++k, ++column)
      if (column >= hScroll_ && column < right) image[static_cast<std::size_t>(column - hScroll_)] = shown;
  }
  return image;
}

// Stops at the first character boundary at or after the column. A column inside a tab therefore
// gives the offset behind the tab, and `reached` tells the column really arrived at. A line that
// is too short gives its end.
int TextEditor::ColumnToOffset(int lineStart, int column, int* reached) const {
  const std::string& t = buffer_.Text();
  int sum = 0;
  int p = lineStart;
  while (p < static_cast<int>(t.size()) && !IsLineEnd(t[p]) && sum < column) {
    sum += CharWidth(t[p], sum);
    ++p;
  }
  if (reached) *reached = sum;
  return p;
}

// Turns a window cell into the caret offset. A row below the text falls back to the last line, and
// the stored cell is the one really reached, not the one asked for.
void TextEditor::PlaceCaretAtCell(int row, int column) {
  Sync();
  const std::string& t = buffer_.Text();
  const char* const base = t.data();
  const char* const end = base + t.size();
  const char* p = base + top_;
  int reached = 0;
  for (; reached < row; ++reached) {
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    if (!lf) break;
    p = lf + 1;
  }
  caretRow_ = reached;
  int sum = 0;
  caret_ = ColumnToOffset(static_cast<int>(p - base), column + hScroll_, &sum);
  caretColumn_ = sum - hScroll_;
}

// Derives the cell from the offset and scrolls sideways if needed; the row may come out negative
// or below the window, which ShowCaretInView corrects. With 80 columns a caret at column 78 asks
// for 78 - 80 + 10 = 8 columns and lands at 70, as far as the widest line allows.
void TextEditor::CaretCellFromOffset() {
  Sync();
  const std::string& t = buffer_.Text();
  if (caret_ >= top_) caretRow_ = CountLineFeeds(t.data() + top_, t.data() + caret_);
  else caretRow_ = -CountLineFeeds(t.data() + caret_, t.data() + top_);
  caretColumn_ = DisplayColumn(caret_) - hScroll_;
  if (caretColumn_ < 0) ScrollLeft(-caretColumn_);
  else if (caretColumn_ >= columns_ - 5) ScrollRight(caretColumn_ - columns_ + 10);
  caretColumn_ = DisplayColumn(caret_) - hScroll_;
}

void TextEditor::ShowCaretInView() {
  CaretCellFromOffset();
  if (caretColumn_ >= columns_) ScrollRight(caretColumn_ - columns_ + 1);
  else if (caretColumn_ < 0) ScrollLeft(-caretColumn_);
  // With 20 rows a caret in row 22 scrolls by 3 and ends in the last row, 19.
  if (caretRow_ >= rows_) ScrollDownLines(caretRow_ - rows_ + 1);
  else if (caretRow_ < 0) ScrollUpLines(-caretRow_);
  const std::string& t = buffer_.Text();
  // The scrolling may have been cut short, so the cell is worked out again from the offsets.
  if (caret_ >= top_) caretRow_ = CountLineFeeds(t.data() + top_, t.data() + caret_);
  else caretRow_ = -CountLineFeeds(t.data() + caret_, t.data() + top_);
  caretColumn_ = DisplayColumn(caret_) - hScroll_;
}

void TextEditor::ScrollLeft(int n) {
  n = std::min(n, hScroll_);
  if (n <= 0) return;
  hScroll_ -= n;
  ++generation_;
}

void TextEditor::ScrollRight(int n) {
  // The right edge of the window stops at widest_; a text narrower than the window does not scroll
  // at all.
  n = std::min(n, widest_ - hScroll_ - columns_);
  if (n <= 0) return;
  hScroll_ += n;
  ++generation_;
}

void TextEditor::ScrollDownLines(int n) {
  Sync();
  const std::string& t = buffer_.Text();
  const char* const base = t.data();
  const char* const end = base + t.size();
  const char* p = base + top_;
  int moved = 0;
  for (; moved < n; ++moved) {
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    // The last line may reach the top of the window, nothing beyond it.
    if (!lf || lf + 1 >= end) break;
    p = lf + 1;
  }
  if (moved == 0) return;
  top_ = static_cast<int>(p - base);
  // Counts the lines really passed, which may be fewer than n, so topLine_ stays in step with
  // top_.
  topLine_ += moved;
  ++generation_;
}

void TextEditor::ScrollUpLines(int n) {
  Sync();
  int moved = 0;
  int p = top_;
  while (moved < n && p > 0) {
    // p - 1 is the LF that ends the previous line, and the search before it finds that line's
    // start: in "ab\r\ncd" 4 leads to 0.
    p = StartOfLineOf(p - 1);
    ++moved;
  }
  if (moved == 0) return;
  top_ = p;
  topLine_ -= moved;
  ++generation_;
}

void TextEditor::ScrollToLine(int n) {
  Sync();
  n = std::clamp(n, 0, lineCount_ - 1);
  const int start = LineStartOffset(n);
  top_ = start < 0 ? 0 : start;
  topLine_ = start < 0 ? 0 : n;
  // The caret keeps its cell in the window, so its offset moves with the scrolled text.
  PlaceCaretAtCell(caretRow_, caretColumn_);
  ++generation_;
}

void TextEditor::EnsureLineVisible(int offset) {
  const int line = LineFromOffset(offset);
  if (line < topLine_ || line > topLine_ + rows_) ScrollToLine(std::max(0, line - rows_ / 3));
}

void TextEditor::SetWindowSize(int rows, int columns) {
  rows = std::max(1, rows);
  columns = std::max(1, columns);
  // The same size again changes nothing and keeps the selection, which a real change drops.
  if (rows == rows_ && columns == columns_) return;
  rows_ = rows;
  columns_ = columns;
  selection_ = false;
  caretRow_ = std::clamp(caretRow_, 0, rows_ - 1);
  caretColumn_ = std::clamp(caretColumn_, 0, columns_ - 1);
  mouseRow_ = std::clamp(mouseRow_, 0, rows_ - 1);
  mouseColumn_ = std::clamp(mouseColumn_, 0, columns_ - 1);
  hScroll_ = 0;
  PlaceCaretAtCell(caretRow_, caretColumn_);
  ShowCaretInView();
  ++generation_;
}

// Keeps the scroll range below 32767. 100000 lines give a scale of 3 + 1 = 4 and a range of 25000.
int TextEditor::ScrollScale() const {
  Sync();
  return lineCount_ / 32767 + 1;
}

ScrollBarState TextEditor::VerticalScrollBar() const {
  const int scale = ScrollScale();
  return ScrollBarState{lineCount_ / scale, rows_, topLine_ / scale};
}

ScrollBarState TextEditor::HorizontalScrollBar() const {
  Sync();
  return ScrollBarState{widest_, columns_, hScroll_};
}

void TextEditor::OnHScroll(ScrollCode code, int position) {
  switch (code) {
    case ScrollCode::kLineUp: ScrollLeft(1); break;
    case ScrollCode::kLineDown: ScrollRight(1); break;
    case ScrollCode::kPageUp: ScrollLeft(columns_); break;
    case ScrollCode::kPageDown: ScrollRight(columns_); break;
    case ScrollCode::kThumbTrack:
      if (position > hScroll_) ScrollRight(position - hScroll_);
      else ScrollLeft(hScroll_ - position);
      break;
    case ScrollCode::kTop: ScrollLeft(hScroll_); break;
    case ScrollCode::kBottom: ScrollRight(widest_); break;
  }
  // The caret stays in its cell while the text moves under it. Its offset changes, so a selection
  // reaching to the old offset is dropped.
  PlaceCaretAtCell(caretRow_, caretColumn_);
  selection_ = false;
  ShowCaretInView();
}

void TextEditor::OnVScroll(ScrollCode code, int position) {
  switch (code) {
    case ScrollCode::kLineUp: ScrollUpLines(1); break;
    case ScrollCode::kLineDown: ScrollDownLines(1); break;
    case ScrollCode::kPageUp: selection_ = false, ScrollUpLines(rows_); break;
    case ScrollCode::kPageDown: selection_ = false, ScrollDownLines(rows_); break;
    case ScrollCode::kThumbTrack: {
      const int line = std::clamp(position * ScrollScale(), 0, lineCount_ - 1);
      const int start = LineStartOffset(line);
      top_ = start < 0 ? 0 : start;
      topLine_ = start < 0 ? 0 : line;
      ++generation_;
      break;
    }
    case ScrollCode::kTop:
      top_ = 0;
      topLine_ = 0;
      ++generation_;
      break;
    case ScrollCode::kBottom: {
      const int start = LineStartOffset(lineCount_ - 1);
      top_ = std::max(0, start);
      topLine_ = lineCount_ - 1;
      ++generation_;
      break;
    }
  }
  PlaceCaretAtCell(caretRow_, caretColumn_);
  selection_ = false;
  ShowCaretInView();
}

// ---- Keys -----------------------------------------------------------------------------

bool TextEditor::TypeChar(int c) {
  Sync();
  // Escape is reported as handled, even on a read-only page, and does nothing.
  if (c == 27) return true;
  if (readOnly_) return false;
  // Code 1 deletes at the caret, 8 deletes before it, and 13 and 10 both begin a new line. Other
  // codes outside 32 to 126, except the tab, are refused.
  const bool accepted = c == 1 || c == 8 || c == 13 || c == 10 || c == '\t' || (c >= 32 && c <= 126);
  if (!accepted) return false;
  // selection_ can be set while caret and anchor coincide, so the offsets decide whether there is
  // anything selected.
  const bool hadSelection = selection_ && anchor_ != caret_;
  if (selection_) DeleteSelection();
  selection_ = false;
  // With a real selection the delete keys remove just that, and no further character.
  if (!(hadSelection && (c == 8 || c == 1))) {
    if (c == 1) {
      DeleteCharOrLineEnd();
      NormalizeLineEnds(false);
    } else if (c == 8) {
      if (caret_ > 0 && DisplayColumn(caret_) <= 0) {
        // At a line's start the previous line's end goes: the lines join.
        const std::string& t = buffer_.Text();
        // Steps back over the whole pair: in "ab\r\ncd" the caret goes from 4 to 2, and deleting
        // there leaves "abcd".
        caret_ -= caret_ >= 2 && t[caret_ - 1] == '\n' && t[caret_ - 2] == '\r' ? 2 : 1;
        DeleteCharOrLineEnd();
      } else if (caret_ > 0) {
        --caret_;
        DeleteCharAtCaret();
      }
    } else if (c == 13 || c == 10) {
      InsertChar('\r');
      // The LF is left out of the undo entries because the recorded CR stands for the pair;
      // undoing it calls DeleteCharOrLineEnd, which removes both.
      InsertChar('\n', true);
      if (hScroll_ > 0) ScrollLeft(hScroll_);
    } else {
      InsertChar(static_cast<char>(c));
    }
  }
  anchor_ = caret_;
  CaretCellFromOffset();
  ShowCaretInView();
  return true;
}

void TextEditor::MoveCaret(int offset) {
  caret_ = std::clamp(offset, 0, GetLength());
  if (IsCrLfMiddle(caret_)) ++caret_;
}

void TextEditor::MoveLine(int delta) {
  const int line = LineFromOffset(caret_);
  const int target = line + delta;
  if (target < 0 || target >= lineCount_) return;
  // The column is taken from the present position and not remembered: from column 20 through a
  // line of 5 characters, the caret goes on at column 5. Tabs are counted at their display width.
  const int column = DisplayColumn(caret_);
  caret_ = ColumnToOffset(LineStartOffset(target), column, nullptr);
}

// Goes to the next line without any characters in the given direction, or to the end or start of
// the text. A line holding only blanks does not count as empty.
void TextEditor::MoveParagraph(int direction) {
  const int line = LineFromOffset(caret_);
  if (direction > 0) {
    for (int n = line + 1; n < lineCount_; ++n) {
      const int start = LineStartOffset(n);
      if (LineEndOf(start) == start) {
        caret_ = start;
        return;
      }
    }
    caret_ = GetLength();
  } else {
    for (int n = line - 1; n >= 0; --n) {
      const int start = LineStartOffset(n);
      if (LineEndOf(start) == start) {
        caret_ = start;
        return;
      }
    }
    caret_ = 0;
  }
}

// Stays within the line. It passes the rest of the word and what separates it from the next one,
// but stops at a sign that follows a blank. In "V1 (a" it goes from 0 to 3, then from 3 to 4.
void TextEditor::WordRight() {
  const std::string& t = buffer_.Text();
  const int limit = LineEndOf(caret_);
  int p = caret_;
  while (p < limit && IsEditorWordChar(t[p])) ++p;
  bool blankSeen = false;
  while (p < limit) {
    const char c = t[p];
    if (IsEditorWordChar(c)) break;
    if (IsBlank(c)) {
      blankSeen = true;
    } else if (blankSeen) {
      break;
    }
    ++p;
  }
  caret_ = p;
}

// KeyDown has already moved the caret back by one, which is how the move gets across a line start.
// In "ab cd" the caret goes from 5 to 4 there, and from 4 to 3 here.
void TextEditor::WordLeft() {
  const std::string& t = buffer_.Text();
  const int start = StartOfLineOf(caret_);
  int p = caret_;
  while (p > start && IsBlank(t[p - 1])) --p;
  bool wordPassed = false;
  while (p > start) {
    const char c = t[p - 1];
    if (IsBlank(c) || (!IsEditorWordChar(c) && wordPassed)) break;
    if (IsEditorWordChar(c)) wordPassed = true;
    --p;
  }
  caret_ = p;
}

void TextEditor::KeyDown(EditorKey key, bool shift, bool ctrl) {
  Sync();
  if (key == EditorKey::kDelete) {
    Command(editor_cmd::kClear);
    return;
  }
  if (key == EditorKey::kPageUp || key == EditorKey::kPageDown) {
    PageMove(key == EditorKey::kPageUp ? -1 : 1, shift);
    return;
  }
  // The anchor is set before the caret moves. While a selection exists it stays, so further
  // shifted keys extend from the same point.
  if (shift && !selection_) anchor_ = caret_;
  const std::string& t = buffer_.Text();
  switch (key) {
    case EditorKey::kEnd: caret_ = ctrl ? GetLength() : LineEndOf(caret_); break;
    case EditorKey::kHome:
      if (ctrl) {
        caret_ = 0;
        top_ = topLine_ = 0;
        hScroll_ = 0;
      } else {
        caret_ = StartOfLineOf(caret_);
      }
      break;
    case EditorKey::kLeft:
      if (caret_ > 0) {
        // From a line's start to the end of the previous line (its CR).
        caret_ -= caret_ >= 2 && t[caret_ - 1] == '\n' && t[caret_ - 2] == '\r' ? 2 : 1;
        if (ctrl) WordLeft();
      }
      break;
    case EditorKey::kRight:
      if (ctrl) {
        WordRight();
      } else if (caret_ < GetLength()) {
        if (t[caret_] == '\r' && caret_ + 1 < GetLength() && t[caret_ + 1] == '\n') caret_ += 2;
        else ++caret_;
      }
      break;
    case EditorKey::kUp:
      if (ctrl) MoveParagraph(-1);
      else MoveLine(-1);
      break;
    case EditorKey::kDown:
      if (ctrl) MoveParagraph(1);
      else MoveLine(1);
      break;
    default: break;
  }
  // The cases above may leave any offset; this brings it into the text and out of the middle of a
  // CR LF pair.
  MoveCaret(caret_);
  ShowCaretInView();
  selection_ = shift;
  if (!shift) anchor_ = caret_;
  ++generation_;
}

void TextEditor::PageMove(int direction, bool extend) {
  if (extend && !selection_) anchor_ = caret_;
  if (!extend) selection_ = false;
  if (direction < 0) ScrollUpLines(rows_);
  else ScrollDownLines(rows_);
  // The caret stays in its cell and takes the offset now shown there, so a page move changes both
  // view and caret.
  PlaceCaretAtCell(caretRow_, caretColumn_);
  if (extend) selection_ = true;
  else anchor_ = caret_;
  ShowCaretInView();
  ++generation_;
}

void TextEditor::MatchingBracket() {
  if (selection_ && anchor_ != caret_) return;
  const char at = CharAt(caret_);
  if (!IsBracket(at)) return;
  static const char kPairs[] = "()[]{}";
  const char* found = std::strchr(kPairs, at);
  const int index = static_cast<int>(found - kPairs);
  const bool opening = index % 2 == 0;
  // Opening brackets have even places and their partners follow them. For '}' at index 5 this
  // gives '{' at 4 and '}' at 5.
  const char open = kPairs[index & ~1], close = kPairs[index | 1];
  const std::string& t = buffer_.Text();
  int depth = 0;
  if (opening) {
    // The scan starts on the bracket itself, which raises depth to 1. In "(a(b)c)" from 0 the
    // depth runs 1, 2, 1, 0 and the match is at 6. Other kinds of brackets are ignored, and
    // without a match the caret stays.
    for (int p = caret_; p < static_cast<int>(t.size()); ++p) {
      if (t[p] == open) ++depth;
      else if (t[p] == close && --depth == 0) {
        caret_ = anchor_ = p;
        break;
      }
    }
  } else {
    for (int p = caret_; p >= 0; --p) {
      if (t[p] == close) ++depth;
      else if (t[p] == open && --depth == 0) {
        caret_ = anchor_ = p;
        break;
      }
    }
  }
  ShowCaretInView();
}

void TextEditor::ChangeCase(bool upper) {
  // The letters are changed without RecordEdit, so undo comes from the page saved here, before the
  // change, and only for a CCTDoc.
  if (auto* circuit = dynamic_cast<CCTDoc*>(document_)) circuit->SaveTextPageUndo(page_, upper ? "Upper case" : "Lower case");
  // undoSuspended is a counter, so each increase needs the matching decrease below.
  if (document_) ++document_->undoSuspended;
  int start, end;
  GetSelection(start, end);
  if (end > start) {
    char* d = buffer_.MutableData();
    for (int p = start; p < end; ++p) {
      // Only the letters a to z and A to Z change. Length and line ends stay the same, so caret,
      // selection and line facts remain valid.
      if (upper && d[p] >= 'a' && d[p] <= 'z') d[p] = static_cast<char>(d[p] - 'a' + 'A');
      else if (!upper && d[p] >= 'A' && d[p] <= 'Z') d[p] = static_cast<char>(d[p] - 'A' + 'a');
    }
    buffer_.MarkChanged();
    AfterEdit();
  }
  if (document_) --document_->undoSuspended;
  Notify();
}

void TextEditor::DeleteToLineEnd() {
  Sync();
  const int end = LineEndOf(caret_);
  // At the end of a line nothing is deleted; the line end itself is not taken.
  if (end <= caret_) return;
  anchor_ = caret_;
  const int at = caret_;
  caret_ = end;
  selection_ = true;
  DeleteSelection();
  caret_ = anchor_ = at;
}

// Returns false for an unknown command or one refused on a read-only page. Caret commands go
// through KeyDown and PageMove, so they behave like the keys and also work when read-only.
bool TextEditor::Command(int id) {
  Sync();
  using namespace editor_cmd;
  switch (id) {
    case kClear:
      if (readOnly_) return false;
      return TypeChar(1);
    case kSelectAll:
      if (readOnly_) return false;
      SelectAll();
      return true;
    case kUndo:
    case kRedo:
      if (readOnly_ || !document_) return false;
      return id == kUndo ? UndoLastStep(*document_) : RedoNextStep(*document_);
    case kMatchingBracket: MatchingBracket(); return true;
    case kLowerCase:
    case kUpperCase:
      if (readOnly_) return false;
      ChangeCase(id == kUpperCase);
      return true;
    case kDeleteToLineEnd:
      if (readOnly_) return false;
      DeleteToLineEnd();
      return true;
    case kLineUp: KeyDown(EditorKey::kUp, false, false); return true;
    case kLineDown: KeyDown(EditorKey::kDown, false, false); return true;
    case kParagraphUp: KeyDown(EditorKey::kUp, false, true); return true;
    case kParagraphDown: KeyDown(EditorKey::kDown, false, true); return true;
    case kTypeBlank:
      if (readOnly_) return false;
      return TypeChar(' ');
    case kPageUp: PageMove(-1, false); return true;
    case kPageDown: PageMove(1, false); return true;
    case kPageUpExtend: PageMove(-1, true); return true;
    case kPageDownExtend: PageMove(1, true); return true;
    default: return false;
  }
}

void TextEditor::SetSelection(int start, int end) {
  Sync();
  // The pair 0 and -1 stands for the whole text. With another start, an end before it gives an
  // empty selection at that start.
  if (start == 0 && end == -1) {
    SelectAll();
    return;
  }
  start = std::clamp(start, 0, GetLength());
  if (IsCrLfMiddle(start)) ++start;
  anchor_ = caret_ = start;
  MoveCaret(std::max(start, std::min(end, GetLength())));
  selection_ = true;
  CaretCellFromOffset();
  ShowCaretInView();
}

void TextEditor::SelectAll() {
  Sync();
  // The anchor goes to the end and the caret to 0, so the window shows the start of the text and
  // not its end.
  anchor_ = GetLength();
  caret_ = 0;
  top_ = topLine_ = 0;
  hScroll_ = 0;
  selection_ = true;
  CaretCellFromOffset();
  ++generation_;
}

// ---- Mouse ----------------------------------------------------------------------------

void TextEditor::MouseDown(int row, int column) {
  Sync();
  selection_ = false;
  row = std::clamp(row, 0, rows_ - 1);
  column = std::clamp(column, 0, columns_ - 1);
  mouseRow_ = row;
  mouseColumn_ = column;
  PlaceCaretAtCell(row, column);
  anchor_ = caret_;
  dragging_ = true;
  ++generation_;
}

void TextEditor::MouseDrag(int row, int column) {
  if (!dragging_) return;
  Sync();
  // Each call with the pointer outside the window scrolls by one line or column, so scrolling
  // continues only while drag events arrive.
  if (row < 0) ScrollUpLines(1);
  else if (row >= rows_) ScrollDownLines(1);
  if (column < 0) ScrollLeft(1);
  else if (column >= columns_) ScrollRight(1);
  row = std::clamp(row, 0, rows_ - 1);
  column = std::clamp(column, 0, columns_ - 1);
  PlaceCaretAtCell(row, column);
  // A selection begins once the pointer leaves its cell or scrolling has moved the caret; MouseUp
  // drops it again if it is still empty.
  if (row != mouseRow_ || column != mouseColumn_ || caret_ != anchor_) selection_ = true;
  mouseRow_ = row;
  mouseColumn_ = column;
  ++generation_;
}

void TextEditor::MouseUp() {
  dragging_ = false;
  if (selection_ && caret_ == anchor_) selection_ = false;
  ShowCaretInView();
}

void TextEditor::DoubleClick() {
  Sync();
  // A selection that already holds text is left as it is.
  if (!selection_ || caret_ == anchor_) {
    const std::string& t = buffer_.Text();
    const int lineStart = StartOfLineOf(caret_);
    const int lineEnd = LineEndOf(caret_);
    // Only the word's visible part: the window's columns of the line.
    const int first = ColumnToOffset(lineStart, hScroll_, nullptr);
    const int last = ColumnToOffset(lineStart, hScroll_ + columns_, nullptr);
    // ColumnToOffset stops at the line end, so `first` does not exceed the upper limit. If no word
    // character touches the caret, nothing is selected.
    int a = std::clamp(caret_, first, std::min(last, lineEnd));
    int b = a;
    while (a > first && IsEditorWordChar(t[a - 1])) --a;
    while (b < std::min(last, lineEnd) && IsEditorWordChar(t[b])) ++b;
    if (b > a) {
      anchor_ = a;
      caret_ = b;
      selection_ = true;
    }
  }
  ShowCaretInView();
  ++generation_;
}

// ---- Clipboard halves -------------------------------------------------------------------

std::string TextEditor::CopyText() const { return selection_ ? GetSelectedText() : std::string(); }

std::string TextEditor::Cut() {
  // The text is taken before TypeChar removes it. On a read-only page only the copy is made.
  std::string text = CopyText();
  if (!readOnly_) TypeChar(1);
  return text;
}

void TextEditor::Paste(std::string_view text) {
  Sync();
  if (readOnly_) return;
  // The text may be a view into this buffer, which DeleteSelection is about to change.
  const std::string copy(text);
  DeleteSelection();
  InsertTextAt(copy);
  selection_ = false;
  anchor_ = caret_;
  ShowCaretInView();
}

}  // namespace qv
