/*
 * Cleans an expression text in place: outer blanks go first, then signs are folded pair by pair,
 * then inner blanks collapse.
 */
#include "expr/normalize_text.h"

namespace qv {

namespace {

// Folds the first pair of signs that only blanks separate; false when there is none.
bool FoldFirstSignPair(std::string& text) {
  bool open = false;
  std::size_t first = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == ' ') continue;
    if (c == '+' || c == '-') {
      if (!open) {
        open = true;
        first = i;
        continue;
      }
      // Equal signs make a plus, different ones a minus.
      text[first] = (text[first] == c) ? '+' : '-';
      text.erase(first + 1, i - first);
      return true;
    }
    open = false;
  }
  return false;
}

}  // namespace

void NormalizeExpressionText(std::string& text) {
  std::size_t lead = text.find_first_not_of(' ');
  text.erase(0, lead == std::string::npos ? text.size() : lead);
  // Each fold shortens the text, so the loop ends: "2 - -+3" becomes "2 ++3", then "2 +3".
  while (FoldFirstSignPair(text)) {
  }
  std::size_t end = text.find_last_not_of(' ');
  text.erase(end == std::string::npos ? 0 : end + 1);
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out.push_back(c);
  }
  text.swap(out);
}

}  // namespace qv
