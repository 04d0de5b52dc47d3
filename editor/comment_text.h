#pragma once
// The comments of SPICE text as the text editor colours them: a ";" starts a comment that
// runs to the end of the line, unless it begins the marker ";$QVE" (exact case), which
// belongs to the statement. A comment may hold watch calls, WATCH(expression) in any
// letter case, which the editor shows with the expression's value once a run has a
// solution.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// The column of the first ";" of a row that starts a comment; npos when there is none.
std::size_t CommentColumn(std::string_view row);

// One piece of a comment with watch calls: plain text, or the expression of a call.
struct WatchCommentPiece {
  bool call = false;
  std::string text;  // the text, or the expression (empty when longer than 100 characters)
};
// The comment cut into plain pieces and calls; nothing when it holds no call or any
// "watch" in it is not followed (after blanks) by "(" and a balanced ")".
std::optional<std::vector<WatchCommentPiece>> ParseWatchComment(std::string_view comment);

}  // namespace qv
