#pragma once
// Search and replace in a text page (Edit > Find, Repeat Last Find and Replace of a
// circuit window whose active pane shows a text): matching without regard to case, with
// whole words if asked; find the next match with one wrap to the start, replace the
// selected match and go on, replace every match as one undo step. The statement around a
// line (with its "+" continuation lines) is selected for error reports and search hits.
// The texts and their histories live for the program's run; the histories are saved.
#include <optional>
#include <string>
#include <string_view>

#include "core/history_list.h"
#include "core/message_id.h"

namespace qv {

class SectionFile;
class TextEditor;

inline constexpr int kMaxSearchText = 255;
// FindNext's results: the dialog's Yes and Cancel ids.
inline constexpr int kFindFound = 6, kFindNotFound = 2;

struct TextSearchState {
  std::string findText;
  std::string replaceText;
  int wholeWord = 0;
  HistoryList findHistory;     // "SEARCHTEXT_", 10 entries
  HistoryList replaceHistory;  // "REPLACETEXT_", 10 entries
};
TextSearchState& TextSearch();

// The first match of the pattern at or after `from` (no regard to ASCII case). With
// wholeWord the characters around it must not be letters, digits or "_".
std::optional<std::size_t> FindInText(std::string_view text, std::string_view pattern, bool wholeWord,
                                      std::size_t from = 0);

// Finds the next match from the selection's end (from its start when a replacement is
// given, so that a selected match is replaced first) with one wrap to the start, selects
// it and brings its line into view. A given replacement replaces a selection that holds
// the match, then the match after it is selected. kFindFound or kFindNotFound; not found
// is reported (15049) when asked.
int FindNext(TextEditor& editor, std::string_view pattern, const std::string* replacement, bool wholeWord,
             bool report);

// Replaces every match (each search goes on after the previous match) as one undo step
// ("Replace All"); the caret and the view return to the start. Returns the count; 0 when
// nothing matched (no step) or memory ran out (15002 reported, nothing changed).
int ReplaceAll(TextEditor& editor, std::string_view pattern, std::string_view replacement, bool wholeWord);

// Selects the statement that holds line n: up over "+" continuation lines, comments and
// empty lines to its first line (never the title line 0), down over its continuation
// lines; the selection ends at the last line's end (its line end not included).
void SelectStatementLines(TextEditor& editor, int line);

// The netlist reader's hook: the statement around a line of a document's page, in the
// editor that shows the page (nothing when no window shows it).
void SelectPageStatementLines(void* document, int page, int line);

// The settings sections of the two histories.
MessageId TextAreaSearchTextSection(SectionFile& file);
MessageId TextAreaReplaceTextSection(SectionFile& file);

}  // namespace qv
