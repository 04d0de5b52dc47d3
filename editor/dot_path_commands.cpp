/*
 * Replaces the .PATH statements of the chosen kinds in a circuit. The commands are built first and
 * any undo step is saved before the first change; then grid texts take commands over, matching
 * statements leave the text pages, and chosen kinds not yet marked in written are appended to the
 * text page. Appending must come last: written decides what is left to add, and a later removal
 * would take out the new lines.
 */
#include "editor/dot_path_commands.h"

#include <vector>

#include "circuit/cct_doc.h"
#include "circuit/cir_doc.h"
#include "core/dot_path.h"
#include "core/text_buffer.h"
#include "core/text_utils.h"
#include "netlist/reader/netlist_text.h"
#include "netlist/reader/statement_tables.h"

namespace qv {
namespace {

// The order is shared: the index of a word here is also the index into kinds, lists, commands and
// written, and the number DotPathKind returns is used as that index.
constexpr const char* kKindWords[3] = {"DATA", "LIBRARY", "PICTURE"};
constexpr int kMostLinesPerPage = 200;

bool IsCommentLine(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t");
  return first != std::string_view::npos && (line[first] == '*' || line[first] == ';');
}

bool IsContinuationLine(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t");
  return first != std::string_view::npos && line[first] == '+';
}

// The kind of a ".PATH" statement whose kind is chosen, -1 otherwise.
int ChosenPathKind(const std::string& text, const std::array<bool, 3>& kinds) {
  if (!IsTextCommand(text.c_str(), kTextCmdPath)) return -1;
  const int kind = DotPathKind(text);
  return kind >= 0 && kind < 3 && kinds[static_cast<std::size_t>(kind)] ? kind : -1;
}

// Removes the page's ".PATH" statements of the chosen kinds (their comment lines stay).
// True when lines were removed.
bool RemovePathStatements(TextBuffer& text, const std::array<bool, 3>& kinds) {
  // A closed last line gives the erase below a following line start to stop at.
  if (!text.Text().empty() && text.Text().back() != '\n') text.Append("\r\n");
  std::vector<int> marked;
  const int count = text.LineCount();
  for (int line = 0; line < count && static_cast<int>(marked.size()) < kMostLinesPerPage;) {
    // A statement: its first line and the "+" lines after it (comments in between).
    std::string statement(text.Line(line));
    std::vector<int> lines{line};
    int next = line + 1;
    while (next < count) {
      const std::string_view l = text.Line(next);
      if (IsCommentLine(l)) {
        ++next;
        continue;
      }
      if (!IsContinuationLine(l)) break;
      // The "+" becomes a blank, so ".PATH" followed by "+ DATA models" is judged as one
      // statement. Comment lines in between are not listed and stay.
      statement += ' ';
      statement += l.substr(l.find('+') + 1);
      lines.push_back(next++);
    }
    if (!IsCommentLine(statement) && ChosenPathKind(statement, kinds) >= 0)
      for (int l : lines)
        if (static_cast<int>(marked.size()) < kMostLinesPerPage) marked.push_back(l);
    line = next;
  }
  // Lines go from the last to the first, so that an erased line does not shift the numbers of
  // those still to be erased.
  for (auto it = marked.rbegin(); it != marked.rend(); ++it) {
    const std::size_t start = text.LineStart(*it), end = text.LineStart(*it + 1);
    text.Erase(start, end - start);
  }
  return !marked.empty();
}

}  // namespace

bool WriteDotPathCommands(CCTDoc& document, const std::array<bool, 3>& kinds, const std::array<std::string, 3>& lists) {
  if (!kinds[0] && !kinds[1] && !kinds[2]) return false;
  std::array<std::string, 3> commands;
  for (std::size_t k = 0; k < 3; ++k) {
    std::string list = lists[k];
    TrimSpace(list);
    commands[k] = std::string(".PATH ") + kKindWords[k] + " " + list;
  }
  auto* schematic = dynamic_cast<CCirDoc*>(&document);
  int textPage = document.FindTextPage();
  if (schematic) {
    document.SaveUndo(".Path");
  } else if (textPage >= 0) {
    document.SaveTextPageUndo(textPage, ".Path");
  }
  // The count must be lowered again on every way out, so no return may stand between here and the
  // matching decrement.
  ++document.undoSuspended;
  std::array<bool, 3> written{false, false, false};
  if (schematic) {
    std::list<GridTextRecord>& texts = document.circuit.gridTexts;
    for (auto it = texts.begin(); it != texts.end();) {
      const int kind = (it->flags & 0x01) || it->created != 1 ? -1 : ChosenPathKind(it->text, kinds);
      if (kind < 0) {
        ++it;
      } else if (!written[static_cast<std::size_t>(kind)]) {
        it->text = commands[static_cast<std::size_t>(kind)];
        written[static_cast<std::size_t>(kind)] = true;
        ++it;
      } else {
        // The erase hands back the next record, so the iterator is not advanced in this branch.
        it = texts.erase(it);
      }
    }
  }
  for (int page = 0; page < static_cast<int>(document.circuit.pages.size()); ++page) {
    if (document.circuit.pages[static_cast<std::size_t>(page)].type != kPageText) continue;
    TextBuffer* text = document.PageText(page);
    if (text && !text->Text().empty()) RemovePathStatements(*text, kinds);
  }
  if (textPage < 0 && (!written[0] || !written[1] || !written[2])) {
    document.AddPage(kPageText, "Text");
    textPage = document.FindTextPage();
  }
  if (TextBuffer* text = document.PageText(textPage)) {
    for (std::size_t k = 0; k < 3; ++k) {
      // A kind already placed in a grid text is passed over, so its command is not written a
      // second time.
      if (!kinds[k] || written[k]) continue;
      if (!text->Text().empty() && text->Text().back() != '\n') text->Append("\r\n");
      text->Append(commands[k] + "\r\n");
    }
  }
  --document.undoSuspended;
  document.MarkEdited();
  document.OnDocumentChanged();
  return true;
}

}  // namespace qv
