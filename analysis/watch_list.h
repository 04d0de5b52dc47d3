#pragma once
// The watch window's list of one analysis kind, as the list's edits change it: one line
// per expression and one empty last line where new expressions are typed.
#include <string>
#include <vector>

namespace qv {

// The end of editing a line's label (not cancelled): the text trimmed; on an
// expression's line a non-empty text replaces it and an empty one removes it; on the
// empty last line a non-empty text is appended. True when the list changed.
bool EditWatchLine(std::vector<std::string>& expressions, int line, const std::string& text);
// Removes the expression of a line (nothing on the empty last line); true when removed.
bool RemoveWatchLine(std::vector<std::string>& expressions, int line);
// The expressions sorted without regard to case.
void SortWatchExpressions(std::vector<std::string>& expressions);

// The width of the expression column in pixels for a percent of the window width, and the
// percent a dragged column width gives (at least 1, at most 100).
int WatchExpressionColumnWidth(int percent, int windowWidth);
int WatchExpressionPercent(int columnWidth, int windowWidth);

}  // namespace qv
