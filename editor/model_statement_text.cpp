/*
 * Finds the .MODEL statement behind a model name and reads single numbers out of it.
 * ModelStatementOf first asks FindModelStatement, which goes through the circuit's text pages in
 * order, and only then searches the model list for a library file to read. Both routes end in
 * StatementInText, so page text and library text follow the same rules. ModelParameterOf works on
 * the returned text alone.
 */
#include "editor/model_statement_text.h"

#include <cctype>
#include <fstream>
#include <sstream>

#include "circuit/cir_doc.h"
#include "core/number_text.h"
#include "core/text_utils.h"
#include "editor/model_name_list.h"

namespace qv {
namespace {

// The ".MODEL name" statement of a text, its "+" lines joined with CR LF; empty when none.
std::string StatementInText(const std::string& text, const std::string& name) {
  std::string statement;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t first = line.find_first_not_of(" \t");
    // Once the statement has begun, the first line without a leading "+" ends it, a blank line
    // included.
    if (!statement.empty()) {
      if (first != std::string::npos && line[first] == '+') {
        statement += "\r\n" + line;
        continue;
      }
      return statement;
    }
    if (first == std::string::npos || line.size() - first < 6 || !EqualNoCase(line.substr(first, 6), ".MODEL")) continue;
    const std::size_t start = line.find_first_not_of(" \t", first + 6);
    // A blank must follow the keyword, so ".MODELS X" is not taken for a statement.
    if (start == std::string::npos || start == first + 6) continue;
    // The name ends at a blank, a tab or "(", so ".MODEL Q1(NPN" gives Q1.
    const std::size_t end = line.find_first_of(" \t(", start);
    if (EqualNoCase(line.substr(start, end == std::string::npos ? std::string::npos : end - start), name)) statement = line;
  }
  return statement;
}

// The statement of the model in a library file ("" when the file or the model is missing).
std::string LibraryModelStatement(const std::string& path, const std::string& name) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream all;
  all << in.rdbuf();
  return StatementInText(all.str(), name);
}

}  // namespace

std::string FindModelStatement(CCirDoc& document, const std::string& name) {
  if (name.empty()) return {};
  for (int page = 0; page < static_cast<int>(document.circuit.pages.size()); ++page)
    if (const TextBuffer* text = document.PageText(page))
      if (std::string statement = StatementInText(text->Text(), name); !statement.empty()) return statement;
  return {};
}

double ModelParameterOf(const std::string& statement, const std::string& parameter, double fallback) {
  std::string upper = statement;
  for (char& ch : upper)
    ch = ch == '(' || ch == ')' || ch == '+' || ch == '\r' || ch == '\n' || ch == '\t' || ch == ','
             ? ' '
             : static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  std::string key = parameter;
  for (char& ch : key) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  std::size_t at = 0;
  // A match counts only as a whole word before "=": looking for IS in "VIS=2 IS = 5" passes over
  // VIS and reads 5.
  while ((at = upper.find(key, at)) != std::string::npos) {
    const bool startsWord = at == 0 || upper[at - 1] == ' ';
    std::size_t after = upper.find_first_not_of(' ', at + key.size());
    if (startsWord && after != std::string::npos && upper[after] == '=') {
      int error = 0;
      const double v = ParseNumber(upper.c_str() + upper.find_first_not_of(' ', after + 1), &error);
      return v;
    }
    at += key.size();
  }
  return fallback;
}

std::string ModelStatementOf(CCirDoc& document, int modelType, const std::string& name) {
  if (name.empty()) return {};
  std::string statement = FindModelStatement(document, name);
  // A negative model type keeps the search to the circuit's own pages.
  if (!statement.empty() || modelType < 0) return statement;
  // Entries without a library path stand for the circuit's own text, which was searched above.
  for (const ListedModel& listed : ListModelNames(document, modelType))
    if (EqualNoCase(listed.name, name) && !listed.libraryPath.empty()) return LibraryModelStatement(listed.libraryPath, listed.name);
  return {};
}

}  // namespace qv
