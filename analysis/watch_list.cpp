/*
 * Edits, removes and sorts the expressions of a watch list held in a plain vector, and converts
 * the expression column's width between pixels and percent. The bool results tell the caller
 * whether the vector really changed.
 */
#include "analysis/watch_list.h"

#include <algorithm>
#include <cctype>

#include "analysis/limits_rows_editing.h"

namespace qv {

bool EditWatchLine(std::vector<std::string>& expressions, int line, const std::string& text) {
  const std::string trimmed = TrimmedText(text);
  const int count = static_cast<int>(expressions.size());
  if (line < 0 || line > count) return false;
  if (line == count) {
    if (trimmed.empty()) return false;
    expressions.push_back(trimmed);
    return true;
  }
  if (trimmed.empty()) return RemoveWatchLine(expressions, line);
  std::string& stored = expressions[static_cast<std::size_t>(line)];
  if (stored == trimmed) return false;
  stored = trimmed;
  return true;
}

bool RemoveWatchLine(std::vector<std::string>& expressions, int line) {
  if (line < 0 || line >= static_cast<int>(expressions.size())) return false;
  expressions.erase(expressions.begin() + line);
  return true;
}

void SortWatchExpressions(std::vector<std::string>& expressions) {
  // Expressions that differ only in case compare as equal, and the stable sort leaves those in
  // their present order.
  std::stable_sort(expressions.begin(), expressions.end(), [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
  });
}

int WatchExpressionColumnWidth(int percent, int windowWidth) {
  // The added half percent makes the truncating way back land on the same number: 80 percent of
  // 333 pixels gives 268, and 26800 / 333 gives 80 again, where a plain 266 would give 79.
  return static_cast<int>((percent + 0.5) * windowWidth / 100.0);
}

int WatchExpressionPercent(int columnWidth, int windowWidth) {
  if (windowWidth <= 0) return 80;
  return std::clamp(columnWidth * 100 / windowWidth, 1, 100);
}

}  // namespace qv
