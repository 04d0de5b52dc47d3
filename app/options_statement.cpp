/*
 * Replaces a circuit's scattered settings with one statement. The text is cut into lines that keep
 * their own ends, so whatever is not removed goes back unchanged. WriteOptionsStatement strips the
 * text pages first, then the grid texts, and only then chooses a place, because that place depends
 * on where something was removed. AddOptionsStatement removes nothing and only adds.
 */
#include "app/options_statement.h"

#include <string>
#include <string_view>
#include <vector>

#include "circuit/cct_doc.h"
#include "core/text_utils.h"
#include "netlist/reader/netlist_source.h"
#include "netlist/statements/options_table.h"
#include "translate/spice_export_settings.h"

namespace qv {
namespace {

// The statement word a line begins with, in upper case.
std::string FirstWord(std::string_view line) {
  // The word also ends at "(" or a line end, so "  .options(x)" gives ".OPTIONS" and a line
  // holding only "\r\n" gives an empty word.
  const std::size_t start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {};
  const std::size_t end = line.find_first_of(" \t\r\n(", start);
  std::string word(line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
  MakeUpper(word);
  return word;
}

bool IsOptionsWord(const std::string& word) { return word == ".OPTIONS" || word == ".OPTION"; }

// The text's lines, each with its own line end.
std::vector<std::string> LinesWithEnds(const std::string& text) {
  // A last line without '\n' is kept as it is; an empty text gives no lines.
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    const std::size_t next = end == std::string::npos ? text.size() : end + 1;
    lines.push_back(text.substr(start, next - start));
    start = next;
  }
  return lines;
}

// Takes the top-level .OPTIONS statements out of the text; how many there were.
int RemoveTopLevelOptions(std::string& text) {
  std::string kept;
  int depth = 0, removed = 0;
  bool inStatement = false;
  for (const std::string& line : LinesWithEnds(text)) {
    const std::size_t first = line.find_first_not_of(" \t");
    // Continuation lines go only while they directly follow a removed statement. Any other line,
    // even a blank one, ends it, and a "+" after that is kept.
    if (inStatement && first != std::string::npos && line[first] == '+') continue;
    inStatement = false;
    const std::string word = FirstWord(line);
    if (word == ".SUBCKT") ++depth;
    // The guard keeps a stray .ENDS from making the depth negative, which would hide later
    // top-level statements from the test for depth 0.
    if (word == ".ENDS" && depth > 0) --depth;
    if (depth == 0 && IsOptionsWord(word)) {
      inStatement = true;
      ++removed;
      continue;
    }
    kept += line;
  }
  if (removed) text = kept;
  return removed;
}

// The statement added to a page's text: before a SPICE text's .END line, else at the end.
void AddStatement(std::string& text, const std::string& statement, bool beforeEnd) {
  if (beforeEnd) {
    const std::vector<std::string> lines = LinesWithEnds(text);
    std::size_t at = text.size();
    std::size_t position = 0;
    for (const std::string& line : lines) {
      // The whole word is compared, so .ENDS does not match, and the last .END in the text wins.
      if (FirstWord(line) == ".END") at = position;
      position += line.size();
    }
    if (at < text.size()) {
      text.insert(at, statement + "\r\n");
      return;
    }
  }
  // An unfinished last line is closed first; otherwise the statement would run on from it.
  if (!text.empty() && text.back() != '\n') text += "\r\n";
  text += statement;
}

}  // namespace

void WriteOptionsStatement(CCTDoc& circuit) {
  CircuitModel& model = circuit.circuit;
  const bool schematic = model.IsSchematic();
  int firstPage = -1;
  for (int page = 0; page < static_cast<int>(model.pages.size()); ++page) {
    if (model.pages[static_cast<std::size_t>(page)].type != kPageText) continue;
    TextBuffer* buffer = circuit.PageText(page);
    if (!buffer) continue;
    std::string text = buffer->Text();
    // Pages that lost nothing are not written back, and the first page that did becomes the
    // statement's place.
    if (RemoveTopLevelOptions(text) == 0) continue;
    buffer->SetText(text);
    if (firstPage < 0) firstPage = page;
  }
  GridTextRecord* kept = nullptr;
  if (schematic) {
    for (auto it = model.gridTexts.begin(); it != model.gridTexts.end();) {
      if (!IsOptionsWord(FirstWord(it->text))) {
        ++it;
      } else if (firstPage < 0 && !kept) {
        // Stepping on before taking the address leaves the first match in place; later matches are
        // erased, since kept is then set.
        kept = &*it++;
      } else {
        it = model.gridTexts.erase(it);
      }
    }
  }
  // This changes the global option itself, which stays 27 after the call.
  OptionsGlobals().values.TEMP = 27;
  const std::string statement = BuildOptionsStatement(kDialectAmbiguous, true, kept == nullptr);
  circuit.SetDirty(1);
  if (kept) {
    kept->text = statement;
    return;
  }
  const int page = firstPage >= 0 ? firstPage : circuit.FindTextPage();
  TextBuffer* buffer = page >= 0 ? circuit.PageText(page) : nullptr;
  if (!buffer) return;
  std::string text = buffer->Text();
  AddStatement(text, statement, !schematic);
  buffer->SetText(text);
}

bool AddOptionsStatement(CCTDoc& circuit, const std::string& assignments) {
  const int page = circuit.FindTextPage();
  TextBuffer* buffer = page >= 0 ? circuit.PageText(page) : nullptr;
  if (!buffer) return false;
  std::string text = buffer->Text();
  AddStatement(text, ".OPTIONS " + assignments, !circuit.circuit.IsSchematic());
  buffer->SetText(text);
  circuit.SetDirty(1);
  return true;
}

}  // namespace qv
