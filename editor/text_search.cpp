/*
 * Searches and replaces in an editor's text, and selects the whole statement around a given line.
 * Both find and replace work on a copy of the text taken from the editor and go through one
 * matcher that ignores case, then act on the editor by offsets into that copy. The search
 * histories live in one shared state, which is built on first use and set back by the registered
 * reset.
 */
#include "editor/text_search.h"

#include <algorithm>
#include <cctype>
#include <new>

#include "circuit/cct_doc.h"
#include "core/report_message.h"
#include "core/state_registry.h"
#include "core/text_buffer.h"
#include "editor/text_editor.h"
#include "editor/text_pages.h"

namespace qv {
namespace {

constexpr MessageId kMsgNoItemsFound = 15049;
constexpr std::size_t kStatementLineLength = 439;

void InitSearch(TextSearchState& s) {
  s = TextSearchState{};
  s.findHistory.Init(10, "SEARCHTEXT_", "", false);
  s.replaceHistory.Init(10, "REPLACETEXT_", "", false);
}

const bool g_registered = RegisterStateReset([] { InitSearch(TextSearch()); });

// The cast matters: the ctype functions are undefined for negative values, which a plain char
// above 127 can have.
bool IsIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

}  // namespace

TextSearchState& TextSearch() {
  // A function-local static is built at the first call, so it is ready even when another file's
  // static initialiser or a state reset asks for it early.
  static TextSearchState state = [] {
    TextSearchState s;
    InitSearch(s);
    return s;
  }();
  (void)g_registered;
  return state;
}

std::optional<std::size_t> FindInText(std::string_view text, std::string_view pattern, bool wholeWord,
                                      std::size_t from) {
  // An empty pattern must match nothing: in ReplaceAll it would otherwise match at the same offset
  // forever.
  if (pattern.empty() || pattern.size() > text.size()) return std::nullopt;
  const char first = Lower(pattern[0]);
  for (std::size_t at = from; at + pattern.size() <= text.size(); ++at) {
    if (Lower(text[at]) != first) continue;
    std::size_t k = 1;
    while (k < pattern.size() && Lower(text[at + k]) == Lower(pattern[k])) ++k;
    if (k < pattern.size()) continue;
    // Only the characters next to the match are checked: "net" is refused in "net1" but found in
    // "net-1". A refused match moves the search on by one character.
    if (wholeWord) {
      if (at > 0 && IsIdentifierChar(text[at - 1])) continue;
      const std::size_t end = at + pattern.size();
      if (end < text.size() && IsIdentifierChar(text[end])) continue;
    }
    return at;
  }
  return std::nullopt;
}

int FindNext(TextEditor& editor, std::string_view pattern, const std::string* replacement, bool wholeWord,
             bool report) {
  const std::string text = editor.Text();
  int selectionStart, selectionEnd;
  editor.GetSelection(selectionStart, selectionEnd);
  // A replace starts at the selection's start so that a match selected by the call before is found
  // again and can be replaced. A plain find starts at its end, or it would stay on the same match.
  const std::size_t start = static_cast<std::size_t>(replacement ? selectionStart : selectionEnd);
  std::optional<std::size_t> match = FindInText(text, pattern, wholeWord, start);
  // Wraps round to the top and searches the whole text, so a sole match that is already selected
  // is found again.
  if (!match && start != 0) match = FindInText(text, pattern, wholeWord, 0);
  if (!match) {
    if (report) ReportMessage("AE", kMsgNoItemsFound);
    return kFindNotFound;
  }
  // The selection held the pattern: it is replaced, and the next match selected.
  const bool selectedMatch = *match == start && editor.HasSelection() &&
                             selectionEnd - selectionStart == static_cast<int>(pattern.size());
  if (replacement && selectedMatch && !editor.IsReadOnly()) {
    editor.InsertText(*replacement);
    // The null replacement makes this call only select, so one call replaces at most one match.
    // Its result is dropped: the replacement counts as found even when no further match follows.
    FindNext(editor, pattern, nullptr, wholeWord, false);
    return kFindFound;
  }
  editor.EnsureLineVisible(static_cast<int>(*match));
  editor.SetSelection(static_cast<int>(*match), static_cast<int>(*match + pattern.size()));
  return kFindFound;
}

int ReplaceAll(TextEditor& editor, std::string_view pattern, std::string_view replacement, bool wholeWord) {
  if (editor.IsReadOnly()) return 0;
  const std::string text = editor.Text();
  std::string replaced;
  int count = 0;
  try {
    std::size_t copied = 0;
    // The search runs on the original text and continues behind each match, so inserted text is
    // never searched again: replacing "aa" by "a" in "aaaa" gives "aa" and a count of 2.
    for (std::optional<std::size_t> at = FindInText(text, pattern, wholeWord, 0); at;
         at = FindInText(text, pattern, wholeWord, *at + pattern.size())) {
      replaced.append(text, copied, *at - copied);
      replaced.append(replacement);
      copied = *at + pattern.size();
      ++count;
    }
    // Up to here the editor is untouched, so no match or a lack of memory leaves the text and its
    // undo steps as they were.
    if (count == 0) return 0;
    replaced.append(text, copied, std::string::npos);
  } catch (const std::bad_alloc&) {
    ReportMessage("E", kMsgOutOfMemory);
    return 0;
  }
  // The page's text before the change is the step (undo exchanges it back).
  if (auto* circuit = dynamic_cast<CCTDoc*>(editor.Document())) circuit->SaveTextPageUndo(editor.Page(), "Replace All");
  if (!editor.SetText(replaced)) return 0;
  editor.NotifyDocumentChanged();
  return count;
}

void SelectStatementLines(TextEditor& editor, int n) {
  const int lineCount = editor.GetLineCount();
  if (n < 0 || n >= lineCount) return;
  // The walk reads line after line of what may be a long text: without the line-start
  // index each read would scan from the top. Nothing edits the text while it stands.
  struct LineIndexForTheWalk {
    TextEditor& e;
    explicit LineIndexForTheWalk(TextEditor& editor) : e(editor) { e.BuildLineIndex(); }
    // Runs when the function is left, after the offsets below have been read, and also when a
    // string operation throws.
    ~LineIndexForTheWalk() { e.FreeLineIndex(); }
  } lineIndex(editor);
  // Blanks out a '+' in the first column and strips leading blanks, so an indented comment or an
  // otherwise empty continuation is recognised by its first character.
  auto content = [&](int line, bool& continuation) {
    std::string text = editor.GetLineText(line, kStatementLineLength);
    continuation = !text.empty() && text[0] == '+';
    if (continuation) text[0] = ' ';
    const std::size_t first = text.find_first_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first);
  };
  int first = n;
  while (first > 1) {
    bool continuation = false;
    const std::string text = content(first, continuation);
    const bool comment = !text.empty() && (text[0] == '*' || text[0] == ';');
    if (comment || text.empty() || continuation) {
      --first;
      continue;
    }
    break;
  }
  if (first == 0 && n > 0) first = 1;  // the title line is never part of a statement
  int last = n;
  for (int line = n + 1; line < lineCount; ++line) {
    std::string text = editor.GetLineText(line, kStatementLineLength);
    const std::size_t lead = text.find_first_not_of(" \t");
    text = lead == std::string::npos ? std::string() : text.substr(lead);
    if (text.empty()) {
      last = line;
      continue;
    }
    if (text[0] == '+') {
      const std::size_t after = text.find_first_not_of(" \t", 1);
      // A continuation holding just a comment does not extend the selection, but a bare '+' does,
      // since c is then 0.
      const char c = after == std::string::npos ? 0 : text[after];
      if (c != '*' && c != ';') last = line;
      continue;
    }
    if (text[0] == '*' || text[0] == ';') continue;
    break;
  }
  const int start = editor.LineStartOffset(first);
  const int lastStart = editor.LineStartOffset(last);
  const int end = lastStart + editor.LineLengthAt(lastStart);
  editor.EnsureLineVisible(start);
  editor.SetSelection(start, end);
}

// The untyped pointer must have been made from a CDoc pointer, because the cast back checks
// nothing. Without an editor for the page the call does nothing.
void SelectPageStatementLines(void* document, int page, int line) {
  if (TextEditor* editor = TextEditorOfPage(static_cast<CDoc*>(document), page)) SelectStatementLines(*editor, line);
}

MessageId TextAreaSearchTextSection(SectionFile& file) { return TextSearch().findHistory.Serialize(file, true); }
MessageId TextAreaReplaceTextSection(SectionFile& file) { return TextSearch().replaceHistory.Serialize(file, true); }

}  // namespace qv
