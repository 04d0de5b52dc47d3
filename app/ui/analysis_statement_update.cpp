/*
 * Rewrites SPICE text so that one new statement stands where the old ones of its keyword were, and
 * carries the result into an open editor. The text function works on strings alone: one pass over
 * the lines marks what goes and where the new statement belongs, a second pass joins what is left.
 * The editor function runs it on the whole page and touches undo, text and caret only when the
 * result differs.
 */
#include "app/ui/analysis_statement_update.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "circuit/cct_doc.h"
#include "editor/text_editor.h"

namespace qv {
namespace {

// Continuation lines count towards this limit too; whatever lies beyond it stays in the text.
constexpr int kMostLinesRemoved = 200;

std::string FirstWordUpper(const std::string& line) {
  std::size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  std::string word;
  while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
    word += static_cast<char>(std::toupper(static_cast<unsigned char>(line[i++])));
  return word;
}

// A bare line end counts as a character here, so an empty line ends a run of continuation lines.
char FirstCharacter(const std::string& line) {
  for (char c : line)
    if (c != ' ' && c != '\t') return c;
  return 0;
}

}  // namespace

std::string ReplaceAnalysisStatement(const std::string& text, const std::string& keyword,
                                     const std::string& statement) {
  std::vector<std::string> lines;  // each with its own line end
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    const std::size_t next = end == std::string::npos ? text.size() : end + 1;
    lines.push_back(text.substr(start, next - start));
    start = next;
  }
  const std::string eol = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
  std::string wanted;
  for (char c : keyword) wanted += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

  std::vector<bool> removed(lines.size(), false);
  int removedCount = 0;
  // One past the last line means "append"; the joining loop runs to that index for this case.
  std::size_t insertAt = lines.size();
  bool found = false;
  int depth = 0;
  // The first line is the circuit's title.
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string word = FirstWordUpper(lines[i]);
    if (word == ".SUBCKT") ++depth;
    else if (word == ".ENDS" && depth > 0) --depth;
    else if (word == ".END" && depth == 0) {
      if (!found) insertAt = i;
      break;
    }
    if (depth != 0 || word != wanted || removedCount >= kMostLinesRemoved) continue;
    if (!found) insertAt = i;
    found = true;
    removed[i] = true;
    ++removedCount;
    for (std::size_t j = i + 1; j < lines.size() && removedCount < kMostLinesRemoved; ++j) {
      const char first = FirstCharacter(lines[j]);
      if (first == '*') continue;
      if (first != '+') break;
      removed[j] = true;
      ++removedCount;
      i = j;
    }
  }
  std::string out;
  for (std::size_t i = 0; i <= lines.size(); ++i) {
    if (i == insertAt) {
      // A last line without a line end would otherwise run into the new statement.
      if (!out.empty() && out.back() != '\n') out += eol;
      out += statement + eol;
    }
    if (i < lines.size() && !removed[i]) out += lines[i];
  }
  return out;
}

void UpdateAnalysisStatement(TextEditor& editor, const std::string& keyword, const std::string& statement) {
  const std::string before = editor.Text();
  const std::string after = ReplaceAnalysisStatement(before, keyword, statement);
  if (after == before) return;
  // The caret's line is read before SetText replaces the text it refers to.
  const int line = editor.LineFromOffset(editor.Caret());
  if (auto* circuit = dynamic_cast<CCTDoc*>(editor.Document())) circuit->SaveTextPageUndo(editor.Page(), "Text change");
  editor.SetText(after);
  editor.NotifyDocumentChanged();
  const int start = editor.LineStartOffset(std::min(line, editor.GetLineCount() - 1));
  editor.SetSelection(std::max(0, start), std::max(0, start));
  editor.ClearSelection();
}

}  // namespace qv
